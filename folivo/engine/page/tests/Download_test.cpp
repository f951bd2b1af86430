/*
 * Tests the path of a picture or style sheet from its address to a file in the target folder.
 * MakeDownloadItem turns an address and a file name into an item or refuses them, FetchDownload
 * checks that item again and copies or fetches it, and FetchDownloads works through a list and
 * counts what it got. The fetches run against a small HTTP server on the loopback address, so
 * FetchOptions::pageHost must name that host before a fetch can succeed. The last test covers the
 * helpers that judge a file's first bytes and take the host out of an address.
 */
#include "PageTestUtil.h"
#include "TestServer.h"

#include "folivo/engine/page/Download.h"

using namespace pagetest;

namespace
{

TEST(DownloadItems, ExtensionsAreCheckedNotCopied)
{
    // The extension is looked up in the path alone and must be one known for the kind; otherwise
    // the kind's default is used, .jpg or .css. "a.php?i=1.png" therefore gives .jpg, since its
    // path ends in .php, and the dot in "x.org/noext" belongs to the host. Known ones come back in
    // lower case, as .PNG gives .png.
    struct Case
    {
        std::wstring source;
        DownloadKind kind;
        std::wstring ext;
    } cases[] = {
        {L"http://x/a.PNG", DownloadKind::Picture, L".png"},
        {L"http://x/a.jpeg?size=2", DownloadKind::Picture, L".jpeg"},
        {L"http://x/a.gif#frag", DownloadKind::Picture, L".gif"},
        {L"http://x/a.png -o /tmp/evil", DownloadKind::Picture, L".jpg"},
        {L"http://x/a.php?i=1.png", DownloadKind::Picture, L".jpg"},
        {L"http://x.org/noext", DownloadKind::Picture, L".jpg"},
        {L"http://x/a.exe", DownloadKind::Picture, L".jpg"},
        {L"file:///a/b.CSS", DownloadKind::StyleSheet, L".css"},
        {L"file:///a/b.sh", DownloadKind::StyleSheet, L".css"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.source));
        EXPECT_EQ(CheckedExtension(c.source, c.kind), c.ext);
    }
}

class DownloadTest : public PageTest
{
protected:
    // Full path of a name relative to the test's application folder, in the wide form the download
    // functions take.
    std::wstring Path(const std::string& rel) const
    {
        return plat::Utf8ToWide((m_appDir / rel).string());
    }
};

TEST_F(DownloadTest, HostileValuesGiveNoItem)
{
    WriteBytes(m_appDir / "current_data" / "p.png", "P");
    const std::wstring target = Path("chm/images");
    const std::vector<std::wstring> roots = {Path("current_data")};
    // A name must be a plain file name, without folders or "..", and an address must be http,
    // https or a file URL under one of the roots. The root is compared as a folder and not as a
    // text prefix: "current_data_other" starts with the same letters but is refused, and
    // "current_data/../information.ini" is refused because it resolves to a file beside the root.
    struct Case
    {
        std::wstring source, name;
        bool made;
    } cases[] = {
        {L"http://x/a.png", L"1.png", true},
        {L"https://x/a b\".png", L"1.png", true}, // one argument whatever it holds
        {L"http://x/a.png\n-o /tmp/x", L"1.png", false},
        {L"http://x/a.png\r", L"1.png", false},
        {L"http://x/a.png", L"../1.png", false},
        {L"http://x/a.png", L"/tmp/1.png", false},
        {L"http://x/a.png", L"sub/1.png", false},
        {L"http://x/a.png", L"..", false},
        {L"ftp://x/a.png", L"1.png", false},
        {L"-o", L"1.png", false},
        {L"file:///etc/passwd", L"1.png", false},
        {plat::PathToFileUrl(Path("current_data/p.png")), L"1.png", true},
        {plat::PathToFileUrl(Path("current_data")) + L"/../information.ini", L"1.png", false},
        {plat::PathToFileUrl(Path("current_data_other/p.png")), L"1.png", false},
        {L"/etc/passwd", L"1.png", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.source + L" -> " + c.name));
        auto item = MakeDownloadItem(c.source, target, c.name, roots);
        ASSERT_EQ(item.has_value(), c.made);
        if (item)
        {
            EXPECT_EQ(item->destination, target + L"/" + c.name);
        }
    }
    // No local source at all when no root is given (a web page's pictures).
    EXPECT_FALSE(
        MakeDownloadItem(plat::PathToFileUrl(Path("current_data/p.png")), target, L"1.png", {}));
}

TEST_F(DownloadTest, TheFetcherChecksItemsAgain)
{
    WriteBytes(m_appDir / "current_data" / "p.png", "P");
    const std::wstring target = Path("chm/images");
    // Filled in by hand to get past MakeDownloadItem: address, destination, target folder and
    // allowed local roots. The cases below change one value of this working item at a time, so a
    // refusal can only come from that value.
    DownloadItem good{plat::PathToFileUrl(Path("current_data/p.png")),
                      target + L"/1.png",
                      target,
                      {Path("current_data")}};
    EXPECT_TRUE(FetchDownload(good, {}));
    EXPECT_EQ(ReadBytes(m_appDir / "chm" / "images" / "1.png"), "P");

    DownloadItem outside = good;
    // From chm/images two steps up lead to the application folder itself, where the next check
    // looks for the file.
    outside.destination = target + L"/../../escape.png";
    EXPECT_FALSE(FetchDownload(outside, {}));
    EXPECT_FALSE(fs::exists(m_appDir / "escape.png"));

    DownloadItem foreign = good;
    foreign.address = L"file:///etc/hostname";
    EXPECT_FALSE(FetchDownload(foreign, {}));

    // A symbolic link inside the data folder may not lead a copy outside it.
    fs::create_symlink("/etc", m_appDir / "current_data" / "etc");
    // As text the address lies under current_data, an allowed root; only resolving the link shows
    // that it ends in /etc. Both the maker and the fetcher have to notice.
    DownloadItem viaLink = good;
    viaLink.address = plat::PathToFileUrl(Path("current_data/etc/hostname"));
    EXPECT_FALSE(MakeDownloadItem(viaLink.address, target, L"2.png", {Path("current_data")}));
    EXPECT_FALSE(FetchDownload(viaLink, {}));

    // Nor may a link inside the target folder lead the write outside it.
    fs::create_directories(m_appDir / "outside");
    // The link needs an existing chm/images folder, which the first fetch has left behind with
    // 1.png in it.
    fs::create_symlink(m_appDir / "outside", m_appDir / "chm" / "images" / "out");
    DownloadItem intoLink = good;
    intoLink.destination = target + L"/out/3.png";
    EXPECT_FALSE(FetchDownload(intoLink, {}));
    EXPECT_FALSE(fs::exists(m_appDir / "outside" / "3.png"));
}

// Put before the served bodies so that they pass as pictures; the few letters after it tell which
// reply ended up in the file.
const std::string kPng = "\x89PNG\r\n\x1A\n";

TEST_F(DownloadTest, FetchesOverHttpWithLimits)
{
    testserver::HttpServer server;
    server.Set("/a.png", {200, "image/png", kPng + "DATA"});
    // Stored under the percent-encoded UTF-8 path. The test asks for "/图 1.png" as it stands, so
    // the address has to be encoded on the way for this reply to be found.
    server.Set("/%E5%9B%BE%201.png", {200, "image/png", kPng + "CJK"});
    // 8 signature bytes and 5000 more make 5008, well over the limit of 1000 set below.
    server.Set("/big.png", {200, "image/png", kPng + std::string(5000, 'x')});
    const std::wstring target = Path("blog/images");
    // The result is dereferenced unchecked, so use this only with addresses and names that
    // MakeDownloadItem accepts.
    auto item = [&](const std::string& path, const std::wstring& name)
    { return *MakeDownloadItem(plat::Utf8ToWide(server.Url(path)), target, name, {}); };
    FetchOptions options;
    options.maxBytes = 1000;
    options.timeoutSeconds = 5;
    options.pageHost = "127.0.0.1"; // the page came from the test server's host
    std::wstring error;
    EXPECT_TRUE(FetchDownload(item("/a.png", L"1.png"), options, &error));
    EXPECT_EQ(ReadBytes(m_appDir / "blog" / "images" / "1.png"), kPng + "DATA");
    EXPECT_TRUE(FetchDownload(
        *MakeDownloadItem(plat::Utf8ToWide(server.Url("/图 1.png")), target, L"4.png", {}), options,
        &error));
    EXPECT_EQ(ReadBytes(m_appDir / "blog" / "images" / "4.png"), kPng + "CJK");
    EXPECT_FALSE(FetchDownload(item("/big.png", L"2.png"), options, &error));
    EXPECT_FALSE(FetchDownload(item("/missing.png", L"3.png"), options, &error));
    // A reply over the limit and a missing page leave neither the finished file nor the partial
    // one.
    for (const char* name : {"2.png", "3.png", "2.png.part", "3.png.part"})
        EXPECT_FALSE(fs::exists(m_appDir / "blog" / "images" / name)) << name;
}

TEST_F(DownloadTest, PicturesComeOnlyFromPublicHostsOrThePagesOwn)
{
    testserver::HttpServer server;
    server.Set("/p.png", {200, "image/png", kPng + "P"});
    server.Set("/style.css", {200, "text/css", "p { color: red }"});
    server.Set("/secret.png", {200, "text/html", "<html>internal page</html>"});
    const std::wstring target = Path("fvb/images");
    // Gives "ok" or the error text, so that a failed comparison shows the reason.
    auto fetch = [&](const std::string& path, const std::wstring& name, const std::string& host)
    {
        FetchOptions options;
        options.timeoutSeconds = 5;
        options.pageHost = host;
        std::wstring error;
        const bool ok = FetchDownload(
            *MakeDownloadItem(plat::Utf8ToWide(server.Url(path)), target, name, {}), options,
            &error);
        return ok ? std::wstring(L"ok") : error;
    };
    // A page from elsewhere (or a local page) cannot reach the loopback host.
    for (const char* host : {"", "example.org", "127.0.0.2", "localhost.example"})
    {
        SCOPED_TRACE(host);
        EXPECT_NE(fetch("/p.png", L"1.png", host), L"ok");
    }
    EXPECT_FALSE(fs::exists(m_appDir / "fvb" / "images" / "1.png"));
    // The page's own host may serve its pictures, and style sheets stay text.
    EXPECT_EQ(fetch("/p.png", L"2.png", "127.0.0.1"), L"ok");
    // The body is plain text and has no picture signature; it is accepted because the item is a
    // style sheet, not a picture.
    EXPECT_EQ(fetch("/style.css", L"3.css", "127.0.0.1"), L"ok");
    // A reply that is not a picture is dropped.
    EXPECT_NE(fetch("/secret.png", L"4.png", "127.0.0.1"), L"ok");
    EXPECT_FALSE(fs::exists(m_appDir / "fvb" / "images" / "4.png"));
    EXPECT_FALSE(fs::exists(m_appDir / "fvb" / "images" / "4.png.part"));
}

TEST_F(DownloadTest, OneBudgetAndACancelEndTheFetches)
{
    testserver::HttpServer server;
    server.Set("/p.png", {200, "image/png", kPng + "P"});
    const std::wstring target = Path("fvb/images");
    std::vector<DownloadItem> items;
    for (const wchar_t* name : {L"1.png", L"2.png", L"3.png"})
        items.push_back(*MakeDownloadItem(plat::Utf8ToWide(server.Url("/p.png")), target, name, {}));
    FetchOptions options;
    options.pageHost = "127.0.0.1";
    int asked = 0;
    // Turns true as soon as 1.png exists, so the first fetch can finish and the run stops before
    // the second: the count is 1.
    options.cancelled = [&] { return ++asked > 0 && fs::exists(m_appDir / "fvb/images/1.png"); };
    EXPECT_EQ(FetchDownloads(items, options), 1) << "cancelled after the first picture";

    // Cleared so that the deadline alone stops the fetches below; 1.png exists by now and would
    // cancel them at once.
    options.cancelled = nullptr;
    // Already a second in the past, so the result does not depend on how fast the test runs.
    options.deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    std::wstring error;
    EXPECT_FALSE(FetchDownload(items[1], options, &error));
    EXPECT_EQ(FetchDownloads(items, options), 0);
    // 1.png is left over from the first run, so the second name is the one that shows nothing was
    // fetched.
    EXPECT_FALSE(fs::exists(m_appDir / "fvb/images/2.png"));
}

TEST(DownloadChecks, PictureSignaturesAndHosts)
{
    // The explicit lengths 16 and 6 keep the zero bytes in those heads. A string made from a bare
    // literal ends at its first zero, so the head that starts with one would be empty without its
    // length.
    const std::pair<std::string, bool> heads[] = {
        {"\xFF\xD8\xFF\xE0", true},
        {"\x89PNG\r\n\x1A\n", true},
        {"GIF89a", true},
        {"BM6\0", true},
        {std::string("RIFF\0\0\0\0WEBPVP8 ", 16), true},
        {std::string("\0\0\1\0\1\0", 6), true},
        {"\xEF\xBB\xBF <svg xmlns", true},
        {"<!DOCTYPE html>", false},
        {"RIFF\0\0\0\0WAVE", false},
        {"", false},
        {"#!/bin/sh", false},
    };
    for (const auto& [head, picture] : heads)
        EXPECT_EQ(LooksLikePicture(head), picture) << head;

    // The host comes back in lower case, without user, password, port or the brackets of an IPv6
    // address. Addresses without a host give an empty string, which as pageHost opens no loopback
    // address.
    const std::pair<const wchar_t*, const char*> hosts[] = {
        {L"http://Example.ORG/a/b.htm", "example.org"},
        {L"https://user:pw@127.0.0.1:8080/x", "127.0.0.1"},
        {L"http://[::1]:80/x", "::1"},
        {L"file:///etc/passwd", ""},
        {L"./current_data/1.htm", ""},
    };
    for (const auto& [address, host] : hosts)
        EXPECT_EQ(HostOfAddress(address), host) << plat::WideToUtf8(address);
}

} // namespace
