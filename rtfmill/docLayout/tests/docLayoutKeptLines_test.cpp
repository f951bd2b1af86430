// The positions the layout keeps for a line: handed back while the line, its
// text and its geometry are as they were, and not once any of them changed.
#include "docLayout/docLayoutKeptLines.h"

#include "docLayoutRecorder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace layouttest;

namespace
{
// A paragraph of several lines, laid out, with the geometry of its page.
struct KeptLinesFixture : ::testing::Test
{
    // Owned by the fixture and freed in its destructor. para points into this document's tree, so
    // it is valid only as long as bd is.
    DocBuffer* bd = nullptr;
    DocTreeItem* para = nullptr;
    ParaGeometry pg;
    int particules = 0;
    // Indexed by the particule's place in the paragraph, not in the line: the positions of a
    // second line start at the index of its first particule.
    ParticuleData* scratch = nullptr;

    void SetUp() override
    {
        std::string words;
        // Forty numbered phrases, from 10 to 49, make the paragraph long enough for several lines
        // and give it a '1' for the case that changes a digit.
        for (int i = 0; i < 40; i++)
            words += "Page " + std::to_string(10 + i) + " of words ";
        bd = readRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\n" +
                     words + "\\par}");
        ASSERT_NE(bd, nullptr);
        DrawingData dd;
        drawingDataInit(&dd);
        dd.ddFontList = fontList();
        ASSERT_EQ(docLayoutDocument(bd, &dd), 0);
        const std::vector<DocTreeItem*> paragraphs = allParagraphs(&bd->bdItem);
        ASSERT_FALSE(paragraphs.empty());
        para = paragraphs.front();
        PageFrame bf;
        pageFrameInit(&bf);
        docPageFrameForItem(&bf, para, bd, 0, 0);
        docParaGeometry(&pg, &bf, -1, -1, para);
        particules = static_cast<int>(para->biParaParticules.size());
        scratch = docLayoutParticuleData(particules);
    }
    ~KeptLinesFixture() override
    {
        // bd is still null when reading failed and the ASSERT in SetUp gave up; the destructor
        // runs then too.
        if (bd)
            docDocumentFree(bd);
    }
};
} // namespace

TEST_F(KeptLinesFixture, ALineIsHandedBackOnlyWhileItsTextAndPlaceStay)
{
    // A copy, so laying the line out again leaves the paragraph's own line as docLayoutDocument
    // set it.
    TextLine tl = para->biParaLines[0];
    const int count = docLayoutTextLine(bd, &tl, para, 0, fontList(), scratch, &pg);
    ASSERT_GT(count, 0);
    // The last case below changes the particule at index count, so the paragraph has to go on
    // after this line.
    ASSERT_LT(count, particules) << "the paragraph takes more than one line";
    const std::vector<ParticuleData> laidOut(scratch, scratch + count);
    DocLayoutKeptLines kept;
    kept.keep(&tl, para, 0, count, &pg, scratch);

    // Some cases change the paragraph itself, which find is given as well. These two copies put it
    // back after each case.
    const std::string text = para->biParaString;
    const std::vector<ParaParticule> parts = para->biParaParticules;
    // The '1' of "Page 10". The changed text reads "Page 70", with the same length and the same
    // particules, so only the characters themselves tell the two apart.
    const int digit = static_cast<int>(text.find('1'));
    struct
    {
        const char* name;
        // The line and geometry passed in are copies made for the case. A change to the text or
        // the particules goes through the captured para and lasts until it is put back.
        std::function<void(TextLine*, ParaGeometry*)> change;
        bool handedBack;
    } cases[] = {
        {"as kept", [](TextLine*, ParaGeometry*) {}, true},
        {"what the paragraph layout notes afterwards",
         [](TextLine* t, ParaGeometry*) { t->tlLayoutValues[0] += 7; }, true},
        {"a page number of the same width in digits",
         [&](TextLine*, ParaGeometry*) { para->biParaString[digit] = '7'; }, false},
        {"the paragraph moved", [](TextLine*, ParaGeometry* g) { g->pgTextStartTwips += 20; }, false},
        {"the line broke elsewhere", [](TextLine* t, ParaGeometry*) { t->tlParticuleCount--; },
         false},
        {"another attribute in the line",
         [&](TextLine*, ParaGeometry*) { para->biParaParticules[0].tpTextAttrNr++; }, false},
        {"the particule after the line",
         [&](TextLine*, ParaGeometry*) { para->biParaParticules[count].tpKind = DOCkindTAB; },
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextLine line = tl;
        ParaGeometry geometry = pg;
        c.change(&line, &geometry);
        std::vector<ParticuleData> pd(particules);
        // The answer is the line's particule count, with pd filled in, or 0 when nothing kept
        // matches.
        const int found = kept.find(&line, para, &geometry, pd.data());
        // Put back before the checks, since both the continue and a failed ASSERT would skip a
        // later restore.
        para->biParaString = text;
        para->biParaParticules = parts;
        if (!c.handedBack)
        {
            EXPECT_EQ(found, 0);
            continue;
        }
        ASSERT_EQ(found, count);
        for (int p = 0; p < count; p++)
        {
            EXPECT_EQ(pd[p].pdX0Twips, laidOut[p].pdX0Twips) << p;
            EXPECT_EQ(pd[p].pdVisibleWidthTwips, laidOut[p].pdVisibleWidthTwips) << p;
            EXPECT_EQ(pd[p].pdJustifyShift, laidOut[p].pdJustifyShift) << p;
            EXPECT_EQ(pd[p].pdFaceInfo, laidOut[p].pdFaceInfo) << p;
        }
    }
    TextLine second = para->biParaLines.size() > 1 ? para->biParaLines[1] : tl;
    // Paragraph and geometry are those that were kept. The start at particule count, where no kept
    // line begins, has to be enough for a miss.
    second.tlFirstParticule = count;
    std::vector<ParticuleData> pd(particules);
    EXPECT_EQ(kept.find(&second, para, &pg, pd.data()), 0) << "a line that was not kept";
}

TEST_F(KeptLinesFixture, ALineKeptAgainIsHandedBackAsKeptLast)
{
    TextLine first = para->biParaLines[0];
    const int count = docLayoutTextLine(bd, &first, para, 0, fontList(), scratch, &pg);
    ASSERT_GT(count, 0);
    ASSERT_LT(count, particules);
    std::vector<ParticuleData> firstPd(scratch, scratch + count);
    TextLine second = para->biParaLines[1];
    // Fills scratch from index count on. Nothing in this test writes there later, so the closing
    // loop can still compare with it.
    const int secondCount = docLayoutTextLine(bd, &second, para, count, fontList(), scratch, &pg);
    ASSERT_GT(secondCount, 0);
    DocLayoutKeptLines kept;
    kept.keep(&second, para, count, secondCount, &pg, scratch);

    // The first line kept over and over, each time moved a little further:
    // only the last one is handed back, and the second line stays as kept.
    ParaGeometry moved = pg;
    for (int i = 0; i < 20; i++)
    {
        // The geometry is i twips off while the positions grow by one each round: after the last
        // round the text start is 19 twips further and the positions 20.
        moved.pgTextStartTwips = pg.pgTextStartTwips + i;
        for (ParticuleData& pd : firstPd)
            pd.pdX0Twips++;
        // keep takes positions by their index in the paragraph, so the line's values go into an
        // array as long as the paragraph.
        std::vector<ParticuleData> at(particules);
        std::copy(firstPd.begin(), firstPd.end(), at.begin());
        kept.keep(&first, para, 0, count, &moved, at.data());
    }
    std::vector<ParticuleData> pd(particules);
    // pg equals the geometry of the round with i = 0. A miss shows that the later keeps took the
    // place of that one instead of standing beside it.
    EXPECT_EQ(kept.find(&first, para, &pg, pd.data()), 0) << "as first kept";
    ASSERT_EQ(kept.find(&first, para, &moved, pd.data()), count);
    for (int p = 0; p < count; p++)
        EXPECT_EQ(pd[p].pdX0Twips, firstPd[p].pdX0Twips) << p;
    // Kept once, with pg, before the twenty keeps of the first line, which must not have pushed it
    // out or written over it.
    ASSERT_EQ(kept.find(&second, para, &pg, pd.data()), secondCount);
    for (int p = count; p < count + secondCount; p++)
        EXPECT_EQ(pd[p].pdX0Twips, scratch[p].pdX0Twips) << p;
}

TEST_F(KeptLinesFixture, PositionsComeBackAsKeptUntilTheirParagraphWasDrawn)
{
    TextLine first = para->biParaLines[0];
    const int count = docLayoutTextLine(bd, &first, para, 0, fontList(), scratch, &pg);
    // The last case writes to particules 0, 1 and 2, which all have to lie in the line.
    ASSERT_GT(count, 2);
    ASSERT_LT(count, particules);
    const std::vector<ParticuleData> laidOut(scratch, scratch + count);
    struct
    {
        const char* name;
        std::function<void(std::vector<ParticuleData>&, DocLayoutKeptLines&)> change;
        bool keptAgain; // the line is kept again with the changed positions
        bool handedBack;
    } cases[] = {
        {"as kept", [](std::vector<ParticuleData>&, DocLayoutKeptLines&) {}, false, true},
        {"the paragraph was drawn",
         [&](std::vector<ParticuleData>&, DocLayoutKeptLines& k) { k.release(para); }, false,
         false},
        {"another paragraph was drawn",
         [&](std::vector<ParticuleData>&, DocLayoutKeptLines& k) { k.release(&bd->bdItem); },
         false, true},
        {"values far from the usual ones",
         [](std::vector<ParticuleData>& pd, DocLayoutKeptLines&)
         {
             // These values test the range that is kept: 70000 and -40000 do not fit in 16 bits,
             // and the two of 2000000000 lie near the ends of a 32-bit int. A null face has to
             // come back as null.
             pd[0].pdX0Twips = -2000000000;
             pd[1].pdWidthTwips = 70000;
             pd[1].pdJustifyWeight = 3;
             pd[1].pdJustifyShift = -40000;
             pd[2].pdTabKind = 2;
             pd[2].pdTabNumber = 5;
             pd[2].pdTabPositionTwips = 1440;
             pd[2].pdDecimalWidthTwips = pd[2].pdWidthTwips / 2;
             pd[2].pdVisibleWidthTwips = 2000000000;
             pd[2].pdFaceInfo = nullptr;
         },
         true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<ParticuleData> at(particules);
        std::copy(laidOut.begin(), laidOut.end(), at.begin());
        // New for each case, so that a release in one does not reach the next.
        DocLayoutKeptLines kept;
        kept.keep(&first, para, 0, count, &pg, at.data());
        c.change(at, kept);
        // Line, paragraph and geometry are the same as in the first keep, so find has to give the
        // second set of positions.
        if (c.keptAgain)
            kept.keep(&first, para, 0, count, &pg, at.data());
        std::vector<ParticuleData> pd(particules);
        const int found = kept.find(&first, para, &pg, pd.data());
        if (!c.handedBack)
        {
            EXPECT_EQ(found, 0);
            continue;
        }
        ASSERT_EQ(found, count);
        for (int p = 0; p < count; p++)
        {
            // Compared with at rather than laidOut, because at holds the changed positions where
            // the line was kept again.
            EXPECT_EQ(pd[p].pdX0Twips, at[p].pdX0Twips) << p;
            EXPECT_EQ(pd[p].pdWidthTwips, at[p].pdWidthTwips) << p;
            EXPECT_EQ(pd[p].pdDecimalWidthTwips, at[p].pdDecimalWidthTwips) << p;
            EXPECT_EQ(pd[p].pdVisibleWidthTwips, at[p].pdVisibleWidthTwips) << p;
            EXPECT_EQ(pd[p].pdTabKind, at[p].pdTabKind) << p;
            EXPECT_EQ(pd[p].pdTabNumber, at[p].pdTabNumber) << p;
            EXPECT_EQ(pd[p].pdTabPositionTwips, at[p].pdTabPositionTwips) << p;
            EXPECT_EQ(pd[p].pdFaceInfo, at[p].pdFaceInfo) << p;
            EXPECT_EQ(pd[p].pdJustifyWeight, at[p].pdJustifyWeight) << p;
            EXPECT_EQ(pd[p].pdJustifyShift, at[p].pdJustifyShift) << p;
        }
    }
}
