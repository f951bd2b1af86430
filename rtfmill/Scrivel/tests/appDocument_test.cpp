// The document's share of laying out and printing: which fields are
// refreshed before and after the layout, and when the layout runs again.
#include "Scrivel/appDocument.h"
#include "scrivelTestUtil.h"

#include <ctime>
#include <gtest/gtest.h>

using namespace scriveltest;

namespace
{
std::vector<std::string> texts(const DocTreeItem* bi)
{
    std::vector<std::string> out;
    if (bi->biLevel == DOClevPARA)
    {
        std::string t;
        for (const ParaParticule& tp : bi->biParaParticules)
            if (tp.tpKind == DOCkindTEXT)
                t += bi->biParaString.substr(tp.tpStroff, tp.tpStrlen);
            else if (tp.tpKind == DOCkindTAB)
                t += "\t";
        out.push_back(t);
    }
    for (const DocTreeItem* c : bi->biChildren)
        for (const std::string& s : texts(c))
            out.push_back(s);
    return out;
}

// A layout that puts the document on three pages and counts its runs.
int layoutRuns = 0;
int threePages(AppDocument* ad, DrawingData*)
{
    layoutRuns++;
    ad->adDocument->bdItem.biBelowPosition.lpPage = 2;
    return 0;
}

int failingLayout(AppDocument*, DrawingData*)
{
    return -1;
}

const char* document =
    "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}"
    "{\\levelnumbers\\'01;}}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
    "\\pard{\\listtext 7.\\tab}\\ls1 first\\par\\pard{\\listtext 7.\\tab}\\ls1 second\\par"
    "\\pard of {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt ?}} in "
    "{\\field{\\*\\fldinst PRINTDATE \\\\@ \"yyyy\"}{\\fldrslt never}}\\par}";

TEST(AppDocumentLayout, RefreshesFieldsAroundTheLayout)
{
    AppDocument* ad = appDocumentMake();
    ASSERT_TRUE(ad);
    ad->adDocument = readRtf(document);
    ASSERT_TRUE(ad->adDocument);
    layoutRuns = 0;
    ASSERT_EQ(appDocumentLayoutWithFields(ad, nullptr, threePages), 0);
    // The page count changed after the first layout: the document is laid
    // out again.
    EXPECT_EQ(layoutRuns, 2);
    EXPECT_EQ(texts(&ad->adDocument->bdItem),
              (std::vector<std::string>{"1.\tfirst", "2.\tsecond", "of 3 in never"}));
    layoutRuns = 0;
    ASSERT_EQ(appDocumentLayoutWithFields(ad, nullptr, threePages), 0);
    EXPECT_EQ(layoutRuns, 1);

    // Printing gives the document its print time.
    layoutRuns = 0;
    ASSERT_EQ(appDocumentPrepareToPrint(ad, nullptr, threePages), 0);
    EXPECT_EQ(layoutRuns, 1);
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    std::string year = std::to_string(tm.tm_year + 1900);
    EXPECT_EQ(texts(&ad->adDocument->bdItem)[2], "of 3 in " + year);
    EXPECT_EQ(ad->adDocument->bdProperties.dpPrintTime.tm_year, tm.tm_year);

    EXPECT_EQ(appDocumentLayoutWithFields(ad, nullptr, failingLayout), -1);
    // Freeing takes the list paragraphs out of their trees first.
    ListNumberTreeNode* tree = &ad->adDocument->bdListNumberTrees[1];
    EXPECT_EQ(tree->lntnLeafCount, 2);
    appDocumentFree(ad, nullptr);
}
} // namespace
