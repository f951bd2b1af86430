/*
 * Turns a sitemap whose list items are left open into nested XML by plain text replacement,
 * without parsing it. RepairSitemap first cuts the text to its lists, then runs replacements whose
 * order matters, since later ones correct what earlier ones did too broadly. KeepNestedListsInside
 * takes back the item closings that came before a nested list.
 */
#include "folivo/engine/importers/ChmSitemapRepair.h"

namespace importers
{
namespace
{

// `from` must not be empty, or the search would never move on. Inserted text is not searched
// again, so `to` may contain `from`, as it does for "</OBJECT>".
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    std::wstring out;
    size_t start = 0;
    for (size_t at; (at = text.find(from, start)) != std::wstring::npos; start = at + from.size())
        out.append(text, start, at - start).append(to);
    out.append(text, start, std::wstring::npos);
    text.swap(out);
}

// An item that opens a nested list gives back the "</LI>" that closing every
// OBJECT gave it: "</OBJECT>" followed by a run without a double quote, a lone
// backslash or a "U" and then "<UL>" becomes "</OBJECT>\r\n<UL>".
void KeepNestedListsInside(std::wstring& text)
{
    const std::wstring open = L"</OBJECT>";
    std::wstring out;
    size_t copied = 0;
    size_t at = text.find(open);
    while (at != std::wstring::npos)
    {
        size_t i = at + open.size();
        while (i < text.size())
        {
            const wchar_t c = text[i];
            if (c == L'\\' && i + 1 < text.size())
            {
                i += 2;
                continue;
            }
            // The "</LI>" just added after the object holds none of these characters, so the scan
            // passes over it to reach a following "<UL>".
            if (c == L'"' || c == L'\\' || c == L'U')
                break;
            ++i;
        }
        if (i < text.size() && text[i] == L'U' && i > at + open.size() && text[i - 1] == L'<' &&
            text.compare(i, 3, L"UL>") == 0)
        {
            out.append(text, copied, at - copied).append(L"</OBJECT>\r\n<UL>");
            copied = i + 3;
            at = text.find(open, copied);
        }
        else
            at = text.find(open, at + 1);
    }
    out.append(text, copied, std::wstring::npos);
    text.swap(out);
}

} // namespace

std::wstring RepairSitemap(std::wstring text)
{
    const size_t first = text.find(L"<UL");
    if (first != std::wstring::npos)
        text.erase(0, first);
    const size_t lastU = text.rfind(L'U');
    if (lastU != std::wstring::npos && lastU + 3 < text.size())
        text.erase(lastU + 3);
    if (text.find(L"</LI>") != std::wstring::npos || text.find(L"</li>") != std::wstring::npos)
        return text;
    ReplaceAll(text, L"</OBJECT>", L"</OBJECT></LI>");
    ReplaceAll(text, L"\">", L"\" />");
    // The object's opening tag also ends in a quote and was just made self-closing; it has content
    // and its own closing tag, so it is opened again.
    ReplaceAll(text, L"text/sitemap\" />", L"text/sitemap\">");
    ReplaceAll(text, L"</UL>", L"</UL>\r\n   </LI>");
    KeepNestedListsInside(text);
    // The outermost "</UL>" was given a "</LI>" too, though no item holds that list. The last "I"
    // belongs to it, and three characters back is its "<".
    const size_t lastI = text.rfind(L'I');
    if (lastI != std::wstring::npos && lastI >= 3)
        text.erase(lastI - 3);
    return text;
}

} // namespace importers
