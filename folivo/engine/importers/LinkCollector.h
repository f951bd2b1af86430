// CLinkCollector: gathers the chapter addresses of a book that lives on the
// web. From an entry page it follows every link whose address passes a URL
// filter, page after page, and records each accepted address once; it also
// makes a filter from the entry address and the address of one chapter.
//
// Pages are read only through the engine's page processor (its link-list
// job): they are parsed, never run. Links are resolved as browsers resolve
// them (RFC 3986: root-relative, "..", scheme-relative); only http and https
// addresses are links, and a fragment does not make a new address. The walk is
// depth-first in page order on a work list of its own (no recursion), stops
// after a page cap, and asks a cancel callback before every page.
//
// Thread rules: the caller's thread; the engine's page processor is used, so
// no other page job may run on it meanwhile.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

class CBookEngine;

class CLinkCollector
{
public:
    enum class Outcome
    {
        Done,      // no page yields a new address that passes the filter
        Capped,    // the page cap was reached
        Cancelled, // the cancel callback said so
    };
    struct Options
    {
        size_t maxPages = 20000; // pages fetched, the entry page included
        std::function<bool()> cancelled;
    };

    explicit CLinkCollector(CBookEngine& engine) : m_engine(engine) {}

    // The wildcard filter: the chapter address with every "/"-separated part
    // that differs from the entry address's part at its place (or that the
    // entry address lacks) replaced by "*".
    static std::wstring MakeUrlFilter(const std::wstring& entry, const std::wstring& chapter);
    // Rewrites the wildcard filter in place into a regular expression (every
    // special character literal; "*" one or more characters other than "/", a
    // trailing "*" two or more) and sets `converted` to 1. Returns true.
    static bool WildcardToRegex(std::wstring& filter, int& converted);
    // True when the filter's first match in `address` is the whole address.
    // A wildcard filter (converted 0) is rewritten first.
    static bool MatchUrlFilter(const std::wstring& address, std::wstring& filter, int& converted);
    // `link` resolved against the page address `base`, without its fragment;
    // empty when it is no http or https address (mailto:, javascript:, ...).
    static std::wstring ResolveLink(const std::wstring& base, const std::wstring& link);
    // The accepted addresses as the wizard lists them: shorter first, then by
    // their text without regard to letter case.
    static std::vector<std::wstring> SortedForRows(const std::set<std::wstring>& accepted);

    // The link addresses of one page, in document order (lines shorter than 3
    // characters dropped); empty when the page cannot be loaded.
    void FetchPageLinks(const std::wstring& page, std::vector<std::wstring>& links);
    // Collects from `page` and every page reachable under the filter into
    // `accepted`. Filter and flag as MatchUrlFilter.
    Outcome CollectLinks(const std::wstring& page, std::wstring& filter,
                         std::set<std::wstring>& accepted, int& converted,
                         const Options& options);
    Outcome CollectLinks(const std::wstring& page, std::wstring& filter,
                         std::set<std::wstring>& accepted, int& converted)
    {
        return CollectLinks(page, filter, accepted, converted, Options());
    }

    // Why the entry page of the last walk gave no links: "" when it loaded,
    // else as CHtmlPage::LoadError ("HTTP status 404", the transfer's error).
    const std::wstring& EntryPageError() const { return m_entryError; }

private:
    CBookEngine& m_engine;
    std::wstring m_pageError;  // of the page FetchPageLinks read last
    std::wstring m_entryError;
};
