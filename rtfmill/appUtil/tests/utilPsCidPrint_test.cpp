// Chinese text printed through CID fonts: a page of prose written with the
// PostScript writer, rendered by Ghostscript and read back by Tesseract, with
// a Song font file and with a font of a TrueType collection; the fonts are
// embedded as subsets; an interpreter without Identity-H gets it from the
// program.
#include "appUtil/sioFileio.h"
#include "appUtil/utilPs.h"
#include "appUtil/utilPsCid.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const char* const SONG = "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf";
const char* const ZENHEI = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// Ordinary prose of well over a hundred different characters.
const char* const PROSE =
    "春天来了，田野里的小草从泥土中探出头来，柳树也长出了嫩绿的新芽。"
    "孩子们在河边放风筝，老人坐在门口晒太阳，一边喝茶一边聊着今年的收成。"
    "城市里的人们也走出家门，到公园里散步、跑步或者骑自行车。"
    "学校的老师带着学生去博物馆参观，讲述古代工匠如何制造精美的瓷器和青铜器。"
    "晚上，街道两旁的灯光亮起来，小吃摊前排起了长队，空气中飘着烤红薯和糖炒栗子的香味。"
    "这样平凡的日子，让人感到安心和幸福。";

std::string run(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen((cmd + " 2>&1").c_str(), "r"))
    {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string fileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The code points of UTF-8 text, each as its own UTF-8 string.
std::vector<std::string> characters(const std::string& s)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();)
    {
        unsigned char c = s[i];
        size_t n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

bool isChinese(const std::string& ch)
{
    // U+4E00 to U+9FFF are three bytes from E4 B8 80 to E9 BF BF.
    return ch.size() == 3 && static_cast<unsigned char>(ch[0]) >= 0xe4 &&
           static_cast<unsigned char>(ch[0]) <= 0xe9;
}

PageGeometry a4()
{
    PageGeometry dg;
    pageGeometryInit(&dg);
    dg.dgPageWideTwips = 11906;
    dg.dgPageHighTwips = 16838;
    return dg;
}

// Writes one page per font with the prose at 14 points, 28 characters to a
// line, as the document printer does: note the runs, define the fonts in
// the set-up, select and show on the pages.
void writeProsePages(const fs::path& file, const std::vector<std::pair<const char*, int>>& fonts)
{
    std::vector<std::string> chars = characters(PROSE);
    std::vector<std::string> lines;
    for (size_t i = 0; i < chars.size(); i += 28)
    {
        std::string line;
        for (size_t k = i; k < chars.size() && k < i + 28; k++)
            line += chars[k];
        lines.push_back(line);
    }

    PsCidFontSet* set = psCidFontSetCreate();
    std::vector<int> numbers;
    for (const auto& f : fonts)
    {
        int number = -1;
        for (const std::string& line : lines)
            number =
                psCidNoteText(set, f.first, f.second, line.data(), static_cast<int>(line.size()));
        ASSERT_GE(number, 0) << f.first;
        numbers.push_back(number);
    }

    SioOutputStream* sos = sioFileOutputCreate(file.c_str());
    ASSERT_TRUE(sos);
    PrintingState ps;
    psInit(&ps);
    ps.psOutput = sos;
    PageGeometry dg = a4();
    PrintGeometry pg;
    printGeometryInit(&pg);
    pg.pgSheetGeometry = dg;
    ASSERT_EQ(psSetupSheets(&ps, &dg, &pg, 0, 0), 0);
    psDocumentHeader(&ps, nullptr, "Chinese prose", "Rtfmill", "test");
    psWriteSelectfontEmulation(sos);
    sioOutputPutString("/mvs { moveto show } bind def\n", sos);
    EXPECT_EQ(psCidDefineFonts(&ps, set), 0);
    for (size_t page = 0; page < numbers.size(); page++)
    {
        psStartPage(&ps, static_cast<int>(page));
        psSetRgbColor(&ps, 0, 0, 0);
        psCidSelectFont(&ps, set, numbers[page], 14 * 20);
        int y = 1440 + 280;
        for (const std::string& line : lines)
        {
            psCidShowAt(&ps, set, numbers[page], line.data(), static_cast<int>(line.size()), 1440,
                        y);
            y += 14 * 20 * 2;
        }
        psEndPage(&ps, static_cast<int>(page), page + 1 == numbers.size());
    }
    psClean(&ps);
    EXPECT_EQ(sioOutputClose(sos), 0);
    psCidFontSetFree(set);
}

// A program of one page that shows `shown` in a font noted with `noted`.
void writeRun(const fs::path& file, const char* font, int index, const std::string& noted,
              const std::string& shown)
{
    PsCidFontSet* set = psCidFontSetCreate();
    int number = psCidNoteText(set, font, index, noted.data(), static_cast<int>(noted.size()));
    ASSERT_EQ(number, 0);
    SioOutputStream* sos = sioFileOutputCreate(file.c_str());
    ASSERT_TRUE(sos);
    PrintingState ps;
    psInit(&ps);
    ps.psOutput = sos;
    PageGeometry dg = a4();
    PrintGeometry pg;
    printGeometryInit(&pg);
    pg.pgSheetGeometry = dg;
    ASSERT_EQ(psSetupSheets(&ps, &dg, &pg, 0, 0), 0);
    psDocumentHeader(&ps, nullptr, nullptr, "Rtfmill", "test");
    sioOutputPutString("/mvs { moveto show } bind def\n", sos);
    EXPECT_EQ(psCidDefineFonts(&ps, set), 0);
    psStartPage(&ps, 0);
    psCidSelectFont(&ps, set, number, 20 * 20);
    psCidShowAt(&ps, set, number, shown.data(), static_cast<int>(shown.size()), 1440, 2000);
    psEndPage(&ps, 0, 1);
    psClean(&ps);
    EXPECT_EQ(sioOutputClose(sos), 0);
    psCidFontSetFree(set);
}

void appendUtf8(std::string& s, unsigned c)
{
    if (c < 0x800)
    {
        s += static_cast<char>(0xc0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3f));
        return;
    }
    s += static_cast<char>(0xe0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    s += static_cast<char>(0x80 | (c & 0x3f));
}

// Renders each page of the program as a grey PNG at `dpi`; Ghostscript's
// messages, which are empty when all went well.
std::string render(const fs::path& ps, const fs::path& pattern, int dpi)
{
    return run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r" + std::to_string(dpi) +
               " -sOutputFile='" + pattern.string() + "' '" + ps.string() + "'");
}
} // namespace

TEST(PsCidPrint, TesseractReadsThePrintedChinese)
{
    fs::path dir = testfolder::FreshTestDir();
    fs::path file = dir / "ps.ps";
    writeProsePages(file, {{SONG, 0}, {ZENHEI, 0}});
    ASSERT_TRUE(fs::exists(file));

    // The fonts go in as subsets: far less than either font file.
    uintmax_t size = fs::file_size(file);
    EXPECT_LT(size, fs::file_size(SONG) / 10) << size;

    std::string messages = render(file, dir / "page-%d.png", 300);
    EXPECT_EQ(messages, "");

    std::set<std::string> source;
    for (const std::string& ch : characters(PROSE))
        if (isChinese(ch))
            source.insert(ch);
    ASSERT_GE(source.size(), 100u);
    for (int page = 1; page <= 2; page++)
    {
        SCOPED_TRACE(page);
        fs::path png = dir / ("page-" + std::to_string(page) + ".png");
        ASSERT_TRUE(fs::exists(png));
        std::string text =
            run("OMP_THREAD_LIMIT=1 tesseract '" + png.string() + "' - -l chi_sim --psm 6");
        std::set<std::string> read;
        for (const std::string& ch : characters(text))
            read.insert(ch);
        size_t found = 0;
        for (const std::string& ch : source)
            found += read.count(ch);
        EXPECT_GE(found * 10, source.size() * 9)
            << found << " of " << source.size() << " characters read back:\n"
            << text;
    }
}

// An interpreter that lacks Identity-H gets the CMap from the program: the
// same program with the CMap under a name no interpreter knows prints the
// same page.
TEST(PsCidPrint, TheProgramCarriesIdentityHWhereTheInterpreterLacksIt)
{
    fs::path dir = testfolder::FreshTestDir();
    fs::path file = dir / "identity.ps";
    writeProsePages(file, {{SONG, 0}});
    std::string program = fileText(file);
    std::string own = program;
    size_t replaced = 0;
    for (size_t at = own.find("/Identity-H"); at != std::string::npos;
         at = own.find("/Identity-H", at))
    {
        own.replace(at, 11, "/FolivoTestIdentity-H");
        at += 21;
        replaced++;
    }
    EXPECT_EQ(replaced, 3u); // the guard, the CMap's name and the Type 0 font's CMap
    fs::path ownFile = dir / "identity-own.ps";
    std::ofstream(ownFile, std::ios::binary) << own;

    EXPECT_EQ(render(file, dir / "identity.png", 50), "");
    EXPECT_EQ(render(ownFile, dir / "identity-own.png", 50), "");
    std::string a = fileText(dir / "identity.png"), b = fileText(dir / "identity-own.png");
    EXPECT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == b);
}

// A subset of some forty thousand glyphs: more than one string of CIDMap, an
// hmtx table longer than a string, glyf in hundreds of strings. Its glyphs
// print as those of a subset of the same five characters alone.
TEST(PsCidPrint, ASubsetOfFortyThousandGlyphsPrints)
{
    std::string all;
    for (unsigned c = 0x3400; c < 0x4dc0; c++)
        appendUtf8(all, c);
    for (unsigned c = 0x4e00; c < 0xa000; c++)
        appendUtf8(all, c);
    for (unsigned c = 0xac00; c < 0xd7a4; c++)
        appendUtf8(all, c);
    std::string shown;
    for (unsigned c : {0x4e00u, 0x9fa5u, 0xac00u, 0xd7a3u, 0x3400u})
        appendUtf8(shown, c);

    fs::path dir = testfolder::FreshTestDir();
    writeRun(dir / "big.ps", ZENHEI, 0, all, shown);
    writeRun(dir / "small.ps", ZENHEI, 0, shown, shown);
    std::string big = fileText(dir / "big.ps");
    size_t at = big.find("/CIDCount ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::stoi(big.substr(at + 10)), 32767);
    EXPECT_EQ(render(dir / "big.ps", dir / "big.png", 100), "");
    EXPECT_EQ(render(dir / "small.ps", dir / "small.png", 100), "");
    std::string a = fileText(dir / "big.png"), b = fileText(dir / "small.png");
    EXPECT_TRUE(a == b);
    // Five characters of 20 points at one inch: some 100 points of ink.
    std::string box =
        run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + (dir / "small.ps").string() + "'");
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(sscanf(box.c_str(), "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4) << box;
    EXPECT_NEAR(x0, 72, 4);
    EXPECT_NEAR(x1 - x0, 100, 8);
    EXPECT_GT(y1 - y0, 12);
    fs::remove(dir / "big.ps");
}
