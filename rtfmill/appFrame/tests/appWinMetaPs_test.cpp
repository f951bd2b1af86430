// Metafile pictures as PostScript: what the records write, and the drawing
// test picture printed by Ghostscript against its reference rendering.
#include "appFrame/appWinMetaPs.h"
#include "appUtil/psFontCatalog.h"
#include "appUtil/sioMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{
// A file that cannot be opened gives an empty string, not an error, so a test that needs the file
// must check for that itself.
std::string readFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string testdata(const char* name)
{
    return std::string(getenv("FOLIVO_TESTDATA")) + "/" + name;
}

// A metafile of the given records (each: function, then its parameter words).
std::string metafile(const std::vector<std::vector<int>>& records)
{
    // The body is built first because the header states the length of the whole metafile.
    std::string body;
    auto word = [&body](int w) {
        body += static_cast<char>(w & 0xff);
        body += static_cast<char>((w >> 8) & 0xff);
    };
    for (const auto& r : records)
    {
        // Sizes count 16-bit words: two for the size itself, one for the function, then the
        // parameters. As r already includes the function, one is taken off: {SELECT, 0} gives 3 +
        // 2 - 1 = 4.
        long size = 3 + static_cast<long>(r.size()) - 1;
        word(static_cast<int>(size & 0xffff));
        word(static_cast<int>(size >> 16));
        for (int w : r)
            word(w);
    }
    // The closing record: size 3, function 0, no parameters.
    word(3);
    word(0);
    word(0);
    std::string header;
    auto hword = [&header](int w) {
        header += static_cast<char>(w & 0xff);
        header += static_cast<char>((w >> 8) & 0xff);
    };
    // The header is nine words, so its 18 bytes are counted here before they are written. With no
    // records the body is the 6-byte closing record, and total is (18 + 6) / 2 = 12 words.
    long total = (18 + static_cast<long>(body.size())) / 2;
    for (int w : {1, 9, 0x300, static_cast<int>(total & 0xffff), static_cast<int>(total >> 16),
                  8, 100, 0, 0})
        hword(w);
    return header + body;
}

struct Played
{
    int result;
    std::string ps;
};

// Plays the metafile into memory with map mode 8 and hands back both the result and whatever was
// written, so a failed play can be inspected too. A window size of 0 leaves the extent to the
// metafile's own 0x020C record.
Played play(const std::string& wmf, int goalWide, int goalHigh, int windowWide, int windowHigh)
{
    MemoryBuffer in, out;
    memoryBufferInit(&in);
    memoryBufferInit(&out);
    memoryBufferSet(&in, reinterpret_cast<const unsigned char*>(wmf.data()),
                    static_cast<int>(wmf.size()));
    SioInputStream* sis = sioMemoryInputCreate(&in);
    PrintingState ps;
    psInit(&ps);
    ps.psOutput = sioMemoryOutputCreate(&out);
    PostScriptFontList psfl;
    utilPsFontCatalogLoad(&psfl, PS_AFM_DIRECTORY_DEFAULT);
    // Messages the player prints are captured and dropped, to keep them out of the test log.
    CaptureStderr();
    int r = wmfPlayToPostScript(&ps, sis, &psfl, 1, 1, 8, windowWide, windowHigh, goalWide,
                                goalHigh);
    GetCapturedStderr();
    sioOutputClose(ps.psOutput);
    psClean(&ps);
    sioInputClose(sis);
    // The bytes are copied with their explicit size, and before memoryBufferClean gives up the
    // buffer.
    Played p{r, std::string(reinterpret_cast<const char*>(out.mbBytes), out.mbSize)};
    memoryBufferClean(&in);
    memoryBufferClean(&out);
    return p;
}

// Counts plain substrings, so "fill" is also found inside "fill-cross". Cases that mean the bare
// operator include the newline that ends it.
int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// Record functions and object parameters used below.
const int SELECT = 0x012D, PEN = 0x02FA, BRUSH = 0x02FC, LINETO = 0x0213, MOVETO = 0x0214;
const int POLYLINE = 0x0325, RECTANGLE = 0x041B;
} // namespace

// Created objects take slots in order, so in a case with a pen and a brush SELECT 0 picks the pen
// and SELECT 1 the brush. Pen style 5 is the null pen and brush style 1 the hollow one. With 100
// units across 1000 twips a unit is 10 twips, which turns the pen 3 wide into "30 setlinewidth".
// The failing polyline announces 3 points, which need 6 words, but carries only 4.
TEST(WmfToPs, PensBrushesAndRecords)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<int>> records;
        int result;
        // A count of 0 asserts that the text is absent.
        std::vector<std::pair<std::string, int>> counts; // text, times it is written
    } cases[] = {
        {"a null pen strokes nothing; fills still happen",
         {{PEN, 5, 1, 0, 0, 0}, {SELECT, 0}, {MOVETO, 0, 0}, {LINETO, 100, 100},
          {POLYLINE, 2, 0, 0, 50, 50}, {RECTANGLE, 90, 90, 10, 10}},
         0,
         {{"stroke", 0}, {"fill\n", 1}}},
        {"one pen for two shapes: colour and line style once",
         {{PEN, 0, 2, 0, 0xff, 0}, {SELECT, 0}, {BRUSH, 1, 0, 0, 0}, {SELECT, 1},
          {RECTANGLE, 50, 50, 10, 10}, {RECTANGLE, 90, 90, 60, 60}},
         0,
         {{"1 0 0 setrgbcolor\n", 1}, {"setlinewidth", 1}, {"stroke\n", 2}}},
        {"a dashed pen 3 wide is drawn solid",
         {{PEN, 1, 3, 0, 0, 0}, {SELECT, 0}, {MOVETO, 0, 0}, {LINETO, 10, 10}},
         0,
         {{"30 setlinewidth [] 0 setdash\n", 1}}},
        {"an unknown hatch writes a comment and fills nothing",
         {{BRUSH, 2, 0, 0, 7}, {SELECT, 0}, {RECTANGLE, 90, 90, 10, 10}},
         0,
         {{"% HATCH 7 !!!!!!!!!!!\n", 1}, {"fill", 0}}},
        {"a known hatch calls its procedure",
         {{BRUSH, 2, 0, 0, 4}, {SELECT, 0}, {RECTANGLE, 90, 90, 10, 10}},
         0,
         {{"fill-cross\n", 1}}},
        {"a polyline whose size does not match its count ends the play",
         {{POLYLINE, 3, 0, 0, 50, 50}}, -1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Window 100 x 100 units in a frame of 1000 x 1000 twips.
        std::vector<std::vector<int>> records = {{0x020C, 100, 100}};
        // The window extent must come before the case's records, since it sets the scale they are
        // drawn at.
        records.insert(records.end(), c.records.begin(), c.records.end());
        Played p = play(metafile(records), 1000, 1000, 0, 0);
        EXPECT_EQ(p.result, c.result) << p.ps;
        for (const auto& [text, times] : c.counts)
            EXPECT_EQ(countOf(p.ps, text), times) << text << "\n" << p.ps;
    }
}

// Text set from its top stands one ascent lower than text set on its
// baseline. Debian's URW metrics give Ascender 0: the ascent is then the top
// of the font box (NimbusSans-Bold, Arial's stand-in: 1070 per 1000).
TEST(WmfToPs, TextFromItsTopStandsAnAscentLower)
{
    // The font record's face name is packed two characters to a word, low byte first, and ends at
    // the zero byte.
    const int CREATEFONT = 0x02FB, TEXTALIGN = 0x012E, TEXTOUT = 0x0521;
    // Arial bold, 20 units (200 twips) high.
    std::vector<int> font = {CREATEFONT, -20, 0, 0, 0, 700, 0, 0, 0, 0, 0x7241, 0x6169, 0x006C};
    // Plays one text record under the given alignment and returns the y written after the string.
    // The record holds the length, the characters, then y before x, so the reference point is x
    // 10, y 50.
    auto baselineOf = [&](int alignment) -> int
    {
        std::vector<std::vector<int>> records = {{0x020C, 100, 100}, font, {SELECT, 0},
                                                 {TEXTALIGN, alignment},
                                                 {TEXTOUT, 4, 0x6554, 0x7478, 50, 10}};
        Played p = play(metafile(records), 1000, 1000, 0, 0);
        EXPECT_EQ(p.result, 0);
        int x = -1, y = -1;
        size_t at = p.ps.find("(Text) ");
        // ADD_FAILURE is used because the ASSERT macros return without a value, which a lambda
        // returning int does not allow. The caller then gets -1.
        if (at == std::string::npos || sscanf(p.ps.c_str() + at, "(Text) %d %d", &x, &y) != 2)
            ADD_FAILURE() << p.ps;
        return y;
    };
    const int top = 0, bottom = 8, baseline = 24;
    int onBaseline = baselineOf(baseline);
    // Subtracting the baseline run cancels the reference point and leaves the ascent alone: 200
    // twips * 1070 / 1000 = 214, positive because y grows downwards.
    EXPECT_EQ(baselineOf(top) - onBaseline, 214);
    EXPECT_EQ(baselineOf(bottom) - onBaseline, -60); // the box's bottom, -307
}

TEST(WmfToPs, PathWriters)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    PrintingState ps;
    psInit(&ps);
    ps.psOutput = sioMemoryOutputCreate(&mb);
    std::vector<int> xy;
    // A zigzag from (0,0) over (10,1) to (80,0). Nine points are the fewest that show the line
    // break, which the expected text has after the eighth.
    for (int i = 0; i < 9; i++)
    {
        xy.push_back(10 * i);
        xy.push_back(i % 2);
    }
    appMetaPsPointPath(&ps, xy.data(), 9, "closepath\n");
    // Opposite corners go in and relative sides come out: 110 - 10 = 100 wide, 70 - 20 = 50 high.
    appMetaPsRectanglePath(&ps, 10, 20, 110, 70);
    appMetaPsRoundRectanglePath(&ps, 100, 0, 0, 50, 20, 10, "stroke\n");
    sioOutputClose(ps.psOutput);
    psClean(&ps);
    std::string out(reinterpret_cast<const char*>(mb.mbBytes), mb.mbSize);
    memoryBufferClean(&mb);
    EXPECT_EQ(out, "0 0 bp 10 1 rl 10 -1 rl 10 1 rl 10 -1 rl 10 1 rl 10 -1 rl 10 1 rl\n"
                   "10 -1 rl closepath\n"
                   "10 20 bp 100 0 rl 0 50 rl -100 0 rl closepath\n"
                   "0 -40 bp\n"
                   "0 50 10 50 10 arct\n100 50 100 40 10 arct\n100 -50 90 -50 10 arct\n"
                   "0 -50 0 -40 10 arct\nstroke\n");
}

// The drawing test picture (shapes, text, a stretched bitmap) printed on a
// page of its own size matches the reference rendering the bitmap renderer
// is held to.
TEST(WmfToPs, GhostscriptPrintsTheDrawing)
{
    std::string wmf = readFile(testdata("drawing.wmf"));
    ASSERT_FALSE(wmf.empty());
    MemoryBuffer in;
    memoryBufferInit(&in);
    memoryBufferSet(&in, reinterpret_cast<const unsigned char*>(wmf.data()),
                    static_cast<int>(wmf.size()));
    PostScriptFontList psfl;
    ASSERT_EQ(utilPsFontCatalogLoad(&psfl, PS_AFM_DIRECTORY_DEFAULT), 0);
    PostScriptTypefaceList pstl;
    psFaceListInit(&pstl);
    SioInputStream* sis = sioMemoryInputCreate(&in);
    // Faces are gathered before the play because the fonts have to be defined ahead of the picture
    // that shows text in them. Map mode and goal size are the same as in the play below.
    ASSERT_EQ(wmfListFonts(&pstl, sis, &psfl, "pf", 8, 0, 0, 2880, 2160), 0);
    sioInputClose(sis);
    ASSERT_TRUE(pstl.pstlFaceTree) << "the picture's font has a face";

    // The process id keeps test runs going on at the same time from overwriting each other's
    // files.
    std::string file = testing::TempDir() + "/wmfToPs" + std::to_string(getpid()) + ".ps";
    PrintingState ps;
    psInit(&ps);
    MemoryBuffer out;
    memoryBufferInit(&out);
    ps.psOutput = sioMemoryOutputCreate(&out);
    // mvs expects a string, x and y on the stack: moveto takes the two numbers and show the string
    // left beneath.
    sioOutputPutString("%!PS-Adobe-3.0\n/mvs { moveto show } bind def\n", ps.psOutput);
    wmfWriteProcSet(ps.psOutput);
    ASSERT_EQ(psDefineFonts(&ps, &pstl, 1), 0);
    // Moves the origin to the top of the 108 point page and flips y, with 20 twips to the point.
    // The frame's bottom edge, 2160, lands at 108 - 2160 * 0.05 = 0. The dictionary opened here is
    // closed by the "end" after the play.
    sioOutputPutString("10 dict begin 0 108 translate 0.05 -0.05 scale\n", ps.psOutput);
    memoryBufferSet(&in, reinterpret_cast<const unsigned char*>(wmf.data()),
                    static_cast<int>(wmf.size()));
    // Listing the fonts has already read the first stream, so the play gets a new one.
    sis = sioMemoryInputCreate(&in);
    EXPECT_EQ(wmfPlayToPostScript(&ps, sis, &psfl, 1, 1, 8, 0, 0, 2880, 2160), 0);
    sioInputClose(sis);
    sioOutputPutString("end showpage\n", ps.psOutput);
    sioOutputClose(ps.psOutput);
    psClean(&ps);
    psFaceListClean(&pstl);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Ghostscript opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.mbBytes), out.mbSize);
    memoryBufferClean(&out);
    memoryBufferClean(&in);

    std::string ppm = file + ".ppm";
    // At 96 dpi the 144 x 108 point page becomes 192 x 144 pixels, the size the comparison counts
    // on.
    std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -r96 -dDEVICEWIDTHPOINTS=144 "
                      "-dDEVICEHEIGHTPOINTS=108 -dFIXEDMEDIA -sDEVICE=ppmraw -sOutputFile='" +
                      ppm + "' '" + file + "' 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    std::string data = readFile(ppm);
    size_t comment = data.find("\n#");
    // Drops a comment line only directly after the two-character magic number. Further on, the
    // same two bytes could be pixel data.
    if (comment != std::string::npos && comment < 3)
        data.erase(comment + 1, data.find('\n', comment + 1) - comment);
    // The pixels are the last 192 * 144 * 3 = 82944 bytes, so the header need not be parsed.
    std::string pixels = data.substr(data.size() - 192 * 144 * 3);
    std::string reference = readFile(testdata("drawingReference.ppm"));
    reference = reference.substr(reference.size() - 192 * 144 * 3);
    long differing = 0;
    for (long i = 0; i < 192L * 144; i++)
    {
        int worst = 0;
        // A pixel is judged by its worst channel. The casts matter where char is signed: 0xFF
        // would otherwise count as -1, only 1 away from 0.
        for (int s = 0; s < 3; s++)
            worst = std::max(worst, std::abs(static_cast<unsigned char>(pixels[3 * i + s]) -
                                             static_cast<unsigned char>(reference[3 * i + s])));
        if (worst > 96)
            differing++;
    }
    // Allows for renderers that treat edges differently: fewer than 2764 of the 27648 pixels may
    // be off by more than 96.
    EXPECT_LT(differing, 192L * 144 * 10 / 100) << differing << " pixels differ; see " << ppm;
    // Spot checks inside the shapes, since a small shape in a wrong colour could stay within the
    // ten percent.
    auto at = [&pixels](int x, int y) {
        return reinterpret_cast<const unsigned char*>(pixels.data()) + 3 * (y * 192 + x);
    };
    EXPECT_EQ(255, at(70, 100)[2]); // the triangle is blue
    EXPECT_EQ(0, at(70, 100)[0]);
    EXPECT_EQ(255, at(145, 60)[0]); // the ellipse is white inside
    EXPECT_GT(at(160, 125)[1], 190); // the bitmap is green or cyan
    // After a failure both files stay, so the image named in the message can be looked at.
    if (!HasFailure())
    {
        remove(file.c_str());
        remove(ppm.c_str());
    }
}
