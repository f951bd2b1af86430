/*
 * Runs page jobs on small pages in a private program folder and checks the page file written, the
 * links in it and the files queued for download. Most tests write a source page, call Run with a
 * job number, then read the target file and Downloads(). Run only queues the copies; a test that
 * needs the copied bytes passes the items to FetchDownloads afterwards. Generated names count up
 * from 1000 for each host, so expected names depend on how many were drawn before. The output's
 * encoding differs by job, so the tests decode help book pages and archive pages differently.
 */
#include "PageTestUtil.h"
#include "platform/fs/PathGuard.h"
#include "TestServer.h"

#include "folivo/engine/page/Download.h"
#include "folivo/engine/page/RtfPasteHtml.h"

#include <cwchar>
#include <regex>
#include <tuple>

#include "platform/text/TextParts.h"

using namespace pagetest;

namespace
{

class PageWriterTest : public PageTest
{
protected:
    // Joins a folder or file below the program folder into the wide form that download items use;
    // it neither creates nor checks the path.
    std::wstring Dir(const std::string& rel) const
    {
        return plat::Utf8ToWide((m_appDir / rel).string());
    }
    std::wstring Src(int index) const
    {
        // The sources as written into the saved page are read back by the test.
        return m_srcs.at(static_cast<size_t>(index));
    }
    // Replaces the earlier list, so m_srcs holds the sources of the last page read only.
    void ReadSources(const fs::path& file)
    {
        m_srcs.clear();
        std::wstring page = ReadPage(file);
        // Matches the saved form: IMG in capitals, src as first attribute, quotes optional. The
        // capture ends at a quote, a blank or ">", and a picture without src gives no entry.
        std::wregex re(L"<IMG src=\"?([^\" >]*)");
        // The iterators refer to `page` and `re`, so both must be named variables that outlive the
        // loop.
        for (std::wsregex_iterator it(page.begin(), page.end(), re), end; it != end; ++it)
            m_srcs.push_back((*it)[1].str());
    }
    // Kept in page order, so entry i can be compared with download item i.
    std::vector<std::wstring> m_srcs;
};

TEST_F(PageWriterTest, HelpBookPageGetsNavigationAndAnsiText)
{
    WritePage(Data("1.htm"), L"<html><head><title>t</title></head><body><p>内容</p></body></html>");
    // The last argument names the output and sets the navigation: 1 gives chm/1.htm with links
    // back to 0.htm and on to 2.htm. The second text is the chapter title in the line at the top.
    EXPECT_EQ(Run(7, L"./current_data/1.htm", L"", L"第一章", 1), L"");
    const fs::path out = m_appDir / "chm" / "1.htm";
    ASSERT_TRUE(fs::exists(out));
    const std::wstring page = plat::MultiByteToWide(ReadBytes(out), plat::kCodePageAnsi);
    // The whole page is compared, so a changed line break or blank in the template fails here too.
    EXPECT_EQ(page,
              L"<HTML>\r\n<HEAD>\r\n<META http-equiv=\"Content-Type\" content=\"text/html; "
              L"charset=gbk\">\r\n<TITLE>t</TITLE>\r\n <link href=\"styles/style.css\" "
              L"rel=\"stylesheet\" type=\"text/css\"> \r\n</HEAD>\r\n<BODY><div "
              L"id=\"breadCrumb\"><a href=\"/0.htm\">目录</a> / <a "
              L"href=\"/1.htm#tail_folivo\">第一章 ↓</a> </div><br>\r\n<div "
              L"id=\"center_content\">\r\n<P>内容</P>\r\n<CENTER></div><a "
              L"name=\"tail_folivo\"></a><div class=\"pagination\"> <a href=\"/0.htm\">回目录</a> "
              L"/ <a href=\"/0.htm\">上一页</a>  <a href=\"/2.htm\">下一页</a> </div>\r\n<br>\r\n"
              L"</CENTER><BR><BR></BODY></HTML>");
}

TEST_F(PageWriterTest, HelpBookPageMakesReferencesOfWhatAnsiCannotHold)
{
    // References are written in upper-case hex, padded to four digits: U+0151 becomes &#x0151;
    // while U+20000 keeps its five digits.
    struct Case
    {
        std::wstring body;
        std::wstring expected;
    } cases[] = {
        // Characters outside GBK, one reference per code point.
        {L"中ő\U00020000", L"中&#x0151;&#x20000;"},
        // The flag of Scotland: its tag characters, which the converter to
        // GBK leaves out without an error, and a plane's first code points.
        {L"旗\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F\U00030001",
         L"旗&#x1F3F4;&#xE0067;&#xE0062;&#xE0073;&#xE0063;&#xE0074;&#xE007F;&#x30001;"},
        // With one of these letters every character from U+007F on is a reference.
        {L"中\u00E6a", L"&#x4E2D;&#x00E6;a"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.body));
        WritePage(Data("2.htm"), L"<html><head></head><body>" + c.body + L"</body></html>");
        Run(7, L"./current_data/2.htm", L"", L"T", 2);
        const std::string bytes = ReadBytes(m_appDir / "chm" / "2.htm");
        const std::wstring page = plat::MultiByteToWide(bytes, plat::kCodePageAnsi);
        // The expected text is tied to the markup on both sides, so a character added or lost at
        // either end of the body is noticed.
        EXPECT_NE(page.find(L"center_content\">" + c.expected + L"\r\n<CENTER>"),
                  std::wstring::npos)
            << plat::WideToUtf8(page);
        // A question mark is the usual substitute for a character a code page lacks. Neither the
        // bodies nor the title contain one, so finding one would mean that a character was lost.
        EXPECT_EQ(bytes.find('?'), std::string::npos);
    }
    // The explicit length 3 takes the NUL into the string, which a plain literal would end at. The
    // result "a" shows that the text is encoded only up to the first NUL.
    EXPECT_EQ(EncodeAsCharReferences(std::wstring(L"a\0b", 3), true), L"a");

    // A long text: a character GBK lacks, wherever it stands, becomes a
    // reference, and nothing around it does.
    for (size_t at : {size_t(0), size_t(255), size_t(256), size_t(700), size_t(999)})
    {
        // The positions cover both ends, the two sides of index 256 and one place further in, so
        // an error at the edge of a 256-character piece would show.
        SCOPED_TRACE(at);
        std::wstring text(1000, L'中');
        text[at] = L'ő';
        std::wstring expected = text;
        // One character gives way to the eight of the reference, so the expected text has 1007
        // characters.
        expected.replace(at, 1, L"&#x0151;");
        // The second ő stands behind a NUL and must not appear in the result, not even as a
        // reference.
        EXPECT_EQ(EncodeAsCharReferences(text + std::wstring(1, L'\0') + L"ő", false), expected);
    }
}

TEST_F(PageWriterTest, PicturesBecomeDownloadItemsPerTarget)
{
    // The fifth picture has no src, so it yields neither an item nor an entry in m_srcs: five
    // elements, four items.
    const std::wstring page =
        L"<html><head></head><body><img src=\"http://img.example/a.PNG\">"
        L"<img src=\"pics/b.gif\"><img src=\"http://img.example/%E4%B8%AD.jpg?x=1\">"
        L"<img src=\"http://img.example/noext\"><img alt=\"none\"></body></html>";
    const std::wstring app = AppDir();
    // The jobs read the same page but differ in where it is written and how its pictures are
    // linked: 6 and 8 write links relative to the target, 13 and 15 absolute paths into
    // current_data/images.
    struct Case
    {
        int mode;
        std::string pageFile; // where the page is written
        std::wstring srcPrefix;
        std::string pictureFolder;
    } cases[] = {
        {6, "html_zip/doc/5.htm", L"images/", "html_zip/doc/images"},
        {8, "fvb/5.htm", L"images/", "fvb/images"},
        {13, "current_data/5.htm", app + L"/current_data/images/", "current_data/images"},
        {15, "current_data/5.htm", app + L"/current_data/images/", "current_data/images"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        WritePage(Data("5.htm"), page);
        // A new host starts counting from 1000 again; without it the second job's pictures would
        // begin at 1004. The page works on the host it was built with, so it is renewed straight
        // after.
        m_host = std::make_unique<CountingHost>(app);
        m_page = std::make_unique<CHtmlPage>(*m_host);
        EXPECT_EQ(Run(c.mode, L"./current_data/5.htm"), L"");
        // Refers into the last result, which the next Run replaces.
        const auto& items = Downloads();
        // Stops the test on a wrong count, because the loop below indexes four items without a
        // check.
        ASSERT_EQ(items.size(), 4u);
        const std::wstring folder = Dir(c.pictureFolder);
        // Address and generated name for each picture. The extension is put in lower case (.PNG
        // gives 1000.png), read without the query (.jpg?x=1 gives 1002.jpg) and taken as .jpg when
        // the address has none. The relative source is resolved against the page's folder.
        const std::wstring expected[][2] = {
            {L"http://img.example/a.PNG", L"1000.png"},
            {plat::PathToFileUrl(app + L"/current_data/pics/b.gif"), L"1001.gif"},
            {L"http://img.example/%E4%B8%AD.jpg?x=1", L"1002.jpg"},
            {L"http://img.example/noext", L"1003.jpg"},
        };
        for (size_t i = 0; i < 4; i++)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(items[i].address, expected[i][0]);
            EXPECT_EQ(items[i].destination, folder + L"/" + expected[i][1]);
            EXPECT_EQ(items[i].targetFolder, folder);
        }
        ReadSources(m_appDir / c.pageFile);
        ASSERT_EQ(m_srcs.size(), 4u);
        // The link and the item at the same place carry the same number, so the page points at the
        // file its download will create.
        for (size_t i = 0; i < 4; i++)
            EXPECT_EQ(m_srcs[i], c.srcPrefix + expected[i][1]);
    }
}

TEST_F(PageWriterTest, HostileSourcesGiveNoItemOutsideTheRules)
{
    // The first source is in single quotes so that its value can contain a double quote.
    WritePage(Data("6.htm"),
              L"<html><body>"
              L"<img src='http://x.example/a.png\" -o ../../.bashrc'>"
              L"<img src=\"http://x.example/a.png -o /tmp/evil --upload-file ~/.ssh/id_rsa\">"
              L"<img src=\"file:///etc/passwd\">"
              L"<img src=\"../../../../../../etc/shadow\">"
              L"<img src=\"http://x.example/a&#10;b.png\">"
              L"<img src=\"javascript:alert(1)\">"
              L"<img src=\"data:image/png;base64,AAAA\">"
              L"<img src=\"http://x.example/..%2f..%2fescape.png\">"
              L"</body></html>");
    Run(13, L"./current_data/6.htm");
    const auto& items = Downloads();
    const std::wstring folder = Dir("current_data/images");
    // Four of the eight sources begin with the web address checked below, yet three items result.
    // The test fixes the count and the form of the items, not which sources they came from.
    ASSERT_EQ(items.size(), 3u);
    // regex_match must cover the whole name, so it may hold only digits and one of three
    // extensions, and nothing taken from the source address.
    const std::wregex generated(L"[0-9]+\\.(png|jpg|gif)");
    for (const auto& item : items)
    {
        SCOPED_TRACE(plat::WideToUtf8(item.address));
        EXPECT_EQ(item.address.rfind(L"http://x.example/", 0), 0u);
        // Equality asks for a file directly in the pictures folder; a subfolder would fail as
        // well.
        EXPECT_EQ(plat::ParentFolder(item.destination), folder);
        EXPECT_TRUE(std::regex_match(plat::FileName(item.destination), generated));
        EXPECT_TRUE(plat::IsPathInsideFolder(item.destination, folder));
    }
}

TEST_F(PageWriterTest, ArchivePageLinksTheBookStyleSheet)
{
    // Without a LINK element the archive's style sheet is linked before </HEAD>.
    WritePage(Data("7.htm"), L"<html><head><title>a</title></head><body>x</body></html>");
    Run(6, L"./current_data/7.htm");
    const fs::path out = m_appDir / "html_zip" / "doc" / "7.htm";
    std::string bytes = ReadBytes(out);
    EXPECT_NE(bytes.rfind("\xEF\xBB\xBF", 0), 0u); // UTF-8 without a byte-order mark
    std::wstring page = plat::Utf8ToWide(bytes);
    EXPECT_NE(page.find(L"\r\n <link href=\"Res/styles/style.css\" rel=\"stylesheet\" "
                        L"type=\"text/css\">\r\n</HEAD>"),
              std::wstring::npos);
    // A page's own LINK is kept and pointed at the archive's style sheet.
    WritePage(Data("7.htm"), L"<html><head><meta http-equiv=\"Content-Type\" "
                             L"content=\"text/html; charset=gb2312\"><link rel=stylesheet "
                             L"href=\"../styles/own.css\"></head><body>x</body></html>");
    // Uses the same names as the first run, so the output read next replaces the earlier one.
    Run(6, L"./current_data/7.htm");
    page = ReadPage(out);
    EXPECT_NE(page.find(L"<LINK rel=stylesheet href=\"Res/styles/style.css\">"),
              std::wstring::npos);
    // The page declared gb2312; the archive page must name the charset it is written in.
    EXPECT_NE(page.find(L"charset=utf-8"), std::wstring::npos);
    // The link the job inserts has href before rel, while the page's own has rel first. Not
    // finding the inserted order shows that no second link was added beside the page's own.
    EXPECT_EQ(page.find(L"Res/styles/style.css\" rel="), std::wstring::npos);
}

// Every page of the HTML archive (UTF-8) and of the help book (GBK) names the
// charset its bytes are in, exactly once: a page from a text import (no head
// at all) gets a META, one with its own META has it name the right charset.
TEST_F(PageWriterTest, ArchiveAndHelpBookPagesNameTheirCharset)
{
    // `charset` is the name the page must declare and `codePage` the one its bytes are decoded
    // with; checking both ties the declaration to the actual encoding.
    struct Case
    {
        const char* name;
        int mode;
        std::string pageFile;
        const wchar_t* charset;
        unsigned codePage;
    } cases[] = {
        {"HTML archive", 6, "html_zip/doc/9.htm", L"utf-8", plat::kCodePageUtf8},
        {"help book", 7, "chm/9.htm", L"gbk", plat::kCodePageGbk},
    };
    // Has no html, head or body tags, so the job must supply the head that the META goes into.
    const std::wstring imported = L"第一行\r\n<BR>第二行 中文\r\n<BR>";
    const std::wstring declared =
        L"<html><head><meta http-equiv=\"Content-Type\" "
        L"content=\"text/html; charset=big5\"></head><body>网页 中文</body></html>";
    // As the editor saves a page file: UTF-16, and saying so.
    const std::wstring saved =
        L"<html><head>\r\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-16\">"
        L"</head><body>编辑过 中文</body></html>";
    for (const Case& c : cases)
        for (const std::wstring& source : {imported, declared, saved})
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(plat::WideToUtf8(source.substr(0, 12)));
            WritePage(Data("9.htm"), source);
            Run(c.mode, L"./current_data/9.htm", L"", L"章", 9);
            const std::string bytes = ReadBytes(m_appDir / c.pageFile);
            const std::wstring page = plat::MultiByteToWide(bytes, c.codePage);
            // Lower case makes the searches independent of how tags and attributes are
            // capitalised.
            const std::wstring lower = plat::Lower(page);
            const size_t at = lower.find(L"charset=");
            ASSERT_NE(at, std::wstring::npos) << plat::WideToUtf8(page);
            // Skips the eight characters of "charset=" and compares only as many as the expected
            // name has, so the closing quote does not matter.
            EXPECT_EQ(lower.compare(at + 8, std::wcslen(c.charset), c.charset), 0)
                << plat::WideToUtf8(page);
            EXPECT_EQ(lower.find(L"charset=", at + 1), std::wstring::npos) << "named once";
            // If the page has no title, find returns npos, the largest value, and the check still
            // passes.
            EXPECT_LT(at, lower.find(L"<title")) << "before anything else of the head";
            EXPECT_NE(page.find(L"中文"), std::wstring::npos);
        }
}

TEST_F(PageWriterTest, StyleSheetLinksPointIntoEachTarget)
{
    const std::wstring app = AppDir();
    // For job 8 an absolute link into current_data and one climbing with ".." both end up under
    // styles/. Job 13 puts the data folder before a rooted link, so /styles/a.css becomes an
    // absolute path, but leaves a relative one alone.
    struct Case
    {
        int mode;
        std::wstring href;
        std::string pageFile;
        std::wstring expected;
    } cases[] = {
        {6, L"chm_temp/sub/s.css", "html_zip/doc/12.htm", L"s.css"},
        {6, L"x.css", "html_zip/doc/12.htm", L"Res/styles/style.css"},
        {8, L"file:///" + app + L"/current_data/styles/a.css", "fvb/12.htm", L"styles/a.css"},
        {8, L"../html/x.css", "fvb/12.htm", L"styles/x.css"},
        {15, L"..\\styles\\b.css", "current_data/12.htm", L"styles/b.css"},
        {13, L"/styles/a.css", "current_data/12.htm", app + L"/current_data/styles/a.css"},
        {13, L"styles/a.css", "current_data/12.htm", L"styles/a.css"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(plat::WideToUtf8(c.href));
        WritePage(Data("12.htm"), L"<html><head><link rel=stylesheet href=\"" + c.href +
                                      L"\"></head><body>x</body></html>");
        Run(c.mode, L"./current_data/12.htm");
        // These jobs only rewrite the link; no style sheet is queued for copying.
        EXPECT_TRUE(Downloads().empty());
        const std::wstring page = ReadPage(m_appDir / c.pageFile);
        EXPECT_NE(page.find(L"<LINK rel=stylesheet href=\"" + c.expected + L"\">"),
                  std::wstring::npos)
            << plat::WideToUtf8(page);
    }
}

// A style sheet link that climbs out of the book with ".." is refused (the
// job fails, says why and writes nothing), not mended into another file; a
// rooted link counts as the program's own only when it lies inside its folder.
TEST_F(PageWriterTest, StyleSheetLinksLeadingOutOfTheBookAreRefused)
{
    const std::wstring app = AppDir();
    // In the row with "2" added to the program folder, the link shares the folder's leading text
    // but not the folder. With the program in /tmp/t, /tmp/t2/x.css is treated as any rooted link
    // and becomes /tmp/t/current_data/tmp/t2/x.css.
    struct Case
    {
        int mode;
        std::wstring href;
        std::string pageFile;
        std::wstring expected; // the link written, or "" when the job is refused
    } cases[] = {
        {13, L"../x.css", "current_data/14.htm", L""},
        {13, L"/../../etc/x.css", "current_data/14.htm", L""},
        {13, L"styles/%2E%2E/%2e%2e/x.css", "current_data/14.htm", L""},
        {7, L"css/../../../etc/passwd", "chm/4.htm", L""},
        {17, L"..\\css\\Main.css", "current_data/22.htm", L""},
        {8, L"styles/../../x.css", "fvb/14.htm", L""},
        // A folder beside the program's whose name begins like it.
        {13, app + L"2/x.css", "current_data/14.htm", app + L"/current_data" + app + L"2/x.css"},
        {13, app + L"/current_data/styles/a.css", "current_data/14.htm",
         app + L"/current_data/styles/a.css"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(plat::WideToUtf8(c.href));
        const std::wstring source =
            L"<html><head><link rel=stylesheet href=\"" + c.href + L"\"></head><body>x</body></html>";
        WritePage(Data("14.htm"), source);
        // Job 13 writes over its own source, so a refusal can be shown only by comparing the bytes
        // before and after.
        const std::string sourceBytes = ReadBytes(Data("14.htm"));
        std::error_code ec;
        // Removes a page left by an earlier row, so that the existence check speaks of this run.
        // When the target is the source page it must stay, being the job's input.
        if (c.pageFile != "current_data/14.htm")
            fs::remove(m_appDir / c.pageFile, ec);
        // One argument list serves all the rows: "22" is the page name job 17 writes to, and 4 is
        // the number job 7 names its page by.
        Run(c.mode, L"./current_data/14.htm", L"22", L"T", 4);
        EXPECT_TRUE(Downloads().empty());
        if (c.expected.empty())
        {
            EXPECT_FALSE(m_last.Ok());
            // The message must contain the Chinese word for style sheet, so the reason given fits
            // the refusal.
            EXPECT_NE(m_last.failure.find(L"样式表"), std::wstring::npos);
            if (c.pageFile == "current_data/14.htm")
            {
                EXPECT_EQ(ReadBytes(Data("14.htm")), sourceBytes);
            }
            else
            {
                EXPECT_FALSE(fs::exists(m_appDir / c.pageFile));
            }
            continue;
        }
        EXPECT_TRUE(m_last.Ok());
        EXPECT_NE(ReadPage(m_appDir / c.pageFile)
                      .find(L"<LINK rel=stylesheet href=\"" + c.expected + L"\">"),
                  std::wstring::npos);
    }
}

TEST_F(PageWriterTest, LocalPicturesWithChineseNamesAreCopied)
{
    // The blank and the Chinese characters have to survive the way from the link through the
    // item's address back to a file path.
    WriteBytes(m_appDir / "current_data" / "图 片" / "封面.png", "PNG");
    WritePage(Data("13.htm"), L"<html><body><img src=\"图 片/封面.png\"></body></html>");
    Run(8, L"./current_data/13.htm");
    ASSERT_EQ(Downloads().size(), 1u);
    // The return value is the number of items fetched, not the number asked for.
    EXPECT_EQ(FetchDownloads(Downloads(), {}), 1);
    EXPECT_EQ(ReadBytes(m_appDir / "fvb" / "images" / "1000.png"), "PNG");
    EXPECT_NE(ReadPage(m_appDir / "fvb" / "13.htm").find(L"<IMG src=\"images/1000.png\">"),
              std::wstring::npos);
}

TEST_F(PageWriterTest, BlogPageGrowsByOneChapterPerCall)
{
    WritePage(Data("8.htm"), L"<html><body><p>正文</p></body></html>");
    // The last argument names the file, so both calls work on blog/3.htm; the first text tells the
    // two calls apart.
    Run(16, L"./current_data/8.htm", L"0", L"标题", 3);
    Run(16, L"./current_data/8.htm", L"1", L"标题", 3);
    const std::string bytes = ReadBytes(m_appDir / "blog" / "3.htm");
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
    // The first three bytes are the byte-order mark. The rest must match exactly, so the second
    // call has to add to the file without writing another mark between the chapters.
    EXPECT_EQ(plat::Utf8ToWide(bytes.substr(3)),
              L"<P>正文</P><a name=\"titlename_标题\"></a><h3>标题</h3><br>\r\n<P>正文</P>");
}

TEST_F(PageWriterTest, MissingLocalPictureIsTakenFromTheDataFolder)
{
    // Only p.png exists here. Both sources point into a folder that does not exist, so q.png is
    // found in neither place.
    WriteBytes(m_appDir / "current_data" / "images" / "p.png", "PNG");
    WritePage(Data("9.htm"), L"<html><body><img src=\"file:///gone/old/images/p.png\">"
                             L"<img src=\"file:///gone/old/images/q.png\"></body></html>");
    Run(13, L"./current_data/9.htm");
    const auto& items = Downloads();
    ASSERT_EQ(items.size(), 2u);
    // The missing path is replaced by the data folder while its ending /images/p.png is kept. The
    // item for q.png is queued all the same and fails only when fetched.
    EXPECT_EQ(items[0].address,
              plat::PathToFileUrl(AppDir() + L"/current_data") + L"/images/p.png");
    // The copy is made in-process, and a missing file fails without a trace.
    EXPECT_EQ(FetchDownloads(items, {}), 1);
    EXPECT_EQ(ReadBytes(plat::ToFsPath(items[0].destination)), "PNG");
    EXPECT_FALSE(fs::exists(plat::ToFsPath(items[1].destination)));
}

TEST_F(PageWriterTest, ArchivePictureOfAHelpPageStaysBesideThePage)
{
    fs::create_directories(m_appDir / "current_data" / "chm_temp" / "sub" / "images");
    WriteBytes(m_appDir / "current_data" / "chm_temp" / "sub" / "images" / "a.gif", "GIF");
    WritePage(m_appDir / "current_data" / "chm_temp" / "sub" / "p.htm",
              L"<html><head></head><body><img src=\"images/a.gif\"></body></html>");
    Run(6, L"./current_data/chm_temp/sub/p.htm");
    const auto& items = Downloads();
    ASSERT_EQ(items.size(), 1u);
    // A page below chm_temp keeps its subfolders in the archive, and its picture goes into that
    // same folder instead of the shared images folder.
    EXPECT_EQ(items[0].destination, Dir("html_zip/doc/chm_temp/sub/1000.gif"));
    const std::wstring page =
        ReadPage(m_appDir / "html_zip" / "doc" / "chm_temp" / "sub" / "p.htm");
    EXPECT_NE(page.find(L"<IMG src=\"./1000.gif\">"), std::wstring::npos);
    // The link to the style sheet starts with ".." here, unlike that of a page directly in the doc
    // folder.
    EXPECT_NE(page.find(L"href=\"../Res/styles/style.css\""), std::wstring::npos);
}

TEST_F(PageWriterTest, StyleSheetsAreCopiedOnlyFromTheBooksFolders)
{
    // An imported help page: its relative style sheet is in the unpacked folder.
    WriteBytes(m_appDir / "chm_temp" / "css" / "Main.css", "body{}");
    WritePage(Data("10.htm"), L"<html><head><link rel=stylesheet href=\"css/Main.css\"></head>"
                              L"<body>x</body></html>");
    // This job names its page by the first text, not by the source: 10.htm is read and 21.htm
    // written.
    Run(17, L"./current_data/10.htm", L"21");
    ASSERT_EQ(Downloads().size(), 1u);
    const DownloadItem item = Downloads()[0];
    // The relative link resolves to the unpacked folder beside current_data, although the page
    // itself is in current_data.
    EXPECT_EQ(item.address, plat::PathToFileUrl(AppDir() + L"/chm_temp") + L"/css/Main.css");
    EXPECT_EQ(item.destination, Dir("current_data/styles/1000.css"));
    std::wstring page = ReadPage(Data("21.htm"));
    // The saved page links the copy by its full path, the same string as the item's destination.
    EXPECT_NE(page.find(L"href=\"" + Dir("current_data/styles/1000.css") + L"\""),
              std::wstring::npos);
    EXPECT_EQ(FetchDownloads({item}, {}), 1);

    // The page's name is a plain file name: no separator, no control character.
    for (const wchar_t* name : {L"a\nb", L"x\r", L"../22", L"\x85"})
    {
        SCOPED_TRACE(plat::WideToUtf8(name));
        Run(17, L"./current_data/10.htm", name);
        // For "../22" this path is current_data/../22.htm, which is 22.htm in the program folder
        // itself.
        EXPECT_FALSE(fs::exists(Data(plat::WideToUtf8(name) + ".htm")));
    }

    // A help book page whose style sheet lies outside the book: no copy, and
    // the link is left as it was.
    WritePage(Data("11.htm"), L"<html><head><link rel=stylesheet href=\"file:///etc/passwd\">"
                              L"</head><body>x</body></html>");
    // The source is 11.htm, but the number 4 decides the name of the help page read below.
    Run(7, L"./current_data/11.htm", L"", L"T", 4);
    EXPECT_TRUE(Downloads().empty());
    page = plat::MultiByteToWide(ReadBytes(m_appDir / "chm" / "4.htm"), plat::kCodePageAnsi);
    EXPECT_NE(page.find(L"href=\"file:///etc/passwd\""), std::wstring::npos);
}

TEST_F(PageWriterTest, WebPagePicturesComeOnlyOverHttp)
{
    testserver::HttpServer server;
    // A web page may not copy local files into the book, not even the book's own.
    server.Set("/current_data/p.htm",
               {200, "text/html",
                "<html><body><img src=\"/a.png\"><img src=\"file:///etc/passwd\">"
                "<img src=\"file://" +
                    m_appDir.string() +
                    "/current_data/x.png\">"
                    "</body></html>"});
    server.Set("/a.png", {200, "image/png", "\x89PNG\r\n\x1A\nDATA"});
    Run(15, plat::Utf8ToWide(server.Url("/current_data/p.htm")));
    const auto& items = Downloads();
    ASSERT_EQ(items.size(), 1u);
    // The rooted source /a.png is completed with the server's address, not with a local folder.
    EXPECT_EQ(items[0].address, plat::Utf8ToWide(server.Url("/a.png")));
    FetchOptions fromThePagesHost;
    // Tells the fetch which host the page came from.
    fromThePagesHost.pageHost = "127.0.0.1";
    EXPECT_EQ(FetchDownloads(items, fromThePagesHost), 1);
    EXPECT_EQ(ReadBytes(plat::ToFsPath(items[0].destination)), "\x89PNG\r\n\x1A\nDATA");
    // The page itself is saved in the data folder under the last part of its address.
    EXPECT_TRUE(fs::exists(Data("p.htm")));
}

TEST_F(PageWriterTest, APageFileNameCannotLeadOutOfTheTargetFolder)
{
    testserver::HttpServer server;
    // The transfer asks for /escape.htm; the page file name would be
    // "../../escape.htm".
    server.Set("/escape.htm", {200, "text/html", "<body>x</body>"});
    Run(8, plat::Utf8ToWide(server.Url("/current_data/../../escape.htm")));
    // The page was loaded, so the absence of a file below comes from the writing step and not from
    // a failed transfer.
    EXPECT_TRUE(m_page->HasDocument());
    EXPECT_EQ(m_page->PageFileName(), L"../../escape.htm");
    // Taken from fvb, the name climbs two levels and would land beside the program folder. That
    // place, the program folder and the target folder are all checked; the last must not even have
    // been created.
    EXPECT_FALSE(fs::exists(m_appDir / "escape.htm"));
    EXPECT_FALSE(fs::exists(m_appDir.parent_path() / "escape.htm"));
    EXPECT_FALSE(fs::exists(m_appDir / "fvb"));
}

} // namespace

namespace
{

// A program folder named in Chinese: the pages' own addresses hold those
// characters, and relative pictures still resolve and are copied.
TEST_F(PageWriterTest, PicturesResolveUnderANonAsciiProgramFolder)
{
    // SetUp has already built the host and page for the plain folder. The host is given its folder
    // when it is created, so both are built again once the path has changed.
    m_appDir = m_appDir / "用户 程序" / "书";
    fs::create_directories(m_appDir / "current_data");
    m_host = std::make_unique<CountingHost>(plat::Utf8ToWide(m_appDir.string()));
    m_page = std::make_unique<CHtmlPage>(*m_host);
    WriteBytes(m_appDir / "current_data" / "images" / "图.png", "PNG1");
    WriteBytes(m_appDir / "current_data" / "章节" / "插图 2.gif", "GIF2");
    // The first picture is reached by climbing out of the page's folder and the second lies beside
    // the page with a blank in its name, so both ways of resolving are covered.
    WritePage(Data("章节/5.htm"),
              L"<html><body><img src=\"../images/图.png\"><img src=\"插图 2.gif\"></body></html>");
    Run(8, L"./current_data/章节/5.htm");
    ASSERT_EQ(Downloads().size(), 2u);
    EXPECT_EQ(FetchDownloads(Downloads(), {}), 2);
    EXPECT_EQ(ReadBytes(m_appDir / "fvb" / "images" / "1000.png"), "PNG1");
    EXPECT_EQ(ReadBytes(m_appDir / "fvb" / "images" / "1001.gif"), "GIF2");
    ReadSources(m_appDir / "fvb" / "章节" / "5.htm");
    EXPECT_EQ(m_srcs, (std::vector<std::wstring>{L"images/1000.png", L"images/1001.gif"}));
}

} // namespace

// A page holding pasted office content: its look stands in the elements
// themselves, and the HTML archive's and the help book's pages carry it.
TEST_F(PageWriterTest, APastedPagesLookReachesTheBooks)
{
    // The look is given only by classes whose rules stand in the head's STYLE element.
    const std::wstring converted =
        L"<HTML><HEAD><STYLE type=\"text/css\">\nSPAN.t5\n  {\n  font-weight: bold;\n  font-size: 20pt;\n  }\n"
        L"SPAN.t6\n  {\n  color: #ff0000;\n  }\n</STYLE></HEAD><BODY><DIV><SPAN CLASS=t5>Heading</SPAN></DIV>"
        L"<DIV><SPAN CLASS=t6>red</SPAN></DIV></BODY></HTML>";
    // Just the fragment goes into the body and the page's head stays empty, so the look survives
    // only if the class rules were moved into the elements.
    WritePage(Data("5.htm"), L"<html><head></head><body>" + editor::PastedRtfFragment(converted, AppDir()) +
                                 L"</body></html>");
    // Each book is decoded with its own code page, UTF-8 for the archive and GBK for the help
    // book.
    for (const auto& [mode, pageFile, codePage] :
         {std::tuple{6, "html_zip/doc/5.htm", plat::kCodePageUtf8}, std::tuple{7, "chm/5.htm", plat::kCodePageGbk}})
    {
        SCOPED_TRACE(pageFile);
        Run(mode, L"./current_data/5.htm", L"", L"章", 5);
        const std::wstring page = plat::MultiByteToWide(ReadBytes(m_appDir / pageFile), codePage);
        // The rule's separate lines are expected joined into one attribute, and the text follows
        // the tag at once, so the style must sit on the element that directly holds the heading.
        EXPECT_NE(page.find(L"style=\"font-weight: bold; font-size: 20pt;\">Heading"), std::wstring::npos)
            << plat::WideToUtf8(page);
        EXPECT_NE(page.find(L"style=\"color: #ff0000;\">red"), std::wstring::npos) << plat::WideToUtf8(page);
    }
}
