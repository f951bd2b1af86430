#include "folivo/shell/wizard/SourceRules.h"

#include "folivo/shell/FileFinder.h"
#include "folivo/shell/wizard/DetailsRules.h"

#include <algorithm>
#include <cwctype>
#include <strings.h>

namespace folivo
{

namespace
{

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

bool EndsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::wstring NameFromPattern(const std::wstring& pattern, int number)
{
    const std::wstring digits = std::to_wstring(number);
    std::wstring name;
    for (wchar_t c : pattern)
    {
        if (c == L'*')
            name += digits;
        else
            name += c;
    }
    return name;
}

std::wstring LocalImportItem(const SourceRow& row)
{
    const std::wstring kind = Lower(TrimBlanks(row.source));
    for (const wchar_t* ext : {L".umd", L".jar", L".doc", L".docx", L".chm"})
        if (EndsWith(kind, ext))
            return row.source;
    return WebImportItem(row);
}

std::wstring WebImportItem(const SourceRow& row)
{
    return row.name + L"-|" + row.source;
}

bool ListsWordFile(const std::wstring& source)
{
    const size_t at = Lower(source).find(L".doc");
    return at != std::wstring::npos && at > 0;
}

std::vector<SourceRow> ScanFolder(const std::wstring& folder, const std::wstring& pattern,
                                  int firstNumber)
{
    std::vector<SourceRow> rows;
    std::wstring base = TrimBlanks(folder);
    if (base.empty())
        return rows;
    if (base.back() != L'/')
        base += L'/';
    std::vector<std::wstring> files;
    for (const wchar_t* wildcard :
         {L"*.htm", L"*.html", L"*.txt", L"*.umd", L"*.jar", L"*.doc", L"*.docx", L"*.chm"})
    {
        FolderLister lister(base + wildcard);
        FoundEntry entry;
        while (lister.NextEntry(entry))
            if (!entry.IsFolder())
                files.push_back(base + entry.name);
    }
    std::stable_sort(files.begin(), files.end(), [](const std::wstring& a, const std::wstring& b) {
        return Lower(a) < Lower(b);
    });
    int number = firstNumber;
    for (const std::wstring& file : files)
    {
        rows.push_back(SourceRow{number, NameFromPattern(pattern, number), file});
        ++number;
    }
    return rows;
}

bool CompareUrlByLength(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::vector<std::string> SortCollectedUrls(const std::set<std::string>& urls)
{
    std::vector<std::string> list(urls.begin(), urls.end());
    std::stable_sort(list.begin(), list.end(), CompareUrlByLength);
    return list;
}

std::optional<std::wstring> CheckClipboardEntryName(const std::wstring& name)
{
    if (TrimBlanks(name).empty())
        return LangOr(0x0C0000A6, L"目录名不能为空");
    return std::nullopt;
}

bool IsBrowserUrl(const std::wstring& url)
{
    const std::wstring lower = Lower(TrimBlanks(url));
    return lower.rfind(L"http://", 0) == 0 || lower.rfind(L"https://", 0) == 0;
}

} // namespace folivo
