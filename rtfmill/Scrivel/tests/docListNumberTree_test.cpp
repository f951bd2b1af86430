// List number trees: the numbers of list paragraphs by level, trees that do
// not depend on the order paragraphs enter or leave them, and list labels
// recalculated from them, on hand-made RTF and on RTF written by LibreOffice.
#include "Scrivel/docFieldCalculate.h"
#include "Scrivel/docFieldKind.h"
#include "scrivelTestUtil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <regex>

using namespace scriveltest;

namespace
{
// Enters paragraphs 1, 2, ... at the levels given, in that order.
ListNumberTreeNode treeOf(const std::vector<int>& levels, const std::vector<int>& order)
{
    ListNumberTreeNode root;
    docListNumberTreeNodeInit(&root);
    // Entries of order are zero-based indexes into levels, and paragraph numbers are one higher.
    // Order {1, 0} enters paragraph 2 first and then paragraph 1, so the paragraph number, not the
    // time of entry, carries the place in the document. EXPECT is used because gtest's ASSERT
    // macros need a function that returns void.
    for (int k : order)
        EXPECT_EQ(docListNumberTreeInsertParagraph(&root, levels[k], k + 1), 0) << k;
    return root;
}

// Gives 0 to n-1 ascending. Besides meaning document order, this is the sorted start that
// std::next_permutation needs to run through all orders.
std::vector<int> inOrder(size_t n)
{
    std::vector<int> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = static_cast<int>(i);
    return v;
}

// The tree as text: paragraph or placeholder, leaf count, children.
std::string shape(const ListNumberTreeNode& node)
{
    // Levels {0, 1} give "_/2(1/2(2/1 ) )": a root that is no paragraph, then paragraph 1, whose
    // count of 2 takes in itself and its child, then paragraph 2. A blank follows each child, so
    // expected strings must have it too.
    std::string s = (node.lntnIsParagraph ? std::to_string(node.lntnParagraph) : std::string("_")) +
                    "/" + std::to_string(node.lntnLeafCount);
    if (!node.lntnChildren.empty())
    {
        s += "(";
        for (const ListNumberTreeNode& c : node.lntnChildren)
            s += shape(c) + " ";
        s += ")";
    }
    return s;
}

// Joins the zero-based numbers of levels 0 up to and including level, for instance "0.1" for the
// second level-1 paragraph under the first level-0 one. The array has DLmaxLEVELS entries, so
// level must stay below that. A nonzero result from the lookup becomes "missing", and the array is
// then not read.
std::string numbersOf(const ListNumberTreeNode& root, int level, int paraNr)
{
    int n[DLmaxLEVELS];
    if (docListNumberTreeGetNumbers(n, &root, level, paraNr))
        return "missing";
    std::string s;
    for (int i = 0; i <= level; i++)
        s += (i ? "." : "") + std::to_string(n[i]);
    return s;
}

// Besides plain nesting, these sequences start below level 0, skip levels and climb back, which
// forces placeholders to come and go. Keep them short: the permutation test builds a tree for n!
// orders, 120 for five paragraphs and 720 for six.
const std::vector<std::vector<int>> levelSequences = {
    {0, 1, 1, 0, 1}, {2, 0, 1, 2, 2}, {0, 2, 1, 0, 2, 1}, {1, 1, 0, 2, 0}, {0, 0, 3, 1, 0},
};

TEST(ListNumberTree, NumbersArePlacesAmongSiblingsPerLevel)
{
    const struct
    {
        std::vector<int> levels;
        // The numbers are zero-based places; start values and number styles come in when labels
        // are made. In {2, 1, 2} the first paragraph needs a placeholder at level 1, which takes
        // place 0 there, so the next paragraph gets "0.1" and not "0.0".
        std::vector<std::string> numbers;
    } cases[] = {
        {{0, 0, 0}, {"0", "1", "2"}},
        // Level 1 starts again under each new level-0 paragraph.
        {{0, 1, 1, 0, 1}, {"0", "0.0", "0.1", "1", "1.0"}},
        // A first paragraph at level 2 stands under two placeholders.
        {{2, 0, 1}, {"0.0.0", "1", "1.0"}},
        {{2, 1, 2}, {"0.0.0", "0.1", "0.1.0"}},
        {{0, 2, 1, 2}, {"0", "0.0.0", "0.1", "0.1.0"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.levels));
        ListNumberTreeNode root = treeOf(c.levels, inOrder(c.levels.size()));
        for (size_t k = 0; k < c.levels.size(); k++)
            EXPECT_EQ(numbersOf(root, c.levels[k], static_cast<int>(k) + 1), c.numbers[k]) << k;
        // Placeholders do not count as leaves: {2, 0, 1} needs two of them, yet the root's count
        // is 3.
        EXPECT_EQ(root.lntnLeafCount, static_cast<int>(c.levels.size()));
    }
}

// Paragraphs may enter in any order (an edit inserts one in the middle): the
// tree is always the one of document order.
TEST(ListNumberTree, AnyInsertionOrderGivesTheTreeOfDocumentOrder)
{
    for (const std::vector<int>& levels : levelSequences)
    {
        SCOPED_TRACE(::testing::PrintToString(levels));
        std::string want = shape(treeOf(levels, inOrder(levels.size())));
        std::vector<int> order = inOrder(levels.size());
        // The loop tests before it permutes, so the sorted order is covered too. next_permutation
        // returns false once it wraps round to that order, which ends the loop.
        do
        {
            ASSERT_EQ(shape(treeOf(levels, order)), want) << ::testing::PrintToString(order);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// Children of a removed paragraph must find a new place. With {0, 1, 1, 0, 1}, removing paragraph
// 4 puts paragraph 5 under paragraph 1 after 2 and 3, while removing paragraph 1 leaves a
// placeholder above 2 and 3.
TEST(ListNumberTree, RemovingAParagraphGivesTheTreeWithoutIt)
{
    for (const std::vector<int>& levels : levelSequences)
        for (size_t gone = 0; gone < levels.size(); gone++)
        {
            SCOPED_TRACE(::testing::PrintToString(levels) + " without " + std::to_string(gone));
            ListNumberTreeNode root = treeOf(levels, inOrder(levels.size()));
            ASSERT_EQ(docListNumberTreeRemoveParagraph(&root, static_cast<int>(gone) + 1), 0);
            // The tree to compare with skips the removed paragraph but keeps the numbers of the
            // others, as removal does not renumber the paragraphs behind the gap.
            ListNumberTreeNode want;
            docListNumberTreeNodeInit(&want);
            for (size_t k = 0; k < levels.size(); k++)
                if (k != gone)
                    docListNumberTreeInsertParagraph(&want, levels[k], static_cast<int>(k) + 1);
            EXPECT_EQ(shape(root), shape(want));
        }
    // Removing every paragraph leaves an empty root.
    std::vector<int> levels = {0, 2, 1, 0, 2, 1};
    ListNumberTreeNode root = treeOf(levels, inOrder(levels.size()));
    // The mixed order takes parents away before their children and the reverse. "_/0" also proves
    // that no placeholder stays behind once nothing stands under it.
    for (int k : {3, 1, 6, 2, 5, 4})
        ASSERT_EQ(docListNumberTreeRemoveParagraph(&root, k), 0) << k;
    EXPECT_EQ(shape(root), "_/0");
}

TEST(ListNumberTree, RefusesWhatItCannotHold)
{
    // Paragraph 2 is already in the tree at level 1, so the insertion at level 0 below is refused
    // for its number, whatever the level. Paragraph 3 is new, so there the level alone is the
    // reason.
    ListNumberTreeNode root = treeOf({0, 1}, {0, 1});
    EXPECT_EQ(docListNumberTreeInsertParagraph(&root, 0, 2), -1); // already there
    EXPECT_EQ(docListNumberTreeInsertParagraph(&root, 9, 3), -1);
    EXPECT_EQ(docListNumberTreeInsertParagraph(&root, -1, 3), -1);
    EXPECT_EQ(docListNumberTreeRemoveParagraph(&root, 7), -1);
    EXPECT_EQ(numbersOf(root, 0, 7), "missing");
    // The refused calls must leave the tree as it was, with no placeholders or raised counts.
    EXPECT_EQ(shape(root), "_/2(1/2(2/1 ) )");
    std::vector<ListNumberTreeNode> trees;
    EXPECT_EQ(docListNumberTreeGrow(&trees, 3), 0);
    EXPECT_EQ(trees.size(), 3u);
    // Asking for fewer trees than there are succeeds and drops none.
    EXPECT_EQ(docListNumberTreeGrow(&trees, 2), 0);
    EXPECT_EQ(trees.size(), 3u);
}

// Particules of other kinds, such as the start of a field, add nothing, so a label shows up as its
// plain text. A tab is a particule of its own kind and is written here as "\t".
std::string paraText(const DocTreeItem* bi)
{
    std::string t;
    for (const ParaParticule& tp : bi->biParaParticules)
        if (tp.tpKind == DOCkindTEXT)
            t += bi->biParaString.substr(tp.tpStroff, tp.tpStrlen);
        else if (tp.tpKind == DOCkindTAB)
            t += "\t";
    return t;
}

// Walks depth first, adding an item before its children, so paragraphs come out in document order,
// those in table cells included. The pointers belong to the document and are dead after
// docDocumentFree.
void collect(DocTreeItem* bi, std::vector<DocTreeItem*>* out)
{
    if (bi->biLevel == DOClevPARA)
        out->push_back(bi);
    for (DocTreeItem* c : bi->biChildren)
        collect(c, out);
}

std::vector<std::string> texts(DocBuffer* bd)
{
    std::vector<DocTreeItem*> paras;
    collect(&bd->bdItem, &paras);
    std::vector<std::string> out;
    for (const DocTreeItem* p : paras)
        out.push_back(paraText(p));
    return out;
}

// Every list label of the body becomes "?", as a document read without them
// would show before its labels are calculated.
void blankLabels(DocBuffer* bd)
{
    std::vector<DocTreeItem*> paras;
    collect(&bd->bdItem, &paras);
    for (DocTreeItem* p : paras)
        for (size_t i = 0; i < p->biParaParticules.size(); i++)
        {
            // Replacing a field's contents can change the particules, so the element is fetched
            // anew and the size read again on each round; tp must not be used after the
            // replacement. tpObjectNumber is taken as an index into bdFields only once the kind is
            // known to be a field start.
            const ParaParticule& tp = p->biParaParticules[i];
            if (tp.tpKind == DOCkindFIELDSTART &&
                bd->bdFields[tp.tpObjectNumber].dfKind == DOCfkLISTTEXT)
            {
                ASSERT_EQ(docFieldReplaceContents(bd, p, static_cast<int>(i), "?"), 0);
            }
        }
}

// Levels 0 to 2 of list 7 give labels like "1.", "a)" and "1.a.I". List 8 puts a blank after its
// label instead of a tab. Overrides 1 and 3 both use list 7, but 3 starts at 5, so its paragraphs
// are numbered apart: 5, 6 beside 1, 2.
const char* listTables =
    "{\\*\\listtable{\\list\\listtemplateid1"
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
    "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}}"
    "{\\listlevel\\levelnfc1\\levelstartat1{\\leveltext\\'05\\'00.\\'01.\\'02;}"
    "{\\levelnumbers\\'01\\'03\\'05;}}\\listid7}"
    "{\\list{\\listlevel\\levelnfc0\\levelfollow1{\\leveltext\\'02\\'00:;}{\\levelnumbers\\'01;}}"
    "\\listid8}}"
    "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid8\\listoverridecount0\\ls2}"
    "{\\listoverride\\listid7\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat5}"
    "\\ls3}}";

// The labels a document carries are wrong on purpose: the recalculation
// gives every list paragraph the number its tree gives.
TEST(ListText, RecalculationNumbersListParagraphsFromTheirTrees)
{
    const struct
    {
        const char* name;
        std::string body;
        // Expected text with labels. In "deepFirst", x at level 2 stands under two placeholders,
        // and these count as first at their levels, giving "1.a.I"; y is then second at level 1,
        // "b)", and z second at level 0, "2.".
        std::vector<std::string> paragraphs;
    } cases[] = {
        {"nested",
         "\\pard{\\listtext 9.\\tab}\\ls1 one\\par\\pard{\\listtext 9.\\tab}\\ls1\\ilvl1 a\\par"
         "\\pard{\\listtext 9.\\tab}\\ls1\\ilvl1 b\\par\\pard{\\listtext 9.\\tab}\\ls1 two\\par"
         "\\pard{\\listtext 9.\\tab}\\ls1\\ilvl1 c\\par",
         {"1.\tone", "a)\ta", "b)\tb", "2.\ttwo", "a)\tc"}},
        {"deepFirst",
         "\\pard{\\listtext 9.\\tab}\\ls1\\ilvl2 x\\par\\pard{\\listtext 9.\\tab}\\ls1\\ilvl1 "
         "y\\par"
         "\\pard{\\listtext 9.\\tab}\\ls1 z\\par",
         {"1.a.I\tx", "b)\ty", "2.\tz"}},
        {"otherParagraphsBetween",
         "\\pard{\\listtext 9.\\tab}\\ls1 x\\par\\pard plain\\par\\pard{\\listtext 9.\\tab}\\ls1 "
         "y\\par",
         {"1.\tx", "plain", "2.\ty"}},
        {"overrideRestartsAtFiveAndCountsApart",
         "\\pard{\\listtext 9.\\tab}\\ls1 x\\par\\pard{\\listtext 9.\\tab}\\ls3 y\\par"
         "\\pard{\\listtext 9.\\tab}\\ls3 z\\par\\pard{\\listtext 9.\\tab}\\ls1 w\\par",
         {"1.\tx", "5.\ty", "6.\tz", "2.\tw"}},
        {"followedByABlank",
         "\\pard{\\listtext 9.\\tab}\\ls2 x\\par\\pard{\\listtext 9.\\tab}\\ls2 y\\par",
         {"1: x", "2: y"}},
        {"inATable",
         "\\trowd\\cellx2000\\cellx4000\\pard\\intbl{\\listtext 9.\\tab}\\ls1 x\\cell"
         "\\pard\\intbl{\\listtext 9.\\tab}\\ls1 y\\cell\\row\\pard{\\listtext 9.\\tab}\\ls1 "
         "z\\par",
         {"1.\tx", "2.\ty", "3.\tz"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DocBuffer* bd = readRtf(std::string("{\\rtf1") + listTables + c.body + "}");
        ASSERT_TRUE(bd);
        // The result is a flag, not a count: "nested" has five labels put right and still expects
        // 1. It is set back to 0 before the second pass so that the first pass's value cannot be
        // mistaken for a new change.
        int changed = 0;
        ASSERT_EQ(docRecalculateTextLevelFields(&changed, bd, &bd->bdItem, FIELDdoLISTTEXT, -1), 0);
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(texts(bd), c.paragraphs);
        // A second pass finds nothing to change.
        changed = 0;
        docRecalculateTextLevelFields(&changed, bd, &bd->bdItem, FIELDdoLISTTEXT, -1);
        EXPECT_EQ(changed, 0);
        docDocumentFree(bd);
    }
}

// A level's number may have a look of its own; what follows it does not
// take the underline.
TEST(ListText, LabelsTakeTheLookOfTheirLevel)
{
    // The first list sets bold and underline and is followed by a tab; the second sets underline
    // and is followed by a blank.
    const char* tables =
        "{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\b\\ul{\\leveltext\\'02\\'00.;}"
        "{\\levelnumbers\\'01;}}\\listid1}"
        "{\\list{\\listlevel\\levelnfc0\\levelfollow1\\ul{\\leveltext\\'02\\'00.;}"
        "{\\levelnumbers\\'01;}}\\listid2}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}";
    for (int follow : {0, 1})
    {
        SCOPED_TRACE(follow);
        std::string ls = follow ? "\\ls2" : "\\ls1";
        DocBuffer* bd = readRtf(std::string("{\\rtf1") + tables + "\\pard{\\listtext 9.\\tab}" + ls +
                                " x\\par}");
        ASSERT_TRUE(bd);
        // Both rounds look at the first list, whichever one the paragraph uses. The mask tells
        // which properties the level sets itself: bold and underline are there, font size is not.
        const ListLevel* level = &bd->bdLists[0].dlLevels[0];
        EXPECT_TRUE(propMaskIsSet(&level->dllTextAttributeMask, TAprop_TEXTUNDERLINED));
        EXPECT_EQ(propMaskIsSet(&level->dllTextAttributeMask, TAprop_FONTBOLD), 1);
        EXPECT_FALSE(propMaskIsSet(&level->dllTextAttributeMask, TAprop_FONTSIZE));
        int changed = 0;
        ASSERT_EQ(docRecalculateTextLevelFields(&changed, bd, &bd->bdItem, FIELDdoLISTTEXT, -1), 0);
        std::vector<DocTreeItem*> paras;
        collect(&bd->bdItem, &paras);
        EXPECT_EQ(texts(bd)[0], follow ? "1. x" : "1.\tx");
        // Taken after the recalculation, which replaces the label's particules. The label is
        // expected at index 1 and what separates it from the paragraph's text at index 2.
        const std::vector<ParaParticule>& parts = paras[0]->biParaParticules;
        ASSERT_GE(parts.size(), 4u);
        TextAttribute label, separator;
        docGetTextAttribute(&label, bd, parts[1].tpTextAttrNr);
        docGetTextAttribute(&separator, bd, parts[2].tpTextAttrNr);
        EXPECT_EQ(paras[0]->biParaString.substr(parts[1].tpStroff, parts[1].tpStrlen), "1.");
        EXPECT_EQ(label.taTextIsUnderlined, 1u);
        EXPECT_EQ(separator.taTextIsUnderlined, 0u);
        // A tab is a particule of its own kind, while the blank is ordinary text; neither may be
        // underlined, though the label is.
        EXPECT_EQ(parts[2].tpKind, follow ? DOCkindTEXT : DOCkindTAB);
        docDocumentFree(bd);
    }
}

// LibreOffice writes the labels it shows as list text. Read without them, the
// labels come from the number trees and are what LibreOffice shows (its text
// export of lists.fodt). lists.rtf was written once from lists.fodt with
// "soffice --headless --convert-to rtf" (LibreOffice 7.4).
TEST(ListText, LibreOfficeListNumbersComeOutAsLibreOfficeShowsThem)
{
    // "Steps" and "Notes" carry no label. "Weigh" goes on with 1.3 after the deeper a) and b), and
    // "Notes" is followed by a list with its own count. The checks further down rely on these
    // indexes.
    const std::vector<std::string> shown = {"Steps",      "1.\tPrepare", "1.1.\tWash",  "1.2.\tCut",
                                            "a)\tOnions", "b)\tGarlic",  "1.3.\tWeigh", "2.\tCook",
                                            "2.1.\tHeat", "3.\tServe",   "Notes",       "i)\tFresh",
                                            "ii)\tHot",   "iii)\tQuick", "iv)\tCheap"};
    std::string rtf = readFile(testData("lists/lists.rtf"));
    ASSERT_NE(rtf.find("LibreOffice"), std::string::npos);
    // LibreOffice puts blanks in front of its labels.
    DocBuffer* bd = readRtf(rtf);
    ASSERT_TRUE(bd);
    std::vector<std::string> read = texts(bd);
    ASSERT_EQ(read.size(), shown.size());
    // Compares just the part before the tab. For a paragraph without a tab, find gives npos and
    // substr the whole text.
    for (size_t i = 0; i < shown.size(); i++)
        EXPECT_NE(read[i].find(shown[i].substr(0, shown[i].find('\t'))), std::string::npos) << i;
    docDocumentFree(bd);

    // The match ends at the first closing brace, so it relies on label groups that hold no inner
    // group. The check after it makes sure that no list text is left to read labels from.
    std::string bare = std::regex_replace(rtf, std::regex("\\{\\\\listtext[^}]*\\}"), "");
    ASSERT_EQ(bare.find("listtext"), std::string::npos);
    bd = readRtf(bare);
    ASSERT_TRUE(bd);
    // No recalculation has been asked for yet: reading alone must supply the labels. They are then
    // blanked so that the explicit recalculation has something to restore.
    EXPECT_EQ(texts(bd), shown);
    blankLabels(bd);
    // The tab is gone as well, since it is part of the field's contents along with the number.
    EXPECT_EQ(texts(bd)[1], "?Prepare");
    int changed = 0;
    ASSERT_EQ(docRecalculateTextLevelFields(&changed, bd, &bd->bdItem, FIELDdoLISTTEXT, -1), 0);
    EXPECT_EQ(texts(bd), shown);

    // "Wash" leaves its list: "Cut" and "Weigh" move up.
    std::vector<DocTreeItem*> paras;
    collect(&bd->bdItem, &paras);
    // The paragraph stays in the document without a list, so the indexes of the others hold. "Cut"
    // goes from 1.2 to 1.1 and "Weigh" from 1.3 to 1.2, while "Onions" is still first under "Cut"
    // and keeps "a)".
    ASSERT_EQ(docRemoveParagraphFromList(paras[2], bd), 0);
    EXPECT_EQ(paras[2]->biParaProperties.ppListOverride, 0);
    docRecalculateTextLevelFields(&changed, bd, &bd->bdItem, FIELDdoLISTTEXT, -1);
    std::vector<std::string> after = texts(bd);
    EXPECT_EQ(after[3], "1.1.\tCut");
    EXPECT_EQ(after[6], "1.2.\tWeigh");
    EXPECT_EQ(after[4], "a)\tOnions");
    docDocumentFree(bd);
}
} // namespace
