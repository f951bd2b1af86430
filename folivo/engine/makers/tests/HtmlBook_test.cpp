// The HTML book: the tree script and the index page, the archive a make
// leaves, and titles that must not break the script or the page.
#include <cstdlib>
#include <regex>

#include "folivo/engine/makers/HtmlBook.h"
#include "folivo/engine/makers/MakerText.h"
#include "folivo/engine/makers/tests/MakersFixture.h"

namespace
{

using namespace makertest;
namespace fs = std::filesystem;

// node parses the script without running it.
bool NodeAccepts(const fs::path& script)
{
    // The redirect puts node's syntax error into the test output. The status is also nonzero when
    // node cannot be started, so a machine without node fails these tests and does not pass them
    // by accident.
    const std::string cmd = "node --check '" + script.string() + "' 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The TREE_ITEMS texts, in order, as node evaluates the script.
std::string NodeTitles(const fs::path& script)
{
    // The script is evaluated with an assignment appended, so its TREE_ITEMS can be reached
    // afterwards as the global T. An item is an array of title, link, options and then its
    // children, hence slice(3) for the next level; a parent is printed before its children. A
    // title that holds a line break spreads over several lines of the result.
    const std::string cmd =
        "node -e \"const fs=require('fs');eval(fs.readFileSync(process.argv[1],'utf8')+"
        "';globalThis.T=TREE_ITEMS');const out=[];(function w(a){for(const i of a){"
        "out.push(i[0]);w(i.slice(3));}})(T);process.stdout.write(out.join('\\n'))\" '" +
        script.string() + "'";
    std::string text;
    // If no pipe opens, the result stays empty and the callers' comparisons with real titles fail.
    if (FILE* p = popen(cmd.c_str(), "r"))
    {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            text.append(buf, n);
        pclose(p);
    }
    return text;
}

TEST(HtmlBook, OneEntryGivesTheFixedScript)
{
    MakersFixture f;
    const int id =
        f.cat().CreateEntry(L"Intro", kCatalogueRoot, kInsertLast, false, false, nullptr);
    ASSERT_TRUE(makers::CHtmlBook(f.engine.GetAppDir(), f.cat())
                    .WriteIndex(L"B", f.app.m_book.m_strRemark));
    // The whole file is compared byte for byte: the chapter is a child of the Home item, its link
    // is the page named by its entry id, and a comma stays after the last element, which
    // JavaScript arrays allow.
    EXPECT_EQ(ReadBytes(f.dir / "html_zip/doc/res/tree/tree_items.js"),
              " var TREE_ITEMS = [\n ['Home','logo.htm',{'sb':' '},\n"
              "      ['1 Intro','" +
                  std::to_string(id) + ".htm',{'tt':'1 Intro','sb':'" + std::to_string(id) +
                  ".htm'},\n],]];");
}

TEST(HtmlBook, NestedScriptAndIndex)
{
    MakersFixture f;
    f.MakeBook3();
    ASSERT_TRUE(makers::CHtmlBook(f.engine.GetAppDir(), f.cat())
                    .WriteIndex(L"测试之书", f.app.m_book.m_strRemark));
    const fs::path script = f.dir / "html_zip/doc/res/tree/tree_items.js";
    EXPECT_TRUE(NodeAccepts(script));
    // The numbers come from the place in the tree: the entry nested below chapter 1 is 1.1, and
    // the next chapter goes on with 2.
    EXPECT_EQ(NodeTitles(script), "Home\n1 第一章 开始\n1.1 第一节 细节\n2 第二章 结束");
    const std::string index = ReadBytes(f.dir / "html_zip/doc/logo.htm");
    EXPECT_NE(index.find("<DIV>&nbsp;<a href=\"" + std::to_string(f.a) +
                         ".htm\">1 第一章 开始</a></DIV>"),
              std::string::npos);
    EXPECT_NE(index.find("　　<a href=\"" + std::to_string(f.a1) + ".htm\">1.1 第一节 细节</a>"),
              std::string::npos);
    // The closing tags are 14 characters long, so finding them at size - 14 means that nothing
    // follows them, not even a line end.
    EXPECT_EQ(index.rfind("</BODY></HTML>"), index.size() - 14);
}

// Script strings stand in single quotes, so JsEscape has to deal with the quote, the backslash and
// the line ends, U+2028 and U+2029 included, which end a string literal in older JavaScript.
// HtmlEscape deals with markup and leaves those alone, so the two cannot stand in for each other.
TEST(HtmlBook, EscapingTable)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* js;
        const wchar_t* html;
    } cases[] = {
        {L"it's", L"it\\'s", L"it's"},
        {L"a\\b", L"a\\\\b", L"a\\b"},
        {L"a\r\nb", L"a\\u000D\\u000Ab", L"a\r\nb"},
        {L"x\u2028y\u2029z", L"x\\u2028y\\u2029z", L"x\u2028y\u2029z"},
        {L"<&>\"", L"<&>\"", L"&lt;&amp;&gt;&quot;"},
        {L"中文", L"中文", L"中文"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(makers::JsEscape(c.text), c.js);
        EXPECT_EQ(makers::HtmlEscape(c.text), c.html);
    }
}

TEST(HtmlBook, AwkwardTitlesKeepTheScriptWhole)
{
    MakersFixture f;
    const std::wstring title = L"O'Brien \\ 第\r\n二行\u2028 <b>&amp;";
    f.MakeBook3(title);
    ASSERT_TRUE(makers::CHtmlBook(f.engine.GetAppDir(), f.cat())
                    .WriteIndex(L"书 <&>", f.app.m_book.m_strRemark));
    const fs::path script = f.dir / "html_zip/doc/res/tree/tree_items.js";
    ASSERT_TRUE(NodeAccepts(script));
    // The title itself holds line breaks, so the output cannot be split into lines. "Home" and its
    // line end take 5 characters; the number, a space and the title take title.size() + 2 from
    // there.
    EXPECT_EQ(plat::Utf8ToWide(NodeTitles(script)).substr(5, title.size() + 2), L"1 " + title);
    const std::string index = ReadBytes(f.dir / "html_zip/doc/logo.htm");
    EXPECT_EQ(index.find("<b>"), std::string::npos);
    EXPECT_NE(index.find("书 &lt;&amp;&gt;"), std::string::npos);
}

TEST(HtmlBook, AnEmptyCatalogueKeepsTheOldFolder)
{
    MakersFixture f;
    fs::create_directories(f.dir / "html_zip/doc");
    WriteBytes(f.dir / "html_zip/doc/logo.htm", "old");
    // With no entries WriteIndex returns false before it touches the folder, so a failed call does
    // not cost the user the previous index.
    EXPECT_FALSE(makers::CHtmlBook(f.engine.GetAppDir(), f.cat())
                     .WriteIndex(L"B", f.app.m_book.m_strRemark));
    EXPECT_EQ(ReadBytes(f.dir / "html_zip/doc/logo.htm"), "old");
}

TEST(HtmlBook, OnlyChmTempFoldersAreCopied)
{
    MakersFixture f;
    f.MakeBook3();
    fs::create_directories(f.Data("chm_temp/sub"));
    WriteBytes(f.Data("chm_temp/sub/a.htm"), "a");
    fs::create_directories(f.Data("other"));
    WriteBytes(f.Data("other/b.htm"), "b");
    ASSERT_TRUE(makers::CHtmlBook(f.engine.GetAppDir(), f.cat())
                    .WriteIndex(L"B", f.app.m_book.m_strRemark));
    EXPECT_TRUE(fs::exists(f.dir / "html_zip/doc/chm_temp/sub/a.htm"));
    EXPECT_FALSE(fs::exists(f.dir / "html_zip/doc/other"));
    EXPECT_FALSE(fs::exists(f.dir / "html_zip/doc/images/pic.gif"));
}

// The whole make: the archive at the save path holds the template, the index,
// the tree script and every page, and every link of the index pages resolves
// inside it.
TEST(HtmlBook, MakeLeavesAnArchiveWhoseLinksResolve)
{
    MakersFixture f;
    f.MakeBook3();
    f.app.m_book.m_nBookKind = 6;
    f.app.m_book.m_strFileName = L"书.zip";
    f.app.m_nTipMask = 1 << 9;
    ASSERT_TRUE(f.engine.MakeBook());
    EXPECT_EQ(f.Listing(f.out), std::vector<std::string>{"书.zip"});
    const fs::path book = f.Extract(f.out / "书.zip", "unpacked");
    for (const char* file : {"index.htm", "doc/logo.htm", "doc/res/tree/tree_items.js",
                             "doc/res/tree/tree.js", "doc/Res/styles/style.css"})
        EXPECT_TRUE(fs::is_regular_file(book / file)) << file;
    EXPECT_TRUE(NodeAccepts(book / "doc/res/tree/tree_items.js"));

    // A value with a colon or a hash does not match at all, which leaves out links with a scheme
    // and anchors; what remains must be a file in the archive.
    const std::regex link(R"re((?:href|src)="([^"#:]+)")re", std::regex::icase);
    int checked = 0;
    for (const char* page : {"index.htm", "doc/logo.htm"})
    {
        const std::string html = ReadBytes(book / page);
        // Links are relative to the page that holds them: the archive root for index.htm, doc for
        // logo.htm.
        const fs::path base = (book / page).parent_path();
        for (auto it = std::sregex_iterator(html.begin(), html.end(), link);
             it != std::sregex_iterator(); ++it, ++checked)
            EXPECT_TRUE(fs::exists(base / (*it)[1].str())) << page << ": " << (*it)[1].str();
    }
    // Without a lower bound, an expression that matched nothing would pass the test.
    EXPECT_GE(checked, 8);
    // The picture of the first page went along, and its page shows it.
    const std::string first = ReadBytes(book / "doc" / (std::to_string(f.a) + ".htm"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(first, m, std::regex(R"re(src="(images/[^"]+)")re")));
    EXPECT_TRUE(fs::exists(book / "doc" / m[1].str()));
}

} // namespace
