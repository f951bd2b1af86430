/*
 * Turns what the user types or picks in the wizard into numbered source rows, import items and
 * sorted address lists, and words the Chinese refusals for input that cannot be used. The
 * functions share no state; each works from its arguments alone. ScanFolder names its rows through
 * NameFromPattern, and LocalImportItem falls back on WebImportItem for the kinds it does not pass
 * bare. The address checks build on each other: IsBrowserUrl tests the scheme, CheckWebAddress
 * adds the host and blank tests, and CheckChapterAddress compares the two sites once both
 * addresses have passed.
 */
#include "folivo/shell/wizard/SourceRules.h"

#include "folivo/shell/FileFinder.h"
#include "folivo/shell/wizard/DetailsRules.h"
#include "platform/text/TextParts.h"

#include <algorithm>
#include <cwctype>
#include <strings.h>

namespace folivo
{

namespace
{

bool EndsWith(const std::wstring& text, const std::wstring& tail)
{
    // The size test must come first: with a text shorter than the tail the unsigned subtraction
    // would wrap and compare would throw.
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
    // The trimmed lower-case copy serves the extension test alone; the source goes out as it was
    // typed, so " A.UMD" is returned with its blank and capitals.
    const std::wstring kind = plat::Lower(TrimBlanks(row.source));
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
    // ".docx" is found too, since it starts with ".doc". "a.doc" gives position 1 and counts; a
    // bare ".doc" gives 0 and does not.
    const size_t at = plat::Lower(source).find(L".doc");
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
    // The files were gathered wildcard by wildcard, so without this sort they would be grouped by
    // extension. Being stable, it leaves names that differ only in case in the order they were
    // listed.
    std::stable_sort(files.begin(), files.end(), [](const std::wstring& a, const std::wstring& b) {
        return plat::Lower(a) < plat::Lower(b);
    });
    // Numbers are given after the sort, so they follow the sorted order: with firstNumber 5 and
    // the pattern "第*章" the first two files become 第5章 and 第6章.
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
    // Length before text puts "/2.htm" ahead of "/10.htm", which plain text order would reverse.
    if (a.size() != b.size())
        return a.size() < b.size();
    return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::vector<std::string> SortCollectedUrls(const std::set<std::string>& urls)
{
    std::vector<std::string> list(urls.begin(), urls.end());
    // Addresses equal but for case keep the order of the set, since the sort is stable.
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
    const std::wstring lower = plat::Lower(TrimBlanks(url));
    // rfind from position 0 can match at the start alone, so this is a prefix test that does not
    // search the rest of the address.
    return lower.rfind(L"http://", 0) == 0 || lower.rfind(L"https://", 0) == 0;
}

namespace
{
// `what` names the box the address was typed into.
std::optional<std::wstring> CheckWebAddress(const std::wstring& url, const wchar_t* what)
{
    const std::wstring text = TrimBlanks(url);
    const std::wstring refusal = what + (L"“" + text) +
                                 L"”不是有效的网址：网址应以 http:// 或 https:// 开头，后面是网站的名字，"
                                 L"例如 http://www.example.com/book/index.html";
    if (!IsBrowserUrl(text))
        return refusal;
    const size_t hostStart = text.find(L"://") + 3;
    size_t hostEnd = text.find_first_of(L"/?#", hostStart);
    if (hostEnd == std::wstring::npos)
        hostEnd = text.size();
    std::wstring host = text.substr(hostStart, hostEnd - hostStart);
    const size_t at = host.rfind(L'@');
    if (at != std::wstring::npos)
        host.erase(0, at + 1);
    // A bracketed IPv6 host has colons of its own and is kept whole.
    if (!host.empty() && host[0] != L'[')
        host = host.substr(0, host.find(L':'));
    if (host.empty() || host.front() == L'.' || host.back() == L'.')
        return refusal;
    // The ends were trimmed above, so a blank or control character met here lies inside the
    // address.
    for (wchar_t c : text)
        if (c <= 0x20 || c == 0x7f)
            return refusal;
    return std::nullopt;
}

// Scheme and host, in lower case: "http://site".
std::wstring SiteOf(const std::wstring& url)
{
    const std::wstring text = TrimBlanks(url);
    // Needs an address that holds "://": without it, find gives npos and the sum wraps round to a
    // small index. A port stays part of the site, so two different ports make two sites.
    const size_t hostStart = text.find(L"://") + 3;
    std::wstring site = text.substr(0, text.find_first_of(L"/?#", hostStart));
    site = plat::Lower(site);
    return site;
}
} // namespace

std::optional<std::wstring> CheckEntryAddress(const std::wstring& url)
{
    return CheckWebAddress(url, L"入口URL");
}

std::optional<std::wstring> CheckChapterAddress(const std::wstring& entry, const std::wstring& chapter)
{
    // Both checks have to pass before SiteOf is called below, as they ensure the "://" it relies
    // on.
    if (auto refusal = CheckEntryAddress(entry))
        return refusal;
    if (auto refusal = CheckWebAddress(chapter, L"子章节URL"))
        return refusal;
    // The filter keeps only the parts the two addresses share: from two
    // sites it would be all wildcards, and match nothing.
    if (SiteOf(entry) != SiteOf(chapter))
        return L"子章节URL“" + TrimBlanks(chapter) + L"”和入口URL不在同一个网站上，无法生成过滤器：请输入" +
               SiteOf(entry) + L" 上的一个章节网址";
    return std::nullopt;
}

std::wstring EntryPageFailureText(const std::wstring& url, const std::wstring& error)
{
    const std::wstring page = L"入口页面“" + TrimBlanks(url) + L"”";
    // No error means the page was read, so the filter is to blame and not the address.
    if (error.empty())
        return page + L"中没有找到符合URL过滤器的链接，请检查URL过滤器。";
    const std::wstring lower = plat::Lower(error);
    if (lower.rfind(L"http status ", 0) == 0)
    {
        // The prefix "http status " is 12 characters long, so "HTTP status 404" leaves "404".
        const std::wstring code = error.substr(12);
        if (code == L"404" || code == L"410")
            return page + L"不存在：网站回答" + code + L"（找不到页面），请检查入口URL。";
        if (code == L"401" || code == L"403")
            return page + L"不允许读取：网站回答" + code + L"（拒绝访问）。";
        return page + L"无法读取：网站回答错误" + code + L"。";
    }
    if (lower.find(L"resolve") != std::wstring::npos)
        return L"找不到网站：无法解析" + page + L"的网站名字，请检查入口URL和网络连接。";
    // Tested before "connect", because "Connection timed out" holds both words and the time limit
    // is the more exact reason.
    if (lower.find(L"timeout") != std::wstring::npos || lower.find(L"timed out") != std::wstring::npos)
        return page + L"无法读取：网站在规定时间内没有回答。";
    if (lower.find(L"connect") != std::wstring::npos)
        return page + L"无法读取：无法连接到网站，请检查网络连接。";
    if (lower.find(L"ssl") != std::wstring::npos || lower.find(L"certificate") != std::wstring::npos)
        return page + L"无法读取：网站的安全证书无效。";
    return page + L"无法读取（" + error + L"）。";
}

} // namespace folivo
