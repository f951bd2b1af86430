// The fragment of a Word content paste.
#include "folivo/engine/page/RtfPasteHtml.h"

#include <cctype>
#include <cwctype>
#include <memory>

#include "folivo/engine/page/ClassStyles.h"
#include "folivo/engine/page/PageCleanup.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"

namespace editor
{

unsigned RtfAnsiCodePage(std::string_view rtf)
{
    constexpr std::string_view kWord = "\\ansicpg";
    // The declaration stands in the header, long before the text.
    const size_t at = rtf.substr(0, 4096).find(kWord);
    if (at == std::string_view::npos)
        return 1252;
    unsigned codePage = 0;
    size_t i = at + kWord.size();
    for (; i < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[i])) && codePage < 100000; ++i)
        codePage = codePage * 10 + static_cast<unsigned>(rtf[i] - '0');
    return codePage == 0 ? 1252 : codePage;
}

std::wstring PastedRtfFragment(const std::wstring& page, const std::wstring& programDir,
                               const std::function<std::wstring(const std::wstring& file)>& takeIntoBook)
{
    std::unique_ptr<plat::html::Document> doc = ParsePageText(page, L"about:blank");
    if (!doc)
        return {};
    // The converter styles its runs through class rules: the fragment's
    // elements carry their look themselves, in the page and in every book.
    InlineClassStyles(*doc);
    CleanDocument(*doc);
    std::wstring folder = programDir;
    while (!folder.empty() && (folder.back() == L'/' || folder.back() == L'\\'))
        folder.pop_back();
    for (plat::html::Element image : doc->Images())
    {
        std::wstring source = image.GetAttribute(L"src");
        std::wstring head = source.substr(0, 5);
        head = plat::Lower(head);
        if (head != L"imgs/" && head != L"imgs\\")
            continue;
        // The folder goes in as text of an address, never as a pattern.
        for (wchar_t& c : source)
            if (c == L'\\')
                c = L'/';
        const std::wstring file = folder + L"/" + source;
        const std::wstring taken = takeIntoBook ? takeIntoBook(file) : std::wstring();
        image.SetAttribute(L"src", taken.empty() ? plat::PathToFileUrl(file) : taken);
    }
    std::wstring fragment;
    for (plat::html::Element style : doc->ByTagName(L"STYLE"))
        if (style.Parent() && style.Parent().TagName() == L"HEAD")
            fragment += style.OuterHtml();
    return fragment + BodyHtml(*doc);
}

} // namespace editor
