// The link list, the search, the font and the editing jobs of the
// search-and-replace page.
#include "folivo/engine/page/HtmlPage.h"
#include "platform/fs/PathGuard.h"
#include "folivo/engine/page/PageText.h"

#include "platform/fs/Path.h"
#include "platform/html/TextRange.h"
#include "platform/text/HtmlEscape.h"

#include <cwchar>

using namespace pagetext;
using plat::html::Element;

namespace
{

// The marker's first or last three characters (the whole marker when shorter).
std::wstring FirstThree(const std::wstring& marker)
{
    return marker.substr(0, 3);
}
std::wstring LastThree(const std::wstring& marker)
{
    // The length test comes first because size() - 3 would wrap round for a shorter marker:
    // "abcde" gives "cde", "ab" stays "ab".
    return marker.size() <= 3 ? marker : marker.substr(marker.size() - 3);
}

} // namespace

PageResult CHtmlPage::ListLinks()
{
    if (!Ready())
        return kPageUnexpected;
    for (const std::wstring& address : m_doc->LinkAddresses())
        m_strResult += address + L"\n";
    return kPageOk;
}

// Collects the hits from the top of the body, or from the bookmark of an earlier call when the
// text is unchanged and `continuation` is not 0. The hit count and the result text are members and
// are added to, not reset, here.
PageResult CHtmlPage::SearchPageText(const std::wstring& text, int flags, int continuation)
{
    if (text != m_strLastSearch)
        m_lastBookmark.reset();
    m_strLastSearch = text;
    if (continuation == 0)
        m_lastBookmark.reset();
    if (!m_doc)
        return kPageOk;
    Element body = m_doc->Body();
    if (!body)
        return kPageOk;
    const plat::html::TextRange whole(body);
    const std::wstring lowerText = Lower(text);
    for (;;)
    {
        // Each round searches a fresh copy of the body's range, since the search and the moves
        // below change the range they work on.
        plat::html::TextRange range = whole;
        if (m_lastBookmark)
        {
            // Starting one character after the last hit's start keeps that hit from being found
            // again, yet overlapping hits count: "aa" in "aaa" is found at 0 and at 1.
            if (range.MoveToBookmark(*m_lastBookmark))
                range.MoveStartByCharacters(1);
            else
            {
                // A bookmark that no longer fits the page ends the search: the start moves past
                // the whole text, so nothing is left to find.
                m_lastBookmark.reset();
                range.MoveStartByCharacters(static_cast<long>(range.WholeText().size()));
            }
        }
        range.ExpandEndToEnd();
        if (!range.FindText(text, (flags & 2) != 0))
        {
            // A page without hits adds no count line. The buffer holds just the fixed words and
            // the number; the file name is joined outside it, so its length does not matter.
            if (!m_strResult.empty())
            {
                wchar_t line[64];
                std::swprintf(line, 64, L"\r\nfound items count: %d in file - ", m_nHitCount);
                m_strResult += line + m_strPageFileName;
            }
            return kPageOk;
        }
        // Without a new bookmark for this hit the next round would find the same one again, and
        // the loop would not end.
        m_lastBookmark = range.GetBookmark();
        range.MoveEndByWords(10);
        std::wstring context = Lower(range.Text());
        // The context was lowered, so the quotes go round the lowered search text: a search for
        // "Cat" shows 'cat' in the results line.
        ReplaceAll(context, lowerText, L"'" + lowerText + L"'");
        m_nHitCount++;
        m_strResult += L"\r\n pos:" + std::to_wstring(m_nHitCount) + L"," + m_strPageFileName +
                       L" -- " + context;
    }
}

PageResult CHtmlPage::ApplyFont(const std::wstring& fontTag)
{
    if (!Ready())
        return kPageUnexpected;
    // The font applied before goes; its content stays.
    for (Element e = m_doc->DocumentElement(); e; e = e.Next())
    {
        if (Lower(e.TagName()) == L"font" &&
            Lower(e.StyleCssText()).find(L"folivo") != std::wstring::npos)
        {
            e.Remove(false);
            break;
        }
    }
    Element body = m_doc->Body();
    // `fontTag` is the opening tag alone; the closing one is added here. With an empty `fontTag`
    // the job just takes the old font away.
    if (body && !fontTag.empty())
        body.SetInnerHtml(fontTag + body.InnerHtml() + L"</font>");
    const std::wstring target = LocalPagePath();
    if (target.empty())
        return kPageFail; // a web page has no file to write back to
    // The page goes back to its own file, wherever that lies; the DataFolder kind makes SavePage
    // write it as UTF-16LE without the extras of the book targets.
    return SavePage(target, PageTarget::DataFolder());
}

PageResult CHtmlPage::RunEditJob(PageEdit edit, const std::wstring& marker,
                                 const std::wstring& replacement)
{
    if (!Ready())
        return kPageUnexpected;
    // An empty marker is found at position 0 of any text, so jobs that use no marker, such as
    // IndentParagraphs, pass this test with one.
    Element body = m_doc->Body();
    // Every editing job needs its search text in the page's text.
    if (!body || body.InnerText().find(marker) == std::wstring::npos)
        return kPageOk;
    switch (edit)
    {
    case PageEdit::CutUpToMarker:
        // False means the marker was no longer in the text after the walk. The page file is then
        // left as it was, though the loaded document may have changed.
        if (!CutUpToMarker(marker))
            return kPageOk;
        break;
    case PageEdit::CutFromMarker:
        if (!CutFromMarker(marker))
            return kPageOk;
        break;
    case PageEdit::ReplaceText:
        ReplaceBodyText(marker, replacement);
        break;
    case PageEdit::IndentParagraphs:
        IndentParagraphs();
        break;
    case PageEdit::DropBlankLines:
        DropBlankLines();
        break;
    case PageEdit::Resave:
        // The body as the parser writes it out: the page is saved again.
        body.SetInnerHtml(body.InnerHtml());
        break;
    }
    if (!m_strPageFileName.empty())
    {
        // The edited page is saved in current_data under its page file name, even when it was
        // loaded from elsewhere. A name that leads out of that folder is not written.
        const std::wstring folder = plat::JoinPath(m_host.GetAppDir(), L"current_data");
        const std::wstring target = plat::JoinPath(folder, m_strPageFileName);
        if (plat::IsPathInsideFolder(target, folder))
            SavePage(target, PageTarget::DataFolder());
    }
    return kPageOk;
}

void CHtmlPage::ReplaceBodyText(const std::wstring& find, const std::wstring& by)
{
    Element body = m_doc->Body();
    std::wstring from = find;
    std::wstring to = by;
    // The search runs on markup, so both texts are escaped as markup first. Spaces are turned into
    // &nbsp; after that, or the & of &nbsp; would itself be escaped.
    EscapeHtml(from);
    EscapeHtml(to);
    ReplaceAll(from, L" ", L"&nbsp;");
    std::wstring html = body.InnerHtml();
    ReplaceAll(html, from, to);
    body.SetInnerHtml(html);
}

void CHtmlPage::IndentParagraphs()
{
    Element body = m_doc->Body();
    std::wstring html = body.InnerHtml();
    // The upper-case rule must run before the lower-case one, whose output is an upper-case tag:
    // the other way round, a <div> would be indented twice. Tags with attributes do not match.
    ReplaceAll(html, L"<DIV>", L"<DIV>\u3000\u3000");
    ReplaceAll(html, L"<div>", L"<DIV>\u3000\u3000");
    ReplaceAll(html, L"<BR>", L"<BR>\u3000\u3000");
    ReplaceAll(html, L"<br>", L"<BR>\u3000\u3000");
    body.SetInnerHtml(html);
}

void CHtmlPage::DropBlankLines()
{
    static const wchar_t* const kRules[][2] = {
        {L"<DIV>&nbsp;</DIV>", L""},
        {L"<div>&nbsp;&nbsp;</div>", L""},
        {L"<DIV>&nbsp;&nbsp;</DIV>", L""},
        {L"<BR><BR><BR>", L"<BR>"},
        {L"<BR><BR>", L"<BR>"},
        {L"<BR>\r\n<BR>", L"<BR>"},
        {L"<br><br>", L"<BR>"},
        {L"<BR>\u3000\u3000 <BR>", L"<BR>"},
        {L"<BR>\u3000\u3000<BR>", L"<BR>"},
        {L"<BR>\u3000\u3000\u3000<BR>", L"<BR>"},
        {L"<BR>&nbsp;&nbsp;&nbsp;&nbsp;\r\n<BR>", L"<BR>"},
        {L"<BR>\r\n\u3000\u3000 <BR>", L"<BR>"},
        {L"<BR>\r\n\u3000\u3000<BR>", L"<BR>"},
        {L"<BR>\r\n\u3000\u3000\u3000<BR>", L"<BR>"},
        {L"<br>\r\n<br>", L"<BR>"},
        {L"<BR>\r\n<DIV>", L"<DIV>"},
        {L"<BR><DIV>", L"<DIV>"},
    };
    Element body = m_doc->Body();
    std::wstring html = body.InnerHtml();
    // The rules run in this order, one pass each, and later ones work on what earlier ones left:
    // four <BR> become two by the rule for three, then one by the rule for two. The rules that
    // drop a <BR> before a <DIV> come last, when the runs have shrunk.
    for (const auto& rule : kRules)
        ReplaceAll(html, rule[0], rule[1]);
    body.SetInnerHtml(html);
}

// Walks the elements after BODY in document order, removing those with text that lie before the
// marker, until one holds the marker. That one is trimmed and the body is made to start with it.
// CutHtmlAsText takes over when no single element holds the marker, as with loose text in the
// body.
bool CHtmlPage::CutUpToMarker(const std::wstring& marker)
{
    Element body = m_doc->Body();
    // Text and marker position are taken before anything is removed, so the test further down
    // compares places in the original text.
    const std::wstring plain = body.InnerText();
    const size_t markerPos = plain.find(marker);
    bool pastBody = false;
    for (Element e = m_doc->DocumentElement(); e;)
    {
        if (!pastBody)
        {
            // BODY itself is stepped over as well: it holds the whole text and would otherwise
            // match as the marker's element.
            pastBody = e.TagName() == L"BODY";
            e = e.Next();
            continue;
        }
        const std::wstring text = e.OuterText();
        if (text.empty())
        {
            e = e.Next();
            continue;
        }
        if ((e.TagName() + text).find(marker) != std::wstring::npos)
        {
            // The element that holds the marker: keep what follows it.
            MarkerCut cut;
            if (!CutAdvertInElement(e, marker, true, cut))
            {
                const std::wstring outer = e.OuterHtml();
                const std::wstring anchor = LastThree(marker);
                size_t at = outer.find(anchor);
                if (!anchor.empty() && at != std::wstring::npos)
                {
                    // Markup up to the last complete tag before the anchor is kept, and the text
                    // between that tag and the anchor's end goes. With marker "abc",
                    // "<P>xxabcdef</P>" gives "<P>" plus "def</P>".
                    std::wstring opening = outer.substr(0, at + anchor.size() - 1);
                    size_t gt = opening.rfind(L'>');
                    opening = gt == std::wstring::npos ? std::wstring() : opening.substr(0, gt + 1);
                    e.SetInnerHtml(opening + outer.substr(at + anchor.size()));
                }
            }
            const std::wstring outer = e.OuterHtml();
            const std::wstring html = body.InnerHtml();
            size_t at = html.find(outer);
            if (at != std::wstring::npos && at > 0)
                body.SetInnerHtml(html.substr(at));
            return true;
        }
        size_t at = plain.find(text);
        if (at != std::wstring::npos && at >= markerPos)
            break; // content: the advertisement before it is gone
        // The next element is fetched before the removal, which takes this one and its content out
        // of the tree.
        Element next = e.Next(false);
        e.Remove(true);
        e = next;
    }
    return CutHtmlAsText(marker, true);
}

// The mirror of CutUpToMarker, but the walk removes nothing: it looks for the first element that
// holds the marker, trims it, and ends the body there.
bool CHtmlPage::CutFromMarker(const std::wstring& marker)
{
    Element body = m_doc->Body();
    bool pastBody = false;
    for (Element e = m_doc->DocumentElement(); e; e = e.Next())
    {
        if (!pastBody)
        {
            pastBody = e.TagName() == L"BODY";
            continue;
        }
        const std::wstring text = e.InnerText();
        if (text.empty() || (e.TagName() + text).find(marker) == std::wstring::npos)
            continue;
        // The element that holds the marker: keep what precedes it.
        MarkerCut cut;
        // With `upTo` false CutAdvertInElement returns false on every path, so the markup cut
        // below runs each time. It relies on the marker's first three characters, which the
        // trimmed child still holds.
        if (!CutAdvertInElement(e, marker, false, cut))
        {
            const std::wstring outer = e.OuterHtml();
            const std::wstring anchor = FirstThree(marker);
            size_t at = outer.find(anchor);
            if (!anchor.empty() && at != std::wstring::npos)
            {
                // The element's last tag is put back after the cut, so that "<P>textAdvert</P>"
                // with marker "Advert" becomes "<P>text</P>".
                size_t lt = outer.rfind(L'<');
                e.SetInnerHtml(outer.substr(0, at) +
                               (lt == std::wstring::npos ? std::wstring() : outer.substr(lt)));
            }
        }
        std::wstring inner = e.InnerHtml();
        if (inner.rfind(L"\r\n", 0) == 0)
            inner.erase(0, 2);
        const std::wstring html = body.InnerHtml();
        // An empty string would be found at 0 and the whole body would be dropped, so an empty
        // element skips the cut.
        size_t at = inner.empty() ? std::wstring::npos : html.find(inner);
        if (at != std::wstring::npos)
            body.SetInnerHtml(html.substr(0, at + inner.size()));
        return true;
    }
    return CutHtmlAsText(marker, false);
}

// The last resort of both cuts, on the body's markup as a string. It looks for three characters of
// the marker at the edge of the cut, since tags may split the full marker in the markup. True
// means the marker was in the text, even if the anchor was not found in the markup.
bool CHtmlPage::CutHtmlAsText(const std::wstring& marker, bool upTo)
{
    Element body = m_doc->Body();
    // The walk may have taken elements away: the marker must still be there.
    if (body.InnerText().find(marker) == std::wstring::npos)
        return false;
    std::wstring html = body.InnerHtml();
    if (upTo)
    {
        const std::wstring anchor = LastThree(marker);
        size_t at = html.find(anchor);
        if (!anchor.empty() && at != std::wstring::npos)
            body.SetInnerHtml(L"<BODY>" + html.substr(at + anchor.size()));
    }
    else
    {
        const std::wstring anchor = FirstThree(marker);
        size_t at = html.find(anchor);
        if (!anchor.empty() && at != std::wstring::npos)
            body.SetInnerHtml(html.substr(0, at) + L"</BODY>");
    }
    return true;
}

// Descends to the innermost child that holds the anchor and cuts its text there. `cut` is shared
// by all levels: the outermost call stores its element's text and the marker's position, and
// `done` tells the callers that a deeper level has cut.
bool CHtmlPage::CutAdvertInElement(Element element, const std::wstring& marker, bool upTo,
                                   MarkerCut& cut)
{
    const std::wstring text = element.InnerText();
    if (cut.elementText.empty())
    {
        cut.elementText = text;
        size_t at = text.find(marker);
        if (at == std::wstring::npos)
            return false;
        cut.position = at;
    }
    else if (!upTo)
    {
        size_t at = cut.elementText.find(text);
        // A nested element is accepted when its text starts the outer element's text or is found
        // at or after the marker. With the marker at 10, text found at 4 is refused.
        if (!(at == 0 || (at != std::wstring::npos && at >= cut.position)))
            return false; // the element lies before the marker
    }
    const std::wstring anchor = upTo ? LastThree(marker) : FirstThree(marker);
    bool afterCut = false;
    for (Element child : element.Children())
    {
        std::wstring childText = child.InnerText();
        if (childText.empty())
            continue;
        if (childText.find(anchor) == std::wstring::npos)
        {
            // Children are visited in order, so a child without the anchor met here precedes the
            // cut and is emptied.
            if (upTo)
                child.SetInnerText(L"");
        }
        else
        {
            // False with `done` unset means no deeper element made the cut, so this child is the
            // innermost one and is cut here.
            if (!CutAdvertInElement(child, marker, upTo, cut) && !cut.done)
            {
                std::wstring kept;
                if (upTo)
                {
                    size_t at = childText.find(marker.empty() ? L'\0' : marker.back());
                    // With marker "[ad]", "xx[ad]text" has its first ']' at 5 and keeps "text".
                    kept = at == std::wstring::npos ? childText : childText.substr(at + 1);
                }
                else
                {
                    size_t at = childText.find(marker.empty() ? L'\0' : marker.front());
                    // Three characters from the marker's start stay for CutFromMarker, which finds
                    // them in the markup and cuts there: with marker "Advert", "text Advert here"
                    // keeps "text Adv" for now.
                    kept = at == std::wstring::npos ? childText : childText.substr(0, at + 3);
                }
                child.SetInnerHtml(kept);
                cut.done = true;
                if (!upTo)
                    return false;
            }
            // Later children follow the marker and must stay, so the loop ends here.
            if (upTo)
                return true;
            afterCut = true;
        }
        if (!upTo && cut.done && afterCut)
        {
            // What follows the cut inside the marker's element goes.
            childText = child.InnerText();
            // The search starts after the marker's position, so text that occurs only before it is
            // left alone.
            if (!childText.empty() &&
                cut.elementText.find(childText, cut.position + 1) != std::wstring::npos)
                child.SetInnerText(L"");
        }
    }
    return false;
}

void CHtmlPage::EscapeHtml(std::wstring& text)
{
    text = plat::HtmlEscape(text);
}
