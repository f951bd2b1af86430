// The repair of a help book's contents file, the entries it gives (pages kept
// inside the unpacked folder), and the Word import's catalogue lines with their
// chapter pages.
#include <gtest/gtest.h>

#include <cwchar>
#include <cwctype>

#include <tinyxml.h>

#include "folivo/engine/importers/ChmSitemapRepair.h"
#include "folivo/engine/importers/tests/ImportFixture.h"
#include "platform/codepage/tests/HeldOutCorpus.h"

using namespace importtest;
namespace fs = std::filesystem;

namespace
{

// Neither the items nor their params are closed, an OBJECT that is no item stands before the list,
// and the second item has no Local, hence no page.
const std::wstring kFlat =
    L"<HTML><BODY><OBJECT type=\"text/site properties\"></OBJECT>\r\n<UL>\r\n"
    L"<LI> <OBJECT type=\"text/sitemap\">\r\n<param name=\"Name\" value=\"一\">\r\n"
    L"<param name=\"Local\" value=\"a.htm\">\r\n</OBJECT>\r\n"
    L"<LI> <OBJECT type=\"text/sitemap\">\r\n<param name=\"Name\" value=\"二\">\r\n"
    L"</OBJECT>\r\n</UL>\r\n</BODY></HTML>";

// The inner list follows its item's OBJECT with no closing LI anywhere, so the repair itself must
// work out where each item ends.
const std::wstring kNested =
    L"<HTML><BODY><UL>\r\n"
    L"<LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"一\">"
    L"<param name=\"Local\" value=\"a.htm\"></OBJECT>\r\n"
    L"<UL>\r\n<LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"一.1\">"
    L"<param name=\"Local\" value=\"sub/b.htm\"></OBJECT>\r\n</UL>\r\n"
    L"<LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"二\">"
    L"<param name=\"Local\" value=\"c.htm\"></OBJECT>\r\n</UL></BODY></HTML>";

// The titles of the catalogue, nested as "title(children)".
std::wstring Outline(const CCatalogue& cat, int parent = kCatalogueRoot)
{
    // Each entry ends in ";" and parentheses appear only around children: 一 with the child 一.1,
    // followed by 二, reads "一(一.1;);二;".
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

void WritePage(const fs::path& file, const std::string& body)
{
    fs::create_directories(file.parent_path());
    WriteBytes(file, "<html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>");
}

} // namespace

TEST(SitemapRepair, EveryFormBecomesXml)
{
    // Whatever lies outside the list is cut away, and an item that is already closed must not be
    // closed a second time.
    const std::wstring closed = L"junk<UL><LI><OBJECT></OBJECT></LI></UL>tail";
    EXPECT_EQ(importers::RepairSitemap(closed), L"<UL><LI><OBJECT></OBJECT></LI></UL>");
    for (const std::wstring* text : {&kFlat, &kNested})
    {
        // TinyXML parses bytes, so the text is narrowed first. The legacy encoding below makes it
        // take them one by one; read as UTF-8, the ANSI bytes of the Chinese titles would be
        // malformed.
        const std::string repaired =
            plat::WideToMultiByte(importers::RepairSitemap(*text), plat::kCodePageAnsi);
        SCOPED_TRACE(repaired);
        TiXmlDocument doc;
        doc.Parse(repaired.c_str(), nullptr, TIXML_ENCODING_LEGACY);
        ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
        const TiXmlElement* ul = doc.FirstChildElement("UL");
        ASSERT_NE(ul, nullptr);
        // Only direct children of the outer list are counted. kNested has three items but gives 2,
        // because 一.1 has to sit inside the first one; a repair that flattened the list would give
        // 3.
        int items = 0;
        for (const TiXmlElement* li = ul->FirstChildElement("LI"); li;
             li = li->NextSiblingElement("LI"))
            ++items;
        EXPECT_EQ(items, 2);
    }
    // The nested list stays inside its item.
    const std::string nested =
        plat::WideToMultiByte(importers::RepairSitemap(kNested), plat::kCodePageAnsi);
    TiXmlDocument doc;
    doc.Parse(nested.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    EXPECT_NE(doc.FirstChildElement("UL")->FirstChildElement("LI")->FirstChildElement("UL"),
              nullptr);
}

TEST(SitemapImport, ItemsBecomeNestedEntriesWithTheirPages)
{
    ImportFixture f;
    // This entry takes id 1, so the imported ones get 2, 3 and 4 although next starts at 0, and
    // next ends at 5, the first free id. Ids follow the document: the child 一.1 (3) comes before
    // its parent's neighbour 二 (4).
    f.engine.Catalogue().InsertEntry(L"old", kPosTopLast, false, false, L"");
    const fs::path work = f.dir / "chm_temp";
    WritePage(work / "a.htm", "<p>page a</p>");
    WritePage(work / "sub" / "b.htm", "<p>page b</p>");
    WritePage(work / "c.htm", "<p>page c</p>");
    f.engine.WriteTextFile(importers::RepairSitemap(kNested), f.Path("chm_temp/temp.hhc"),
                           kEncodingAnsi);
    int next = 0;
    EXPECT_TRUE(f.shell.Sitemap().Import(f.Path("chm_temp/temp.hhc"), &next));
    EXPECT_EQ(Outline(f.engine.Catalogue()), L"old;一(一.1;);二;");
    EXPECT_EQ(next, 5);
    EXPECT_EQ(f.engine.GetEntryCount(), 4);
    EXPECT_NE(f.PageText(2).find(L"page a"), std::wstring::npos);
    EXPECT_NE(f.PageText(3).find(L"page b"), std::wstring::npos);
    EXPECT_NE(f.PageText(4).find(L"page c"), std::wstring::npos);
    EXPECT_TRUE(f.shell.messages.empty());
    // The catalogue file holds the new entries at once (a crash keeps them).
    EXPECT_NE(ReadBytes(f.dir / "current_data" / "dic_info.xml").find("一.1"), std::string::npos);
}

// Three ways out of the folder are tried: "..", an absolute path and a link. secret.htm does
// exist, so its pages can't be missing merely because there was nothing to copy. The entries
// themselves stay in the catalogue; only their pages are held back.
TEST(SitemapImport, PagesOutsideTheUnpackedFolderAreRefused)
{
    ImportFixture f;
    WritePage(f.dir / "secret.htm", "<p>secret</p>");
    WritePage(f.dir / "chm_temp" / "ok.htm", "<p>fine</p>");
    fs::create_directories(f.dir / "chm_temp" / "inner");
    // The link leads back to f.dir, so inner/up/secret.htm looks harmless as text, with no ".." in
    // it. Only a check that follows links sees that it ends outside chm_temp.
    fs::create_symlink(f.dir, f.dir / "chm_temp" / "inner" / "up");
    const std::string secret = (f.dir / "secret.htm").string();
    const std::wstring sitemap =
        L"<UL>"
        L"<LI><OBJECT><param name=\"Name\" value=\"dots\" /><param name=\"Local\" "
        L"value=\"../secret.htm\" /></OBJECT></LI>"
        L"<LI><OBJECT><param name=\"Name\" value=\"root\" /><param name=\"Local\" value=\"" +
        plat::Utf8ToWide(secret) +
        L"\" /></OBJECT></LI>"
        L"<LI><OBJECT><param name=\"Name\" value=\"link\" /><param name=\"Local\" "
        L"value=\"inner/up/secret.htm\" /></OBJECT></LI>"
        L"<LI><OBJECT><param name=\"Name\" value=\"ok\" /><param name=\"Local\" "
        L"value=\"ok.htm#top\" /></OBJECT></LI></UL>";
    // The sitemap is already closed the way RepairSitemap leaves one, so it goes to the import as
    // it is.
    f.engine.WriteTextFile(sitemap, f.Path("chm_temp/temp.hhc"), kEncodingAnsi);
    int next = 0;
    EXPECT_TRUE(f.shell.Sitemap().Import(f.Path("chm_temp/temp.hhc"), &next));
    EXPECT_EQ(Outline(f.engine.Catalogue()), L"dots;root;link;ok;");
    // Ids 1 to 3 are the refused entries. The fourth gets its page, which also shows that "#top"
    // is taken off before the file is looked up.
    for (int id = 1; id <= 3; ++id)
        EXPECT_FALSE(fs::exists(f.Page(id))) << id;
    EXPECT_NE(f.PageText(4).find(L"fine"), std::wstring::npos);
    // Three refusals share one message, so the user is not told three times.
    ASSERT_EQ(f.shell.messages.size(), 1u);
    EXPECT_NE(f.shell.messages[0].find(L"../secret.htm"), std::wstring::npos);
}

// Titles with character references, as Folivo's own help books write what GBK
// cannot hold (decimal and hexadecimal, in every plane), come back as their
// characters.
TEST(SitemapImport, CharacterReferencesGiveTheirCharacters)
{
    std::wstring sitemap = L"<UL>";
    std::wstring want;
    bool hex = true;
    for (const corpus::Sample& sample : corpus::Samples())
    {
        std::wstring name;
        // One reference per wchar_t works because wchar_t holds a whole code point on Linux.
        // U+1F600 becomes "&#x1F600;" or "&#128512;"; 16-bit units would give two surrogate halves
        // instead.
        for (wchar_t c : sample.text)
        {
            bool lost = false;
            plat::WideToMultiByte(std::wstring(1, c), plat::kCodePageGbk, &lost);
            // The longest reference, "&#x10FFFF;" or "&#1114111;", takes 10 characters and a
            // terminator, so 16 are enough.
            wchar_t buf[16];
            std::swprintf(buf, 16, hex ? L"&#x%X;" : L"&#%u;", static_cast<unsigned>(c));
            name += lost ? std::wstring(buf) : std::wstring(1, c);
            // Flips on characters written plainly too, so the form a reference takes depends on
            // its position in the sample.
            hex = !hex;
        }
        sitemap += L"<LI><OBJECT><param name=\"Name\" value=\"" + name + L"\" /></OBJECT></LI>";
        want += sample.text + L";";
    }
    sitemap += L"</UL>";
    // Whatever GBK lacks is an ASCII reference by now, so the same sitemap can be written in both
    // encodings without a loss.
    for (int encoding : {kEncodingAnsi, kEncodingUtf8})
    {
        SCOPED_TRACE(encoding);
        ImportFixture g;
        fs::create_directories(g.dir / "chm_temp");
        g.engine.WriteTextFile(sitemap, g.Path("chm_temp/temp.hhc"), encoding);
        int next = 0;
        EXPECT_TRUE(g.shell.Sitemap().Import(g.Path("chm_temp/temp.hhc"), &next));
        const std::wstring got = Outline(g.engine.Catalogue());
        EXPECT_EQ(corpus::FirstDifference(want, got), std::wstring::npos) << plat::WideToUtf8(got);
    }
}

// Lists nested far deeper than any catalogue are refused before they are
// parsed (the parser and the walk recurse), with a message.
TEST(SitemapImport, ListsNestedTooDeeplyAreRefused)
{
    ImportFixture f;
    std::string deep;
    // Under 800,000 bytes in all: it is the depth, not the size, that must be refused. The text
    // goes straight to the import, without RepairSitemap.
    for (int i = 0; i < 99999; ++i)
        deep += "<UL><LI>";
    fs::create_directories(f.dir / "chm_temp");
    WriteBytes(f.dir / "chm_temp" / "temp.hhc", deep);
    int next = 0;
    EXPECT_FALSE(f.shell.Sitemap().Import(f.Path("chm_temp/temp.hhc"), &next));
    EXPECT_EQ(f.engine.Catalogue().Count(), 0);
    ASSERT_EQ(f.shell.messages.size(), 1u);
    EXPECT_NE(f.shell.messages[0].find(L"太深"), std::wstring::npos);
}

TEST(SitemapImport, AnUnreadableSitemapIsNotUsed)
{
    ImportFixture f;
    int next = -1;
    EXPECT_FALSE(f.shell.Sitemap().Import(f.Path("chm_temp"), &next));
    EXPECT_EQ(f.engine.Catalogue().Count(), 0);
}

// A line holds page number, level, title and page file, separated by "-|". The number becomes the
// entry's id and page, so next ends at 8, one past the highest. The line end must come off the
// last field, or "\r" would count as part of the file name. A space before the number does no
// harm.
TEST(WordLines, LevelsNestAndLineEndsAreTrimmed)
{
    ImportFixture f;
    for (int n = 3; n <= 7; ++n)
        WritePage(f.dir / "word_temp" / (std::to_string(n) + ".htm"),
                  "<p>chapter " + std::to_string(n) + "</p>");
    auto page = [&](int n) { return f.Path("word_temp/" + std::to_string(n) + ".htm"); };
    std::vector<std::wstring> lines = {
        L"3-|1-|一-|" + page(3) + L"\r",
        L"4-|2-|一.1-|" + page(4) + L"\r\n",
        L"5-|3-|一.1.1-|" + page(5),
        L"not a line",
        L"6-|2-|二.1-|" + page(6),
        L" 7-|1-|三-|" + page(7) + L"\r",
    };
    int next = 0;
    f.shell.WordEntries().Add(lines, &next);
    EXPECT_TRUE(lines.empty());
    // The broken line ends the nesting; the next line then goes under the
    // top-level entry made last.
    EXPECT_EQ(Outline(f.engine.Catalogue()), L"一(一.1(一.1.1;);二.1;);三;");
    EXPECT_EQ(next, 8);
    EXPECT_EQ(f.engine.GetEntryCount(), 5);
    for (int n = 3; n <= 7; ++n)
        EXPECT_NE(f.PageText(n).find(L"chapter " + std::to_wstring(n)), std::wstring::npos) << n;
    // The titles are searched as the UTF-8 bytes of this source, so the catalogue file has to be
    // UTF-8 as well.
    const std::string xml = ReadBytes(f.dir / "current_data" / "dic_info.xml");
    for (const char* title : {"一.1.1", "二.1", "三"})
        EXPECT_NE(xml.find(title), std::string::npos) << title;
}

// The first chapter has no HTML or P tags of its own, so its two line ends must become two BR
// elements. The second is already a page, where line ends are mere white space, and gets none. In
// both, the conditional marks go and the text between them stays.
TEST(WordLines, ChapterPagesAreCleanedBeforeTheirJob)
{
    struct Case
    {
        std::string bytes; // the chapter as Docpilot wrote it (GBK)
        size_t breaks;     // <BR> elements in the page afterwards
    };
    const std::string gbk = plat::WideToMultiByte(L"汉字", plat::kCodePageAnsi);
    const Case cases[] = {
        {"line one\r\n<![if !vml]><img src=\"images/p.png\"><![endif]>\r\n" + gbk, 2},
        {"<HTML><BODY><P>line one\r\n<![if !vml]>two<![endif]>\r\n" + gbk + "</P></BODY></HTML>",
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.breaks);
        ImportFixture f;
        WriteBytes(f.dir / "current_data" / "images" / "p.png", "\x89PNG\r\n\x1a\n");
        WriteBytes(f.Page(5), c.bytes);
        // The file field is empty because the chapter already lies where page 5 belongs. The null
        // pointer shows that a caller may do without the counter.
        std::vector<std::wstring> lines = {L"5-|1-|章-|"};
        f.shell.WordEntries().Add(lines, nullptr);
        // rfind from position 0 tests only the very start: the GBK chapter must have been
        // rewritten as UTF-16 with its mark.
        ASSERT_EQ(ReadBytes(f.Page(5)).rfind("\xFF\xFE", 0), 0u);
        const std::wstring page = f.PageText(5);
        // Counting in an upper-case copy finds "<br" as well as "<BR", whichever way the page was
        // written out.
        std::wstring upper = page;
        for (wchar_t& ch : upper)
            ch = static_cast<wchar_t>(std::towupper(ch));
        size_t breaks = 0;
        for (size_t p = upper.find(L"<BR"); p != std::wstring::npos; p = upper.find(L"<BR", p + 1))
            ++breaks;
        EXPECT_EQ(breaks, c.breaks) << plat::WideToUtf8(page);
        EXPECT_EQ(page.find(L"<![if"), std::wstring::npos);
        EXPECT_EQ(page.find(L"<![endif"), std::wstring::npos);
        EXPECT_NE(page.find(L"汉字"), std::wstring::npos);
        // The processor must have let go of the chapter, or the next job would start with this
        // document still loaded.
        EXPECT_FALSE(f.engine.PageProcessor().HasDocument());
    }
}

// A chapter of 400,000 bytes or more comes into the book whole, its last
// paragraph too; the user hears that it is long, and that nothing was cut.
TEST(WordLines, AChapterPast400KbComesWhole)
{
    ImportFixture f;
    std::wstring body;
    int paragraphs = 0;
    // A paragraph with a four-digit number has 23 characters, 9 of them two bytes long in GBK, so
    // 32 bytes. 300,000 characters therefore come to roughly 417,000 bytes, past the 400,000 that
    // the assertion below insists on.
    while (body.size() < 300000)
        body += L"<p>第" + std::to_wstring(++paragraphs) + L"段 长章节的正文。</p>\r\n";
    const std::wstring head =
        L"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
        L"</head><body>";
    const std::string page =
        plat::WideToMultiByte(head + body + L"</body></html>", plat::kCodePageGbk);
    ASSERT_GT(page.size(), 400000u);
    WriteBytes(f.Page(5), page);
    std::vector<std::wstring> lines = {L"5-|1-|长章-|"};
    f.shell.WordEntries().Add(lines, nullptr);
    const std::wstring made = f.PageText(5);
    EXPECT_NE(made.find(L"第1段 长章节的正文。"), std::wstring::npos);
    // paragraphs still holds the last number written, so this looks for the end of the chapter,
    // the part a cut would lose.
    EXPECT_NE(made.find(L"第" + std::to_wstring(paragraphs) + L"段 长章节的正文。"),
              std::wstring::npos)
        << "the last of " << paragraphs << " paragraphs";
    ASSERT_EQ(f.shell.messages.size(), 1u);
    EXPECT_NE(f.shell.messages[0].find(L"此章节内容太长！>400KB"), std::wstring::npos);
    EXPECT_NE(f.shell.messages[0].find(L"没有截断"), std::wstring::npos)
        << plat::WideToUtf8(f.shell.messages[0]);
}
