// The frame's steps in the live page.
#include "folivo/editor/frame/PageScripts.h"

#include "folivo/editor/HtmlEditorView.h"

#include "folivo/engine/page/TextFunctions.h"
#include "folivo/editor/frame/HitLine.h"

namespace editor
{

// Put into every page the editor loads, beside the editor's own bridge.
const char kFramePageScript[] = R"JS((function () {
    'use strict';
    if (window.folivoFrame) return;
    // The text nodes in document order, blocks separated by a line break;
    // visit(node, start) sees each with its start in that text.
    function walk(visit) {
        var blocks = /^(DIV|P|BR|TD|TH|TR|LI|H[1-6]|TABLE|PRE|BLOCKQUOTE|ADDRESS|UL|OL|HR)$/;
        var text = '';
        function brk() { if (text.length && text.charAt(text.length - 1) !== '\n') text += '\n'; }
        function go(n) {
            if (n.nodeType === 3) { visit(n, text.length); text += n.data; return; }
            if (n.nodeType !== 1) return;
            var block = blocks.test(n.tagName);
            if (block) brk();
            for (var c = n.firstChild; c; c = c.nextSibling) go(c);
            if (block) brk();
        }
        if (document.body) go(document.body);
        return text;
    }
    // The font-size of the BODY rule of the page's own style sheet (the
    // first one not linked from a file); '' without one.
    function bodyRule() {
        try {
            for (var i = 0; i < document.styleSheets.length; ++i) {
                var sheet = document.styleSheets[i];
                if (sheet.href) continue;
                var rules = sheet.cssRules || [];
                for (var j = 0; j < rules.length; ++j)
                    if (rules[j].selectorText && rules[j].selectorText.toUpperCase() === 'BODY')
                        return String(rules[j].style.fontSize || '');
                return '';
            }
        } catch (e) {
        }
        return '';
    }
    // Scrolls the window so that the range's bottom lies at the window's
    // bottom (as far as the page goes), and sideways when it is out of
    // sight; a range without a box of its own goes by its node's element.
    function reveal(range, node) {
        var r = range.getBoundingClientRect();
        if (!r || (!r.width && !r.height)) {
            var el = node.nodeType === 1 ? node : node.parentNode;
            if (!el || !el.getBoundingClientRect) return;
            r = el.getBoundingClientRect();
        }
        var view = document.compatMode === 'BackCompat' && document.body ? document.body : document.documentElement;
        var dx = 0;
        if (r.left < 0 || r.right > view.clientWidth) dx = r.left < 0 ? r.left : r.right - view.clientWidth;
        window.scrollBy(dx, r.bottom - view.clientHeight);
    }
    var reported = false;
    function report() {
        try {
            var s = window.getSelection();
            var n = s && s.rangeCount ? s.getRangeAt(0).startContainer : null;
            if (n && n.nodeType !== 1) n = n.parentNode;
            var px = n ? Math.round(parseFloat(window.getComputedStyle(n).fontSize) || 0) : 0;
            var block = String(document.queryCommandValue('formatBlock') || '');
            var ok = n && document.queryCommandEnabled('formatBlock') ? '1' : '0';
            var message = { kind: 'frameCaret', px: String(px), block: block, ok: ok };
            // The page's default size is read once per page: with its first report.
            if (!reported) {
                message.first = '1';
                message.body = bodyRule();
            }
            reported = true;
            window.webkit.messageHandlers.folivo.postMessage(JSON.stringify(message));
        } catch (e) {
        }
    }
    window.folivoFrame = {
        flatText: function () { return walk(function () {}); },
        selectSpan: function (s, e) {
            var sn = null, so = 0, en = null, eo = 0;
            walk(function (node, at) {
                var len = node.data.length;
                if (!sn && s >= at && s < at + len) { sn = node; so = s - at; }
                if (!en && e > at && e <= at + len) { en = node; eo = e - at; }
            });
            if (!sn || !en) return 0;
            var r = document.createRange();
            r.setStart(sn, so);
            r.setEnd(en, eo);
            var sel = window.getSelection();
            sel.removeAllRanges();
            sel.addRange(r);
            reveal(r, sn);
            return 1;
        },
        exec: function (name, value) {
            if (window.folivoMarks) folivoMarks.restoreSelection();
            try { return document.execCommand(name, false, value) ? 1 : 0; } catch (e) { return 0; }
        },
        insertLink: function (h) {
            var sel = window.getSelection();
            if (!sel || !sel.rangeCount) return 0;
            if (!sel.isCollapsed) return document.execCommand('createLink', false, h) ? 1 : 0;
            var a = document.createElement('a');
            a.setAttribute('href', h);
            a.appendChild(document.createTextNode(h));
            var r = sel.getRangeAt(0);
            r.insertNode(a);
            r.setStartAfter(a);
            r.collapse(true);
            sel.removeAllRanges();
            sel.addRange(r);
            document.dispatchEvent(new Event('input'));
            return 1;
        }
    };
    document.addEventListener('selectionchange', report);
    // A page just loaded reports too, caret or not.
    if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', report);
    else
        report();
})();)JS";

namespace
{

// The functions below reach the page through here: script text goes in and the script's result
// comes back as text, which is why success is tested against L"1".
std::wstring Run(CHtmlEditor& editor, const std::string& script)
{
    return editor.Run(script);
}

// Positions in the page's script count UTF-16 units.
size_t Utf16Offset(const std::wstring& text, size_t index)
{
    // Where wchar_t has 32 bits, a character above 0xFFFF is one element here but two units in the
    // page. With one such character followed by "ab", the index of "b" is 2 and its offset 3. With
    // a 16-bit wchar_t no element exceeds 0xFFFF and the index comes back unchanged.
    size_t units = index;
    for (size_t i = 0; i < index && i < text.size(); ++i)
        if (static_cast<unsigned long>(text[i]) > 0xFFFF)
            ++units;
    return units;
}

} // namespace

std::wstring JsonStringField(const std::wstring& json, const std::wstring& name)
{
    // A plain text search, not a JSON parser: it needs the compact form that JSON.stringify
    // writes, with no space around the colon and a string as the value. {"px":"16"} gives "16" for
    // px. Quotes inside a value are escaped, so the pattern cannot match there. A missing field
    // and an empty one both return "".
    const std::wstring key = L"\"" + name + L"\":\"";
    const size_t at = json.find(key);
    if (at == std::wstring::npos)
        return {};
    std::wstring out;
    for (size_t i = at + key.size(); i < json.size() && json[i] != L'"'; ++i)
    {
        // Taking the character after a backslash as it stands keeps an escaped quote from ending
        // the value: a\"b is read as a"b.
        if (json[i] == L'\\' && i + 1 < json.size())
            ++i;
        out += json[i];
    }
    return out;
}

std::string FlatTextScript()
{
    // Testing for folivoFrame first makes a page without the frame script answer with empty text
    // instead of a script error.
    return "window.folivoFrame ? folivoFrame.flatText() : ''";
}

// start and end index flatText, which must be the text the page gave through FlatTextScript. The
// page script walks its text nodes again to find them, so an edit in between would shift the
// selection.
std::string SelectSpanScript(const std::wstring& flatText, size_t start, size_t end)
{
    return "folivoFrame.selectSpan(" + std::to_string(Utf16Offset(flatText, start)) + "," +
           std::to_string(Utf16Offset(flatText, end)) + ")";
}

std::wstring PageFlatText(CHtmlEditor& editor)
{
    return Run(editor, FlatTextScript());
}

bool SelectFlatSpan(CHtmlEditor& editor, const std::wstring& flatText, size_t start, size_t end)
{
    // The page answers 0 when no text node holds the start or the end. That happens for a span
    // starting on a line break that walk() put between two blocks, since the break belongs to no
    // node.
    return Run(editor, SelectSpanScript(flatText, start, end)) == L"1";
}

bool SelectNthOccurrence(CHtmlEditor& editor, const std::wstring& text, int n)
{
    // One copy of the text serves both the search and the selection, so the span's offsets and the
    // UTF-16 conversion refer to the same characters.
    const std::wstring flat = PageFlatText(editor);
    const std::optional<TextSpan> span = FindNthOccurrence(flat, text, n);
    // With fewer than n hits the span is empty, and the page's selection is left alone.
    return span && SelectFlatSpan(editor, flat, span->start, span->end);
}

bool ExecPageCommand(CHtmlEditor& editor, const std::string& name, const std::wstring& value)
{
    // The name is widened character by character, which suits the plain ASCII command names. Both
    // arguments pass through JsonQuote to become string literals in the script. On the page side,
    // exec restores the saved selection first if folivoMarks exists, and a thrown exception counts
    // as failure.
    return Run(editor, "folivoFrame.exec(" + JsonQuote(std::wstring(name.begin(), name.end())) + "," +
                        JsonQuote(value) + ")") == L"1";
}

bool InsertLink(CHtmlEditor& editor, const std::wstring& href)
{
    // Selected text is turned into the link. With only a caret, a new anchor showing the address
    // itself is inserted, the caret moves behind it and an input event is sent by hand, because
    // changing the DOM directly raises none. Without any selection range the result is false.
    return Run(editor, "folivoFrame.insertLink(" + JsonQuote(href) + ")") == L"1";
}

bool InsertPicture(CHtmlEditor& editor, const std::wstring& src)
{
    // Going through exec gives pictures the same selection restore and failure handling as the
    // other page commands.
    return ExecPageCommand(editor, "insertImage", src);
}

} // namespace editor
