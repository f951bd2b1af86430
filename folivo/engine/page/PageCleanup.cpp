// The page clean-up over the project's HTML document layer.
#include "folivo/engine/page/PageCleanup.h"

#include <cwctype>

#include <libxml/tree.h>

#include "folivo/engine/page/TextFunctions.h"
#include "platform/codepage/CodePage.h"
#include "platform/text/LinkAddress.h"
#include "platform/text/TextParts.h"

namespace editor
{

namespace
{

using plat::html::Element;

const std::wstring kRemoved =
    L"<COLGROUP><SCRIPT><NOSCRIPT><FRAMESET><IFRAME><LAYER><SELECT><OBJECT><APPLET><CAPTION><MAP>"
    // Elements that load or run outside content, which the editor must not
    // show live either.
    L"<EMBED><FRAME>";
const std::wstring kKeptUnlessBlank =
    L"<A><SPAN><FONT><EM><I><STRONG><B><U><NOBR><THEAD><TFOOT><TR><TITLE>";
const std::wstring kKept =
    L"<HTML><BODY><HEAD><DIV><BR><TABLE><TBODY><TR><TD><OL><UL><LI><HR><IMG><WBR><STYLE><LINK>";
const std::wstring kHeadings = L"<H1><H2><H3><H4><H5><H6>";
const std::wstring kMayKeepStyle = L"<FONT><TABLE><IMG><DIV><BODY><TD><SPAN>";

bool InList(const std::wstring& list, const std::wstring& t)
{
    return list.find(t) != std::wstring::npos;
}

std::wstring Upper(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

std::vector<std::wstring> AttributeNames(const Element& e)
{
    std::vector<std::wstring> names;
    if (!e.Node())
        return names;
    for (const xmlAttr* a = e.Node()->properties; a; a = a->next)
        names.push_back(plat::Utf8ToWide(reinterpret_cast<const char*>(a->name)));
    return names;
}

bool IsBlank(const Element& e)
{
    return plat::Trim(e.InnerHtml()).empty();
}

// Every attribute whose name starts with "on" runs script; links and sources
// with a javascript: address do too.
void RemoveScriptAttributes(Element& e)
{
    std::vector<std::wstring> names;
    for (const std::wstring& name : AttributeNames(e))
    {
        const std::wstring upper = Upper(name);
        if (upper.size() > 2 && upper.compare(0, 2, L"ON") == 0)
            names.push_back(name);
        else if ((upper == L"HREF" || upper == L"SRC" || upper == L"ACTION" ||
                  upper == L"FORMACTION" || upper == L"BACKGROUND") &&
                 plat::IsScriptAddress(e.GetAttribute(name)))
            names.push_back(name);
    }
    for (const std::wstring& name : names)
        e.RemoveAttribute(name);
}

} // namespace

Element GetBody(plat::html::Document& doc)
{
    Element body = doc.Body();
    // A page without one (a frameset's, say) gets a body under its HTML
    // element, so that there is somewhere to type.
    if (Element root = doc.DocumentElement(); !body && root && root.Node())
    {
        xmlNewChild(root.Node(), nullptr, reinterpret_cast<const xmlChar*>("body"), nullptr);
        body = doc.Body();
    }
    if (body && IsBlank(body))
        body.SetInnerHtml(L"<DIV></DIV>");
    return body;
}

bool ReplaceHeading(const std::wstring& tagText, Element element)
{
    int size = 2;
    static const wchar_t* tags[] = {L"<H1>", L"<H2>", L"<H3>", L"<H4>", L"<H5>", L"<H6>"};
    for (int i = 0; i < 6; ++i)
        if (tagText == tags[i])
            size = 6 - i;
    const std::wstring html = L"<DIV><FONT size=" + std::to_wstring(size) + L"><B>" +
                              element.InnerHtml() + L"</B></FONT></DIV>";
    // The new blocks take the element's place: they become its content and the
    // element itself is then taken out around them.
    if (!element.SetInnerHtml(html))
        return false;
    element.Remove(false);
    return true;
}

bool ReplaceParagraph(Element element)
{
    // A paragraph always has a closing tag once parsed, so the trailing blank
    // line follows every paragraph.
    const std::wstring html =
        L"<DIV>&nbsp;</DIV><DIV>" + element.InnerHtml() + L"</DIV><DIV>&nbsp;</DIV>";
    if (!element.SetInnerHtml(html))
        return false;
    element.Remove(false);
    return true;
}

void CleanElement(Element element)
{
    if (!element)
        return;
    const std::wstring tag = element.TagName();
    if (tag.empty())
        return;
    const std::wstring t = L"<" + tag + L">";
    if (InList(kRemoved, t))
    {
        element.Remove(true);
        return;
    }
    if (t == L"<STYLE>")
        return;
    if (t == L"<META>")
    {
        // Any refresh directive goes; a charset declaration stays.
        const std::wstring equiv = Upper(element.GetAttribute(L"http-equiv"));
        if (equiv.find(L"REFRESH") != std::wstring::npos ||
            Upper(element.OuterHtml()).find(L"REFRESH") != std::wstring::npos)
            element.Remove(true);
        return;
    }
    if (t == L"<TH>")
        return; // a header cell outside a row stays as it is
    if (t == L"<TR>")
    {
        // A header cell takes its whole row with it. The row decides before
        // its cells are visited, so no cell outlives the row it was in.
        for (const Element& cell : element.Children())
            if (cell.TagName() == L"TH")
            {
                element.Remove(true);
                return;
            }
    }
    if (t == L"<BASE>")
    {
        // A base address would point the editor's relative links elsewhere.
        element.Remove(true);
        return;
    }
    if (!InList(kMayKeepStyle, t))
        element.RemoveAttribute(L"style");
    RemoveScriptAttributes(element);

    std::vector<Element> children = element.Children();
    for (size_t i = children.size(); i-- > 0;)
    {
        CleanElement(children[i]);
    }

    if (InList(kHeadings, t))
    {
        ReplaceHeading(t, element);
        return;
    }
    if (t == L"<P>")
    {
        ReplaceParagraph(element);
        return;
    }
    if (InList(kKeptUnlessBlank, t))
    {
        if (IsBlank(element))
            element.Remove(true);
        return;
    }
    if (!InList(kKept, t))
        element.Remove(false);
}

void CleanDocument(plat::html::Document& doc)
{
    GetBody(doc);
    CleanElement(doc.DocumentElement());
}

void MakeImageSourcesAbsolute(plat::html::Document& doc)
{
    if (doc.Url().empty() || doc.Url() == L"about:blank")
        return;
    for (Element img : doc.Images())
    {
        const std::wstring src = img.GetAttribute(L"src");
        if (src.empty())
            continue;
        img.SetAttribute(L"src", doc.ResolveUrl(src));
    }
}

std::unique_ptr<plat::html::Document> ParsePageText(const std::wstring& html,
                                                    const std::wstring& url)
{
    // The text is already characters: it is parsed as UTF-8 whatever a META
    // charset claims, so Chinese text never passes through another code page.
    return plat::html::Document::FromBytes(plat::WideToUtf8(html), url, "utf-8");
}

std::wstring DocumentHtml(plat::html::Document& doc)
{
    Element root = doc.DocumentElement();
    return root ? root.OuterHtml() : std::wstring();
}

std::wstring BodyHtml(plat::html::Document& doc)
{
    Element body = GetBody(doc);
    return body ? body.InnerHtml() : std::wstring();
}

std::wstring CleanPageText(const std::wstring& html, const std::wstring& url)
{
    std::unique_ptr<plat::html::Document> doc = ParsePageText(html, url);
    if (!doc)
        return html;
    CleanDocument(*doc);
    return DocumentHtml(*doc);
}

std::wstring PointImagesAt(const std::wstring& html, const std::wstring& imagesFolder)
{
    std::wstring out;
    out.reserve(html.size());
    const std::wstring start = L"src=\"";
    size_t from = 0;
    for (;;)
    {
        const size_t at = html.find(start, from);
        if (at == std::wstring::npos)
            break;
        const size_t value = at + start.size();
        size_t skip = 0;
        if (html.compare(value, 7, L"/images") == 0)
            skip = 7;
        else if (html.compare(value, 6, L"images") == 0)
            skip = 6;
        out.append(html, from, value - from);
        if (skip)
            out += imagesFolder;
        from = value + skip;
    }
    out.append(html, from, std::wstring::npos);
    return out;
}

std::wstring RemoveBlankLines(std::wstring text)
{
    const std::wstring three = L"\r\n\r\n\r\n";
    size_t at = 0;
    while ((at = text.find(three, at)) != std::wstring::npos)
        text.erase(at, three.size());
    return text;
}

} // namespace editor
