// CID fonts for Chinese text: runs noted and shown as strings of 2-byte
// glyph numbers of the subset, the font definitions, characters a font lacks,
// unreadable font files, and which faces print through CID fonts.
#include "appUtil/psTtf.h"
#include "appUtil/utilPs.h"
#include "appUtil/utilPsCid.h"
#include "psTtfTestUtil.h"
#include "sioTestUtil.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace
{
const char* const SONG = "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf";

struct Writer
{
    StringSink sink;
    PrintingState ps;
    PsCidFontSet* set = psCidFontSetCreate();
    Writer()
    {
        psInit(&ps);
        ps.psOutput = sink.sos;
    }
    ~Writer()
    {
        psClean(&ps);
        psCidFontSetFree(set);
    }
    int note(const std::string& text, const char* file = SONG, int index = 0)
    {
        return psCidNoteText(set, file, index, text.data(), static_cast<int>(text.size()));
    }
    void show(int font, const std::string& text, int x, int y)
    {
        psCidShowAt(&ps, set, font, text.data(), static_cast<int>(text.size()), x, y);
    }
    std::string text() { return sink.close(); }
};

// The glyph numbers of the characters in the Song font itself.
std::vector<unsigned> songGlyphs(const std::vector<unsigned long>& chars)
{
    TrueTypeFont ttf;
    psTtfInit(&ttf);
    std::vector<unsigned char> bytes = fileBytes(SONG);
    EXPECT_EQ(withStream(bytes, [&](SioInputStream* sis) { return psTtfReadFont(&ttf, sis); }), 0);
    std::vector<unsigned> glyphs;
    for (unsigned long ch : chars)
        glyphs.push_back(psTtfCmapGlyph(&ttf, psTtfUnicodeCmap(&ttf), ch));
    psTtfClean(&ttf);
    return glyphs;
}

std::string hex4(unsigned v)
{
    char s[8];
    snprintf(s, sizeof s, "%04X", v);
    return s;
}

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}
} // namespace

// The subset holds glyph 0 and the noted glyphs in the order of their
// numbers in the font: a shown run is the string of their new numbers.
TEST(PsCid, RunsShowAsGlyphNumbersOfTheSubset)
{
    std::vector<unsigned long> chars = {0x4e2d, 0x6587, 0xff0c, 0x41};
    std::vector<unsigned> glyphs = songGlyphs(chars);
    for (unsigned g : glyphs)
        ASSERT_NE(g, 0u);
    std::vector<unsigned> sorted = glyphs;
    sorted.push_back(0);
    std::sort(sorted.begin(), sorted.end());
    auto cid = [&](unsigned g)
    { return static_cast<unsigned>(std::find(sorted.begin(), sorted.end(), g) - sorted.begin()); };

    Writer w;
    EXPECT_EQ(w.note("中文"), 0);
    EXPECT_EQ(w.note("，A\t\n"), 0);
    ASSERT_TRUE(psCidFontName(w.set, 0));
    std::string name = psCidFontName(w.set, 0);
    EXPECT_EQ(psCidFontName(w.set, 1), nullptr);
    EXPECT_EQ(psCidDefineFonts(&w.ps, w.set), 0);
    w.ps.psPagesPrinted = 3;
    psCidSelectFont(&w.ps, w.set, 0, 280);
    EXPECT_EQ(w.ps.psLastPageMarked, 3);
    w.show(0, "中文，A", 1440, 2000);
    // Control characters are not shown; a run of nothing writes nothing.
    w.show(0, "中\t文\r\n", 100, 200);
    w.show(0, "\n", 100, 300);
    // Italic: the same font, its glyphs leaning right by a fifth of the size.
    psCidSelectFont(&w.ps, w.set, 0, 280, 1);
    std::string out = w.text();

    // A six-letter subset tag, then the font's own PostScript name.
    EXPECT_EQ(name.size() > 7 && name[6] == '+', true) << name;
    EXPECT_EQ(name.substr(name.size() - 11), "-Identity-H");
    std::string cidName = name.substr(0, name.size() - 11);
    EXPECT_NE(out.find("/CIDFontName /" + cidName + " def\n"), std::string::npos);
    for (const char* piece :
         {"/CIDFontType 2 def\n", "/Registry (Adobe) def\n", "/Ordering (Identity) def\n",
          "/Supplement 0 def\n", "/GDBytes 2 def\n", "/CIDCount 5 def\n", "/FontType 42 def\n",
          "/CIDMap [\n<\n00000001000200030004\n>\n] def\n", "/CIDFont defineresource pop\n",
          "/FMapType 9", "/CMap /Identity-H /CMap findresource"})
        EXPECT_NE(out.find(piece), std::string::npos) << piece;
    EXPECT_NE(out.find("/" + name + " [ 280 0 0 -280 0 0 ] selectfont\n"), std::string::npos);
    EXPECT_NE(out.find("/" + name + " [ 280 0 58 -280 0 0 ] selectfont\n"), std::string::npos);
    std::string expected = "<";
    for (unsigned g : glyphs)
        expected += hex4(cid(g));
    EXPECT_NE(out.find(expected + "> 1440 2000 mvs\n"), std::string::npos)
        << out.substr(out.size() - 300);
    EXPECT_NE(out.find("<" + hex4(cid(glyphs[0])) + hex4(cid(glyphs[1])) + "> 100 200 mvs\n"),
              std::string::npos);
    EXPECT_EQ(out.find("100 300 mvs"), std::string::npos);
}

TEST(PsCid, LongRunsWrapTheirHexString)
{
    Writer w;
    std::string run;
    for (int i = 0; i < 70; i++)
        run += "中";
    ASSERT_EQ(w.note(run), 0);
    w.show(0, run, 0, 0);
    std::string out = w.text();
    size_t open = out.rfind('<');
    size_t close = out.find("> 0 0 mvs");
    ASSERT_NE(close, std::string::npos);
    std::string shown = out.substr(open + 1, close - open - 1);
    EXPECT_EQ(countOf(shown, "\n"), 2);
    for (size_t from = 0, at; (at = shown.find('\n', from)) != std::string::npos; from = at + 1)
        EXPECT_EQ(at - from, 128u);
}

// A character the font does not hold shows as the missing glyph (CID 0),
// and the log says so once however often it comes; so does a character
// noted only after the fonts were defined.
TEST(PsCid, MissingCharactersShowGlyphZeroAndAreLoggedOnce)
{
    Writer w;
    // U+0E01 (Thai) and U+1F600 are not in the Song font; a lone continuation
    // byte is not UTF-8.
    std::string lacking = "\xe0\xb8\x81 \xf0\x9f\x98\x80 \x80";
    testing::internal::CaptureStderr();
    ASSERT_EQ(w.note("中" + lacking), 0);
    ASSERT_EQ(w.note(lacking + "中"), 0);
    EXPECT_EQ(psCidDefineFonts(&w.ps, w.set), 0);
    w.show(0, lacking, 0, 0);
    ASSERT_EQ(w.note("文"), 0);
    // A font that was not defined cannot come later.
    EXPECT_EQ(w.note("文", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"), -1);
    w.show(0, "文文", 0, 100);
    std::string log = testing::internal::GetCapturedStderr();
    std::string out = w.text();
    EXPECT_EQ(countOf(log, "character=3585"), 1) << log;   // U+0E01
    EXPECT_EQ(countOf(log, "character=128512"), 1) << log; // U+1F600
    EXPECT_EQ(countOf(log, "character=65533"), 1) << log;  // the bad byte
    EXPECT_EQ(countOf(log, "character=25991"), 1) << log;  // 文, too late
    EXPECT_EQ(countOf(log, "character=20013"), 0) << log;  // 中
    // The space is in the font: CID 1 (glyph 0 and the space's glyph come first).
    EXPECT_NE(out.find("<00000001000000010000> 0 0 mvs\n"), std::string::npos)
        << out.substr(out.size() - 200);
    EXPECT_NE(out.find("<00000000> 0 100 mvs\n"), std::string::npos);
}

// A font file that is missing, not a font, or cut short gives -1 and a log
// line, every time it is asked for, and leaves the fonts that were read
// working.
TEST(PsCid, UnreadableFontFilesGiveMinusOne)
{
    const fs::path dir = testfolder::FreshTestDir();
    std::vector<unsigned char> song = fileBytes(SONG);
    ASSERT_GT(song.size(), 100000u);
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty.ttf", {}},
        {"text.ttf", {'h', 'e', 'l', 'l', 'o'}},
        {"cut.ttf", std::vector<unsigned char>(song.begin(), song.begin() + song.size() / 2)},
        {"header.ttf", std::vector<unsigned char>(song.begin(), song.begin() + 40)},
    };
    Writer w;
    ASSERT_EQ(w.note("中"), 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::path file = dir / c.name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
        testing::internal::CaptureStderr();
        EXPECT_EQ(w.note("中", file.c_str()), -1);
        EXPECT_EQ(w.note("中文", file.c_str()), -1);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.name), std::string::npos) << log;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(w.note("中", (dir / "missing.ttf").c_str()), -1);
    EXPECT_EQ(w.note("中", SONG, 1), -1); // a plain font file has no font 1
    EXPECT_EQ(psCidNoteText(w.set, nullptr, 0, "a", 1), -1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("missing.ttf"), std::string::npos) << log;
    fs::remove_all(dir);

    EXPECT_EQ(w.note("文"), 0);
    EXPECT_EQ(psCidDefineFonts(&w.ps, w.set), 0);
    // Font numbers that were never handed out write nothing.
    w.ps.psLastPageMarked = -1;
    psCidSelectFont(&w.ps, w.set, 1, 280);
    w.show(-1, "中", 0, 0);
    w.show(1, "中", 0, 0);
    EXPECT_EQ(w.ps.psLastPageMarked, -1);
    std::string out = w.text();
    EXPECT_EQ(countOf(out, "/CIDFont defineresource"), 1);
    EXPECT_EQ(out.find("mvs"), std::string::npos);
}

TEST(PsCid, NoNotedFontsWriteNothing)
{
    Writer w;
    EXPECT_EQ(psCidDefineFonts(&w.ps, w.set), 0);
    EXPECT_EQ(w.text(), "");
}

TEST(PsCid, FacesThatPrintThroughCidFonts)
{
    struct Case
    {
        const char* face;
        int charset;
        int wants;
    } cases[] = {
        {"宋体", 0, 1},
        {"宋体", 1, 1},
        {PS_CID_SONG_FACE, 0, 1},
        {"Times New Roman", 134, 1}, // GB2312
        {"Arial", 136, 1},           // Big5
        {nullptr, 134, 1},
        {"Arial", 0, 0},
        {"Times New Roman", 1, 0},
        {nullptr, 0, 0},
        {"宋体体", 0, 0},
        {"NSimSun", 0, 0},
        {"Arial", 128, 0}, // Shift-JIS: only by its characters
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.face ? c.face : "(none)") + " " + std::to_string(c.charset));
        EXPECT_EQ(psCidFaceWantsCid(c.face, c.charset), c.wants);
    }
}
