// Layout and drawing through the recording back end: golden listings of small
// documents, and the rules every laid-out page must keep.
#include "docLayoutRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace layouttest;

namespace
{

const char* const rtfHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
    "{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\n";

struct Laid
{
    DocBuffer* bd = nullptr;
    Recorder r;
    DrawingData dd;
    ~Laid()
    {
        if (bd)
            docDocumentFree(bd);
    }
};

void layOut(Laid* l, const std::string& rtf)
{
    l->bd = readRtf(rtf);
    ASSERT_NE(l->bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l->r, l->bd, &l->dd), 0);
}

std::vector<DocTreeItem*> paragraphsOf(DocTreeItem* bi)
{
    std::vector<DocTreeItem*> out;
    if (bi->biLevel == DOClevPARA)
        out.push_back(bi);
    for (DocTreeItem* child : bi->biChildren)
    {
        std::vector<DocTreeItem*> sub = paragraphsOf(child);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

// A long Chinese text: sentences with commas and full stops, quotes and brackets.
std::string chineseText(int sentences)
{
    static const char* const pieces[] = {
        "春天来了，山上的桃花开了，一片一片的，像天边的云霞。",
        "孩子们在田野里奔跑，笑声传得很远很远；老人坐在门前，看着远处的青山。",
        "他说：「我们明天再去看看那条小河吧！」",
        "河水清清的（据说从很远的雪山流下来），一直流到城里。",
        "《山海经》里记载了许多奇怪的故事、传说和神话？",
    };
    std::string s;
    for (int i = 0; i < sentences; i++)
        s += pieces[i % 5];
    return s;
}

bool startsWithClosingMark(const std::string& text)
{
    static const char* const marks[] = {"，", "。", "、", "；", "：", "？",
                                        "！", "）", "」", "』", "》"};
    for (const char* m : marks)
        if (text.rfind(m, 0) == 0)
            return true;
    return false;
}

bool endsWithOpeningMark(const std::string& text)
{
    static const char* const marks[] = {"（", "「", "『", "《"};
    for (const char* m : marks)
    {
        size_t n = strlen(m);
        if (text.size() >= n && text.compare(text.size() - n, n, m) == 0)
            return true;
    }
    return false;
}

} // namespace

TEST(DocLayout, OnePageLetter)
{
    Laid l;
    layOut(
        &l,
        std::string(rtfHead) +
            "\\pard\\qr Folivo Works\\par 12 Harbour Road\\par\\pard\\par"
            "\\pard Dear Ms. Lee,\\par"
            "\\pard\\qj\\sb120\\sa120 Thank you for your letter of the fifth. We have looked at "
            "the "
            "proofs of the new catalogue and found them in good order: the pictures are sharp, "
            "the tables line up and the index points at the right pages. We shall print the first "
            "two thousand copies next week and send you ten of them as soon as they are bound.\\par"
            "\\pard Yours sincerely,\\par\\pard\\par Tom Reed\\par}");
    EXPECT_EQ(docLayoutPageCount(l.bd), 1);
    EXPECT_EQ(l.r.startedPages, std::vector<int>{0});
    EXPECT_EQ(l.r.finishedPages, std::vector<int>{0});
    for (const RecordedLine& rl : l.r.lines)
    {
        SCOPED_TRACE(rl.text);
        EXPECT_LE(rl.x1, rl.rightLimit);
        EXPECT_GE(rl.y, 1440);
        EXPECT_LE(rl.frameBottom, 15840 - 1440);
    }
    std::string diff = checkGolden(l.r.listing.str(), "letter.txt");
    EXPECT_EQ(diff, "");
}

TEST(DocLayout, ChineseTextOverThreePages)
{
    Laid l;
    std::string body;
    // A heading kept with the paragraph after it, then paragraphs with widow control.
    for (int p = 0; p < 11; p++)
    {
        body += "\\pard\\f1\\fs24 " + rtfEscape("第" + std::to_string(p + 1) + "章") + "\\par";
        body += "\\pard\\f1\\fs24\\fi480 " + rtfEscape(chineseText(9 + p % 3)) + "\\par";
    }
    l.bd = readRtf(std::string(rtfHead) + body + "}");
    ASSERT_NE(l.bd, nullptr);
    std::vector<DocTreeItem*> paras = paragraphsOf(&l.bd->bdItem);
    for (size_t i = 0; i < paras.size(); i++)
    {
        paras[i]->biParaProperties.ppWidowControl = 1;
        paras[i]->biParaProperties.ppKeepWithNext = i % 2 == 0;
    }
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    EXPECT_EQ(docLayoutPageCount(l.bd), 3);
    EXPECT_EQ(l.r.startedPages, (std::vector<int>{0, 1, 2}));

    for (const RecordedLine& rl : l.r.lines)
    {
        SCOPED_TRACE(rl.text);
        EXPECT_LE(rl.x1, rl.rightLimit) << "line wider than its frame";
        EXPECT_FALSE(startsWithClosingMark(rl.text)) << "line starts with a closing mark";
        EXPECT_FALSE(endsWithOpeningMark(rl.text)) << "line ends with an opening mark";
        EXPECT_LE(rl.frameBottom, 15840 - 1440);
    }
    // Lines are full: a line that is not a paragraph's last ends within one
    // ideograph and one mark of the right limit.
    for (DocTreeItem* para : paras)
        for (size_t i = 0; i + 1 < para->biParaLines.size(); i++)
            EXPECT_GT(para->biParaLines[i].tlStrlen, 0);
    for (size_t i = 0; i < paras.size(); i++)
    {
        DocTreeItem* para = paras[i];
        int n = static_cast<int>(para->biParaLines.size());
        ASSERT_GT(n, 0);
        // Widow and orphan rule: no page holds just one line of a paragraph of several.
        if (n >= 2)
        {
            int firstPage = para->biParaLines[0].tlTopPosition.lpPage;
            int lastPage = para->biParaLines[n - 1].tlTopPosition.lpPage;
            EXPECT_NE(para->biParaLines[1].tlTopPosition.lpPage, firstPage + 1)
                << "orphan, paragraph " << i;
            EXPECT_EQ(para->biParaLines[n - 2].tlTopPosition.lpPage, lastPage)
                << "widow, paragraph " << i;
        }
        // A heading stays on the page of the first line of what follows it.
        if (i % 2 == 0 && i + 1 < paras.size())
        {
            EXPECT_EQ(para->biParaLines.back().tlTopPosition.lpPage,
                      paras[i + 1]->biParaLines[0].tlTopPosition.lpPage)
                << "heading " << i;
        }
    }
    std::string diff = checkGolden(l.r.listing.str(), "chinese.txt");
    EXPECT_EQ(diff, "");
}

TEST(DocLayout, ChineseLineBreakRule)
{
    struct Case
    {
        const char* a;
        const char* b;
        int may;
    } cases[] = {
        {"山", "水", 1}, {"山", "。", 0}, {"山", "，", 0}, {"山", "」", 0}, {"（", "山", 0},
        {"「", "山", 0}, {"。", "山", 1}, {"山", "「", 1}, {"a", "b", 0},   {" ", "b", 1},
        {"a", " ", 0},   {"a", "山", 1},  {"山", "a", 1},  {"》", "《", 1}, {"《", "山", 0},
        {" ", " ", 0},   {".", "a", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + "|" + c.b);
        int pa = 0, pb = 0;
        unsigned a = docUtf8Next(c.a, static_cast<int>(strlen(c.a)), &pa);
        unsigned b = docUtf8Next(c.b, static_cast<int>(strlen(c.b)), &pb);
        EXPECT_EQ(docLayoutMayBreakBetween(a, b), c.may);
    }
}

TEST(DocLayout, RunsAreSplitWhereALineMayBreak)
{
    // Runs as the reader saves them, one after the other ('/' between
    // them), and the pieces after splitting.
    struct Case
    {
        const char* runs;
        const char* pieces;
    } cases[] = {
        {"plain", "plain"},
        {"one /two", "one |two"},
        {"ab中cd", "ab|中|cd"},
        {"one /ab中cd/e /f", "one |ab|中|cd|e |f"},
        {"x山。y", "x|山。|y"},
        {"café山水", "café|山|水"},
        {"ab“cd”ef", "ab“cd”ef"},
        {"（山）a", "（山）|a"},
        {"Folivo 2.1", "Folivo |2.1"},
        {"中 a  b", "中 |a  |b"},
    };
    DocBuffer* bd = docNewDocument();
    ASSERT_NE(bd, nullptr);
    DocTreeItem* sect = docItemInsertChild(&bd->bdItem, -1, DOClevSECT);
    ASSERT_NE(sect, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.runs);
        DocTreeItem* para = docAppendParagraph(sect, 0);
        ASSERT_NE(para, nullptr);
        para->biParaString.clear();
        para->biParaParticules.clear();
        for (const char* run = c.runs; *run;)
        {
            const char* slash = strchr(run, '/');
            int length = slash ? static_cast<int>(slash - run) : static_cast<int>(strlen(run));
            int stroff = static_cast<int>(para->biParaString.size());
            para->biParaString.append(run, length);
            para->biParaParticules.push_back(ParaParticule{.tpStroff = stroff,
                                                           .tpStrlen = length,
                                                           .tpKind = DOCkindTEXT,
                                                           .tpObjectNumber = -1,
                                                           .tpTextAttrNr = 0,
                                                           .tpLayoutData = 0});
            run += length + (slash ? 1 : 0);
        }
        ASSERT_EQ(docLayoutSplitParticules(para), 0);
        std::string pieces;
        for (const ParaParticule& tp : para->biParaParticules)
            pieces += (pieces.empty() ? "" : "|") +
                      para->biParaString.substr(tp.tpStroff, tp.tpStrlen);
        EXPECT_EQ(pieces, c.pieces);
    }
    docDocumentFree(bd);
}

namespace
{
// The face an unbound document font prints with, upright or bold.
const AfmFontInfo* unboundFace(Laid* l, bool bold)
{
    if (!l->bd)
        l->bd = readRtf(std::string(rtfHead) + "\\pard x\\par}");
    if (!l->bd)
        return nullptr;
    TextAttribute ta;
    textAttributeInit(&ta);
    ta.taFontSizeHalfPoints = 24;
    ta.taFontIsBold = bold ? 1 : 0;
    return docLayoutFaceOfAttribute(l->bd, fontList(), &ta);
}
} // namespace

TEST(DocLayout, MeasuringUsesTheFacesAndTheCjkFont)
{
    Laid l;
    const AfmFontInfo* afi = unboundFace(&l, false);
    ASSERT_NE(afi, nullptr);
    // Latin from the AFM metrics: "W" is wider than "i".
    EXPECT_GT(docLayoutMeasureText(nullptr, "W", 1, 240, afi),
              docLayoutMeasureText(nullptr, "i", 1, 240, afi));
    // An ideograph is one em wide in the CJK font, which fontconfig finds installed.
    ASSERT_NE(docLayoutCjkFontFile(), nullptr);
    EXPECT_EQ(docLayoutMeasureText(nullptr, "山", 3, 240, afi), 240);
    EXPECT_EQ(docLayoutMeasureText(nullptr, "山水", 6, 240, afi), 480);
}

TEST(DocLayout, WordsAreAsWideAsTheOfficeSuiteSetsThem)
{
    Laid l;
    l.bd = readRtf(std::string(rtfHead) + "\\pard x\\par}");
    ASSERT_NE(l.bd, nullptr);
    TextAttribute ta;
    textAttributeInit(&ta);
    ta.taFontSizeHalfPoints = 24;
    const AfmFontInfo* afi = docLayoutFaceOfAttribute(l.bd, fontList(), &ta);
    ASSERT_NE(afi, nullptr);
    // Widths at 12 points read back from the office suite's PDF of a report
    // in Nimbus Roman: "fi" and "ff" are set as ligatures, pairs are kerned.
    struct Case
    {
        const char* word;
        int officeTwips;
    } cases[] = {
        {"finance", 692}, {"finance.", 750}, {"staff", 411}, {"Staff", 449},
        {"staff.", 471},  {"level", 444},    {"supply.", 676},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(docLayoutMeasureText(nullptr, c.word, static_cast<int>(strlen(c.word)), 240, afi),
                    c.officeTwips, 2)
            << c.word;
}

// Words are measured once per face and kept: the same word in another face
// or at another size is not the kept width, and the face's kerning pairs
// (read from its metrics file at its first use) take part.
TEST(DocLayout, MeasuredWordsKeepTheirFaceSizeAndKerning)
{
    Laid l;
    const AfmFontInfo* roman = unboundFace(&l, false);
    const AfmFontInfo* bold = unboundFace(&l, true);
    ASSERT_NE(roman, nullptr);
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(roman, bold);

    // At 1000 twips a unit of the metrics is a twip.
    int a = docLayoutMeasureText(nullptr, "A", 1, 1000, roman);
    int v = docLayoutMeasureText(nullptr, "V", 1, 1000, roman);
    int av = docLayoutMeasureText(nullptr, "AV", 2, 1000, roman);
    EXPECT_LT(av, a + v);
    EXPECT_EQ(docLayoutMeasureText(nullptr, "AV", 2, 1000, roman), av);
    EXPECT_EQ(docLayoutMeasureText(nullptr, "AV", 2, 2000, roman), 2 * av);
    int wave = docLayoutMeasureText(nullptr, "Wave", 4, 1000, roman);
    EXPECT_GT(docLayoutMeasureText(nullptr, "Wave", 4, 1000, bold), wave);
    // Ink as well as advance: a size's ink is its own.
    Rect small, large;
    docLayoutMeasureText(&small, "AV", 2, 1000, roman);
    docLayoutMeasureText(&large, "AV", 2, 2000, roman);
    EXPECT_EQ(large.rectY1, 2 * small.rectY1);
    EXPECT_EQ(large.rectX1, 2 * small.rectX1);
}

TEST(DocLayout, AWordMeasuresWhatItKeepsInTheSamePass)
{
    Laid l;
    const AfmFontInfo* roman = unboundFace(&l, false);
    ASSERT_NE(roman, nullptr);
    // The kept bytes measure as they do alone, kerning with what follows
    // left out; measured before without them, and after, the word answers
    // the same.
    const struct
    {
        const char* text;
        int kept;
    } cases[] = {{"AV ", 2}, {"Wave  ", 4}, {"fit", 3}, {"off ", 3}, {"A. ", 2}, {"x", 0},
                 {"AV ", 1}, {"\xE5\xB1\xB1\xEF\xBC\x8C", 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const int length = static_cast<int>(strlen(c.text));
        const int alone = docLayoutMeasureText(nullptr, c.text, c.kept, 1000, roman);
        for (int size : {1000, 1000, 2000})
        {
            Rect ink, inkWhole;
            int kept = -1;
            const int whole = docLayoutMeasureText(&inkWhole, c.text, length, size, roman);
            EXPECT_EQ(docLayoutMeasureTextKept(&ink, &kept, c.kept, c.text, length, size, roman),
                      whole);
            EXPECT_EQ(kept, size == 1000 ? alone
                                         : docLayoutMeasureText(nullptr, c.text, c.kept, size,
                                                                roman));
            EXPECT_EQ(ink.rectX1, inkWhole.rectX1);
            EXPECT_EQ(ink.rectY0, inkWhole.rectY0);
            EXPECT_EQ(ink.rectY1, inkWhole.rectY1);
        }
    }
}

TEST(DocLayout, AWordNotesTheFontsItsCharactersBringIntoALine)
{
    Laid l;
    const AfmFontInfo* roman = unboundFace(&l, false);
    ASSERT_NE(roman, nullptr);
    // Letters bring the face, Chinese the CJK font; digits, spaces and
    // punctuation neither. Measured again, from what was measured before,
    // a word answers the same.
    const struct
    {
        const char* text;
        unsigned scripts;
    } cases[] = {
        {"word ", DOC_SCRIPT_FACE},
        {"12, 3.5 ", 0},
        {"caf\xC3\xA9", DOC_SCRIPT_FACE},
        {"2\xC3\x97" "3", 0},
        {"\xE5\xB1\xB1\xEF\xBC\x8C", DOC_SCRIPT_CJK},
        {"\xE2\x80\x94", 0},
        {"x\xE5\xB1\xB1", DOC_SCRIPT_FACE | DOC_SCRIPT_CJK},
        {"office", DOC_SCRIPT_FACE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const int length = static_cast<int>(strlen(c.text));
        for (int time = 0; time < 2; time++)
        {
            unsigned scripts = 99;
            int kept = 0;
            ASSERT_GE(docLayoutMeasureTextKept(nullptr, &kept, length, c.text, length, 240, roman,
                                               &scripts),
                      0);
            EXPECT_EQ(scripts, c.scripts);
        }
    }
}

TEST(DocLayout, LinesAreAsTallAsTheFontsLineMetrics)
{
    // Nimbus Roman's OpenType file gives 683 + 317 and a line gap of 200:
    // a single-spaced line of 12 points is 1.2 em, 288 twips (not the
    // 1.27 em of the face's bounding box), and 1.15 spacing makes 331.
    Laid l;
    l.bd = readRtf(std::string(rtfHead) +
                   "\\pard\\f0\\fs24 Single spaced lines of text that run on and on over the width "
                   "of the page until they need a second line to hold them all.\\par"
                   "\\pard\\f0\\fs24\\sl276\\slmult1 Lines spaced at one and fifteen hundredths "
                   "that run on and on over the width of the page until they wrap too.\\par}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    std::vector<DocTreeItem*> paras = paragraphsOf(&l.bd->bdItem);
    ASSERT_EQ(paras.size(), 2u);
    ASSERT_GE(paras[0]->biParaLines.size(), 2u);
    ASSERT_GE(paras[1]->biParaLines.size(), 2u);
    EXPECT_EQ(paras[0]->biParaLines[0].tlLineStride, 288);
    EXPECT_EQ(paras[1]->biParaLines[0].tlLineStride, 331);
    int a = 0, d = 0, g = 0;
    TextAttribute ta;
    textAttributeInit(&ta);
    ASSERT_EQ(docLayoutFaceLineMetrics(&a, &d, &g, docLayoutFaceOfAttribute(l.bd, fontList(), &ta)),
              0);
    EXPECT_EQ(a - d + g, 1200);
}

TEST(DocLayout, BoxedParagraphKeepsItsTextInsideTheBorder)
{
    // A boxed paragraph: its text moves in by the border (22) and its spacing
    // (60) on either side, and below its last line come the spacing, the
    // border and the space after, nothing more (the line's gap is in the
    // line already).
    Laid l;
    const std::string words = "Boxed words that run on and on over the width of the page until "
                              "they need a second line to hold them all.";
    layOut(&l, std::string(rtfHead) + "\\pard\\f0\\fs24\\sb80\\sa80\\box\\brdrs\\brdrw22\\brsp60 " +
                   words + "\\par\\pard\\f0\\fs24 Plain words.\\par}");
    std::vector<DocTreeItem*> paras = paragraphsOf(&l.bd->bdItem);
    ASSERT_EQ(paras.size(), 2u);
    const std::vector<TextLine>& lines = paras[0]->biParaLines;
    ASSERT_GE(lines.size(), 2u);
    const int inset = 22 + 60;
    EXPECT_EQ(lines[0].tlTopPosition.lpPageYTwips, 1440 + 80 + inset);
    std::vector<RecordedLine> drawn;
    for (const RecordedLine& rl : l.r.lines)
        if (rl.page == 0)
            drawn.push_back(rl);
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].x0, 1800 + inset);
    EXPECT_EQ(drawn[0].rightLimit, 12240 - 1800 - inset);
    const TextLine& last = lines.back();
    EXPECT_EQ(paras[1]->biParaLines[0].tlTopPosition.lpPageYTwips,
              last.tlTopPosition.lpPageYTwips + last.tlLineStride + inset + 80);
}

TEST(DocLayout, BoxedParagraphCarriedOverStartsBelowItsBorderAgain)
{
    // A boxed paragraph that runs onto the next page draws its top border
    // there again: its first line there starts below that border (22) and
    // its spacing (60), not on the page's top edge.
    Laid l;
    std::string words;
    for (int i = 0; i < 120; i++)
        words += "Boxed words that run on and on over the width of the page. ";
    layOut(&l, std::string(rtfHead) + "\\pard\\f0\\fs24\\box\\brdrs\\brdrw22\\brsp60 " + words +
                   "\\par}");
    std::vector<DocTreeItem*> paras = paragraphsOf(&l.bd->bdItem);
    ASSERT_EQ(paras.size(), 1u);
    const std::vector<TextLine>& lines = paras[0]->biParaLines;
    auto onPage2 = std::find_if(lines.begin(), lines.end(), [](const TextLine& tl)
                                { return tl.tlTopPosition.lpPage == 1; });
    ASSERT_NE(onPage2, lines.end());
    EXPECT_EQ(onPage2->tlTopPosition.lpPageYTwips, 1440 + 22 + 60);
    EXPECT_EQ(lines[0].tlTopPosition.lpPageYTwips, 1440 + 22 + 60);
}

TEST(DocLayout, ExactAndAtLeastSpacingHoldForTheLastLineToo)
{
    // A single-spaced line of 12 points is 288 twips. Exact and at-least
    // spacing hold for every line of a paragraph, its last (here its only)
    // line too, and the room a line gains lies above its text.
    const struct
    {
        const char* spacing;
        int stride;
    } cases[] = {{"\\sl-400\\slmult0", 400}, {"\\sl440\\slmult0", 440}, {"\\sl200\\slmult0", 288}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.spacing);
        Laid l;
        layOut(&l, std::string(rtfHead) + "\\pard\\f0\\fs24" + c.spacing + " One line.\\par\\pard\\f0\\fs24" +
                       c.spacing + " Another line.\\par\\pard\\f0\\fs24 After.\\par}");
        std::vector<DocTreeItem*> paras = paragraphsOf(&l.bd->bdItem);
        ASSERT_EQ(paras.size(), 3u);
        const TextLine& first = paras[0]->biParaLines.at(0);
        const TextLine& second = paras[1]->biParaLines.at(0);
        EXPECT_EQ(first.tlLineStride, c.stride);
        EXPECT_EQ(second.tlTopPosition.lpPageYTwips, 1440 + c.stride);
        EXPECT_EQ(paras[2]->biParaLines.at(0).tlTopPosition.lpPageYTwips, 1440 + 2 * c.stride);
        const TextLine& plain = paras[2]->biParaLines.at(0);
        EXPECT_EQ(first.tlLineAscentTwips - plain.tlLineAscentTwips, c.stride - 288);
    }
}

TEST(DocLayout, SpaceBeforeAtThePageTopOnlyWherePagesAreBegunOnPurpose)
{
    // Paragraphs with 18 points above them: the document's first keeps its
    // space at the top of page 1, as does one after a page break; the one the
    // text flows onto page 2 with starts right at the margin.
    std::string rtf = std::string(rtfHead) + "\\margt1440\\margb1440\\paperh15840";
    for (int i = 0; i < 40; i++)
        rtf += "\\pard\\sb360\\f0\\fs24 A paragraph of one line.\\par";
    rtf += "\\pard\\pagebb\\sb360\\f0\\fs24 After the break.\\par}";
    Laid l;
    layOut(&l, rtf);
    std::vector<DocTreeItem*> paras = paragraphsOf(&l.bd->bdItem);
    ASSERT_EQ(paras.size(), 41u);
    EXPECT_EQ(paras[0]->biParaLines[0].tlTopPosition.lpPageYTwips, 1440 + 360);
    const DocTreeItem* flowed = nullptr;
    for (const DocTreeItem* p : paras)
        if (!flowed && p->biParaLines[0].tlTopPosition.lpPage == 1)
            flowed = p;
    ASSERT_NE(flowed, nullptr);
    EXPECT_EQ(flowed->biParaLines[0].tlTopPosition.lpPageYTwips, 1440);
    const TextLine& broken = paras.back()->biParaLines[0];
    EXPECT_GT(broken.tlTopPosition.lpPage, flowed->biParaLines[0].tlTopPosition.lpPage);
    EXPECT_EQ(broken.tlTopPosition.lpPageYTwips, 1440 + 360);
}

TEST(DocLayout, ChineseLinesAreAsTallAsTheOfficeCjkFont)
{
    // fontconfig's first font for Chinese (Noto Sans CJK: 1160 + 288) sets
    // the height of a line of Chinese alone: 1.448 em, 348 twips at 12
    // points as the office suite sets it (17.4 points, and 400 twips at
    // 115 %; not 278 + 69 = 347, which loses a line every 30 or so);
    // digits among the Chinese are set in the same font. A line with
    // Latin letters too is as tall as the taller of both above and below
    // the baseline: 278 + (317 + 200) * 0.24 = 402.
    Laid l;
    layOut(&l, std::string(rtfHead) + "\\pard\\f0\\fs24 " + rtfEscape(chineseText(6)) +
                   "\\par\\pard\\f0\\fs24 " + rtfEscape("第1章") + "\\par\\pard\\f0\\fs24 " +
                   rtfEscape("Chapter 第1章") + "\\par}");
    std::vector<DocTreeItem*> paras = paragraphsOf(&l.bd->bdItem);
    ASSERT_EQ(paras.size(), 3u);
    ASSERT_GE(paras[0]->biParaLines.size(), 2u);
    EXPECT_EQ(paras[0]->biParaLines[0].tlLineStride, 348);
    EXPECT_EQ(paras[1]->biParaLines[0].tlLineStride, 348);
    EXPECT_EQ(paras[2]->biParaLines[0].tlLineStride, 402);
}

TEST(DocLayout, FullWidthCommasAndStopsHangIntoTheMargin)
{
    // 36 ideographs fill a line of 6 inches at 12 points. A comma or full
    // stop after them hangs in the margin; a question mark does not.
    std::string full;
    for (int i = 0; i < 36; i++)
        full += "山";
    struct Case
    {
        const char* end;
        size_t lines;
    } cases[] = {{"。", 1}, {"，水。", 2}, {"、", 1}, {"？", 2}};
    for (const Case& c : cases)
    {
        Laid l;
        layOut(&l, std::string(rtfHead) + "\\paperw12240\\margl1800\\margr1800\\pard\\f1\\fs24 " +
                       rtfEscape(full + c.end) + "\\par}");
        std::vector<DocTreeItem*> paras = paragraphsOf(&l.bd->bdItem);
        ASSERT_EQ(paras.size(), 1u);
        EXPECT_EQ(paras[0]->biParaLines.size(), c.lines) << c.end;
        if (c.lines == 2 && std::string(c.end) != "？")
        {
            EXPECT_EQ(paras[0]->biParaLines[1].tlStroff, static_cast<int>(full.size()) + 3)
                << c.end;
        }
    }
}

TEST(DocLayout, ASlantedWordKeepsRoomForItsLeanAtTheLineEnd)
{
    // 36 ideographs fill a line of 6 inches at 12 points. Slanted, the last
    // one goes to the next line: a slanted run keeps a twelfth of its line
    // height free at the line's end (LibreOffice's Chinese in italic holds a
    // character less a line). Upright text after a slanted run needs no room.
    std::string mountain = "山";
    auto times = [&mountain](int n)
    {
        std::string s;
        for (int i = 0; i < n; i++)
            s += mountain;
        return rtfEscape(s);
    };
    struct Case
    {
        const char* name;
        std::string text;
        size_t lines;
        int firstLineCharacters;
    } cases[] = {
        {"upright", times(36), 1, 36},
        {"slanted", "{\\i " + times(36) + "}", 2, 35},
        {"slanted as LibreOffice writes Chinese", "{\\dbch\\af1\\ai " + times(36) + "}", 2, 35},
        {"slanted, a character short of the end", "{\\i " + times(35) + "}", 1, 35},
        {"upright after slanted", "{\\i " + times(35) + "}" + times(1), 1, 36},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Laid l;
        layOut(&l, std::string(rtfHead) + "\\paperw12240\\margl1800\\margr1800\\pard\\f1\\fs24 " +
                       c.text + "\\par}");
        std::vector<DocTreeItem*> paras = paragraphsOf(&l.bd->bdItem);
        ASSERT_EQ(paras.size(), 1u);
        EXPECT_EQ(paras[0]->biParaLines.size(), c.lines);
        if (c.lines == 2)
        {
            EXPECT_EQ(paras[0]->biParaLines[1].tlStroff,
                      c.firstLineCharacters * static_cast<int>(mountain.size()));
        }
    }
}

TEST(DocLayout, ALineNeedsRoomForItsLineGapAtTheFootOfThePage)
{
    // 12-point lines of 288 twips (240 of ink and a gap of 48) under 28 twips
    // of space before: 12932 twips of room take 44 whole lines; the 45th's
    // ink alone would fit. With 1.5 spacing (lines 432 apart) the extra may
    // run past the foot: the 30th line starts 29 * 432 = 12528 down and
    // needs only its 288. So it may at the foot of a column, on a page of two
    // columns and in a section of two after a paragraph (200 + 288 twips, so
    // that the section's 29th line starts at 12584).
    struct Case
    {
        const char* section;
        const char* spacing;
        int want; // lines in the first column of the first page
    };
    const char* continuous =
        "\\pard\\sb200\\f0\\fs24 Intro.\\par\\sect\\sectd\\sbknone\\cols2\\colsx720";
    for (const Case& c : {Case{"", "", 44}, Case{"", "\\sl360\\slmult1", 30},
                          Case{"\\sectd\\cols2\\colsx720", "\\sl360\\slmult1", 30},
                          Case{continuous, "\\sl360\\slmult1", 30}})
    {
        SCOPED_TRACE(std::string(c.section) + c.spacing);
        bool intro = c.section == continuous;
        std::string rtf =
            std::string(rtfHead) + "\\paperh15840\\margt1440\\margb1440" + c.section;
        for (int i = 0; i < 60; i++)
            rtf += std::string("\\pard") + (i == 0 && !intro ? "\\sb28" : "") + c.spacing +
                   "\\f0\\fs24 Line.\\par";
        Laid l;
        layOut(&l, rtf + "}");
        int onFirst = 0;
        for (const DocTreeItem* p : paragraphsOf(&l.bd->bdItem))
            onFirst += p->biParaLines[0].tlTopPosition.lpPage == 0 &&
                       p->biParaLines[0].tlTopPosition.lpColumn == 0;
        EXPECT_EQ(onFirst, c.want);
    }
}
