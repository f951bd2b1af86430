// The compiled help book, made through the real chmcmd by our hhc and read
// back with libchm's extract_chmLib; and the project files it is made from.
// Slow: every make runs the compiler.
#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#include <sys/types.h>

#include "folivo/engine/makers/tests/MakersFixture.h"
#include "testsupport/ProcessFiles.h"

namespace
{

using namespace makertest;
namespace fs = std::filesystem;

struct ChmFixture : MakersFixture
{
    ChmFixture()
    {
        app.m_book.m_nBookKind = 4;
        app.m_book.m_strFileName = L"帮助.chm";
        app.m_nTipMask = 1 << 9;
    }

    fs::path ExtractChm(const fs::path& chm)
    {
        const fs::path to = dir / "extracted";
        fs::remove_all(to);
        const std::string cmd =
            "extract_chmLib '" + chm.string() + "' '" + to.string() + "' >/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return to;
    }

    // The Name and Local values of a contents file, decoded as GBK.
    static std::vector<std::pair<std::wstring, std::wstring>> Items(const std::string& gbk)
    {
        const std::wstring text = plat::MultiByteToWide(gbk, plat::kCodePageGbk);
        const std::wregex item(
            LR"re(<param name="Name" value="([^"]*)" />\s*<param name="Local" value="([^"]*)" />)re");
        std::vector<std::pair<std::wstring, std::wstring>> items;
        for (auto it = std::wsregex_iterator(text.begin(), text.end(), item);
             it != std::wsregex_iterator(); ++it)
            items.emplace_back((*it)[1].str(), (*it)[2].str());
        return items;
    }

    std::string Messages() const
    {
        std::string out;
        for (const std::wstring& m : shell.messages)
            out += plat::WideToUtf8(m) + "\n";
        return out;
    }
};

TEST(ChmBook, MakesABookWithEveryPageInOrder)
{
    ChmFixture f;
    f.MakeBook3();
    // What the last make left in the work folder goes, and not into the book.
    WriteBytes(f.dir / "chm/stale.htm", "<html>old</html>");
    ASSERT_TRUE(f.engine.MakeBook()) << f.Messages();
    EXPECT_FALSE(fs::exists(f.dir / "chm/stale.htm"));
    EXPECT_EQ(f.Listing(f.out), std::vector<std::string>{"帮助.chm"});
    // The work files are gone, the staged pages stay for a look.
    EXPECT_FALSE(fs::exists(f.dir / "chm/temp_filename.hhp"));
    EXPECT_FALSE(fs::exists(f.dir / "chm/temp_filename.chm"));
    // The online-read package is made and offered with the book.
    ASSERT_FALSE(f.app.m_strOnlineName.empty());
    EXPECT_TRUE(fs::is_regular_file(f.dir / "online_temp" / plat::ToFsPath(f.app.m_strOnlineName)));

    const fs::path book = f.ExtractChm(f.out / "帮助.chm");
    EXPECT_FALSE(fs::exists(book / "stale.htm"));
    const auto items = ChmFixture::Items(ReadBytes(book / "temp_filename.hhc"));
    ASSERT_EQ(items.size(), 4u);
    const std::vector<std::wstring> titles = {L"目录", L"第一章 开始", L"第一节 细节",
                                              L"第二章 结束"};
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ(items[i].first, titles[i]);
        EXPECT_TRUE(fs::is_regular_file(book / plat::WideToUtf8(items[i].second)))
            << plat::WideToUtf8(items[i].second);
    }
    // The nested entry sits in a list of its own below the first chapter.
    const std::string hhc = ReadBytes(book / "temp_filename.hhc");
    EXPECT_EQ(std::count(hhc.begin(), hhc.end(), '\n') > 4, true);
    EXPECT_NE(hhc.find("<UL>", hhc.find("1.htm")), std::string::npos);

    // The start page links the chapters, the first page shows its picture.
    const std::string start =
        plat::WideToUtf8(plat::MultiByteToWide(ReadBytes(book / "0.htm"), plat::kCodePageGbk));
    EXPECT_NE(start.find("<li><a href=\"/2.htm\">第一节 细节</a></li>"), std::string::npos);
    EXPECT_NE(start.find("测试之书"), std::string::npos);
    EXPECT_NE(start.find("Quillnest网友"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(book / "images/cover.gif"));
    EXPECT_TRUE(fs::is_regular_file(book / "styles/style.css"));
    std::smatch m;
    const std::string first = ReadBytes(book / "1.htm");
    ASSERT_TRUE(std::regex_search(first, m, std::regex(R"re(src="/(images/[^"]+)")re")));
    EXPECT_TRUE(fs::is_regular_file(book / m[1].str()));
}

TEST(ChmBook, AwkwardTitlesAreEscapedNotLost)
{
    ChmFixture f;
    f.MakeBook3(L"O'Brien \\ 第\r\n二行 <b>&ə &#x41;");
    f.app.m_book.m_strBookName = L"书名ə";
    ASSERT_TRUE(f.engine.MakeBook()) << f.Messages();
    const fs::path book = f.ExtractChm(f.out / "帮助.chm");
    const std::string hhc = ReadBytes(book / "temp_filename.hhc");
    // ə is not in GBK: it stays as a character reference; markup is escaped.
    EXPECT_NE(hhc.find("&lt;b&gt;&amp;&#x0259;"), std::string::npos) << hhc;
    // A title's text that reads like a reference stays text.
    EXPECT_NE(hhc.find("&#x0259; &amp;#x41;"), std::string::npos) << hhc;
    EXPECT_NE(hhc.find("&#x0D;&#x0A;"), std::string::npos) << hhc;
    const auto items = ChmFixture::Items(hhc);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].first.substr(0, 13), L"O&#39;Brien \\");
    const std::string start = ReadBytes(book / "0.htm");
    EXPECT_NE(start.find("&#x0259;"), std::string::npos);
    EXPECT_EQ(start.find("<b>"), std::string::npos);
}

// A page's characters reach the help viewer in code page 936, the one their
// references were chosen for: the euro sign is its byte 0x80, not GB18030's
// A2 E3 that such a viewer cannot read; what 936 lacks is a reference.
TEST(ChmBook, PagesAreWrittenInTheCodePageOfTheirReferences)
{
    ChmFixture f;
    f.MakeBook3();
    f.WritePage(f.Data(std::to_string(f.b) + ".htm"),
              L"<html><head></head><body><p>价格€5 ő</p></body></html>");
    ASSERT_TRUE(f.engine.MakeBook()) << f.Messages();
    const fs::path book = f.ExtractChm(f.out / "帮助.chm");
    const std::string page = ReadBytes(book / (std::to_string(f.b) + ".htm"));
    EXPECT_NE(page.find(plat::WideToMultiByte(L"价格", plat::kCodePageGbk) + "\x80" + "5 &#x0151;"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("\xA2\xE3"), std::string::npos);
}

// The pages of an imported help file that no entry holds go into the book as
// they came, each naming the charset its text is read in: a help viewer
// takes a page that names none for the book's code page.
TEST(ChmBook, AHelpFilesOtherPagesNameTheirCharset)
{
    ChmFixture f;
    f.MakeBook3();
    std::wstring traditional;
    for (int i = 0; i < 8; ++i)
        traditional += L"這是一個繁體中文的說明頁面，內容包括軟體的安裝與設定。";
    const std::string big5 = plat::WideToMultiByte(traditional, plat::kCodePageBig5);
    const std::string meta = "\r\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=";
    struct Case
    {
        const char* file;
        std::string page;
        std::string inBook;
    } cases[] = {
        {"utf8.htm", "<html><HEAD lang=zh><title>t</title></head><body>中文</body></html>",
         "<html><HEAD lang=zh>" + meta + "utf-8\"><title>t</title></head><body>中文</body></html>"},
        {"sub/big5.html", "<html><header>" + big5 + "</header></html>", meta + "big5\"><html><header>" + big5 + "</header></html>"},
        {"gbk.htm", "<html><head><meta charset=\"gbk\"></head><body>" +
                        plat::WideToMultiByte(L"中文", plat::kCodePageGbk) + "</body></html>", ""},
        {"marked.htm", "\xFF\xFE" + plat::WideToUtf16Bytes(L"<html><body>中文</body></html>"), ""},
    };
    std::wstring links;
    for (const Case& c : cases)
    {
        const fs::path file = f.Data(std::string("chm_temp1/") + c.file);
        fs::create_directories(file.parent_path());
        WriteBytes(file, c.page);
        links += L"<a href=\"chm_temp1/" + plat::Utf8ToWide(c.file) + L"\">x</a>";
    }
    f.WritePage(f.Data(std::to_string(f.b) + ".htm"), L"<html><head></head><body>" + links + L"</body></html>");
    ASSERT_TRUE(f.engine.MakeBook()) << f.Messages();
    const fs::path book = f.ExtractChm(f.out / "帮助.chm");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ReadBytes(book / "chm_temp1" / c.file), c.inBook.empty() ? c.page : c.inBook);
    }
}

// The compiler missing or failing: the make says so with the compiler's own
// words, the previous book stays, and the work files stay for a look.
TEST(ChmBook, ACompilerFailureKeepsTheTargetAndTheWorkFiles)
{
    struct Case
    {
        const char* name;
        const char* fakeChmcmd; // script body, or null for no chmcmd at all
        const char* said;
    } cases[] = {
        {"chmcmd missing", nullptr, "chmcmd could not be started"},
        {"chmcmd failing", "echo 'Error: the disk is full'; exit 3", "Error: the disk is full"},
        {"chmcmd writing nothing", "echo 'Writing CHM temp_filename.chm'; exit 0",
         "Compilation failed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChmFixture f;
        f.MakeBook3();
        WriteBytes(f.out / "帮助.chm", "old book");
        const fs::path bin = f.dir / "bin";
        fs::create_directories(bin);
        if (c.fakeChmcmd)
        {
            WriteBytes(bin / "chmcmd", std::string("#!/bin/sh\n") + c.fakeChmcmd + "\n");
            fs::permissions(bin / "chmcmd", fs::perms::owner_all);
        }
        // 7za at hand: a failed compile still makes no online-read package.
        for (const char* dir : {"/usr/bin", "/bin"})
            if (fs::exists(fs::path(dir) / "7za") && !fs::exists(bin / "7za"))
                fs::create_symlink(fs::path(dir) / "7za", bin / "7za");
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", bin.c_str(), 1);
        const bool made = f.engine.MakeBook();
        setenv("PATH", path.c_str(), 1);

        EXPECT_FALSE(made);
        ASSERT_EQ(f.shell.messages.size(), 1u);
        EXPECT_NE(f.Messages().find("CHM制作失败"), std::string::npos);
        EXPECT_NE(f.Messages().find(c.said), std::string::npos) << f.Messages();
        EXPECT_EQ(ReadBytes(f.out / "帮助.chm"), "old book");
        EXPECT_EQ(f.Listing(f.out), std::vector<std::string>{"帮助.chm"});
        EXPECT_TRUE(fs::exists(f.dir / "chm/temp_filename.hhp"));
        EXPECT_TRUE(fs::exists(f.dir / "chm/temp_filename.hhc"));
        EXPECT_TRUE(f.site.log.empty());
        // No package of a book that was not made.
        EXPECT_TRUE(!fs::exists(f.dir / "online_temp") || f.Listing(f.dir / "online_temp").empty());
    }
}

// 取消 while the compiler runs (the online-read package made meanwhile): the
// compiler ends with what it started, and neither a half-compiled file nor
// the package is left; the previous book stays and nothing is said.
TEST(ChmBook, CancelWhileCompilingStopsTheCompilerAndKeepsNothing)
{
    ChmFixture f;
    f.MakeBook3();
    WriteBytes(f.out / "帮助.chm", "old book");
    const fs::path bin = f.dir / "bin";
    const fs::path pidFile = f.dir / "chmcmd.pid";
    fs::create_directories(bin);
    // chmcmd starts writing the book and then works for a minute.
    WriteBytes(bin / "chmcmd", "#!/bin/sh\nprintf half > temp_filename.chm\necho $$ > '" +
                                   pidFile.string() + ".part'\nmv '" + pidFile.string() +
                                   ".part' '" + pidFile.string() + "'\nexec sleep 60\n");
    fs::permissions(bin / "chmcmd", fs::perms::owner_all);
    for (const char* tool : {"7za", "sh", "sleep", "printf", "mv"})
        for (const char* dir : {"/usr/bin", "/bin"})
            if (fs::exists(fs::path(dir) / tool) && !fs::exists(bin / tool))
                fs::create_symlink(fs::path(dir) / tool, bin / tool);
    f.shell.cancelWhen = [&] { return fs::exists(pidFile); };
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", bin.c_str(), 1);
    const auto began = std::chrono::steady_clock::now();
    const bool made = f.engine.MakeBook();
    const auto took = std::chrono::steady_clock::now() - began;
    setenv("PATH", path.c_str(), 1);

    EXPECT_FALSE(made);
    ASSERT_TRUE(fs::exists(pidFile)) << "the compiler never ran";
    EXPECT_LT(took, std::chrono::seconds(50)) << "取消 did not stop the compiler";
    const pid_t chmcmd = static_cast<pid_t>(std::atol(ReadBytes(pidFile).c_str()));
    ASSERT_GT(chmcmd, 0);
    // Gone, or a zombie that nobody of ours has to reap.
    auto ended = [chmcmd]
    {
        const std::string stat = procfiles::Read(std::to_string(chmcmd), "stat");
        const size_t close = stat.rfind(')');
        return stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(ended()) << "chmcmd still runs";
    EXPECT_TRUE(f.shell.messages.empty()) << f.Messages();
    EXPECT_EQ(ReadBytes(f.out / "帮助.chm"), "old book");
    EXPECT_EQ(f.Listing(f.out), std::vector<std::string>{"帮助.chm"});
    EXPECT_FALSE(fs::exists(f.dir / "chm/temp_filename.chm"));
    EXPECT_TRUE(!fs::exists(f.dir / "online_temp") || f.Listing(f.dir / "online_temp").empty());
    EXPECT_TRUE(f.app.m_strOnlineName.empty());
    EXPECT_TRUE(f.site.log.empty());
}

TEST(ChmBook, AnUnwritableTargetFolderKeepsNothingHalfMade)
{
    ChmFixture f;
    f.MakeBook3();
    WriteBytes(f.dir / "plainfile", "x");
    f.app.m_book.m_strSavePath = Wide(f.dir / "plainfile" / "sub");
    EXPECT_FALSE(f.engine.MakeBook());
    ASSERT_EQ(f.shell.messages.size(), 1u);
    EXPECT_EQ(f.Messages().rfind("制作失败，请检查目标保持路径是否正确", 0), 0u) << f.Messages();
    EXPECT_FALSE(fs::exists(f.dir / "chm/temp_filename.chm"));
    EXPECT_TRUE(f.Listing(f.out).empty());
    EXPECT_TRUE(f.site.log.empty());
}

// The pages are written several at a time: one that cannot be written, among
// many, stops the make before the compiler runs, names the first such entry in
// catalogue order, and the previous book stays.
TEST(ChmBook, APageThatIsNotWrittenStopsTheMakeAndIsNamed)
{
    ChmFixture f;
    std::vector<int> ids;
    for (int i = 1; i <= 40; ++i)
    {
        ids.push_back(f.cat().CreateEntry(L"章" + std::to_wstring(i), kCatalogueRoot,
                                          kInsertLast, false, false, nullptr));
        // Pages 23 and 31 are over the processor's size limit: not loaded, not written.
        const std::wstring text(i == 23 || i == 31 ? 3000 : 10, L'字');
        f.WritePage(f.Page(ids.back()), L"<html><body><p>" + text + L"</p></body></html>");
    }
    plat::html::LoadOptions options = f.engine.PageProcessor().GetLoadOptions();
    options.maxBytes = 4000;
    f.engine.PageProcessor().SetLoadOptions(options);
    WriteBytes(f.out / "帮助.chm", "old book");

    EXPECT_FALSE(f.engine.MakeBook());
    ASSERT_EQ(f.shell.messages.size(), 1u) << f.Messages();
    EXPECT_EQ(f.shell.messages[0], L"章节“章23”的页面没有写成，CHM没有制作。");
    EXPECT_EQ(ReadBytes(f.out / "帮助.chm"), "old book");
    EXPECT_FALSE(fs::exists(f.dir / "chm/temp_filename.hhp"));
    EXPECT_TRUE(f.site.log.empty());
    for (int n : {1, 22, 24, 40})
        EXPECT_TRUE(fs::is_regular_file(f.dir / "chm" / (std::to_string(n) + ".htm"))) << n;
}

TEST(ChmBook, CoverTable)
{
    struct Case
    {
        const char* file; // the user's picture, below the test folder; "" for none
        const char* copied;
    } cases[] = {
        {"", "cover.gif"},
        {"pics/my cover.jpeg", "cover.jpeg"},
        {"pics/nodot", "cover.jpg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        MakersFixture f;
        f.MakeBook3();
        if (*c.file)
        {
            fs::create_directories(f.dir / "pics");
            WriteBytes(f.dir / c.file, "GIF89a picture");
            f.app.m_book.m_strCover = Wide(f.dir / c.file);
        }
        ASSERT_TRUE(f.MakeChmProject(L"书"));
        EXPECT_TRUE(fs::is_regular_file(f.dir / "chm/images" / c.copied));
        const std::string start = ReadBytes(f.dir / "chm/0.htm");
        EXPECT_NE(start.find(std::string("images/") + c.copied), std::string::npos);
        // The setting stays as chosen: the make page shows it with "/".
        EXPECT_EQ(f.app.m_book.m_strCover, *c.file ? Wide(f.dir / c.file) : std::wstring());
    }
}

TEST(ChmBook, StartPageRowsAndShortTitles)
{
    MakersFixture f;
    for (int i = 1; i <= 9; ++i)
    {
        const std::wstring title = i == 1   ? L"一二三四五六七八九十甲乙"
                                   : i == 2 ? L"一二三四五六七八九十甲乙丙"
                                            : L"章" + std::to_wstring(i);
        const int id =
            f.cat().CreateEntry(title, kCatalogueRoot, kInsertLast, false, false, nullptr);
        f.WritePage(f.Page(id), L"<html><body>x</body></html>");
    }
    ASSERT_TRUE(f.MakeChmProject(L"书"));
    const std::wstring start =
        plat::MultiByteToWide(ReadBytes(f.dir / "chm/0.htm"), plat::kCodePageGbk);
    const std::wstring rowEnd = L"</a></li></ul><br>\r\n<ul id=\"nav\">";
    EXPECT_NE(start.find(L"/4.htm\">章4" + rowEnd), std::wstring::npos);
    EXPECT_NE(start.find(L"/8.htm\">章8" + rowEnd), std::wstring::npos);
    EXPECT_NE(
        start.find(L"/9.htm\">章9</a></li> \r\n</ul>\r\n</div>\r\n</div>\r\n</body>\r\n</html>"),
        std::wstring::npos);
    EXPECT_NE(start.find(L">一二三四五六七八九十甲乙</a>"), std::wstring::npos);
    EXPECT_NE(start.find(L">一二三四五六七八九十甲乙...</a>"), std::wstring::npos);
    const std::string hhp = ReadBytes(f.dir / "chm/temp_filename.hhp");
    EXPECT_EQ(hhp, plat::WideToMultiByte(
                       L"[OPTIONS]\r\nCompiled file=temp_filename.chm\r\nContents file="
                       L"temp_filename.hhc\r\nTitle=书\r\nDefault topic=0.htm\r\nAuto Index=Yes\r\n"
                       L"Full-text search=Yes\r\nCompatibility=1.1 or later\r\n",
                       plat::kCodePageGbk));
    for (int n = 1; n <= 9; ++n)
        EXPECT_TRUE(fs::exists(f.dir / "chm" / (std::to_string(n) + ".htm"))) << n;
}

} // namespace
