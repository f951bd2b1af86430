// Finding in a document: the order in which the trees are searched, the end
// of a search that finds nothing, and bookmarks.
#include "Scrivel/docFind.h"
#include "scrivelTestUtil.h"

#include <gtest/gtest.h>

using namespace scriveltest;

namespace
{
std::string textOf(const DocTreeItem* bi)
{
    std::string t;
    for (const ParaParticule& tp : bi->biParaParticules)
        if (tp.tpKind == DOCkindTEXT)
            t += bi->biParaString.substr(tp.tpStroff, tp.tpStrlen);
    return t;
}

// Writes down every paragraph it is shown; finds the one whose text is wanted.
struct Visits
{
    std::vector<std::string> seen;
    std::string wanted;
};

// Shows what the search expects of its callback: 1 goes on to the next paragraph, 0 ends it with
// the range in dfFoundBegin and dfFoundEnd, a negative value ends it as an error. The range set
// here covers the paragraph's whole string.
int visit(DocFind* df, DocTreeItem* paraBi, DocBuffer*, const DocumentPosition*, void* through)
{
    Visits* v = static_cast<Visits*>(through);
    v->seen.push_back(textOf(paraBi));
    if (v->seen.back() != v->wanted)
        return 1;
    df->dfFoundBegin.dpBi = df->dfFoundEnd.dpBi = paraBi;
    df->dfFoundBegin.dpStroff = 0;
    df->dfFoundEnd.dpStroff = static_cast<int>(paraBi->biParaString.size());
    return 0;
}

// The header and footer stand before the body in the text and the notes inside it, so the order
// expected below comes from the search and not from the file.
const char* document = "{\\rtf1{\\header head\\par}{\\footer foot\\par}"
                       "b1{\\footnote note1\\par}\\par b2\\par b3{\\footnote note2\\par}\\par}";

// Counts from 1: with n as 2 it steps once and gives b2. Running past the last paragraph gives a
// null pointer.
DocTreeItem* bodyParagraph(DocBuffer* bd, int n)
{
    DocumentPosition first;
    if (docItemStartPosition(&first, &bd->bdItem))
        return nullptr;
    DocTreeItem* bi = first.dpBi;
    while (bi && --n > 0)
        bi = docParagraphAfter(bi);
    return bi;
}

TEST(FindInDocument, SearchesBodyHeadersNotesThenTheBodyAgain)
{
    DocBuffer* bd = readRtf(document);
    ASSERT_TRUE(bd);
    Visits v;
    DocSelection ds;
    docSelectionInit(&ds);
    DocumentPosition from = {bodyParagraph(bd, 2), 0};
    ASSERT_TRUE(from.dpBi);
    EXPECT_EQ(docFindInDocument(&ds, &from, bd, visit, &v), 1);
    // Started in b2, the search finishes the body, passes the header, footer and notes, and then
    // takes the whole body again, so b2 and b3 are shown twice. The 1 above says that nothing was
    // found.
    EXPECT_EQ(v.seen, (std::vector<std::string>{"b2", "b3", "head", "foot", "note1", "note2", "b1",
                                                "b2", "b3"}));

    // From a note: the trees after it, then the body from its start.
    v = Visits();
    v.wanted = "foot";
    ExternalItem* note = &bd->bdNotes[0].dnExternalItem;
    DocumentPosition inNote;
    ASSERT_EQ(docItemStartPosition(&inNote, note->eiItem), 0);
    ASSERT_EQ(docFindInDocument(&ds, &inNote, bd, visit, &v), 0);
    // The search stops at foot, before it comes round to note1 again.
    EXPECT_EQ(v.seen,
              (std::vector<std::string>{"note1", "note2", "b1", "b2", "b3", "head", "foot"}));
    EXPECT_EQ(textOf(ds.dsBegin.dpBi), "foot");
    EXPECT_EQ(ds.dsScope.ssInExternalItem, DOCinSECT_FOOTER);
    EXPECT_EQ(ds.dsDirection, 1);
    EXPECT_EQ(docSectExternalItem(bd->bdItem.biChildren[0], DOCinSECT_FOOTER)->eiPageSelectedUpon,
              0);
    docDocumentFree(bd);
}

int failing(DocFind*, DocTreeItem*, DocBuffer*, const DocumentPosition*, void*)
{
    return -7;
}

TEST(FindInDocument, AnErrorOfTheFindFunctionEndsTheSearch)
{
    DocBuffer* bd = readRtf(document);
    ASSERT_TRUE(bd);
    DocSelection ds;
    // A search may have no start position, and the function's own -7 comes back unchanged.
    EXPECT_EQ(docFindInDocument(&ds, nullptr, bd, failing, nullptr), -7);
    DocFind df;
    docFindInit(&df);
    // A section is no place to start, since the search walks paragraphs. The result is -1 and not
    // the -7 of the find function.
    DocumentPosition section = {bd->bdItem.biChildren[0], 0};
    EXPECT_EQ(docFindInTree(&df, bd, &section, failing, nullptr), -1);
    docDocumentFree(bd);
}

TEST(FindBookmark, FindsMarksWhoseEndsShareAParagraph)
{
    // "split" starts in the body and ends in a note. Its ends lie in different trees, so it is not
    // found although the name is there.
    DocBuffer* bd = readRtf("{\\rtf1 one {\\*\\bkmkstart here}mark{\\*\\bkmkend here} two\\par"
                            "{\\*\\bkmkstart split}a{\\footnote b{\\*\\bkmkend split}\\par}\\par"
                            "{\\header {\\*\\bkmkstart top}H{\\*\\bkmkend top}\\par}"
                            "x{\\footnote {\\*\\bkmkstart low}N{\\*\\bkmkend low}\\par}\\par}");
    ASSERT_TRUE(bd);
    DocSelection ds;
    docSelectionInit(&ds);
    ASSERT_EQ(docFindBookmark(&ds, bd, "here", 4), 0);
    EXPECT_EQ(ds.dsBegin.dpBi, ds.dsEnd.dpBi);
    EXPECT_EQ(ds.dsBegin.dpBi->biParaString.substr(ds.dsBegin.dpStroff,
                                                   ds.dsEnd.dpStroff - ds.dsBegin.dpStroff),
              "mark");
    EXPECT_EQ(ds.dsScope.ssInExternalItem, DOCinBODY);
    EXPECT_EQ(docFindBookmark(&ds, bd, "split", 5), 1);
    // The name is compared whole: "her" does not match as the start of "here".
    EXPECT_EQ(docFindBookmark(&ds, bd, "her", 3), 1);
    EXPECT_EQ(docFindBookmark(&ds, bd, "nowhere", 7), 1);
    ASSERT_EQ(docFindBookmark(&ds, bd, "top", 3), 0);
    EXPECT_EQ(ds.dsScope.ssInExternalItem, DOCinSECT_HEADER);
    ASSERT_EQ(docFindBookmark(&ds, bd, "low", 3), 0);
    EXPECT_EQ(ds.dsScope.ssInExternalItem, DOCinFOOTNOTE);
    docDocumentFree(bd);
}
} // namespace
