// Adding and removing notes, the trees of external items, and text places
// kept by paragraph number.
#include "Scrivel/docBuf.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

struct NoteFixture : ::testing::Test
{
    DocBuffer* bd = docNewDocument();
    DocTreeItem* sect = docItemInsertChild(&bd->bdItem, -1, DOClevSECT);
    std::vector<DocTreeItem*> paras;
    NoteFixture()
    {
        for (int i = 0; i < 3; i++)
            paras.push_back(docAppendParagraph(sect, 0));
    }
    ~NoteFixture() override { docDocumentFree(bd); }

    // A note with a tree of one paragraph at (paragraph, offset); its index.
    int addNote(int para, int stroff)
    {
        DocNote* dn = nullptr;
        int n = docInsertNote(&dn, bd, paras[para], stroff, 1);
        if (n < 0)
            return n;
        if (!docExternalItemMakeParagraph(bd, &dn->dnExternalItem, paras[para], 0, n,
                                          DOCinFOOTNOTE))
            return -1;
        return n;
    }

    std::vector<std::pair<int, int>> places() const
    {
        std::vector<std::pair<int, int>> out;
        for (const DocNote& dn : bd->bdNotes)
            out.emplace_back(dn.dnParaNr, dn.dnStroff);
        return out;
    }
};

} // namespace

TEST_F(NoteFixture, NotesStayInTheOrderOfTheirReferences)
{
    ASSERT_EQ(addNote(2, 5), 0);
    ASSERT_EQ(addNote(0, 3), 0);
    ASSERT_EQ(addNote(2, 1), 1);
    EXPECT_EQ(places(), (std::vector<std::pair<int, int>>{{1, 3}, {3, 1}, {3, 5}}));
    // Each note's tree still names its own record after the records moved.
    for (size_t i = 0; i < bd->bdNotes.size(); i++)
    {
        DocTreeItem* root = bd->bdNotes[i].dnExternalItem.eiItem;
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->biSectTreeScope.ssNoteIndex, static_cast<int>(i));
        EXPECT_EQ(root->biSectTreeScope.ssInExternalItem, DOCinFOOTNOTE);
        DocNote* dn = nullptr;
        EXPECT_EQ(docParagraphNote(&dn, bd, root->biChildren[0]->biChildren[0]->biChildren[0], 0),
                  static_cast<int>(i));
    }
    EXPECT_EQ(bd->bdNotes[0].dnSectNr, 0);
    // Only body paragraphs hold references.
    DocNote* dn = nullptr;
    DocTreeItem* notePara =
        bd->bdNotes[0].dnExternalItem.eiItem->biChildren[0]->biChildren[0]->biChildren[0];
    testing::internal::CaptureStderr();
    EXPECT_EQ(docInsertNote(&dn, bd, notePara, 0, 1), -1);
    EXPECT_EQ(docInsertNote(&dn, bd, sect, 0, 1), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(bd->bdNotes.size(), 3u);
}

TEST_F(NoteFixture, DeletedNotesAreReusedAndDropFromTheEnd)
{
    ASSERT_EQ(addNote(0, 1), 0);
    ASSERT_EQ(addNote(1, 1), 1);
    ASSERT_EQ(addNote(2, 1), 2);
    ParaParticule tp{};
    tp.tpStroff = 1;
    ASSERT_EQ(docDeleteNote(bd, paras[1], &tp), 0);
    ASSERT_EQ(bd->bdNotes.size(), 3u) << "a record in the middle stays, unused";
    EXPECT_EQ(bd->bdNotes[1].dnParaNr, -1);
    EXPECT_EQ(bd->bdNotes[1].dnExternalItem.eiItem, nullptr);
    // A new reference between the first and the last takes the unused record.
    DocNote* dn = nullptr;
    EXPECT_EQ(docInsertNote(&dn, bd, paras[1], 4, 0), 1);
    EXPECT_EQ(bd->bdNotes.size(), 3u);
    EXPECT_EQ(dn->dnStroff, 4);
    EXPECT_EQ(dn->dnAutoNumber, 0);
    // Deleting the last note drops every unused record before it too.
    tp.tpStroff = 4;
    ASSERT_EQ(docDeleteNote(bd, paras[1], &tp), 0);
    tp.tpStroff = 1;
    ASSERT_EQ(docDeleteNote(bd, paras[2], &tp), 0);
    EXPECT_EQ(bd->bdNotes.size(), 1u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(docDeleteNote(bd, paras[2], &tp), -1) << "no note there";
    testing::internal::GetCapturedStderr();
}

TEST_F(NoteFixture, ExternalTreesNameTheirScope)
{
    ExternalItem ei;
    externalItemInit(&ei);
    DocTreeItem* para = docExternalItemMakeParagraph(bd, &ei, paras[0], 0, -1, DOCinFIRST_FOOTER);
    ASSERT_NE(para, nullptr);
    ASSERT_NE(ei.eiItem, nullptr);
    EXPECT_EQ(ei.eiItem->biLevel, DOClevSECT);
    EXPECT_EQ(ei.eiItem->biParent, nullptr);
    EXPECT_EQ(ei.eiItem->biInExternalItem, DOCinFIRST_FOOTER);
    EXPECT_EQ(ei.eiItem->biSectTreeScope.ssSectNr, 0);
    EXPECT_EQ(ei.eiItem->biSectProperties->spBreakKind, DOCsbkNONE);
    EXPECT_EQ(para->biInExternalItem, DOCinFIRST_FOOTER);
    EXPECT_EQ(ei.eiPageFormattedFor, -1);
    externalItemClean(&ei);
    // The body itself, and a header without a body section, make nothing.
    testing::internal::CaptureStderr();
    EXPECT_EQ(docExternalItemMakeParagraph(bd, &ei, paras[0], 0, -1, DOCinBODY), nullptr);
    EXPECT_EQ(docExternalItemMakeParagraph(bd, &ei, nullptr, 0, -1, DOCinSECT_HEADER), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ei.eiItem, nullptr);
}

TEST(ParaNumberPosition, ShiftsMovePlacesAfterAnEdit)
{
    struct Case
    {
        bool from; // docShiftPositionFrom, else docShiftPositionAfter
        int paraNr, stroff, shift;
        int want;
    } cases[] = {
        {false, 2, 5, 3, 13},  // after the edit: moves
        {false, 2, 10, 3, 10}, // at the edit: stays with After
        {true, 2, 10, 3, 13},  // at the edit: moves with From
        {false, 2, 12, 3, 10}, // before the edit: stays
        {false, 1, 5, 3, 10},  // another paragraph: stays
        {false, 2, 5, -8, 5},  // deleted over: goes to the edit
        {true, 2, 5, -2, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.stroff << " " << c.shift);
        ParaNumberPosition pnp;
        paraNumberPositionInit(&pnp);
        EXPECT_EQ(pnp.pnpParaNr, -1);
        pnp = ParaNumberPosition{2, 10};
        if (c.from)
            docShiftPositionFrom(&pnp, c.paraNr, c.stroff, c.shift);
        else
            docShiftPositionAfter(&pnp, c.paraNr, c.stroff, c.shift);
        EXPECT_EQ(pnp.pnpStroff, c.want);
        EXPECT_EQ(pnp.pnpParaNr, 2);
    }
}
