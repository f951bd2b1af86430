#include "folivo/engine/importers/WordChapter.h"

#include "folivo/engine/page/PageCleanup.h"
#include "platform/text/HtmlEscape.h"
#include "platform/text/LinkAddress.h"

namespace wordimport
{

namespace
{

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::wstring::npos)
    {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

bool IsHtml(const std::wstring& text)
{
    return text.find(L"<html") != std::wstring::npos || text.find(L"<HTML") != std::wstring::npos;
}

} // namespace

std::wstring CleanChapterPage(std::wstring text, ChapterCleanup* what)
{
    ChapterCleanup counts;
    ReplaceAll(text, L"<![if !vml]>", L"");
    ReplaceAll(text, L"<![endif]>", L"");
    if (!IsHtml(text))
    {
        // The document's text, not markup: "<img src=...>" typed in Word is
        // text too.
        text = plat::HtmlEscape(text);
        ReplaceAll(text, L"\r\n", L"\r\n<BR>");
    }
    else if (auto doc = editor::ParsePageText(text, L"about:blank"))
    {
        for (plat::html::Element& e : doc->All())
        {
            if (e.TagName() == L"IMG" && plat::IsNetworkAddress(e.GetAttribute(L"src")))
            {
                e.Remove(true);
                ++counts.picturesLeftOut;
                continue;
            }
            // A link goes nowhere rather than to script or content of its own;
            // a source that runs script goes (a data: picture is only a picture).
            if (e.HasAttribute(L"href") && plat::IsRefusedLinkAddress(e.GetAttribute(L"href")))
            {
                e.RemoveAttribute(L"href");
                ++counts.linksRemoved;
            }
            if (e.HasAttribute(L"src") && plat::IsScriptAddress(e.GetAttribute(L"src")))
            {
                e.RemoveAttribute(L"src");
                ++counts.linksRemoved;
            }
        }
        // Written anew only when something went: the office's markup stays as it was.
        if (counts.picturesLeftOut || counts.linksRemoved)
            text = editor::DocumentHtml(*doc);
    }
    if (what)
        *what = counts;
    return text;
}

} // namespace wordimport
