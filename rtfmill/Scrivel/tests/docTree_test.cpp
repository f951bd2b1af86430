// The document tree: appending paragraphs, their numbers, walking them, and
// paragraphs of any size and number.
#include "Scrivel/docBuf.h"

#include <gtest/gtest.h>

namespace
{
struct TreeFixture : ::testing::Test
{
    DocBuffer* bd = docNewDocument();
    DocTreeItem* sect = docItemInsertChild(&bd->bdItem, -1, DOClevSECT);
    ~TreeFixture() override { docDocumentFree(bd); }
};

TEST_F(TreeFixture, ParagraphsAppendedToASectionGetARowAndCellEach)
{
    ASSERT_TRUE(sect);
    std::vector<DocTreeItem*> paras;
    for (int i = 0; i < 3; i++)
        paras.push_back(docAppendParagraph(sect, 0));
    ASSERT_EQ(sect->biChildren.size(), 3u);
    for (int i = 0; i < 3; i++)
    {
        SCOPED_TRACE(i);
        const DocTreeItem* row = sect->biChildren[i];
        EXPECT_EQ(row->biLevel, DOClevROW);
        EXPECT_EQ(row->biNumberInParent, i);
        ASSERT_EQ(row->biChildren.size(), 1u);
        EXPECT_EQ(row->biChildren[0]->biChildren[0], paras[i]);
        EXPECT_EQ(docNumberOfParagraph(paras[i]), i + 1);
        EXPECT_EQ(paras[i]->biParaParticules.size(), 1u);
    }
    EXPECT_EQ(docParagraphAfter(paras[0]), paras[1]);
    EXPECT_EQ(docParagraphAfter(paras[2]), nullptr);
    EXPECT_EQ(docNumberOfParagraph(sect), -1);
}

TEST_F(TreeFixture, InsertingAtTheFrontRenumbersEveryLaterParagraph)
{
    DocTreeItem* a = docAppendParagraph(sect, 0);
    DocTreeItem* b = docAppendParagraph(sect, 0);
    DocTreeItem* first = docItemInsertChild(a->biParent, 0, DOClevPARA);
    ASSERT_TRUE(first);
    EXPECT_EQ(docNumberOfParagraph(first), 1);
    EXPECT_EQ(docNumberOfParagraph(a), 2);
    EXPECT_EQ(docNumberOfParagraph(b), 3);
    EXPECT_EQ(a->biNumberInParent, 1);
    EXPECT_FALSE(docItemInsertChild(sect, -1, DOClevPARA)); // a level must follow its parent's
}

TEST_F(TreeFixture, ManyParagraphsAndLongTextsKeepTheirNumbersAndBytes)
{
    DocTreeItem* last = nullptr;
    for (int i = 0; i < 40000; i++)
        last = docAppendParagraph(sect, 0);
    EXPECT_EQ(sect->biChildren.size(), 40000u);
    EXPECT_EQ(docNumberOfParagraph(last), 40000);

    std::string text;
    for (int i = 0; i < 30000; i++)
        text += "\xE4\xB8\xAD";
    ASSERT_EQ(docParaAppendText(last, text.data(), static_cast<int>(text.size()), 0), 0);
    ASSERT_EQ(docParaAppendText(last, "x", 1, 1), 0);
    ASSERT_EQ(last->biParaParticules.size(), 2u);
    EXPECT_EQ(last->biParaParticules[0].tpStrlen, 90000);
    EXPECT_EQ(last->biParaParticules[1].tpStroff, 90000);
    EXPECT_EQ(last->biParaString, text + "x");
}
} // namespace
