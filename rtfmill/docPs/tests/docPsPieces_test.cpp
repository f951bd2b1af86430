// The pieces the printing callbacks write, as tables: colours, borders,
// shading, tab leaders, text pieces, the shape procedure set and shapes.
#include "docPsTestUtil.h"

#include "docLayout/docLayoutMeasure.h"

#include "Scrivel/docObject.h"
#include "Scrivel/docShape.h"
#include "appUtil/utilPsCid.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace pstest;

namespace
{
// The lines without the colour settings.
std::string withoutColors(const std::string& s)
{
    std::istringstream in(s);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("setgray") == std::string::npos &&
            line.find("setrgbcolor") == std::string::npos)
            out += line + "\n";
    return out;
}

BorderProperties border(int style, int width, int spacing)
{
    BorderProperties bp;
    docBorderPropertiesInit(&bp);
    bp.bpStyle = style;
    bp.bpPenWideTwips = width;
    bp.bpSpacingTwips = spacing;
    return bp;
}

ParaGeometry geometry()
{
    ParaGeometry pg{};
    pg.pgTextStartTwips = 1800;
    pg.pgFirstLineStartTwips = 2200;
    pg.pgRightLimitTwips = 10000;
    return pg;
}

int countOf(const std::string& s, const std::string& what)
{
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        n++;
    return n;
}
} // namespace

TEST(DocPsPieces, Colors)
{
    Capture c;
    struct
    {
        int r, g, b;
        const char* want;
    } cases[] = {
        {0, 0, 0, "0 setgray\n"},
        {255, 0, 0, "1 0 0 setrgbcolor\n"},
        {51, 51, 51, "0.2 setgray\n"},
        {0, 51, 255, "0 0.2 1 setrgbcolor\n"},
    };
    for (const auto& t : cases)
    {
        EXPECT_EQ(docPsSetColorRgb(&c.dc, &c.dpp, t.r, t.g, t.b), 0);
        EXPECT_EQ(c.take(), t.want);
    }
}

TEST(DocPsPieces, ParagraphBorders)
{
    ParaGeometry pg = geometry();
    PagePosition top{1000, 0, 0, 0}, bottom{1500, 0, 0, 0};
    BorderProperties none = border(0, 20, 0), single = border(1, 20, 0), spaced = border(1, 20, 40),
                     left = border(1, 30, 20), dbl = border(2, 10, 0);
    struct
    {
        const char* name;
        int which; // 0 top, 1 bottom, 2 left, 3 right
        const BorderProperties* bp;
        const BorderProperties* side; // left neighbour (top/bottom) or top (left/right)
        const char* want;
    } cases[] = {
        {"no border", 0, &none, nullptr, ""},
        {"top", 0, &single, nullptr, "1800 1000 8201 20 rectfill\n"},
        {"double is twice as thick", 0, &dbl, nullptr, "1800 1000 8201 20 rectfill\n"},
        {"bottom raised by spacing and width", 1, &spaced, nullptr, "1800 940 8201 20 rectfill\n"},
        {"top reaches over the left border", 0, &single, &left, "1765 1000 8236 20 rectfill\n"},
        {"left, outside the text by its spacing", 2, &left, nullptr, "1765 1000 30 500 rectfill\n"},
        // The top border moves the top down by its width less its spacing.
        {"left below a top border", 2, &left, &spaced, "1765 980 30 520 rectfill\n"},
        {"right", 3, &left, nullptr, "9975 1000 30 500 rectfill\n"},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.name);
        Capture c;
        switch (t.which)
        {
        case 0:
            docPsParaTopBorder(t.bp, t.side, nullptr, &pg, &top, &c.dpp, &c.dc);
            break;
        case 1:
            docPsParaBottomBorder(t.bp, t.side, nullptr, &pg, &top, &c.dpp, &c.dc);
            break;
        case 2:
            docPsParaLeftBorder(t.bp, t.side, nullptr, &pg, &top, &bottom, &c.dpp, &c.dc);
            break;
        default:
            docPsParaRightBorder(t.bp, t.side, nullptr, &pg, &top, &bottom, &c.dpp, &c.dc);
            break;
        }
        EXPECT_EQ(withoutColors(c.take()), t.want);
    }
}

TEST(DocPsPieces, BorderStylesDrawTheirLinesDashesAndWaves)
{
    ParaGeometry pg = geometry();
    PagePosition top{1000, 0, 0, 0}, bottom{1500, 0, 0, 0};
    struct
    {
        const char* name;
        int style, width;
        int left;        // drawn as the left border, else as the top one
        int rects;       // filled rectangles
        const char* has; // a part of what is drawn
        int art = 0; // border art: a plain line in the middle of its room
    } cases[] = {
        {"single", DOCbsSINGLE, 30, 0, 1, "1800 1000 8201 30 rectfill\n"},
        {"thick is twice its width", DOCbsTHICK, 30, 0, 1, "1800 1000 8201 60 rectfill\n"},
        // The width is one stroke's: the gaps are as wide.
        {"double: two strokes a gap apart", DOCbsDOUBLE, 30, 0, 2,
         "1800 1000 8201 30 rectfill\n1800 1060 8201 30 rectfill\n"},
        {"triple, left", DOCbsTRIPLE, 50, 1, 3,
         "1675 1000 50 500 rectfill\n1775 1000 50 500 rectfill\n1875 1000 50 500 rectfill\n"},
        {"thin-thick, small gap", 11, 40, 0, 2,
         "1800 1000 8201 10 rectfill\n1800 1020 8201 20 rectfill\n"},
        {"thick-thin, large gap", 18, 60, 0, 2,
         "1800 1000 8201 20 rectfill\n1800 1050 8201 10 rectfill\n"},
        {"thin-thick-thin, medium gap", 16, 80, 0, 3, "1800 1070 8201 10 rectfill\n"},
        // 8201 twips in dots and gaps of 30: 137 dots.
        {"dotted", DOCbsDOTTED, 30, 0, 137, "1800 1000 30 30 rectfill\n1860 1000 30 30 rectfill\n"},
        {"dashed, left", DOCbsDASHED, 20, 1, 5,
         "1790 1000 20 80 rectfill\n1790 1120 20 80 rectfill\n"},
        {"dash-dot", DOCbsDASH_DOT, 20, 0, 91,
         "1800 1000 80 20 rectfill\n1920 1000 20 20 rectfill\n"},
        {"wavy", DOCbsWAVY, 30, 0, 0, "gsave 10 setlinewidth"},
        {"double wavy", DOCbsWAVY_DOUBLE, 30, 0, 0, "stroke grestore"},
        {"embossed: two strokes", DOCbsEMBOSS, 20, 0, 2, "1800 1020 8201 20 rectfill\n"},
        {"hairline", DOCbsHAIRLINE, 10, 0, 1, "1800 1000 8201 10 rectfill\n"},
        {"art", DOCbsSINGLE, 200, 0, 1, "1800 1092 8201 15 rectfill\n", 12},
        {"art over dots, left", DOCbsDOTTED, 200, 1, 1, "1000 15 500 rectfill\n", 3},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.name);
        Capture c;
        BorderProperties bp = border(t.style, t.width, 0);
        bp.bpArt = t.art;
        if (t.left)
            docPsParaLeftBorder(&bp, nullptr, nullptr, &pg, &top, &bottom, &c.dpp, &c.dc);
        else
            docPsParaTopBorder(&bp, nullptr, nullptr, &pg, &top, &c.dpp, &c.dc);
        std::string ps = withoutColors(c.take());
        EXPECT_EQ(countOf(ps, "rectfill"), t.rects);
        EXPECT_NE(ps.find(t.has), std::string::npos) << ps.substr(0, 400);
        if (t.style == DOCbsWAVY || t.style == DOCbsWAVY_DOUBLE)
        {
            EXPECT_EQ(countOf(ps, "moveto"), t.style == DOCbsWAVY ? 1 : 2);
            EXPECT_GT(countOf(ps, "lineto"), 100);
        }
    }

    // The raised half of an embossed border is lighter than its colour.
    Capture c;
    BorderProperties bp = border(DOCbsEMBOSS, 20, 0);
    docPsParaTopBorder(&bp, nullptr, nullptr, &pg, &top, &c.dpp, &c.dc);
    std::string ps = c.take();
    EXPECT_LT(ps.find("0.74902 setgray"), ps.find("0 setgray"));
}

TEST(DocPsPieces, ShadingFillsWithTheMixOfItsColours)
{
    Capture c;
    c.bd->bdProperties.dpColors = {RGBColor{0, 0, 0}, RGBColor{255, 255, 255}, RGBColor{0, 0, 0}};
    PagePosition top{2000, 0, 0, 0}, bottom{2600, 0, 0, 0};
    CellProperties cp;
    docCellPropertiesInit(&cp);
    // Twenty percent of black over white: a light grey.
    cp.cpShading = ShadingProperties{0, 1, 2, 2000};
    docPsCellShading(&cp, nullptr, nullptr, nullptr, &c.dpp, &c.dc, 1800, 4800, &top, &bottom);
    EXPECT_EQ(c.take(), "0.8 setgray\n1800 2000 3000 600 rectfill\n");
    // A level without colours is black over white.
    cp.cpShading = ShadingProperties{0, 0, 0, 5000};
    docPsCellShading(&cp, nullptr, nullptr, nullptr, &c.dpp, &c.dc, 1800, 4800, &top, &bottom);
    EXPECT_EQ(c.take(), "0.498039 setgray\n1800 2000 3000 600 rectfill\n");
}

TEST(DocPsPieces, CellBordersAndShading)
{
    Capture c;
    c.bd->bdProperties.dpColors = {RGBColor{0, 0, 0}, RGBColor{255, 0, 0}, RGBColor{204, 204, 204}};
    BorderProperties bp = border(1, 20, 0);
    bp.bpColor = 1;
    PagePosition top{2000, 0, 0, 0}, bottom{2600, 0, 0, 0};
    docPsCellHorizontalBorder(&bp, nullptr, nullptr, 0, 1800, 4800, &c.dpp, &c.dc, &top);
    EXPECT_EQ(c.take(), "1 0 0 setrgbcolor\n1800 2000 3001 20 rectfill\n");
    docPsCellLeftBorder(&bp, nullptr, nullptr, 0, &c.dpp, &c.dc, 1800, &top, &bottom);
    EXPECT_EQ(c.take(), "1790 2000 20 600 rectfill\n");

    CellProperties cp;
    docCellPropertiesInit(&cp);
    struct
    {
        const char* name;
        int pattern, back;
        const char* want;
    } cases[] = {
        {"solid", 0, 2, "0.8 setgray\n1800 2000 3000 600 rectfill\n"},
        // The background, then the hatch lines over it, clipped to the cell.
        {"hatched", 3, 2,
         "0.8 setgray\n1800 2000 3000 600 rectfill\n0 setgray\ngsave 1800 2000 moveto 3000 0 "
         "rlineto 0 600 rlineto -3000 0 rlineto closepath clip newpath 5 setlinewidth\n"
         "1200 2600 moveto 600 -600 rlineto\n1260 2600 moveto 600 -600 rlineto\n"},
        {"no colour: not drawn", 0, 0, ""},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.name);
        cp.cpShading.spPattern = t.pattern;
        cp.cpShading.spBackColor = t.back;
        docPsCellShading(&cp, nullptr, nullptr, nullptr, &c.dpp, &c.dc, 1800, 4800, &top, &bottom);
        std::string out = c.take();
        if (t.pattern)
        {
            EXPECT_EQ(out.substr(0, strlen(t.want)), t.want);
            EXPECT_EQ(countOf(out, "rlineto\n"), 60); // a line every 60 twips
            EXPECT_EQ(out.substr(out.size() - 16), "stroke grestore\n");
        }
        else
        {
            EXPECT_EQ(out, t.want);
        }
        // The context forgets the colour a shading set.
        EXPECT_EQ(c.dc.dcCurrentColorValid, 0);
    }
}

TEST(DocPsPieces, TabLeaders)
{
    DocBuffer* bd = layouttest::readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}"
                                        "\\pard\\tx3000 a\\tab b {\\b c\\tab d}\\par}");
    ASSERT_NE(bd, nullptr);
    Capture c(bd);
    DocTreeItem* para = bd->bdItem.biChildren[0]->biChildren[0]->biChildren[0]->biChildren[0];
    ASSERT_EQ(para->biLevel, DOClevPARA);
    std::vector<int> tabs;
    for (size_t p = 0; p < para->biParaParticules.size(); p++)
        if (para->biParaParticules[p].tpKind == DOCkindTAB)
            tabs.push_back(static_cast<int>(p));
    ASSERT_EQ(tabs.size(), 2u);
    std::vector<ParticuleData> pd(para->biParaParticules.size());
    TabStop& ts = para->biParaProperties.ppTabStopList.tslTabStops.at(0);
    struct
    {
        const char* name;
        int leader, x0, width, tab;
        const char* want;
    } cases[] = {
        // size 240: the leader runs from x0 + 60 to x0 + width - 120.
        {"dots from 1001 start at 1020", DOCtlDOTS, 941, 2179, 0, "1980 1020 500 dot-tab\n"},
        {"bold dots", DOCtlDOTS, 941, 2179, 1, "1980 1020 500 dot-tab-bold\n"},
        {"rule", DOCtlUNDERLINE, 941, 2179, 0, "1980 1020 500 ul-tab\n"},
        {"dashes", DOCtlHYPH, 941, 2179, 0, "1880 1120 500 dash-tab\n"},
        {"no room", DOCtlDOTS, 941, 140, 0, ""},
        {"none", DOCtlNONE, 941, 2179, 0, ""},
        {"thick: logged, nothing drawn", DOCtlTHICK, 941, 2179, 0, ""},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.name);
        ts.tsLeader = t.leader;
        int part = tabs[t.tab];
        pd[part].pdX0Twips = t.x0;
        pd[part].pdWidthTwips = t.width;
        pd[part].pdTabNumber = 0;
        EXPECT_EQ(docPsDrawTabLeader(&c.dpp, &c.dc, 0, 0, para, part, pd.data(), 500, 240), 0);
        EXPECT_EQ(withoutColors(c.take()), t.want);
    }
}

TEST(DocPsPieces, TextPiecesAndStrings)
{
    DocBuffer* bd = layouttest::readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}x\\par}");
    ASSERT_NE(bd, nullptr);
    Capture c(bd);
    TextAttribute ta;
    textAttributeInit(&ta);
    ta.taFontNumber = 0;
    ta.taFontSizeHalfPoints = 24;
    struct
    {
        const char* name;
        std::string text;
        std::string want;
        long dropped;
    } cases[] = {
        {"plain", "Bid", "(Bid) 100 200 mvs\n", 0},
        // As the layout measured it, with its kerning: the glyph after a
        // pair kerned closer is put where it stands in the word.
        {"a pair kerned closer", "Abc", "(A) 100 200 mvs\n268 200 moveto\n(bc) show\n", 0},
        {"delimiters escaped", "a(b)\\c", "(a\\(b\\)\\\\c) 100 200 mvs\n", 0},
        // Escaped in pieces: the longest word in one, a longer one across two.
        {"a word as long as a piece", std::string(98, 'a') + "()",
         "(" + std::string(98, 'a') + "\\(\\)) 100 200 mvs\n", 0},
        {"a word longer than a piece", std::string(95, 'a') + "()" + std::string(10, 'b'),
         "(" + std::string(95, 'a') + "\\(\\)" + std::string(10, 'b') + ") 100 200 mvs\n", 0},
        {"Latin-1 as its byte", "d\xC3\xA9", "(d\xE9) 100 200 mvs\n", 0},
        // The face's f-ligatures, as the layout measured them: by their
        // glyphs' names, the longest first; an f before other letters stays.
        {"ligatures", "baffle offi",
         "(ba) 100 200 mvs\n/ffl glyphshow\n(e o) show\n/ffi glyphshow\n", 0},
        // Letters of the face that its encoding lacks: by their glyphs' names.
        {"glyphs outside the encoding",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "100 200 moveto /Lslash glyphshow\n(\xF3"
         "d) show\n/zacute glyphshow\n",
         0},
        // No CID font is noted for the run: what the face cannot show is
        // left out, and the pieces around it keep their places.
        {"a character no face shows",
         "A\xE4\xB8\xAD"
         "b",
         "(A) 100 200 mvs\n(b) 513 200 mvs\n", 1},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.name);
        c.dpp.dppDroppedCharacters = 0;
        EXPECT_EQ(docPsShowText(&c.dpp, &c.dc, &ta, t.text.data(), static_cast<int>(t.text.size()),
                                100, 200),
                  0);
        std::string got = c.take();
        // The first piece selects the font once.
        size_t font = got.find("f0\n");
        if (font != std::string::npos)
            got = got.substr(font + 3);
        EXPECT_EQ(withoutColors(got), t.want);
        EXPECT_EQ(c.dpp.dppDroppedCharacters, t.dropped);
    }
}

// Only what the face cannot show is noted for the CID font: not ASCII, not
// letters it shows by their glyphs' names.
TEST(DocPsPieces, TextAFaceCannotShowGoesToTheCidFont)
{
    ASSERT_NE(docLayoutCjkFontFile(), nullptr) << "a Chinese TrueType font is installed";
    struct
    {
        const char* name;
        const char* text;
        bool cid;
    } cases[] = {
        {"ASCII the face shows", "\\f0 Plain words, (and) [more]~", false},
        {"letters by their glyphs' names", "\\f0 \\u321?\\u243?d", false},
        {"Chinese", "\\f0 Ab \\u20013?", true},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.name);
        DocBuffer* bd = layouttest::readRtf(
            std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}") + t.text + "\\par}");
        ASSERT_NE(bd, nullptr);
        Capture c(bd);
        c.dpp.dppCidFonts = psCidFontSetCreate();
        c.dpp.dppUsesCjkFont = 1;
        EXPECT_EQ(docPsListDocumentFonts(&c.dpp), 0);
        EXPECT_EQ(c.dpp.dppCidFont >= 0, t.cid);
    }
}

TEST(DocPsPieces, ShapeProcedureSet)
{
    Capture c;
    docPsWriteShapeProcedures(c.dpp.dppState.psOutput);
    std::string s = c.take();
    EXPECT_EQ(s.rfind("%%BeginProcSet ScrivelShapeToPs 1.0 1\n", 0), 0u);
    EXPECT_NE(s.find("\n/SP_RECTANGLE\n  {\n  -0.5 -0.5 bp 1 0 rl 0 1 rl -1 0 rl\n"
                     "  closepath\n  } bind def\n"),
              std::string::npos);
    // An open path ends without closepath; nine differences break after the eighth.
    EXPECT_NE(s.find("\n/SP_LINE\n  {\n  -0.5 -0.5 bp 1 1 rl\n  } bind def\n"), std::string::npos);
    EXPECT_NE(s.find("/SP_OCTAGON\n  {\n  -1 -2 bp 2 0 rl 1 1 rl 0 2 rl -1 1 rl -2 0 rl -1 -1 rl "
                     "0 -2 rl\n  closepath\n"),
              std::string::npos);
    EXPECT_EQ(countOf(s, " bind def\n"), 40);
    EXPECT_EQ(s.substr(s.size() - 16), "\n\n%%EndProcSet\n\n");
}

TEST(DocPsPieces, Shapes)
{
    Capture c;
    Rect rect{1000, 2000, 3000, 2500};
    struct
    {
        const char* name;
        int type;
        std::vector<ShapePoint> vertices;
        int startArrow, endArrow;
        std::vector<std::string> want;
        int arrows;
    } cases[] = {
        {"rectangle",
         1,
         {},
         0,
         0,
         {"gsave [ 2000 0 0 500 2000 2250 ] concat %{>\nSP_RECTANGLE\n", "gsave fill grestore\n",
          "stroke\ngrestore % <}\n"},
         0},
        {"ellipse", 3, {}, 0, 0, {"newpath 0 0 1 0 360 arc\n"}, 0},
        {"free form of one vertex: nothing", 0, {{0, 0}}, 0, 0, {}, 0},
        {"free form",
         0,
         {{0, 0}, {2000, 0}, {2000, 500}},
         0,
         0,
         {"-1000 -250 bp 2000 0 rl 0 500 rl\n  "},
         0},
        {"line with two arrow heads",
         20,
         {},
         1,
         2,
         {"SP_LINE\n", "stroke\ngrestore % <}\n",
          "concat % arrow\n0 0 bp -120 -90 rl 0 180 rl "
          "closepath fill\ngrestore\n"},
         2},
        {"group: logged, nothing", SHPtyGROUP, {}, 0, 0, {}, 0},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.name);
        DocShape* ds = docShapeNewChild(nullptr, t.type);
        ASSERT_NE(ds, nullptr);
        ds->dsVertices = t.vertices;
        ds->dsProperties[docRtfLookupShapeProperty("lineStartArrowhead")] = t.startArrow;
        ds->dsProperties[docRtfLookupShapeProperty("lineEndArrowhead")] = t.endArrow;
        ds->dsProperties[docRtfLookupShapeProperty("lineEndArrowLength")] = 1;
        ds->dsProperties[docRtfLookupShapeProperty("lineEndArrowWidth")] = 1;
        EXPECT_EQ(docPsDrawShape(&rect, 0, ds, &c.dc, &c.dpp), 0);
        std::string got = c.take();
        if (t.want.empty())
        {
            EXPECT_EQ(withoutColors(got), "");
        }
        for (const std::string& w : t.want)
            EXPECT_NE(got.find(w), std::string::npos) << w << "\nin\n" << got;
        EXPECT_EQ(countOf(got, "% arrow"), t.arrows);
        docShapeFree(ds);
    }
}

TEST(DocPsPieces, PicturesPrintAtTheScaleTheLayoutFittedThemTo)
{
    // A picture three times as wide as the text area prints as wide as the
    // room the layout gave it, not at its own size off the page.
    DocBuffer* bd = layouttest::readRtf(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\pard{\\pict\\pngblip\\picw10\\pich10"
        "\\picwgoal25920\\pichgoal1440 89504e47}\\par}");
    ASSERT_NE(bd, nullptr);
    DrawingData dd;
    drawingDataInit(&dd);
    dd.ddFontList = layouttest::fontList();
    ASSERT_EQ(docLayoutDocument(bd, &dd), 0);
    DocTreeItem* para = bd->bdItem.biChildren[0]->biChildren[0]->biChildren[0]->biChildren[0];
    ASSERT_EQ(para->biParaObjects.size(), 1u);
    int wide = 0, high = 0;
    docPsPictureSize(&wide, &high, &para->biParaObjects[0]);
    EXPECT_LE(wide, 12240 - 2 * 1800);
    EXPECT_GT(wide, 8000);
    EXPECT_EQ(high, 1440 * para->biParaObjects[0].ioScaleYUsed / 100);
    docDocumentFree(bd);
}

TEST(DocPsPieces, CroppedPicturesShowOnlyWhatIsLeft)
{
    // A device-independent bitmap of 2 by 2 pixels, 2000 by 1000 twips, with
    // 500 twips cut off either side and 200 off the bottom.
    const std::string dib = "280000000200000002000000010018000000000010000000"
                            "00000000000000000000000000000000"
                            "0000ff0000ff0000"
                            "00ff000000ff0000";
    DocBuffer* bd = layouttest::readRtf(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\pard{\\pict\\dibitmap0\\picw2\\pich2"
        "\\picwgoal2000\\pichgoal1000\\piccropl500\\piccropr500\\piccropb200 " +
        dib +
        "}\\par"
        // Three times as wide as the page, but cut to a third: it fits as it is.
        "\\pard{\\pict\\dibitmap0\\picw2\\pich2\\picwgoal25920\\pichgoal1000"
        "\\piccropl9000\\piccropr10000 " +
        dib + "}\\par}");
    ASSERT_NE(bd, nullptr);
    DrawingData dd;
    drawingDataInit(&dd);
    dd.ddFontList = layouttest::fontList();
    ASSERT_EQ(docLayoutDocument(bd, &dd), 0);
    DocTreeItem* sect = bd->bdItem.biChildren[0];
    ASSERT_EQ(sect->biChildren.size(), 2u);
    InsertedObject* io = &sect->biChildren[0]->biChildren[0]->biChildren[0]->biParaObjects.at(0);
    InsertedObject* wide = &sect->biChildren[1]->biChildren[0]->biChildren[0]->biParaObjects.at(0);
    int w = 0, h = 0;
    docPsPictureSize(&w, &h, io);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 800);
    EXPECT_EQ(wide->ioScaleXUsed, 100);
    docPsPictureSize(&w, &h, wide);
    EXPECT_EQ(w, 6920);

    // Drawn whole, moved left by the left crop and down by the bottom crop,
    // under a clip to the part that is left.
    Capture cap(bd);
    ParticuleData pd{};
    pd.pdX0Twips = 900;
    pd.pdWidthTwips = 1000;
    EXPECT_EQ(docPsDrawObject(&cap.dpp, &cap.dc, 100, 1000, io, &pd, 3000), 1);
    std::string out = cap.take();
    EXPECT_EQ(out.rfind("gsave 1000 3200 moveto 1000 0 rlineto 0 800 rlineto -1000 0 rlineto "
                        "closepath clip newpath\n",
                        0),
              0u)
        << out.substr(0, 300);
    EXPECT_NE(out.find("500 4200"), std::string::npos) << out.substr(0, 600);
    EXPECT_EQ(out.substr(out.size() - 9), "grestore\n");
}

TEST(DocPsPieces, DeviceDependentBitmapsAreDrawn)
{
    // Rows of pixels without a header, top row first, described by the
    // picture's words. Each case's top row starts with a white pixel and a
    // black one.
    const struct
    {
        const char* name;
        std::string pict;
        bool drawn;
    } cases[] = {
        {"monochrome", "\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2\\picw4\\pich2 a0000000", true},
        // The bitmap record some writers put before the rows is passed over.
        {"afterRecord",
         "\\wbmbitspixel1\\wbmwidthbytes2\\picw4\\pich2 0000040002000200010100000000 a0000000",
         true},
        {"trueColour", "\\wbmbitspixel24\\wbmwidthbytes6\\picw2\\pich1 ffffff000000", true},
        {"sixteenColour", "\\wbmbitspixel4\\wbmwidthbytes2\\picw2\\pich1 f000", true},
        // Values of the display's palette: its colours at the start.
        {"twoHundredFiftySixColour", "\\wbmbitspixel8\\wbmwidthbytes2\\picw2\\pich1 ff00", true},
        // Planes the pixels are not made of, and rows missing: frames.
        {"planes", "\\wbmbitspixel1\\wbmplanes4\\wbmwidthbytes2\\picw4\\pich2 a0000000a0000000",
         false},
        {"shortRows", "\\wbmbitspixel1\\wbmwidthbytes2\\picw4\\pich2 a000", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DocBuffer* bd =
            layouttest::readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\pard{\\pict\\wbitmap0"
                                "\\picwgoal600\\pichgoal300" +
                                c.pict + "}\\par}");
        ASSERT_NE(bd, nullptr);
        InsertedObject* io = &bd->bdItem.biChildren[0]
                                  ->biChildren[0]
                                  ->biChildren[0]
                                  ->biChildren[0]
                                  ->biParaObjects.at(0);
        ASSERT_EQ(io->ioKind, DOCokWBITMAP);
        ASSERT_EQ(docPsObjectBitmap(io, 0), c.drawn ? 0 : -1);
        if (c.drawn)
        {
            const unsigned char* px = io->ioBitmapBuffer;
            EXPECT_EQ(px[0], 255);
            EXPECT_EQ(px[2], 255);
            EXPECT_EQ(px[3], 0);
            EXPECT_EQ(px[5], 0);
        }
        Capture cap(bd);
        ParticuleData pd{};
        pd.pdX0Twips = 900;
        pd.pdWidthTwips = 600;
        EXPECT_EQ(docPsDrawObject(&cap.dpp, &cap.dc, 0, 0, io, &pd, 3000), 1);
        std::string out = cap.take();
        EXPECT_EQ(out.find("closepath stroke") == std::string::npos, c.drawn) << out.substr(0, 400);
        EXPECT_EQ(out.find("image") != std::string::npos, c.drawn) << out.substr(0, 400);
    }
}

TEST(DocPsPieces, EpsPicturesAreIncludedWithTheirBoxAtTheObject)
{
    // The program's comments stay out (its %%EOF and %%Page: would speak for
    // the document), its other lines go in as they are.
    const std::string program = "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 10 20 110 70\r\n"
                                "%%Page: 1 1\r\n  % a comment\r\n\r\n/x 1 def\r\n"
                                "  0 0 moveto 50 50 lineto stroke\r\nshowpage\r\n%%EOF\r\n";
    const struct
    {
        const char* name;
        int scale;
        const char* matrix;
    } cases[] = {
        {"natural", 100, "[ 20 0 0 -20 800 2400 ] concat\n"},
        {"half", 50, "[ 10 0 0 -10 900 2200 ] concat\n"},
    };
    // The program runs from a file of its own that ends at a marker line.
    const std::string runner =
        "/languagelevel where { pop languagelevel 2 ge } { false } ifelse {\n"
        "  currentfile 2 dict dup /EODCount 0 put dup /EODString (%RtfmillEpsEnd) put "
        "/SubFileDecode filter\n"
        "  userdict /RtfmillEpsFile 2 index put\n"
        "  cvx stopped { $error /newerror false put } if\n"
        "  userdict /RtfmillEpsFile get flushfile\n"
        "} if\n";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Capture cap;
        InsertedObject io;
        docObjectInit(&io);
        std::vector<unsigned char> bytes(program.begin(), program.end());
        ASSERT_EQ(docObjectSetEps(&io, &bytes, "box(1).eps"), 0);
        io.ioScaleXUsed = io.ioScaleYUsed = c.scale;
        ParticuleData pd{};
        pd.pdX0Twips = 900;
        pd.pdWidthTwips = io.ioTwipsWide * c.scale / 100;
        // The box's lower left corner (10, 20) lands on the object's (1000, 2000).
        EXPECT_EQ(docPsDrawObject(&cap.dpp, &cap.dc, 100, 1000, &io, &pd, 1000), 1);
        EXPECT_EQ(cap.take(), std::string("BeginEPSF\n100 dict begin\n") + c.matrix +
                                  "newpath 10 20 moveto 110 20 lineto 110 70 lineto 10 70 lineto "
                                  "closepath clip\n%%BeginDocument: (box\\(1\\).eps)\n" +
                                  runner +
                                  "/x 1 def\n  0 0 moveto 50 50 lineto stroke\nshowpage\n"
                                  "%RtfmillEpsEnd\n%%EndDocument\nEndEPSF\n");
        EXPECT_EQ(cap.dpp.dppState.psLastPageMarked, cap.dpp.dppState.psPagesPrinted);
        docObjectClean(&io);
    }
    // A program that holds the marker gets another.
    Capture cap;
    InsertedObject io;
    docObjectInit(&io);
    std::vector<unsigned char> bytes;
    std::string marked = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n"
                         "(%RtfmillEpsEnd) pop (%RtfmillEpsEndXX) pop\n";
    bytes.assign(marked.begin(), marked.end());
    ASSERT_EQ(docObjectSetEps(&io, &bytes, "m.eps"), 0);
    ParticuleData pd{};
    EXPECT_EQ(docPsDrawObject(&cap.dpp, &cap.dc, 0, 0, &io, &pd, 1000), 1);
    std::string out = cap.take();
    EXPECT_NE(out.find("/EODString (%RtfmillEpsEndXXX)"), std::string::npos) << out;
    EXPECT_NE(out.find("\n%RtfmillEpsEndXXX\n%%EndDocument\n"), std::string::npos) << out;
    docObjectClean(&io);
}
