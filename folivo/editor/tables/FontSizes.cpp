// Font sizes in pixels over the page's HTML document.
#include "folivo/editor/tables/FontSizes.h"

#include <cwchar>
#include <cwctype>

#include "folivo/engine/page/PageCleanup.h"
#include "folivo/engine/page/TextFunctions.h"
#include "folivo/editor/tables/TableEdit.h"
#include "folivo/editor/tables/TableProperties.h"
#include "platform/text/TextParts.h"

namespace editor::tables
{

// Sizes move in two directions here. To set one, ApplyFontSizeOnPage parses the page, collects the
// FONT elements tagged by the editor and has ConvertFontSizes swap their size attribute for inline
// CSS. To read one, a list of probes running from the caret outwards comes either from a parsed
// document (ProbeChain) or from the editor's text (ParseFontProbe). FontSizeFromChain then walks
// that list and falls back on the default taken from the BODY rule. Tag names are compared in
// upper case throughout.
const wchar_t kInlineTagList[] = L"<A><B><U><I><EM><STRONG><NOBR>";
const wchar_t kNewFontMark[] = L"data-folivo-font";

namespace
{

constexpr int kFallbackPx = 16;

// The angle brackets make the match whole: B is looked up as "<B>", which does not occur inside
// "<NOBR>". The comparison respects case, so the tag must be in upper case like the list.
bool InList(const std::wstring& tag, const std::wstring& list)
{
    return !tag.empty() && list.find(L"<" + tag + L">") != std::wstring::npos;
}

std::wstring Upper(std::wstring s)
{
    for (auto& c : s)
        c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

// The style text without its comments.
std::wstring StripComments(const std::wstring& css)
{
    std::wstring out;
    size_t from = 0;
    for (;;)
    {
        const size_t open = css.find(L"/*", from);
        if (open == std::wstring::npos)
            break;
        out.append(css, from, open - from);
        const size_t close = css.find(L"*/", open + 2);
        // An unclosed comment swallows the rest of the sheet; what stood before it is already in
        // the result.
        if (close == std::wstring::npos)
            return out;
        from = close + 2;
    }
    out.append(css, from, std::wstring::npos);
    return out;
}

// The declarations of the first rule whose selector is `selector` (compared
// without regard to case); at-rule blocks are passed over whole.
bool FindRule(const std::wstring& sheet, const std::wstring& selector, std::wstring& declarations)
{
    // Comments go first, so a brace inside one cannot upset the depth count below.
    const std::wstring css = StripComments(sheet);
    const std::wstring wanted = Upper(selector);
    size_t from = 0;
    while (from < css.size())
    {
        const size_t open = css.find(L'{', from);
        if (open == std::wstring::npos)
            return false;
        const std::wstring sel = plat::Trim(css.substr(from, open - from));
        // The block's end, counting nested braces.
        size_t close = open + 1;
        // The loop stops one past the matching brace. For "BODY{a}", open is 4 and close ends at
        // 7, so the declarations are 7 - 4 - 2 = 1 character, "a".
        for (int depth = 1; close < css.size() && depth > 0; ++close)
        {
            if (css[close] == L'{')
                ++depth;
            else if (css[close] == L'}')
                --depth;
        }
        // The whole selector must be equal, so a group such as "BODY, TD" does not count as BODY.
        if (!sel.empty() && sel[0] != L'@' && Upper(sel) == wanted)
        {
            declarations = css.substr(open + 1, close - open - 2);
            return true;
        }
        from = close;
    }
    return false;
}

} // namespace

// Size 3 reads index 2 and gives 16. The 0 for other sizes is what makes FontSizeFromChain go on
// to the next FONT outwards.
int HtmlFontSizeToPx(int size)
{
    static const int kPixels[] = {10, 14, 16, 18, 24, 32, 48};
    return size >= 1 && size <= 7 ? kPixels[size - 1] : 0;
}

std::wstring PixelSizeText(unsigned pixels)
{
    return std::to_wstring(pixels) + L"px";
}

// The result is empty when every element up to the root is in the list.
Element SkipAncestorsInList(Element e, const std::wstring& list)
{
    while (e && InList(e.TagName(), list))
        e = e.Parent();
    return e;
}

// A FONT without a size attribute stays as it is, but its children are still visited. Running this
// twice over the same element does nothing the second time, because the attribute is gone by then.
void ConvertFontSizes(Element e, const std::wstring& sizeText)
{
    if (!e)
        return;
    if (e.TagName() == L"FONT" && !e.GetAttribute(L"size").empty())
    {
        e.RemoveAttribute(L"size");
        e.SetStyleCssText(SetStyleProperty(e.StyleCssText(), L"font-size", sizeText));
    }
    for (const Element& child : e.Children())
        ConvertFontSizes(child, sizeText);
}

// An empty element gives an empty chain, which FontSizeFromChain answers with the default.
std::vector<FontProbe> ProbeChain(Element e)
{
    std::vector<FontProbe> chain;
    for (; e; e = e.Parent())
        chain.push_back(
            {e.TagName(), GetStyleProperty(e.StyleCssText(), L"font-size"), e.GetAttribute(L"size")});
    return chain;
}

// After the inline wrappers the next element must be a FONT; any other tag, such as TD or SPAN,
// ends the search with the default. A FONT with neither a usable CSS size nor a usable attribute
// is passed, and the search goes on outside it. For example, B inside a FONT of size 4 without a
// CSS size gives 18.
int FontSizeFromChain(const std::vector<FontProbe>& chain, int defaultPx)
{
    size_t i = 0;
    for (;;)
    {
        while (i < chain.size() && InList(chain[i].tag, kInlineTagList))
            ++i;
        if (i >= chain.size() || chain[i].tag != L"FONT")
            return defaultPx;
        const int css = CssLengthToPixels(chain[i].cssFontSize);
        if (css != 0)
            return css;
        const std::wstring size = plat::Trim(chain[i].sizeAttribute);
        // Text that does not begin with a number converts to 0, which is outside 1..7 and so
        // counts as no size.
        const int px = HtmlFontSizeToPx(static_cast<int>(std::wcstol(size.c_str(), nullptr, 10)));
        if (px != 0)
            return px;
        ++i;
    }
}

int DefaultFontSizeFromCss(const std::wstring& bodyFontSize)
{
    const int px = CssLengthToPixels(bodyFontSize);
    return px < 4 ? kFallbackPx : px;
}

std::wstring BodyRuleFontSize(plat::html::Document& doc)
{
    std::vector<Element> styles = doc.ByTagName(L"STYLE");
    if (styles.empty())
        return {};
    // The style element's text is its raw content.
    std::wstring sheet = styles.front().InnerHtml();
    std::wstring declarations;
    // The first BODY rule decides: if it has no font-size, later BODY rules are not looked at.
    if (!FindRule(sheet, L"BODY", declarations))
        return {};
    return GetStyleProperty(declarations, L"font-size");
}

int QueryFontSizePx(plat::html::Document& doc, Element caret)
{
    return FontSizeFromChain(ProbeChain(caret), DefaultFontSizeFromCss(BodyRuleFontSize(doc)));
}

std::optional<std::wstring> ApplyFontSizeOnPage(const std::wstring& pageHtml, unsigned pixels)
{
    std::unique_ptr<plat::html::Document> doc = ParsePageText(pageHtml, L"about:blank");
    if (!doc || !doc->Whole())
        return std::nullopt;
    std::vector<Element> made;
    for (Element& e : doc->All())
    {
        if (!e.HasAttribute(kNewFontMark))
            continue;
        // The tag comes off before the page is written out, so it does not end up in the text that
        // is loaded back.
        e.RemoveAttribute(kNewFontMark);
        made.push_back(e);
    }
    // The caller takes this empty result as a failed conversion and undoes the size command in the
    // editor.
    if (made.empty())
        return std::nullopt;
    for (Element& e : made)
    {
        // A tagged FONT inside another tagged one is reached twice; whichever visit comes second
        // finds no size attribute and changes nothing.
        ConvertFontSizes(e, PixelSizeText(pixels));
        e.SetAttribute(kCaretMark, L"select");
    }
    return DocumentHtml(*doc);
}

std::vector<FontProbe> ParseFontProbe(const std::wstring& text, std::wstring& bodyFontSize)
{
    std::vector<FontProbe> chain;
    size_t from = 0;
    bool first = true;
    // The test is <= so that an empty text still yields one line, the empty BODY size. A trailing
    // line break yields an empty last line, which is dropped below for lack of a tag.
    while (from <= text.size())
    {
        size_t end = text.find(L'\n', from);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = text.substr(from, end - from);
        from = end + 1;
        if (first)
        {
            bodyFontSize = line;
            first = false;
            continue;
        }
        FontProbe probe;
        const size_t tab1 = line.find(L'\t');
        const size_t tab2 = tab1 == std::wstring::npos ? tab1 : line.find(L'\t', tab1 + 1);
        probe.tag = line.substr(0, tab1);
        // With a single tab the rest of the line is the CSS size. For "FONT", tab, "14px", tab,
        // "4" the tabs are at 4 and 9, so the length is 9 - 4 - 1 = 4.
        if (tab1 != std::wstring::npos)
            probe.cssFontSize = line.substr(tab1 + 1, tab2 == std::wstring::npos ? tab2 : tab2 - tab1 - 1);
        if (tab2 != std::wstring::npos)
            probe.sizeAttribute = line.substr(tab2 + 1);
        if (!probe.tag.empty())
            chain.push_back(probe);
    }
    return chain;
}

} // namespace editor::tables
