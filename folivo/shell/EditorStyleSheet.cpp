// The style sheet and margins on the editor's page.
#include "folivo/shell/EditorStyleSheet.h"

#include "folivo/editor/HtmlEditorView.h"
#include "folivo/engine/page/TextFunctions.h"
#include "platform/fs/Path.h"

namespace folivo
{

StyleSheetPlaces StyleSheetPlacesFor(const std::wstring& appDir, const std::wstring& lastUrl)
{
    StyleSheetPlaces places;
    // File addresses, not paths: the page's own address is a file address
    // and a bare path would not resolve against anything else.
    places.sheet = plat::PathToFileUrl(plat::JoinPath(appDir, L"html/style.css"));
    places.rootPrefix = plat::PathToFileUrl(plat::JoinPath(appDir, L"current_data"));
    std::wstring folder = lastUrl;
    for (wchar_t& c : folder)
        if (c == L'\\')
            c = L'/';
    const size_t slash = folder.rfind(L'/');
    if (slash != std::wstring::npos)
        folder.erase(slash + 1);
    places.pagePrefix = folder;
    return places;
}

std::wstring AbsoluteLinkHref(const std::wstring& href, const StyleSheetPlaces& places)
{
    if (href.find(L':') != std::wstring::npos)
        return href;
    if (!href.empty() && href[0] == L'/')
        return places.rootPrefix + href;
    return places.pagePrefix + href;
}

StyleSheetChange DecideStyleSheetChange(bool headHasLinkText,
                                        const std::optional<std::wstring>& lastLinkHref,
                                        const StyleSheetPlaces& places)
{
    StyleSheetChange change;
    if (!headHasLinkText)
    {
        change.kind = StyleSheetChange::Kind::InsertLink;
        change.href = places.sheet;
        return change;
    }
    if (!lastLinkHref)
        return change;
    const std::wstring href = AbsoluteLinkHref(*lastLinkHref, places);
    if (href != *lastLinkHref)
    {
        change.kind = StyleSheetChange::Kind::SetHref;
        change.href = href;
    }
    return change;
}

namespace
{

// The head as the decision needs it: "<head><link text><last link>|<href>"
// with 0 or 1 for each flag ("0" alone without a head).
const char kReadHead[] =
    "var h = document.head;"
    "if (!h) return '0';"
    "var last = null;"
    "for (var c = h.lastElementChild; c; c = c.previousElementSibling)"
    "  if (String(c.tagName).trim().toLowerCase() === 'link') { last = c; break; }"
    "return '1' + (h.outerHTML.toUpperCase().indexOf('<LINK') >= 0 ? '1' : '0') +"
    "       (last ? '1' : '0') + '|' + (last ? (last.getAttribute('href') || '') : '');";

std::string WriteScript(const StyleSheetChange& change)
{
    std::string script = "var h = document.head;";
    if (change.kind == StyleSheetChange::Kind::InsertLink)
        script += "if (h) { var l = document.createElement('link');"
                  " l.setAttribute('href', " + editor::JsonQuote(change.href) + ");"
                  " l.setAttribute('type', 'text/css'); l.setAttribute('rel', 'stylesheet');"
                  // On a line of its own, as the page's text has it once
                  // saved and read again: else the next save differs.
                  " var p = h.lastChild;"
                  " if (!(p && p.nodeType === 3 && /\\n\\s*$/.test(p.data)))"
                  "   h.appendChild(document.createTextNode('\\n'));"
                  " h.appendChild(l); }";
    else if (change.kind == StyleSheetChange::Kind::SetHref)
        script += "if (h) for (var c = h.lastElementChild; c; c = c.previousElementSibling)"
                  "  if (String(c.tagName).trim().toLowerCase() === 'link') {"
                  "    c.setAttribute('href', " + editor::JsonQuote(change.href) + "); break; }";
    // The body is never made here: a page without one gets no margins.
    script += "var b = document.body;"
              "if (b) { b.setAttribute('topMargin', '2'); b.setAttribute('leftMargin', '3'); }"
              "return '1';";
    return script;
}

} // namespace

bool ApplyEditorStyleSheet(CHtmlEditor& editor, long load, const std::wstring& appDir)
{
    // Both steps run only while the load is the one shown; the editor checks
    // its own count and the page's address, so a page that WebKit is
    // replacing is left alone.
    const std::optional<std::wstring> head = editor.RunOnLoad(load, kReadHead);
    if (!head || head->empty())
        return false;
    StyleSheetChange change;
    if ((*head)[0] == L'1' && head->size() >= 4)
    {
        const bool hasLinkText = (*head)[1] == L'1';
        std::optional<std::wstring> lastHref;
        if ((*head)[2] == L'1')
            lastHref = head->substr(4);
        const std::wstring lastUrl = editor.LastPagePath().empty() ? std::wstring() : editor.BaseUrl();
        change = DecideStyleSheetChange(hasLinkText, lastHref, StyleSheetPlacesFor(appDir, lastUrl));
    }
    return editor.RunOnLoad(load, WriteScript(change)).has_value();
}

} // namespace folivo
