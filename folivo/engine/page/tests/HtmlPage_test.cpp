#include "PageTestUtil.h"
#include "TestServer.h"
#include "testsupport/LoopbackServer.h"

#include <sys/stat.h>

#include <chrono>
#include <stdexcept>

using namespace pagetest;

namespace
{

TEST(HtmlPageAddress, FormsTheAddressAndThePageFileName)
{
    const std::wstring app = L"/home/u/Folivo";
    struct Case
    {
        std::wstring path, address, fileName;
    } cases[] = {
        {L"./current_data/12.htm", L"file:///home/u/Folivo/current_data/12.htm", L"12.htm"},
        {L".//current_data//12.htm", L"file:///home/u/Folivo/current_data/12.htm", L"12.htm"},
        {L"/book/word_temp/3.htm", L"file:///book/word_temp/3.htm", L"3.htm"},
        {L"/book/current_data/word_temp/3.htm", L"file:///book/current_data/word_temp/3.htm",
         L"word_temp/3.htm"},
        {L"current_data\\chm_temp\\a.htm", L"file:///home/u/Folivo/current_data/chm_temp/a.htm",
         L"chm_temp/a.htm"},
        {L"http://example.com/current_data/5.htm", L"http://example.com/current_data/5.htm",
         L"5.htm"},
        {L"https://example.com/a.htm", L"https://example.com/a.htm", L""},
        {L"./list.txt", L"file:///home/u/Folivo/list.txt", L""},
        {L"file:///x/current_data/7.htm", L"file:///x/current_data/7.htm", L"7.htm"},
        {L"./current_data/a b#1.htm", L"file:///home/u/Folivo/current_data/a%20b%231.htm",
         L"a b#1.htm"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.path));
        std::wstring address = CHtmlPage::MakePageAddress(c.path, app);
        EXPECT_EQ(address, c.address);
        std::wstring name = plat::IsFileUrl(address) ? plat::FileUrlToPath(address) : address;
        EXPECT_EQ(CHtmlPage::MakePageFileName(name), c.fileName);
    }
    EXPECT_EQ(CHtmlPage::MakePageFileName(L"/a/current_data/" + std::wstring(600, L'x')).size(),
              kMaxPageFileName);
}

class HtmlPageTest : public PageTest
{
};

TEST_F(HtmlPageTest, ReadsThePageTextOfEveryEncoding)
{
    const std::wstring expected = L"第一章 开始\r\n\r\n正文内容，有粗体。";
    for (const char* file : {"chapter-gbk.htm", "chapter-utf16.htm", "chapter-utf8.htm"})
    {
        SCOPED_TRACE(file);
        std::wstring path = plat::Utf8ToWide(Fixture(file).string());
        EXPECT_EQ(Run(5, path), expected);
        EXPECT_EQ(Run(11, path), std::to_wstring(expected.size()));
        EXPECT_EQ(m_page->TextLength(), static_cast<int>(expected.size()));
    }
}

TEST_F(HtmlPageTest, ListsLinksAsAbsoluteAddresses)
{
    EXPECT_EQ(Run(9, plat::Utf8ToWide(Fixture("links.htm").string())),
              L"http://site.example/book/1.htm\nhttp://site.example/up.htm\n"
              L"http://x.example/area\nhttps://s.example/p?q=1#f\n");
}

TEST_F(HtmlPageTest, APageThatCannotBeLoadedRunsNoJob)
{
    // Missing file: an editing job writes nothing.
    EXPECT_EQ(Run(12, L"./current_data/404.htm"), L"");
    EXPECT_FALSE(fs::exists(Data("404.htm")));
    EXPECT_FALSE(m_page->HasDocument());

    // An address longer than 519 characters is refused before loading.
    std::wstring name = std::wstring(600, L'a') + L".htm";
    WritePage(Data(plat::WideToUtf8(name)), L"<body>long</body>");
    EXPECT_EQ(Run(5, L"./current_data/" + name), L"");
    std::wstring shortName = L"12.htm";
    WritePage(Data("12.htm"), L"<body>short</body>");
    EXPECT_EQ(Run(5, L"./current_data/" + shortName), L"short");
}

// A local page is a regular file under the load limit: a device, a pipe or a
// folder is no page (a device would be read for ever).
TEST_F(HtmlPageTest, OnlyRegularFilesUnderTheLimitAreLocalPages)
{
    fs::create_directories(Data("folder.htm"));
    const fs::path pipe = Data("pipe.htm");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    WritePage(Data("big.htm"), L"<body>" + std::wstring(17 * 1024 * 1024 / 2, L'x') + L"</body>");
    for (const wchar_t* page : {L"/dev/zero", L"./current_data/folder.htm",
                                L"./current_data/pipe.htm", L"./current_data/big.htm"})
    {
        SCOPED_TRACE(plat::WideToUtf8(page));
        EXPECT_EQ(Run(5, page), L"");
        EXPECT_FALSE(m_page->HasDocument());
    }
    WritePage(Data("12.htm"), L"<body>fine</body>");
    EXPECT_EQ(Run(5, L"./current_data/12.htm"), L"fine");
}

TEST_F(HtmlPageTest, EachJobNamesItsOwnPageFile)
{
    WritePage(Data("3.htm"), L"<html><body><p>marker here</p></body></html>");
    fs::create_directories(m_appDir / "other");
    WritePage(m_appDir / "other" / "x.htm", L"<html><body><p>marker there</p></body></html>");
    Run(12, L"./current_data/3.htm", L"marker");
    EXPECT_EQ(m_page->PageFileName(), L"3.htm");
    const std::string before = ReadBytes(Data("3.htm"));
    // A page outside the data folder: the job must not write into 3.htm.
    Run(12, L"./other/x.htm", L"marker");
    EXPECT_EQ(m_page->PageFileName(), L"");
    EXPECT_EQ(ReadBytes(Data("3.htm")), before);
    EXPECT_NE(ReadPage(Data("3.htm")).find(L"marker here"), std::wstring::npos);
}

TEST_F(HtmlPageTest, OtherModesSaveThePageAgain)
{
    for (int mode : {12, 99, -1})
    {
        SCOPED_TRACE(mode);
        WriteBytes(Data("4.htm"), "<html><body><p>Text</p></body></html>");
        Run(mode, L"./current_data/4.htm", L"Text");
        EXPECT_EQ(ReadBytes(Data("4.htm")).substr(0, 2), "\xFF\xFE"); // written back as a page
        EXPECT_NE(ReadPage(Data("4.htm")).find(L"<P>Text</P>"), std::wstring::npos);
        // A marker that is not in the text: nothing is written.
        WriteBytes(Data("4.htm"), "<html><body><p>Text</p></body></html>");
        Run(mode, L"./current_data/4.htm", L"absent");
        EXPECT_EQ(ReadBytes(Data("4.htm")), "<html><body><p>Text</p></body></html>");
    }
}

// A host that tries to start a job on the processor while one runs.
class ReentrantHost : public CountingHost
{
public:
    using CountingHost::CountingHost;
    bool WriteTextFile(const std::wstring& text, const std::wstring& path, int encoding) override
    {
        nested = page->Run(pagejob::PlainText{L"./current_data/other.htm"}).status;
        return CountingHost::WriteTextFile(text, path, encoding);
    }
    CHtmlPage* page = nullptr;
    PageResult nested = kPageOk;
};

TEST_F(HtmlPageTest, AJobStartedDuringAnotherIsRefused)
{
    ReentrantHost host(AppDir());
    CHtmlPage page(host);
    host.page = &page;
    WritePage(Data("1.htm"), L"<html><body><p>one</p></body></html>");
    WritePage(Data("other.htm"), L"<html><body><p>other</p></body></html>");
    page.Run(pagejob::Edit{L"./current_data/1.htm", PageEdit::Resave, L"one", L""});
    EXPECT_EQ(host.nested, kPageUnexpected);
    EXPECT_EQ(page.PageFileName(), L"1.htm");
    EXPECT_NE(ReadPage(Data("1.htm")).find(L"<P>one</P>"), std::wstring::npos);
    // Afterwards the processor takes jobs again.
    EXPECT_EQ(page.Run(pagejob::PlainText{L"./current_data/other.htm"}).text, L"other");
}

// A host whose writer stops with an exception, as a full disk or a lost
// folder may make a library do.
class ThrowingHost : public CountingHost
{
public:
    using CountingHost::CountingHost;
    bool WriteTextFile(const std::wstring&, const std::wstring&, int) override
    {
        throw std::runtime_error("disk gone");
    }
};

// A job that stops half-way says so and why, and hands back neither text nor
// pictures to fetch; before, it came back as an empty page that had worked.
TEST_F(HtmlPageTest, AJobThatStopsHalfWaySaysWhy)
{
    ThrowingHost host(AppDir());
    CHtmlPage page(host);
    WritePage(Data("1.htm"), L"<html><body><p>one</p><img src=\"a.png\"></body></html>");
    WriteBytes(Data("a.png"), "png");
    for (const AnyPageJob& job :
         {AnyPageJob(pagejob::ApplyFont{L"./current_data/1.htm", L"<font>"}),
          AnyPageJob(pagejob::WritePage{L"./current_data/1.htm", PageTarget::DataFolder()})})
    {
        SCOPED_TRACE(job.index());
        const PageJobResult result = page.Run(job);
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.failure, L"disk gone");
        EXPECT_TRUE(result.downloads.empty());
    }
    // The processor takes the next job.
    EXPECT_EQ(page.Run(pagejob::PlainText{L"./current_data/1.htm"}).text, L"one");
}

TEST_F(HtmlPageTest, CloseDropsTheDocument)
{
    WritePage(Data("1.htm"), L"<body>one</body>");
    EXPECT_EQ(Run(5, L"./current_data/1.htm"), L"one");
    EXPECT_TRUE(m_page->HasDocument());
    m_page->Close();
    EXPECT_FALSE(m_page->HasDocument());
    EXPECT_EQ(Run(5, L"./current_data/1.htm"), L"one");
}

TEST_F(HtmlPageTest, LoadsWebPagesOverHttp)
{
    testserver::HttpServer server;
    server.Set("/gbk.htm", {200, "text/html; charset=gbk",
                            plat::WideToMultiByte(L"<body><p>网页</p><a href=\"/x\">x</a></body>",
                                                  plat::kCodePageAnsi)});
    EXPECT_EQ(Run(5, plat::Utf8ToWide(server.Url("/gbk.htm"))), L"网页\r\n\r\nx");
    EXPECT_EQ(Run(9, plat::Utf8ToWide(server.Url("/gbk.htm"))),
              plat::Utf8ToWide(server.Url("/x")) + L"\n");
    EXPECT_EQ(Run(5, plat::Utf8ToWide(server.Url("/missing"))), L"");
}

// A redirect from the page's host to another local address or port is not
// followed (a page must not copy an internal page into the book); one that
// stays on the page's own host and port is.
TEST_F(HtmlPageTest, ARedirectToAnotherLocalAddressIsRefused)
{
    testserver::HttpServer inside;
    inside.Set("/secret.htm", {200, "text/html", "<body><p>internal</p></body>"});
    loopback::CLoopbackServer page;
    page.Script(loopback::Reply("302 Found", "", "Location: " + inside.Url("/secret.htm") + "\r\n"));
    EXPECT_EQ(Run(5, page.Url("/a.htm")), L"");
    EXPECT_FALSE(m_page->HasDocument());

    const std::string own =
        "http://127.0.0.1:" + std::to_string(page.Port()) + "/b.htm";
    page.Script(loopback::Reply("302 Found", "", "Location: " + own + "\r\n"));
    page.Script(loopback::Reply("200 OK", "<body><p>own page</p></body>",
                                "Content-Type: text/html\r\n"));
    EXPECT_EQ(Run(5, page.Url("/a.htm")), L"own page");
}

TEST_F(HtmlPageTest, AWebPageThatNeverAnswersTimesOut)
{
    testserver::HttpServer server;
    server.Set("/hang", {200, "text/html", "", true});
    plat::html::LoadOptions options;
    options.timeoutSeconds = 1;
    m_page->SetLoadOptions(options);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(5, plat::Utf8ToWide(server.Url("/hang"))), L"");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Nothing listens on this port.
    int port = testserver::FreePort();
    EXPECT_EQ(Run(5, L"http://127.0.0.1:" + std::to_wstring(port) + L"/"), L"");
}

TEST_F(HtmlPageTest, LoadsWebPagesOverHttps)
{
    fs::path root = m_appDir / "https";
    fs::create_directories(root);
    WriteBytes(root / "page.html", "<html><body><p>secure 页</p></body></html>");
    testserver::HttpsServer server(root);
    ASSERT_TRUE(server.Ready()) << "openssl s_server did not start";
    plat::html::LoadOptions options;
    options.timeoutSeconds = 10;
    // Without trusting the throwaway certificate the page is refused.
    m_page->SetLoadOptions(options);
    EXPECT_EQ(Run(5, plat::Utf8ToWide(server.Url("/page.html"))), L"");
    options.caFile = server.CertFile();
    m_page->SetLoadOptions(options);
    EXPECT_EQ(Run(5, plat::Utf8ToWide(server.Url("/page.html"))), L"secure 页");
}

} // namespace
