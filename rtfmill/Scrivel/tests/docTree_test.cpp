// The document tree: appending paragraphs, their numbers, walking them,
// paragraphs of any size and number, and the text and particules of one.
#include "Scrivel/docBuf.h"
#include "Scrivel/docFieldCalculate.h"
#include "Scrivel/docTreeDump.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Each test gets a new document with one empty section. The order of the members matters: the
// section is inserted into the document, so the document has to be made first. Freeing the
// document frees whatever the tests hang into its tree.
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
    // Appending to a section makes the row and the cell around each paragraph too, so three
    // paragraphs give three rows with one cell each.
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
        // Paragraph numbers start from 1 and run through the document, while an item's number in
        // its parent starts from 0.
        EXPECT_EQ(docNumberOfParagraph(paras[i]), i + 1);
        // Even an empty paragraph has one particule, so code may look at the first without asking.
        EXPECT_EQ(paras[i]->biParaParticules.size(), 1u);
    }
    EXPECT_EQ(docParagraphAfter(paras[0]), paras[1]);
    EXPECT_EQ(docParagraphAfter(paras[2]), nullptr);
    // Only a paragraph has a number; a section gets -1.
    EXPECT_EQ(docNumberOfParagraph(sect), -1);
}

// Failures name the levels and trees they met, not their numbers.
TEST_F(TreeFixture, LogLinesNameLevelsAndTrees)
{
    DocTreeItem* para = docAppendParagraph(sect, 0);
    ASSERT_TRUE(para);
    // This paragraph claims to be in a footnote but hangs in no tree, which is what makes the
    // lookup of its note fail.
    DocTreeItem note;
    docItemInit(&note, nullptr, 0, DOClevPARA, DOCinFOOTNOTE);
    const struct
    {
        const char* name;
        std::function<void()> fail;
        const char* logged;
    } cases[] = {
        {"a section's paragraph number", [&] { docNumberOfParagraph(sect); }, "=\"SECT\""},
        {"room for text in a row", [&] { docParaStringReserve(sect->biChildren[0], 4); },
         "=\"ROW \""},
        {"a note paragraph outside its note", [&] { docParaLeadingFieldKind(&note, bd); },
         "=\"FOOTNOTE\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // What is written to stderr is held back from here until it is fetched, so the failing
        // call has to stand between the two.
        testing::internal::CaptureStderr();
        c.fail();
        std::string log = testing::internal::GetCapturedStderr();
        // Level names are padded to four characters, hence the blank in "ROW " when SECT has none.
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    // The note lives on the stack outside the document's tree, so freeing the document does not
    // clean it.
    docItemClean(&note);
}

TEST_F(TreeFixture, InsertingAtTheFrontRenumbersEveryLaterParagraph)
{
    DocTreeItem* a = docAppendParagraph(sect, 0);
    DocTreeItem* b = docAppendParagraph(sect, 0);
    // The new paragraph goes into the cell of the first one. The number of b has to move as well,
    // although b stands in another row and nothing near it was touched.
    DocTreeItem* first = docItemInsertChild(a->biParent, 0, DOClevPARA);
    ASSERT_TRUE(first);
    EXPECT_EQ(docNumberOfParagraph(first), 1);
    EXPECT_EQ(docNumberOfParagraph(a), 2);
    EXPECT_EQ(docNumberOfParagraph(b), 3);
    EXPECT_EQ(a->biNumberInParent, 1);
    EXPECT_FALSE(docItemInsertChild(sect, -1, DOClevPARA)); // a level must follow its parent's
}

// A section moved on by an insertion takes its headers and footers with it,
// and a new item starts where the item before it ends.
TEST_F(TreeFixture, InsertingASectionMovesTheLaterSectionsWithTheirHeaders)
{
    DocTreeItem* para = docAppendParagraph(sect, 0);
    ASSERT_TRUE(para);
    ExternalItem* header = docSectExternalItem(sect, DOCinSECT_HEADER);
    ExternalItem* footer = docSectExternalItem(sect, DOCinLEFT_FOOTER);
    ASSERT_TRUE(header && footer);
    ASSERT_TRUE(docExternalItemMakeParagraph(bd, header, para, 0, -1, DOCinSECT_HEADER));
    ASSERT_TRUE(docExternalItemMakeParagraph(bd, footer, para, 0, -1, DOCinLEFT_FOOTER));
    EXPECT_EQ(header->eiItem->biSectTreeScope.ssSectNr, 0);
    // The new section takes place 0 and pushes the old one to 1. Headers and footers keep the
    // number of their section in their own scope, which has to follow or they would point at the
    // new section.
    ASSERT_TRUE(docItemInsertChild(&bd->bdItem, 0, DOClevSECT));
    EXPECT_EQ(sect->biNumberInParent, 1);
    EXPECT_EQ(header->eiItem->biSectTreeScope.ssSectNr, 1);
    EXPECT_EQ(footer->eiItem->biSectTreeScope.ssSectNr, 1);

    sect->biBelowPosition.lpPage = 3;
    sect->biBelowPosition.lpColumn = 1;
    // The parent's top is set to another page than the end of the section before, so the 3 below
    // can only come from that section.
    bd->bdItem.biTopPosition.lpPage = 0;
    DocTreeItem* after = docItemInsertChild(&bd->bdItem, -1, DOClevSECT);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->biTopPosition.lpPage, 3);
    EXPECT_EQ(after->biTopPosition.lpColumn, 1);
    // Nothing stands before an item put at the front, so it takes the top of its parent. The 2
    // differs from the 3 of the section's end to tell the two sources apart.
    bd->bdItem.biTopPosition.lpPage = 2;
    DocTreeItem* front = docItemInsertChild(&bd->bdItem, 0, DOClevSECT);
    ASSERT_TRUE(front);
    EXPECT_EQ(front->biTopPosition.lpPage, 2);
}

TEST_F(TreeFixture, ManyParagraphsAndLongTextsKeepTheirNumbersAndBytes)
{
    // 40000 is more than a signed 16-bit number can hold, and the 90000 bytes of text below are
    // more than an unsigned one can. Counts, lengths and offsets all have to be wider than that.
    DocTreeItem* last = nullptr;
    for (int i = 0; i < 40000; i++)
        last = docAppendParagraph(sect, 0);
    EXPECT_EQ(sect->biChildren.size(), 40000u);
    EXPECT_EQ(docNumberOfParagraph(last), 40000);

    std::string text;
    for (int i = 0; i < 30000; i++)
        text += "\xE4\xB8\xAD";
    ASSERT_EQ(docParaAppendText(last, text.data(), static_cast<int>(text.size()), 0), 0);
    // The other attribute number forces a second particule. The first text went into the one the
    // paragraph began with, so there are two and not three.
    ASSERT_EQ(docParaAppendText(last, "x", 1, 1), 0);
    ASSERT_EQ(last->biParaParticules.size(), 2u);
    EXPECT_EQ(last->biParaParticules[0].tpStrlen, 90000);
    EXPECT_EQ(last->biParaParticules[1].tpStroff, 90000);
    EXPECT_EQ(last->biParaString, text + "x");
}
// Every item's paragraph count as a count of the whole tree makes it.
void expectCountsOfTheWholeTree(DocTreeItem* root)
{
    // The counts kept by the insertions are noted first, because the recount writes over the same
    // field. The walk uses a list of items still to do, and their order does not matter, since
    // each count is stored with its item.
    std::vector<std::pair<DocTreeItem*, int>> kept;
    std::vector<DocTreeItem*> todo{root};
    while (!todo.empty())
    {
        DocTreeItem* bi = todo.back();
        todo.pop_back();
        kept.push_back({bi, bi->biLeftParagraphs});
        for (DocTreeItem* child : bi->biChildren)
            todo.push_back(child);
    }
    // Counts the whole tree anew; the numbers noted above have to agree with it for every item,
    // not just for the paragraphs.
    docTreeCountParagraphs(root);
    for (const auto& k : kept)
    {
        SCOPED_TRACE(k.first->biLevel);
        EXPECT_EQ(k.second, k.first->biLeftParagraphs);
    }
}

TEST_F(TreeFixture, InsertionsAndSplitsKeepTheParagraphCounts)
{
    // The items are made out of order on purpose. The first row ends up with the new first
    // paragraph and a, the inserted row with d, and the third with b and c, while e is alone in
    // the second section.
    DocTreeItem* a = docAppendParagraph(sect, 0);
    DocTreeItem* b = docAppendParagraph(sect, 0);
    DocTreeItem* c = docAppendParagraph(b, 0); // after b, in b's cell
    DocTreeItem* row = docItemInsertChild(sect, 1, DOClevROW); // an empty row between
    DocTreeItem* cell = docItemInsertChild(row, -1, DOClevCELL);
    DocTreeItem* d = docItemInsertChild(cell, 0, DOClevPARA);
    DocTreeItem* sect2 = docItemInsertChild(&bd->bdItem, -1, DOClevSECT);
    DocTreeItem* e = docAppendParagraph(sect2, 0);
    DocTreeItem* first = docItemInsertChild(a->biParent, 0, DOClevPARA);
    ASSERT_TRUE(c && d && e && first);
    expectCountsOfTheWholeTree(&bd->bdItem);
    // The count at the top of the tree is that of all paragraphs, here 6.
    EXPECT_EQ(bd->bdItem.biLeftParagraphs, 6);
    DocTreeItem* order[] = {first, a, d, b, c, e};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(docNumberOfParagraph(order[i]), i + 1);

    // Splitting a section at its third row moves the first two into a new one.
    DocTreeItem* newBi = nullptr;
    DocTreeItem* oldBi = nullptr;
    // The new section comes before the old one and takes the rows of first, a and d, while b and c
    // stay. The order of the text does not change, so neither may any paragraph number.
    ASSERT_EQ(docItemSplit(&newBi, &oldBi, sect, 2, DOClevSECT), 0);
    EXPECT_EQ(newBi->biChildren.size(), 2u);
    expectCountsOfTheWholeTree(&bd->bdItem);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(docNumberOfParagraph(order[i]), i + 1);
}

TEST_F(TreeFixture, SectionAndRowPropertiesAreEachItemsOwn)
{
    DocTreeItem* para = docAppendParagraph(sect, 0);
    ASSERT_TRUE(para);
    DocTreeItem* row = para->biParent->biParent;
    RowProperties rowDefaults;
    docRowPropertiesInit(&rowDefaults);
    SectProperties sectDefaults;
    sectPropertiesInit(&sectDefaults);
    // Items that never set them read them as made, with no header or footer.
    const DocTreeItem* readOnly = para;
    // A paragraph can be asked for row and section properties too, though it is neither, and it
    // answers with the defaults.
    EXPECT_EQ(readOnly->biRowProperties->rpHeightTwips, rowDefaults.rpHeightTwips);
    EXPECT_EQ(readOnly->biRowProperties->rpCells.size(), 0u);
    EXPECT_EQ(readOnly->biSectProperties->spColumnCount, sectDefaults.spColumnCount);
    for (const ExternalItem& ei : readOnly->biSectExternalItems)
        EXPECT_EQ(ei.eiItem, nullptr);

    // A section split off keeps a copy: changing either leaves the other.
    sect->biSectProperties->spColumnCount = 3;
    row->biRowProperties->rpHeightTwips = 400;
    DocTreeItem* newBi = nullptr;
    DocTreeItem* oldBi = nullptr;
    // A second row, so that the split at row 1 leaves one row on each side.
    ASSERT_TRUE(docAppendParagraph(sect, 0));
    ASSERT_EQ(docItemSplit(&newBi, &oldBi, sect, 1, DOClevSECT), 0);
    EXPECT_EQ(newBi->biSectProperties->spColumnCount, 3);
    newBi->biSectProperties->spColumnCount = 2;
    EXPECT_EQ(oldBi->biSectProperties->spColumnCount, 3);
    // This row went over to the new section with the split, and its own properties must have come
    // along unchanged.
    EXPECT_EQ(row->biRowProperties->rpHeightTwips, 400);

    // An item made again forgets what it held.
    DocTreeItem loose;
    docItemInit(&loose, nullptr, 0, DOClevROW, DOCinBODY);
    loose.biRowProperties->rpHeightTwips = 400;
    // Made a second time without a clean in between: the height of 400 has to be gone.
    docItemInit(&loose, nullptr, 0, DOClevROW, DOCinBODY);
    EXPECT_EQ(loose.biRowProperties->rpHeightTwips, rowDefaults.rpHeightTwips);
    docItemClean(&loose);
}

TEST_F(TreeFixture, SpecialParticulesKeepTheirObjectNumbersOrAreRefused)
{
    // The last two rows stand on either side of the limit: the largest object number is kept, and
    // the next one is refused. A tab has no object, and its -1 must be stored as it is.
    struct Case
    {
        int kind;
        int object;
        bool kept;
    } cases[] = {
        {DOCkindTAB, -1, true},
        {DOCkindNOTE, 0, true},
        {DOCkindFIELDSTART, DOC_MAX_FIELDS - 1, true},
        {DOCkindSHAPE, DOC_MAX_PARTICULE_OBJECT, true},
        {DOCkindSHAPE, DOC_MAX_PARTICULE_OBJECT + 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        DocTreeItem* para = docAppendParagraph(sect, 0);
        ASSERT_TRUE(para);
        // A copy taken before the call. A refused particule must not leave its byte in the text,
        // or the offsets would no longer fit the string.
        std::string text = para->biParaString;
        ASSERT_EQ(docParaAppendSpecial(para, c.kind, 7, c.object), c.kept ? 0 : -1);
        if (!c.kept)
        {
            EXPECT_EQ(para->biParaString, text);
            continue;
        }
        const ParaParticule& tp = para->biParaParticules.back();
        EXPECT_EQ(tp.tpKind, c.kind);
        EXPECT_EQ(tp.tpObjectNumber, c.object);
        EXPECT_EQ(tp.tpTextAttrNr, 7);
    }
}

TEST_F(TreeFixture, TextIsSavedAsOneParticulePerWord)
{
    DocTreeItem* para = docAppendParagraph(sect, 0);
    TextAttribute ta;
    textAttributeInit(&ta);
    // No text: the empty paragraph keeps the particule every paragraph has.
    ASSERT_EQ(docSaveParticules(bd, para, &ta, nullptr, "", 0), 0);
    ASSERT_EQ(para->biParaParticules.size(), 1u);
    // Spaces go with the word before them, so the runs are "ab  ", "cd " and "e", at 0, 4 and 7
    // with lengths 4, 3 and 1. They join without gaps and cover all 8 bytes. The empty particule
    // is used for the first run, or there would be four.
    ASSERT_EQ(docSaveParticules(bd, para, &ta, nullptr, "ab  cd e", 8), 0);
    struct Run
    {
        int stroff, strlen;
    } want[] = {{0, 4}, {4, 3}, {7, 1}};
    ASSERT_EQ(para->biParaParticules.size(), 3u);
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(para->biParaParticules[i].tpStroff, want[i].stroff);
        EXPECT_EQ(para->biParaParticules[i].tpStrlen, want[i].strlen);
        EXPECT_EQ(para->biParaParticules[i].tpKind, DOCkindTEXT);
    }

    // Leading spaces make a particule of their own; a byte map translates.
    DocTreeItem* other = docAppendParagraph(sect, 0);
    // The map is looked up by byte value, so all 256 entries are filled; those that are not small
    // letters map to themselves.
    unsigned char upper[256];
    for (int i = 0; i < 256; i++)
        upper[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - 32 : i);
    ASSERT_EQ(docSaveParticules(bd, other, &ta, upper, "  xy", 4), 0);
    ASSERT_EQ(other->biParaParticules.size(), 2u);
    EXPECT_EQ(other->biParaParticules[0].tpStrlen, 2);
    EXPECT_EQ(other->biParaString, "  XY");

    // A tab at the start moves every other particule on by its byte.
    ASSERT_EQ(docSaveSpecialParticule(bd, para, 1, &ta, DOCkindTAB), 0);
    ASSERT_EQ(para->biParaParticules.size(), 4u);
    EXPECT_EQ(para->biParaParticules[0].tpKind, DOCkindTAB);
    EXPECT_EQ(para->biParaParticules[0].tpStroff, 0);
    // The first word began at 0 and now begins at 1, and the last moves from 7 to 8 in the same
    // way.
    EXPECT_EQ(para->biParaParticules[1].tpStroff, 1);
    EXPECT_EQ(para->biParaParticules[3].tpStroff, 8);
    EXPECT_EQ(para->biParaString, " ab  cd e");

    // Empty particules are made where asked; the string makes room.
    ParaParticule* made = docParaMakeParticules(para, 1, 2);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->tpTextAttrNr, -1);
    EXPECT_EQ(para->biParaParticules.size(), 6u);
    EXPECT_EQ(para->biParaParticules[3].tpStroff, 1);
    // Only makes room; the text itself does not grow. A section has no text to make room for, so
    // the same call on it further down is refused with -1.
    ASSERT_EQ(docParaStringReserve(para, 1000), 0);
    EXPECT_GE(para->biParaString.capacity(), 1000u);
    EXPECT_EQ(docParaStringReserve(sect, 10), -1);
}
} // namespace
