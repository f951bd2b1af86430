/*
 * Gathers the addresses that fit a pattern by walking web pages from an entry address.
 * CollectLinks keeps a stack of open pages; for each, FetchPageLinks lists the raw links,
 * ResolveLink makes them absolute and MatchUrlFilter decides which are accepted and opened in
 * turn. The pattern and its converted flag belong to the caller and are rewritten by the first
 * match, so the two must be passed on together. A load error travels from FetchPageLinks to
 * CollectLinks in m_pageError.
 */
#include "folivo/engine/importers/LinkCollector.h"

#include <algorithm>
#include <regex>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/importers/ImportUtil.h"
#include "platform/html/HtmlDocument.h"
#include "platform/text/TextParts.h"

namespace
{

void InsertBefore(std::wstring& text, wchar_t c)
{
    std::wstring out;
    for (wchar_t x : text)
    {
        if (x == c)
            out += L'\\';
        out += x;
    }
    text.swap(out);
}

} // namespace

std::wstring CLinkCollector::MakeUrlFilter(const std::wstring& entry, const std::wstring& chapter)
{
    const std::vector<std::wstring> entryParts = plat::Split(entry, L"/");
    std::wstring filter;
    const std::vector<std::wstring> chapterParts = plat::Split(chapter, L"/");
    for (size_t i = 0; i < chapterParts.size(); ++i)
    {
        if (i)
            filter += L'/';
        filter += i < entryParts.size() && entryParts[i] == chapterParts[i] ? chapterParts[i]
                                                                            : L"*";
    }
    return filter;
}

bool CLinkCollector::WildcardToRegex(std::wstring& filter, int& converted)
{
    // The backslash must come first in this list: any later, it would double the backslashes
    // already put before other characters. "*" is left out because the steps below still need it
    // as the wildcard.
    for (wchar_t c : std::wstring(L"\\?=.+^{}[]|$()><!"))
        InsertBefore(filter, c);
    const size_t star = filter.rfind(L'*');
    if (filter.empty() || (star != std::wstring::npos && star + 1 == filter.size()))
        filter += L"[^/]+";
    std::wstring out;
    for (wchar_t c : filter)
        out += c == L'*' ? std::wstring(L"[^/]+") : std::wstring(1, c);
    filter.swap(out);
    converted = 1;
    return true;
}

bool CLinkCollector::MatchUrlFilter(const std::wstring& address, std::wstring& filter,
                                    int& converted)
{
    // Converting twice would escape the expression's own brackets and plus signs, hence the flag.
    if (converted == 0)
        WildcardToRegex(filter, converted);
    try
    {
        const std::wregex expression(filter);
        std::wsmatch match;
        return std::regex_search(address, match, expression) && match.str(0) == address;
    }
    catch (const std::regex_error&)
    {
        return false;
    }
}

std::wstring CLinkCollector::ResolveLink(const std::wstring& base, const std::wstring& link)
{
    auto doc = plat::html::Document::FromBytes("", base);
    std::wstring resolved = doc ? doc->ResolveUrl(link) : link;
    if (!plat::StartsWithNoCase(resolved, L"http://") &&
        !plat::StartsWithNoCase(resolved, L"https://"))
        return {};
    const size_t fragment = resolved.find(L'#');
    if (fragment != std::wstring::npos)
        resolved.erase(fragment);
    return resolved;
}

std::vector<std::wstring> CLinkCollector::SortedForRows(const std::set<std::wstring>& accepted)
{
    std::vector<std::wstring> rows(accepted.begin(), accepted.end());
    // The set delivers its addresses in character order; a stable sort keeps that order among
    // addresses the comparison treats as equal.
    std::stable_sort(rows.begin(), rows.end(), &importers::LessByLengthNoCase);
    return rows;
}

void CLinkCollector::FetchPageLinks(const std::wstring& page, std::vector<std::wstring>& links)
{
    std::wstring result = m_engine.RunPageJob(pagejob::ListLinks{page}).text;
    m_pageError = m_engine.PageProcessor().LoadError();
    m_engine.ClosePageProcessor();
    result.erase(std::remove(result.begin(), result.end(), L'\r'), result.end());
    size_t start = 0;
    while (start < result.size())
    {
        size_t end = result.find(L'\n', start);
        if (end == std::wstring::npos)
            end = result.size();
        if (end - start >= 3)
            links.push_back(result.substr(start, end - start));
        start = end + 1;
    }
}

CLinkCollector::Outcome CLinkCollector::CollectLinks(const std::wstring& page,
                                                     std::wstring& filter,
                                                     std::set<std::wstring>& accepted,
                                                     int& converted, const Options& options)
{
    // One frame per page being walked: its resolved links and the next one to
    // look at. A newly accepted link is walked at once, as a recursion would.
    struct Frame
    {
        std::vector<std::wstring> links;
        size_t next = 0;
    };
    std::vector<Frame> work;
    size_t fetched = 0;
    m_entryError.clear();
    // The cancel callback also ends a transfer that is running, for the
    // length of the walk.
    CHtmlPage& processor = m_engine.PageProcessor();
    const plat::html::LoadOptions before = processor.GetLoadOptions();
    // Puts the earlier load options back on every way out, exceptions included. It holds a
    // reference to `before`, so it must be declared after it.
    struct Restore
    {
        CHtmlPage& processor;
        const plat::html::LoadOptions& options;
        ~Restore() { processor.SetLoadOptions(options); }
    } restore{processor, before};
    if (options.cancelled)
    {
        plat::html::LoadOptions withCancel = before;
        withCancel.cancelled = options.cancelled;
        processor.SetLoadOptions(withCancel);
    }
    auto open = [&](const std::wstring& address) -> Outcome
    {
        if (options.cancelled && options.cancelled())
            return Outcome::Cancelled;
        if (fetched >= options.maxPages)
            return Outcome::Capped;
        // Counted before loading, so a page that fails to load uses up the cap too.
        ++fetched;
        std::vector<std::wstring> raw;
        FetchPageLinks(address, raw);
        Frame frame;
        for (const std::wstring& link : raw)
        {
            std::wstring resolved = ResolveLink(address, link);
            if (!resolved.empty())
                frame.links.push_back(std::move(resolved));
        }
        work.push_back(std::move(frame));
        return Outcome::Done;
    };
    Outcome outcome = open(page);
    if (outcome == Outcome::Done && work.back().links.empty())
        m_entryError = m_pageError;
    while (outcome == Outcome::Done && !work.empty())
    {
        // `top` must not be used after open(), whose push_back can move the frames; next is
        // therefore advanced and the link copied beforehand.
        Frame& top = work.back();
        if (top.next >= top.links.size())
        {
            work.pop_back();
            continue;
        }
        const std::wstring link = top.links[top.next++];
        if (accepted.count(link) || !MatchUrlFilter(link, filter, converted))
            continue;
        // Recorded before it is opened, so pages that link to each other cannot keep the walk
        // going, and an address stays in the set even if opening it is then capped or cancelled.
        // The entry page is not recorded up front: a link back to it that passes the filter is
        // accepted and fetched once more.
        accepted.insert(link);
        outcome = open(link);
    }
    return outcome;
}
