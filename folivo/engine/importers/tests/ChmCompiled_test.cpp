// The compiled help import end to end: help books compiled here with chmcmd,
// unpacked by our hh, their contents repaired and turned into entries.
// Labelled slow (outside programs).
#include <gtest/gtest.h>

#include <cwchar>

#include "folivo/engine/importers/tests/ImportFixture.h"
#include "folivo/engine/page/tests/TestServer.h"
#include "platform/codepage/tests/HeldOutCorpus.h"

using namespace importtest;
namespace fs = std::filesystem;

namespace
{

std::string Gbk(const std::wstring& text)
{
    return plat::WideToMultiByte(text, plat::kCodePageAnsi);
}

// Compiles a help book from pages and a contents file (GBK, as help
// workshops write them) into `chm`.
bool Compile(const fs::path& folder, const std::map<std::string, std::wstring>& pages,
             const std::wstring& contents, const fs::path& chm)
{
    fs::create_directories(folder);
    std::string files;
    for (const auto& [name, body] : pages)
    {
        WriteBytes(folder / name, Gbk(L"<html><head><meta charset=\"gbk\"></head><body>" + body +
                                      L"</body></html>"));
        files += name + "\n";
    }
    WriteBytes(folder / "toc.hhc", Gbk(contents));
    WriteBytes(folder / "book.hhp", "[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=" +
                                        chm.filename().string() +
                                        "\nContents file=toc.hhc\nLanguage=0x804\nTitle=book\n\n"
                                        "[FILES]\n" + files);
    testserver::RunTool({"sh", "-c", "cd '" + folder.string() + "' && chmcmd book.hhp"});
    std::error_code ec;
    fs::rename(folder / chm.filename(), chm, ec);
    return fs::is_regular_file(chm);
}

std::wstring Item(const std::wstring& name, const std::wstring& local)
{
    return L"<LI> <OBJECT type=\"text/sitemap\">\r\n<param name=\"Name\" value=\"" + name +
           L"\">\r\n<param name=\"Local\" value=\"" + local + L"\">\r\n</OBJECT>\r\n";
}

std::wstring Outline(const CCatalogue& cat, int parent = kCatalogueRoot)
{
    std::wstring out;
    for (int id : cat.Children(parent))
    {
        out += cat.GetEntry(id)->title.Wide();
        if (!cat.Children(id).empty())
            out += L"(" + Outline(cat, id) + L")";
        out += L";";
    }
    return out;
}

} // namespace

TEST(ChmCompiled, NestedChineseContentsBecomeEntriesWithPages)
{
    ImportFixture f;
    const std::wstring contents =
        L"<HTML><BODY>\r\n<OBJECT type=\"text/site properties\">\r\n"
        L"<param name=\"ImageType\" value=\"Folder\">\r\n</OBJECT>\r\n<UL>\r\n" +
        Item(L"第一章", L"a.htm") + L"<UL>\r\n" + Item(L"第一节", L"b.htm") + L"</UL>\r\n" +
        Item(L"第二章", L"c.htm") + L"</UL>\r\n</BODY></HTML>\r\n";
    const fs::path chm = f.dir / "my books" / "帮助 书.chm";
    fs::create_directories(chm.parent_path());
    ASSERT_TRUE(Compile(f.dir / "src", {{"a.htm", L"<p>甲页</p>"}, {"b.htm", L"<p>乙页</p>"},
                                        {"c.htm", L"<p>丙页</p>"}},
                        contents, chm));
    int next = 1;
    EXPECT_TRUE(f.Chm().Import(Wide(chm), next));
    ASSERT_EQ(f.shell.sitemaps.size(), 1u);
    EXPECT_EQ(f.shell.sitemaps[0], f.Path("chm_temp/temp.hhc"));
    EXPECT_EQ(Outline(f.engine.Catalogue()), L"第一章(第一节;);第二章;");
    EXPECT_EQ(next, 4);
    EXPECT_NE(f.PageText(1).find(L"甲页"), std::wstring::npos);
    EXPECT_NE(f.PageText(2).find(L"乙页"), std::wstring::npos);
    EXPECT_NE(f.PageText(3).find(L"丙页"), std::wstring::npos);
    EXPECT_TRUE(f.shell.messages.empty());
}

// The corpus as titles of a compiled help book, written as Folivo's CHM maker
// writes them (GBK, with references for what GBK cannot hold), comes back
// character by character.
TEST(ChmCompiled, CorpusTitlesComeBackWhole)
{
    ImportFixture f;
    std::wstring contents = L"<HTML><BODY>\r\n<UL>\r\n";
    std::wstring want;
    for (const corpus::Sample& sample : corpus::Samples())
    {
        std::wstring name;
        for (wchar_t c : sample.text)
        {
            bool lost = false;
            plat::WideToMultiByte(std::wstring(1, c), plat::kCodePageGbk, &lost);
            wchar_t buf[16];
            std::swprintf(buf, 16, L"&#x%X;", static_cast<unsigned>(c));
            name += lost ? std::wstring(buf) : std::wstring(1, c);
        }
        contents += Item(name, L"a.htm");
        want += sample.text + L";";
    }
    contents += L"</UL>\r\n</BODY></HTML>\r\n";
    const fs::path chm = f.dir / "corpus.chm";
    ASSERT_TRUE(Compile(f.dir / "src", {{"a.htm", L"<p>页</p>"}}, contents, chm));
    int next = 1;
    EXPECT_TRUE(f.Chm().Import(Wide(chm), next));
    const std::wstring got = Outline(f.engine.Catalogue());
    EXPECT_EQ(corpus::FirstDifference(want, got), std::wstring::npos) << plat::WideToUtf8(got);
}

// A help file of 3,200 topics whose contents file is over 600 KB: every
// title comes into the catalogue with its place in the hierarchy, and nobody
// is told of a chapter too long.
TEST(ChmCompiled, ALongContentsFileComesWhole)
{
    ImportFixture f;
    constexpr int kChapters = 100, kSections = 31, kPages = 32;
    std::wstring contents = L"<HTML><BODY>\r\n<UL>\r\n";
    std::wstring want;
    auto page = [](int n) { return L"p" + std::to_wstring(n % kPages) + L".htm"; };
    int topic = 0;
    for (int chapter = 1; chapter <= kChapters; ++chapter)
    {
        const std::wstring title = L"第" + std::to_wstring(chapter) + L"章 帮助主题";
        contents += Item(title, page(topic++)) + L"<UL>\r\n";
        want += title + L"(";
        for (int section = 1; section <= kSections; ++section)
        {
            const std::wstring sub =
                L"第" + std::to_wstring(chapter) + L"章第" + std::to_wstring(section) +
                L"节 关于本帮助文件中这一主题的详细说明文字，包括它的用法、限制和各版本的变化";
            contents += Item(sub, page(topic++));
            want += sub + L";";
        }
        contents += L"</UL>\r\n";
        want += L");";
    }
    contents += L"</UL>\r\n</BODY></HTML>\r\n";
    ASSERT_EQ(topic, 3200);
    ASSERT_GT(Gbk(contents).size(), 620000u);
    std::map<std::string, std::wstring> pages;
    for (int n = 0; n < kPages; ++n)
        pages["p" + std::to_string(n) + ".htm"] = L"<p>页" + std::to_wstring(n) + L"</p>";
    const fs::path chm = f.dir / "long.chm";
    ASSERT_TRUE(Compile(f.dir / "src", pages, contents, chm));
    int next = 1;
    EXPECT_TRUE(f.Chm().Import(Wide(chm), next));
    const std::wstring got = Outline(f.engine.Catalogue());
    EXPECT_EQ(corpus::FirstDifference(want, got), std::wstring::npos)
        << got.size() << " of " << want.size() << " characters";
    EXPECT_EQ(f.engine.Catalogue().Count(), 3200);
    EXPECT_EQ(next, 3201);
    EXPECT_TRUE(f.shell.messages.empty());
}

TEST(ChmCompiled, ContentsThatPointOutsideAreRefused)
{
    // Compiled beside the secret, chmcmd packs "../secret.htm" as it stands and
    // the unpacking refuses the whole book; compiled one folder deeper, only
    // the contents name it and the import leaves those entries without pages.
    struct Case
    {
        const char* source;
        std::wstring outline;
        int pages;
        std::wstring message;
    } cases[] = {
        {"src", L"已有;", 0, L"”不安全："},
        {"src/deeper", L"已有;上级;绝对;正常;", 1, L"../secret.htm"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        ImportFixture f;
        f.engine.Catalogue().InsertEntry(L"已有", kPosTopLast, false, false, L"");
        WriteBytes(f.dir / "secret.htm", "<html><body>secret</body></html>");
        const std::wstring contents =
            L"<HTML><BODY><UL>\r\n" + Item(L"上级", L"../secret.htm") +
            Item(L"绝对", plat::Utf8ToWide((f.dir / "secret.htm").string())) +
            Item(L"正常", L"a.htm") + L"</UL></BODY></HTML>";
        ASSERT_TRUE(Compile(f.dir / c.source, {{"a.htm", L"<p>正常页</p>"}}, contents,
                            f.dir / "bad.chm"));
        int next = f.engine.Catalogue().GetNextEntryId();
        f.Chm().Import(f.Path("bad.chm"), next);
        EXPECT_EQ(Outline(f.engine.Catalogue()), c.outline);
        EXPECT_EQ(f.PageCount(), c.pages);
        if (c.pages)
        {
            EXPECT_NE(f.PageText(4).find(L"正常页"), std::wstring::npos);
        }
        EXPECT_EQ(enginetest::ReadBytes(f.dir / "secret.htm"), "<html><body>secret</body></html>");
        ASSERT_EQ(f.shell.messages.size(), 1u);
        EXPECT_NE(f.shell.messages[0].find(c.message), std::wstring::npos);
    }
}

TEST(ChmCompiled, AFileThatIsNoHelpBookGivesTheWorkFolder)
{
    ImportFixture f;
    WriteBytes(f.dir / "x.chm", "not a help book");
    int next = 1;
    EXPECT_FALSE(f.Chm().Import(f.Path("x.chm"), next));
    ASSERT_EQ(f.shell.sitemaps.size(), 1u);
    EXPECT_EQ(f.shell.sitemaps[0], f.Path("chm_temp"));
    EXPECT_EQ(f.engine.Catalogue().Count(), 0);
    EXPECT_EQ(f.shell.messages.size(), 1u);
}

// A help file that unpacks to far more than it is (200 MB of nothing in a few
// kilobytes) is refused by hh before anything is unpacked, and the user is
// told why. Made by 7-Zip (a help compiler takes minutes over 200 MB): under
// a help file's name 7-Zip lists it only with a warning, and hh, which reads
// no such listing, cannot unpack it; under its own name hh judges the sizes.
TEST(ChmCompiled, AHelpFileBombIsNotUnpacked)
{
    struct Case
    {
        const char* name;
        std::wstring message; // after “<path>”
    } cases[] = {
        {"bomb.chm", L"：文件已损坏，或含有指向解压目录之外的内容。没有导入。"},
        {"bomb.7z", L"只有 1 MB，解压后却有 200 MB，压缩比过大，没有导入。"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        testserver::RunTool({"sh", "-c",
                             "cd '" + f.dir.string() +
                                 "' && truncate -s 200M nothing.htm && 7za a -t7z -mx1 " + c.name +
                                 " nothing.htm >/dev/null && rm nothing.htm"});
        ASSERT_TRUE(fs::is_regular_file(f.dir / c.name));
        ASSERT_LT(fs::file_size(f.dir / c.name), 1u << 20);
        int next = 1;
        EXPECT_FALSE(f.Chm().Import(f.Path(c.name), next));
        EXPECT_FALSE(fs::exists(f.dir / "chm_temp" / "nothing.htm"));
        EXPECT_EQ(f.engine.Catalogue().Count(), 0);
        ASSERT_EQ(f.shell.messages.size(), 1u);
        const std::wstring head = c.message[0] == L'：' ? L"无法解开帮助文件“" : L"帮助文件“";
        EXPECT_EQ(f.shell.messages[0], head + f.Path(c.name) + L"”" + c.message);
    }
}

// A help file whose entry name holds a line feed (7-Zip lists it as "_") is
// refused from the listing, for that, and nothing of it reaches the work folder.
TEST(ChmCompiled, ANameWithALineFeedIsRefusedBeforeUnpacking)
{
    ImportFixture f;
    testserver::RunTool({"sh", "-c",
                         "cd '" + f.dir.string() +
                             "' && mkdir in && printf page > \"in/a$(printf '\\nb').htm\" && cd in && "
                             "7za a -t7z ../lf.7z . >/dev/null"});
    ASSERT_TRUE(fs::is_regular_file(f.dir / "lf.7z"));
    int next = 1;
    EXPECT_FALSE(f.Chm().Import(f.Path("lf.7z"), next));
    ASSERT_EQ(f.shell.messages.size(), 1u);
    EXPECT_EQ(f.shell.messages[0], L"帮助文件“" + f.Path("lf.7z") +
                                       L"”不安全：条目“a_b.htm”的名称含有换行符（7-Zip 显示为“_”），没有导入。");
    EXPECT_TRUE(fs::is_empty(f.dir / "chm_temp"));
}
