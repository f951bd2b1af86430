// Laying one item out again after the whole document was laid out: it sees
// the room the notes above it take, a header that grew moves the body, and
// the drawing data learns where the document ends.
#include "docLayoutRecorder.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace
{

const char* const rtfHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\n";

struct Doc
{
    DocBuffer* bd = nullptr;
    DrawingData dd;
    explicit Doc(const std::string& rtf) : bd(readRtf(rtf))
    {
        drawingDataInit(&dd);
        dd.ddFontList = fontList();
    }
    ~Doc()
    {
        if (bd)
            docDocumentFree(bd);
    }
    // Lays an item out again from where it starts, as an edit of it would.
    int again(DocTreeItem* bi)
    {
        LayoutJob lj;
        docLayoutJobInit(&lj);
        lj.ljDocument = bd;
        lj.ljGeometry = &dd;
        lj.ljChangedItem = bi;
        docLayoutStartPosition(&lj.ljPosition, bi);
        return docLayoutItemAndParents(bi, &lj);
    }
};

std::string filler(int paragraphs)
{
    std::string s;
    for (int i = 0; i < paragraphs; i++)
        s += "\\pard Filler paragraph " + std::to_string(i + 1) + ".\\par\n";
    return s;
}

} // namespace

TEST(DocLayoutReflowSteps, AParagraphLaidOutAgainKeepsRoomForTheNotesAboveIt)
{
    // A long note called at the top of the first page.
    std::string note;
    for (int i = 0; i < 12; i++)
        note += "A long note that takes several lines at the foot of the page. ";
    Doc d(std::string(rtfHead) + "\\pard Calls a note{\\super\\chftn}{\\footnote\\pard " + note +
          "\\par}.\\par\n" + filler(90) + "}");
    ASSERT_NE(d.bd, nullptr);
    ASSERT_EQ(docLayoutDocument(d.bd, &d.dd), 0);
    std::vector<DocTreeItem*> paras = allParagraphs(&d.bd->bdItem);
    std::vector<PagePosition> first;
    size_t lastOnPage0 = 0;
    for (size_t i = 0; i < paras.size(); i++)
    {
        first.push_back(paras[i]->biTopPosition);
        if (paras[i]->biTopPosition.lpPage == 0)
            lastOnPage0 = i;
    }
    ASSERT_GT(lastOnPage0, 10u);
    // The row of the first paragraph of the second page again: it starts after the
    // last line of the first page, and finds no room there above the note.
    DocTreeItem* para = paras[lastOnPage0 + 1];
    DocTreeItem* row = para->biParent->biParent;
    ASSERT_EQ(row->biLevel, DOClevROW);
    docParaForgetLines(para);
    ASSERT_EQ(d.again(row), 0);
    for (size_t i = 0; i < paras.size(); i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(docComparePagePositions(&paras[i]->biTopPosition, &first[i]), 0);
    }
}

TEST(DocLayoutReflowSteps, AHeaderThatGrewMovesTheBodyDown)
{
    Doc d(std::string(rtfHead) + "{\\header \\pard Head\\par}" + filler(5) + "}");
    ASSERT_NE(d.bd, nullptr);
    ASSERT_EQ(docLayoutDocument(d.bd, &d.dd), 0);
    DocTreeItem* sect = d.bd->bdItem.biChildren[0];
    DocTreeItem* body = allParagraphs(sect)[0];
    int topBefore = body->biTopPosition.lpPageYTwips;
    ExternalItem* header = &sect->biSectExternalItems[DOCinSECT_HEADER - DOCinSECT_HEADER];
    ASSERT_NE(header->eiItem, nullptr);
    DocTreeItem* headPara = allParagraphs(header->eiItem)[0];
    std::string more;
    for (int i = 0; i < 12; i++)
        more += " and a header of many more words";
    ASSERT_EQ(docParaAppendText(headPara, more.data(), static_cast<int>(more.size()),
                                headPara->biParaParticules.back().tpTextAttrNr),
              0);
    docParaForgetLines(headPara);
    ASSERT_EQ(d.again(header->eiItem), 0);
    ASSERT_GE(headPara->biParaLines.size(), 3u);
    EXPECT_GT(body->biTopPosition.lpPageYTwips, topBefore);
    EXPECT_GE(body->biTopPosition.lpPageYTwips, headPara->biBelowPosition.lpPageYTwips);
}

TEST(DocLayoutReflowSteps, TheDrawingDataLearnsWhereTheDocumentEnds)
{
    Doc d(std::string(rtfHead) + filler(120) + "}");
    ASSERT_NE(d.bd, nullptr);
    d.dd.ddPageStepPixels = 1000;
    d.dd.ddPaperRect = Rect{0, 0, 800, 900};
    d.dd.ddBottomMarginPixels = 50;
    ASSERT_EQ(docLayoutDocument(d.bd, &d.dd), 0);
    int pages = docLayoutPageCount(d.bd);
    ASSERT_GE(pages, 3);
    EXPECT_EQ(d.dd.ddSheetRect.rectY1, (pages - 1) * 1000 + 900);
    EXPECT_EQ(d.dd.ddBodyRect.rectY1, (pages - 1) * 1000 + 850);
}

TEST(DocLayoutReflowSteps, AParagraphThatMovesOnTakesTheHeadingThatKeepsWithIt)
{
    // A heading that keeps with the next paragraph, near the foot of the
    // first page; the next paragraph, kept together, grows past the page.
    Doc d(std::string(rtfHead) + filler(40) + "\\pard\\keepn Heading\\par\n" +
          "\\pard\\keep Kept paragraph.\\par\n" + filler(10) + "}");
    ASSERT_NE(d.bd, nullptr);
    ASSERT_EQ(docLayoutDocument(d.bd, &d.dd), 0);
    std::vector<DocTreeItem*> paras = allParagraphs(&d.bd->bdItem);
    DocTreeItem* heading = paras[40];
    DocTreeItem* kept = paras[41];
    ASSERT_EQ(heading->biTopPosition.lpPage, 0);
    ASSERT_EQ(kept->biTopPosition.lpPage, 0) << "the fixture needs both on the first page";
    std::string more;
    for (int i = 0; i < 30; i++)
        more += " and more words that make the kept paragraph longer";
    ASSERT_EQ(docParaAppendText(kept, more.data(), static_cast<int>(more.size()),
                                kept->biParaParticules.back().tpTextAttrNr),
              0);
    docParaForgetLines(kept);
    ASSERT_EQ(d.again(kept->biParent->biParent), 0);
    std::vector<PagePosition> reflowed;
    for (DocTreeItem* para : paras)
        reflowed.push_back(para->biTopPosition);
    EXPECT_EQ(kept->biTopPosition.lpPage, 1);
    EXPECT_EQ(heading->biTopPosition.lpPage, 1) << "the heading goes with it";
    // The same as laying the whole document out again.
    ASSERT_EQ(docLayoutDocument(d.bd, &d.dd), 0);
    for (size_t i = 0; i < paras.size(); i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(docComparePagePositions(&paras[i]->biTopPosition, &reflowed[i]), 0);
    }
}
