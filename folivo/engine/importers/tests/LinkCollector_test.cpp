// The link collector: the filter maker and matcher, link resolution, and a
// crawl of loopback fixture pages (relative, root-relative and ".." links, a
// back-link loop, a page that never answers, a 404), with its cap and cancel.
#include <gtest/gtest.h>

#include <csignal>

#include "folivo/engine/importers/LinkCollector.h"
#include "folivo/engine/importers/tests/ImportFixture.h"
#include "folivo/engine/page/tests/TestServer.h"

using namespace importtest;

TEST(LinkFilter, MadeFromEntryAndChapter)
{
    EXPECT_EQ(CLinkCollector::MakeUrlFilter(L"http://site/book/index.htm",
                                            L"http://site/book/12.htm"),
              L"http://site/book/*");
    EXPECT_EQ(CLinkCollector::MakeUrlFilter(L"http://site/book/index.htm",
                                            L"http://site/book/a/12.htm"),
              L"http://site/book/*/*");
}

// A "*" stands for two or more characters other than "/": "5" is too short, "55" passes and "a/55"
// crosses a folder. Everything else in a filter is literal, including the characters that mean
// something in a regular expression, such as ".", "?" and brackets. An empty filter lets the
// address through.
TEST(LinkFilter, MatchTable)
{
    struct Case
    {
        std::wstring filter, address;
        bool passes;
    } cases[] = {
        {L"http://site/book/*", L"http://site/book/5", false},
        {L"http://site/book/*", L"http://site/book/55", true},
        {L"http://site/book/*", L"http://site/book/a/55", false},
        {L"http://site/b*k/1.htm", L"http://site/book/1.htm", true},
        {L"http://site/book/1.htm", L"http://site/book/1xhtm", false},
        {L"http://site/x?a=*", L"http://site/x?a=12", true},
        {L"http://site/x?a=*", L"http://site/xxa=12", false},
        {L"http://site/(1)/*", L"http://site/(1)/ab", true},
        {L"http://site/(1)/*", L"http://site/1/ab", false},
        {L"http://site/[a]+$^{}|<>!/*", L"http://site/[a]+$^{}|<>!/ab", true},
        {L"", L"ab", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.filter + L" " + c.address));
        // A copy, because the matcher rewrites the filter in place on the first call and sets
        // converted to 1. The second call gets both back and must not convert the rewritten text
        // again.
        std::wstring filter = c.filter;
        int converted = 0;
        EXPECT_EQ(CLinkCollector::MatchUrlFilter(c.address, filter, converted), c.passes);
        EXPECT_EQ(converted, 1);
        // The rewritten filter is used as it stands the next time.
        EXPECT_EQ(CLinkCollector::MatchUrlFilter(c.address, filter, converted), c.passes);
    }
}

// Links are resolved against the page's folder, /book/a/: "../x/7.htm" drops "a" and gives
// /book/x/7.htm. More ".." than there are folders stop at the root, a "#part" is cut off, and a
// scheme other than http or https gives an empty string.
TEST(LinkResolution, FollowsBrowserRules)
{
    const std::wstring page = L"http://site/book/a/6.htm";
    struct Case
    {
        std::wstring link, resolved;
    } cases[] = {
        {L"../x/7.htm", L"http://site/book/x/7.htm"},
        {L"./7.htm", L"http://site/book/a/7.htm"},
        {L"7.htm", L"http://site/book/a/7.htm"},
        {L"/7.htm", L"http://site/7.htm"},
        {L"x/../y.htm", L"http://site/book/a/y.htm"},
        {L"../../../../z.htm", L"http://site/z.htm"},
        {L"//other/p.htm", L"http://other/p.htm"},
        {L"https://safe/p.htm", L"https://safe/p.htm"},
        {L"7.htm#part", L"http://site/book/a/7.htm"},
        {L"mailto:a@b.c", L""},
        {L"javascript:go()", L""},
        {L"ftp://site/x", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.link));
        EXPECT_EQ(CLinkCollector::ResolveLink(page, c.link), c.resolved);
    }
}

class LinkCrawl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN); // a page given up leaves the server writing
        auto page = [](const std::string& links)
        { return testserver::Answer{200, "text/html", "<html><body>" + links + "</body></html>"}; };
        // index -> 1, ../book/2 (".."), /book/3 (root-relative), mailto, javascript
        server.Set("/book/index.htm",
                   page("<a href='1.htm'>1</a><a href='../book/2.htm'>2</a>"
                        "<a href='/book/3.htm'>3</a><a href='mailto:x@y.z'>m</a>"
                        "<a href='javascript:void(0)'>j</a><a href='/other/9.htm'>o</a>"
                        "<a href='huge.htm'>h</a>"));
        // Over the processor's size limit: accepted, but its links are never read.
        server.Set("/book/huge.htm",
                   page(std::string(2 * 1024 * 1024, ' ') + "<a href='hidden.htm'>x</a>"));
        // 1 links back to the index and on to 2 (found twice) and a 404.
        server.Set("/book/1.htm", page("<a href='index.htm'>i</a><a href='2.htm'>2</a>"
                                       "<a href='404.htm'>x</a>"));
        // Without its "#top" the first link is 1.htm again, so it closes a loop and must not add a
        // second address.
        server.Set("/book/2.htm", page("<a href='1.htm#top'>1</a><a href='slow.htm'>s</a>"));
        server.Set("/book/3.htm", page("<a href='2.htm'>2</a>"));
        server.Set("/book/slow.htm", testserver::Answer{200, "text/html", "", true});
        // This page lies outside the /book/ filter. Were it read all the same, secret.htm would
        // pass the filter and show up among the accepted addresses.
        server.Set("/other/9.htm", page("<a href='/book/secret.htm'>s</a>"));
        // The size limit is 1 MiB; huge.htm puts 2 MiB of spaces before its link to be over it.
        f.engine.PageProcessor().SetLoadOptions(plat::html::LoadOptions{2, 1024 * 1024, "", {}});
    }
    std::wstring Url(const std::string& path) { return plat::Utf8ToWide(server.Url(path)); }

    // Members are destroyed in reverse order, so the fixture with its engine goes before the
    // server it loads from.
    testserver::HttpServer server;
    ImportFixture f;
};

TEST_F(LinkCrawl, CollectsEveryPageOnceInRowOrder)
{
    // No page is served as 12.htm; only the form of its address matters here.
    std::wstring filter =
        CLinkCollector::MakeUrlFilter(Url("/book/index.htm"), Url("/book/12.htm"));
    int converted = 0;
    std::set<std::wstring> accepted;
    CLinkCollector collector(f.engine);
    EXPECT_EQ(collector.CollectLinks(Url("/book/index.htm"), filter, accepted, converted),
              CLinkCollector::Outcome::Done);
    // Shorter addresses come first and equal lengths go by the alphabet, so huge.htm precedes
    // slow.htm and index.htm is last. The 404, the oversized page and the unanswered one are rows
    // too: an address is accepted for passing the filter, not for loading. The entry page is there
    // only because 1.htm links back to it.
    EXPECT_EQ(CLinkCollector::SortedForRows(accepted),
              (std::vector<std::wstring>{Url("/book/1.htm"), Url("/book/2.htm"),
                                         Url("/book/3.htm"), Url("/book/404.htm"),
                                         Url("/book/huge.htm"), Url("/book/slow.htm"),
                                         Url("/book/index.htm")}));
}

TEST_F(LinkCrawl, StopsAtTheCapAndWhenCancelled)
{
    std::wstring filter = L"http://127.0.0.1:" + std::to_wstring(server.Port()) + L"/book/*";
    // The flag says whether the filter has been rewritten yet, so the two belong together. Both
    // crawls below share the pair; do not reset one without the other.
    int converted = 0;
    std::set<std::wstring> accepted;
    CLinkCollector collector(f.engine);
    CLinkCollector::Options capped;
    capped.maxPages = 2;
    // The expected set also fixes the order of the crawl: 1.htm is read as soon as it is accepted.
    // Taking all the entry page's links first would have put 2.htm into the set.
    EXPECT_EQ(collector.CollectLinks(Url("/book/index.htm"), filter, accepted, converted, capped),
              CLinkCollector::Outcome::Capped);
    // The entry page and 1.htm were read; 1.htm's first new link is accepted
    // but not read.
    EXPECT_EQ(accepted, (std::set<std::wstring>{Url("/book/1.htm"), Url("/book/index.htm")}));

    // Cancelled once the entry page has given its first address (the
    // callback is also asked while a transfer runs).
    accepted.clear();
    CLinkCollector::Options cancel;
    // This watches the very set the crawl fills. It has to be emptied beforehand, or the addresses
    // left by the capped crawl would cancel this one at once.
    cancel.cancelled = [&accepted] { return !accepted.empty(); };
    EXPECT_EQ(collector.CollectLinks(Url("/book/index.htm"), filter, accepted, converted, cancel),
              CLinkCollector::Outcome::Cancelled);
    EXPECT_EQ(accepted, std::set<std::wstring>{Url("/book/1.htm")});
}

// These links keep their place in the page, with no sorting: index.htm comes first here but last
// in the rows of SortedForRows.
TEST_F(LinkCrawl, PageLinksAreListedInDocumentOrder)
{
    std::vector<std::wstring> links;
    CLinkCollector(f.engine).FetchPageLinks(Url("/book/1.htm"), links);
    EXPECT_EQ(links, (std::vector<std::wstring>{Url("/book/index.htm"), Url("/book/2.htm"),
                                                Url("/book/404.htm")}));
    // Emptied so that an empty list afterwards can only mean that the 404 gave no links.
    links.clear();
    CLinkCollector(f.engine).FetchPageLinks(Url("/book/404.htm"), links);
    EXPECT_TRUE(links.empty());
}

// Each page links only to the next, so the crawl gets as deep as there are pages, and the default
// options must not cap it before 2,500. 0.htm is not counted, since no page links to it.
TEST(LinkChain, AChainOfThousandsOfPagesIsCollectedCompletely)
{
    testserver::HttpServer server;
    constexpr int kPages = 2500;
    for (int i = 0; i < kPages; ++i)
        server.Set("/c/" + std::to_string(i) + ".htm",
                   testserver::Answer{200, "text/html",
                                      "<a href='" + std::to_string(i + 1) + ".htm'>next</a>"});
    ImportFixture f;
    std::wstring filter = plat::Utf8ToWide(server.Url("/c/*"));
    int converted = 0;
    std::set<std::wstring> accepted;
    EXPECT_EQ(CLinkCollector(f.engine).CollectLinks(plat::Utf8ToWide(server.Url("/c/0.htm")),
                                                    filter, accepted, converted),
              CLinkCollector::Outcome::Done);
    EXPECT_EQ(accepted.size(), static_cast<size_t>(kPages)); // 1.htm .. 2500.htm (a 404)
}
