// Lists, styles, headers and tables inside cells: the numbers and labels made
// from the list tables, character styles, and the trees the reader builds.
#include "Scrivel/docFieldCalculate.h"
#include "Scrivel/docFieldKind.h"
#include "scrivelTestUtil.h"

#include <gtest/gtest.h>

using namespace scriveltest;

namespace
{
// Builds the visible text from the particules, not from the raw string. Text particules add their
// slice of biParaString and each tab particule adds one "\t"; other kinds add nothing, which is
// why a paragraph with two note references after its x reads back as plain "x".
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

// Walks depth first, so paragraphs come out in document order, those of nested tables included. It
// appends without clearing out. Headers, footers and notes hang in trees that biChildren does not
// reach, so callers pass those roots separately.
void collect(const DocTreeItem* bi, std::vector<std::string>* out)
{
    if (bi->biLevel == DOClevPARA)
        out->push_back(paraText(bi));
    for (const DocTreeItem* c : bi->biChildren)
        collect(c, out);
}

// Reads, collects and frees in one go, so nothing of the document outlives the call. A refused
// document gives the single entry "<refused>", which turns a reader failure into an ordinary
// mismatch instead of a null access.
std::vector<std::string> paragraphs(const std::string& rtf)
{
    std::vector<std::string> out;
    DocBuffer* bd = readRtf(rtf);
    if (!bd)
        return {"<refused>"};
    collect(&bd->bdItem, &out);
    docDocumentFree(bd);
    return out;
}

TEST(ListNumbers, FormatsEachNumberStyle)
{
    // Letters count on past Z as a two-place number: 28 is 26 + 2, so "AB". Zero has no letter and
    // gives "+". Style 22 pads to two figures, 23 gives a middle dot in UTF-8 whatever the value,
    // and 255 gives an empty label yet still succeeds.
    const struct
    {
        int value, style;
        const char* text;
    } cases[] = {{3, 0, "3"},      {4, 1, "IV"},        {4, 2, "iv"},  {28, 3, "AB"}, {28, 4, "ab"},
                 {0, 3, "+"},      {7, 22, "07"},       {1, 23, "\xC2\xB7"}, {5, 255, ""},
                 {5, 33, "(5)"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " in style " + std::to_string(c.style));
        std::string out;
        // The call reports through its return code, so success is checked apart from the text;
        // without that, the empty text of style 255 would look the same as a failure.
        EXPECT_EQ(docListLevelFormatNumber(out, c.value, c.style), 0);
        EXPECT_EQ(out, c.text);
    }
    std::string out;
    EXPECT_EQ(docListLevelFormatNumber(out, 0, 1), -1); // no Roman zero
}

TEST(ListNumbers, LevelsRestartUnderEachParentAndPlaceholdersStandFirst)
{
    ListOverride lo;
    docListOverrideInit(&lo);
    // One first number per level, indexed from 0. Counting starts from these values, so a level
    // entered for the first time shows 1 here.
    int start[DLmaxLEVELS] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Left without a value: the first result cannot rest on what n held before, so the call has to
    // fill in the levels above the paragraph's own as well.
    int n[DLmaxLEVELS];
    // A first paragraph at level 2 stands under first numbers of levels 0 and 1.
    ASSERT_EQ(docListNumberParagraph(n, &lo, start, 2, nullptr), 0);
    EXPECT_EQ((std::vector<int>{n[0], n[1], n[2]}), (std::vector<int>{1, 1, 1}));
    // Traced from 1.1.1: a paragraph at level 0 gives 2, then two at level 1 give 2.1 and 2.2.
    docListNumberParagraph(n, &lo, start, 0, nullptr);
    docListNumberParagraph(n, &lo, start, 1, nullptr);
    docListNumberParagraph(n, &lo, start, 1, nullptr);
    EXPECT_EQ((std::vector<int>{n[0], n[1]}), (std::vector<int>{2, 2}));
    // Level 0 moves on to 3, and the next paragraph at level 1 starts again at 1 rather than going
    // on to 3.3.
    docListNumberParagraph(n, &lo, start, 0, nullptr);
    docListNumberParagraph(n, &lo, start, 1, nullptr);
    EXPECT_EQ((std::vector<int>{n[0], n[1]}), (std::vector<int>{3, 1}));
    // Levels run from 0 to 8, so 9 is the first one refused.
    EXPECT_EQ(docListNumberParagraph(n, &lo, start, 9, nullptr), -1);
}

// In a level text the first byte is a length and a byte below 9 stands for the number of that
// level: '02 '00 . means two characters, the level 0 number and a dot. The \\levelnumbers bytes
// give the places of those numbers, counted from 1. Override 1 is list 7 as it stands, 3 is list 7
// starting at 5, 2 and 4 are bullet lists. Override 4 is written before 3, so order in the table
// must not matter. The character -3913 is 65536 - 3913 = 0xF0B7.
const char* listTables =
    "{\\*\\listtable{\\list\\listtemplateid1"
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
    "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}}"
    "{\\listlevel\\levelnfc1\\levelstartat1{\\leveltext\\'05\\'00.\\'01.\\'02;}{\\levelnumbers\\'01\\'03\\'05;}}"
    "\\listid7}"
    "{\\list{\\listlevel\\levelnfc23\\levelfollow1{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}}\\listid8}"
    "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}}\\listid9}}"
    "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid8\\listoverridecount0\\ls2}{\\listoverride\\listid9\\ls4}"
    "{\\listoverride\\listid7\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat5}\\ls3}}";

// The body is placed after the shared list tables, and the expected paragraphs include label,
// separator and text. The name becomes part of the test's name, so it has to be unique and made of
// letters, digits or underscores.
struct ListCase
{
    const char* name;
    std::string body;
    std::vector<std::string> paragraphs;
};

// Holds no state; it exists because TEST_P needs a fixture class that carries the parameter type.
class ListLabelTest : public ::testing::TestWithParam<ListCase>
{
};

// The labels are expected as part of the paragraph's own text: for "\\ls1 one" the reader has to
// put "1." and a tab in front of "one", though the body never wrote them.
TEST_P(ListLabelTest, LabelsComeFromTheListTables)
{
    EXPECT_EQ(paragraphs(std::string("{\\rtf1") + listTables + GetParam().body + "}"),
              GetParam().paragraphs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListLabelTest,
    ::testing::Values(
        ListCase{"numberedWithSublevels",
                 "\\pard\\ls1 one\\par\\pard\\ls1\\ilvl1 a\\par\\pard\\ls1\\ilvl1 b\\par"
                 "\\pard\\ls1 two\\par\\pard\\ls1\\ilvl1 c\\par",
                 {"1.\tone", "a)\ta", "b)\tb", "2.\ttwo", "a)\tc"}},
        ListCase{"placeholdersOfEveryLevel",
                 "\\pard\\ls1 x\\par\\pard\\ls1\\ilvl1 y\\par\\pard\\ls1\\ilvl2 z\\par",
                 {"1.\tx", "a)\ty", "1.a.I\tz"}},
        ListCase{"bulletFollowedByABlank", "\\pard\\ls2 x\\par", {"\xE2\x80\xA2 x"}},
        // Symbol's bullet as the bullet fonts have.
        ListCase{"symbolFontBullet", "\\pard\\ls4 x\\par", {"\xE2\x80\xA2\tx"}},
        ListCase{"overrideStartsAtFive", "\\pard\\ls3 x\\par\\pard\\ls3 y\\par", {"5.\tx", "6.\ty"}},
        ListCase{"documentLabelKept", "\\pard{\\listtext 9.\\tab}\\ls1 x\\par\\pard\\ls1 y\\par",
                 {"9.\tx", "2.\ty"}},
        ListCase{"missingOverrideLeavesTheText", "\\pard\\ls9 x\\par\\pard\\ls0 y\\par", {"x", "y"}},
        ListCase{"overridesAreCountedApart", "\\pard\\ls1 x\\par\\pard\\ls3 y\\par\\pard\\ls1 z\\par",
                 {"1.\tx", "5.\ty", "2.\tz"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Headers, footers and notes number their lists apart from the body and
// from each other; recalculation replaces the labels the document carries.
TEST(ListLabels, HeadersFootersAndNotesAreNumberedInTreesOfTheirOwn)
{
    // The carried labels 7., 9., 4. and 8. agree with none of the expected ones, so a right result
    // can come from the recalculation alone.
    DocBuffer* bd = readRtf(
        std::string("{\\rtf1") + listTables +
        "{\\header\\pard{\\listtext 7.\\tab}\\ls1 h1\\par\\pard{\\listtext 7.\\tab}\\ls1 h2\\par}"
        "{\\footer\\pard{\\listtext 9.\\tab}\\ls1 f\\par}"
        "\\pard\\ls1 b1\\par\\pard\\ls1 b2\\par"
        "\\pard x{\\chftn{\\footnote\\pard{\\listtext 4.\\tab}\\ls1 n1\\par"
        "\\pard{\\listtext 4.\\tab}\\ls1\\ilvl1 n2\\par}}"
        "{\\chftn{\\footnote\\pard{\\listtext 8.\\tab}\\ls1 m\\par}}\\par}");
    ASSERT_TRUE(bd);
    int changed = 0;
    ASSERT_EQ(docRecalculateDocumentFields(&changed, bd, FIELDdoLISTTEXT), 0);
    // A flag and not a count: several labels are replaced, yet the value is 1.
    EXPECT_EQ(changed, 1);
    std::vector<std::string> body, header, footer, note1, note2;
    collect(&bd->bdItem, &body);
    const DocTreeItem* sect = bd->bdItem.biChildren[0];
    // Slot 0 holds the \\header tree and slot 4 the \\footer tree of the section.
    collect(sect->biSectExternalItems[0].eiItem, &header);
    collect(sect->biSectExternalItems[4].eiItem, &footer);
    ASSERT_EQ(bd->bdNotes.size(), 2u);
    collect(bd->bdNotes[0].dnExternalItem.eiItem, &note1);
    collect(bd->bdNotes[1].dnExternalItem.eiItem, &note2);
    EXPECT_EQ(body, (std::vector<std::string>{"1.\tb1", "2.\tb2", "x"}));
    EXPECT_EQ(header, (std::vector<std::string>{"1.\th1", "2.\th2"}));
    EXPECT_EQ(footer, (std::vector<std::string>{"1.\tf"}));
    EXPECT_EQ(note1, (std::vector<std::string>{"1.\tn1", "a)\tn2"}));
    EXPECT_EQ(note2, (std::vector<std::string>{"1.\tm"}));
    // The body's number trees are the body's alone.
    EXPECT_EQ(bd->bdListNumberTrees[1].lntnLeafCount, 2);
    // Cleared so that the 1 from the first pass cannot pass for a new change. A second pass over
    // labels already right has to leave them alone.
    changed = 0;
    ASSERT_EQ(docRecalculateDocumentFields(&changed, bd, FIELDdoLISTTEXT), 0);
    EXPECT_EQ(changed, 0);
    docDocumentFree(bd);
}

// Every word of a list, its levels and its overrides is kept.
TEST(ListTable, KeepsEveryWordOfListsLevelsAndOverrides)
{
    // The first level sets each of its words, several as bare words such as \\levellegal that then
    // read as 1. The second sets only \\levelnorestart0, which shows that an explicit 0 switches
    // the property off and that the rest fall back to their defaults.
    DocBuffer* bd = readRtf(
        "{\\rtf1{\\*\\listtable{\\list\\listtemplateid1\\listrestarthdn\\liststyleid7"
        "{\\listlevel\\levelnfc0\\levellegal\\levelnorestart1\\levelpicture3\\fbias1"
        "\\leveltemplateid99\\levelold\\levelprev\\levelprevspace\\levelindent20\\levelspace30"
        "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnorestart0{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}}"
        "{\\listname Outline;}{\\*\\liststylename Numbered;}\\listid5}}"
        "{\\*\\listoverridetable{\\listoverride\\listid5\\listoverridecount2\\ls1}}x\\par}");
    ASSERT_TRUE(bd);
    ASSERT_EQ(bd->bdLists.size(), 1u);
    const DocumentList* dl = &bd->bdLists[0];
    EXPECT_EQ(dl->dlListName, "Outline");
    EXPECT_EQ(dl->dlListStyleName, "Numbered");
    EXPECT_EQ(dl->dlListStyleID, 7);
    EXPECT_EQ(dl->dlRestartPerSection, 1);
    ASSERT_EQ(dl->dlLevels.size(), 2u);
    const ListLevel* set = &dl->dlLevels[0];
    EXPECT_EQ((std::vector<int>{set->dllIsLegal, set->dllNoRestart, set->dllPictureNumber,
                                set->dllFBias, set->dllTemplateID, set->dllOld, set->dllPrev,
                                set->dllPrevSpace, set->dllIndent, set->dllSpace}),
              (std::vector<int>{1, 1, 3, 1, 99, 1, 1, 1, 20, 30}));
    // Defaults differ by field: 255 stands for no picture and -1 for no template, since 0 could be
    // a real number for either.
    const ListLevel* plain = &dl->dlLevels[1];
    EXPECT_EQ((std::vector<int>{plain->dllIsLegal, plain->dllNoRestart, plain->dllPictureNumber,
                                plain->dllTemplateID}),
              (std::vector<int>{0, 0, 255, -1}));
    // Overrides sit at the index of their \\ls number. Number 1 therefore needs a list of at least
    // two, with slot 0 in front.
    ASSERT_GE(bd->bdListOverrides.size(), 2u);
    // The count is kept as written, 2, although no \\lfolevel group follows it.
    EXPECT_EQ(bd->bdListOverrides[1].loOverrideCount, 2);
    docDocumentFree(bd);
}

// A level that does not start again counts on under each new item above it;
// legal numbering shows the levels above in Arabic figures. The labels the
// reader makes and those a recalculation makes agree.
TEST(ListLabels, NoRestartAndLegalLevelsNumberAsTheOfficeSuiteDoes)
{
    // List 1 has Roman items over Arabic ones marked \\levelnorestart1. List 2 has Roman items
    // over lettered ones marked \\levellegal, whose text shows both levels.
    const std::string lists =
        "{\\*\\listtable{\\list"
        "{\\listlevel\\levelnfc1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnfc0\\levelnorestart1{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}}"
        "\\listid1}"
        "{\\list{\\listlevel\\levelnfc1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnfc4\\levellegal"
        "{\\leveltext\\'04\\'00.\\'01);}{\\levelnumbers\\'01\\'03;}}"
        "\\listid2}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}";
    // The first argument is pasted behind \\ls, so "1\\ilvl1" gives \\ls1\\ilvl1 and selects
    // override and level together.
    auto item = [](const char* ls, const char* text)
    { return std::string("\\pard\\ls") + ls + " " + text + "\\par"; };
    // In noRestart the second level has reached 2 when A2 arrives, so the item under A2 is 3 and
    // not 1. In legal the parent prints II for itself, but its number inside the sublabel becomes
    // 2, giving "2.a)"; the sublevel's own letter is left as it is.
    const struct
    {
        const char* name;
        std::string body;
        std::vector<std::string> labels;
    } cases[] = {
        {"noRestart",
         item("1", "A1") + item("1\\ilvl1", "B1") + item("1\\ilvl1", "B2") + item("1", "A2") +
             item("1\\ilvl1", "NoRestB1"),
         {"I.\tA1", "1.\tB1", "2.\tB2", "II.\tA2", "3.\tNoRestB1"}},
        {"legal",
         item("2", "A1") + item("2", "A2") + item("2\\ilvl1", "B1") + item("2\\ilvl1", "B2"),
         {"I.\tA1", "II.\tA2", "2.a)\tB1", "2.b)\tB2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string rtf = "{\\rtf1" + lists + c.body + "}";
        EXPECT_EQ(paragraphs(rtf), c.labels);
        // Read a second time because paragraphs() has already freed the document it made.
        DocBuffer* bd = readRtf(rtf);
        ASSERT_TRUE(bd);
        // Labels the document would carry, made again from the number trees.
        int changed = 0;
        ASSERT_EQ(docRecalculateDocumentFields(&changed, bd, FIELDdoLISTTEXT), 0);
        std::vector<std::string> again;
        collect(&bd->bdItem, &again);
        EXPECT_EQ(again, c.labels);
        docDocumentFree(bd);
    }
}

// Each case carries its own labels, and the result must equal them even after a recalculation. The
// restart thus has to be held in the number trees and not just in the text that was read.
TEST(ListLabels, ALabelOfTheFirstNumberStartsTheListAgain)
{
    // The office suite writes lists of one list style under one override and
    // their restart only in the label; labels that count on keep counting.
    struct Case
    {
        const char* name;
        std::string body;
        std::vector<std::string> labels;
    };
    // The label goes into \\listtext, and the second argument follows \\ls, so it may add a level
    // as in "1\\ilvl1".
    auto item = [](const char* label, const char* more, const char* text)
    {
        return std::string("\\pard{\\listtext ") + label + "\\tab}\\ls" + more + " " + text + "\\par";
    };
    // A paragraph outside the list. It does not end the list by itself: in countsOn the numbers
    // run on across it.
    const std::string between = "\\pard p\\par";
    // In startsAtFive the override begins at 5, so a label "5." is its first number and starts it
    // again where "1." would do so for override 1. In oneRestartLeavesTheOtherOverride the second
    // "1." resets override 1, while override 3 goes on from 5 to 6.
    const Case cases[] = {
        {"restart", item("1.", "1", "a") + item("2.", "1", "b") + between + item("1.", "1", "c") +
                        item("2.", "1", "d"),
         {"1.\ta", "2.\tb", "p", "1.\tc", "2.\td"}},
        {"countsOn", item("1.", "1", "a") + between + item("2.", "1", "b") + item("3.", "1", "c"),
         {"1.\ta", "p", "2.\tb", "3.\tc"}},
        {"subLevelsStartUnderTheirItem",
         item("1.", "1", "a") + item("a)", "1\\ilvl1", "x") + item("2.", "1", "b") +
             item("a)", "1\\ilvl1", "y") + item("b)", "1\\ilvl1", "z"),
         {"1.\ta", "a)\tx", "2.\tb", "a)\ty", "b)\tz"}},
        {"startsAtFive", item("5.", "3", "a") + item("6.", "3", "b") + between + item("5.", "3", "c"),
         {"5.\ta", "6.\tb", "p", "5.\tc"}},
        {"oneRestartLeavesTheOtherOverride",
         item("1.", "1", "a") + item("5.", "3", "b") + item("1.", "1", "c") + item("6.", "3", "d"),
         {"1.\ta", "5.\tb", "1.\tc", "6.\td"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DocBuffer* bd = readRtf(std::string("{\\rtf1") + listTables + c.body + "}");
        ASSERT_TRUE(bd);
        int changed = 0;
        EXPECT_EQ(docRecalculateDocumentFields(&changed, bd, FIELDdoLISTTEXT), 0);
        std::vector<std::string> body;
        collect(&bd->bdItem, &body);
        EXPECT_EQ(body, c.labels);
        docDocumentFree(bd);
    }

    // More restarts than a document may hold lists: the document is read
    // whole, the lists past the limit counting on.
    std::string many;
    // Each of the 33000 rounds adds a list item labelled "1." and a plain paragraph, so the
    // document has 66000 paragraphs. Their number is checked, not their labels.
    for (int i = 0; i < 33000; i++)
        many += item("1.", "1", "a") + between;
    DocBuffer* bd = readRtf(std::string("{\\rtf1") + listTables + many + "}");
    ASSERT_TRUE(bd);
    std::vector<std::string> body;
    collect(&bd->bdItem, &body);
    EXPECT_EQ(body.size(), 66000u);
    docDocumentFree(bd);
}

// A list paragraph takes the indents it does not set itself from its level,
// and the page then hangs its label in front of its text.
TEST(ListIndents, ComeFromTheLevelUnlessTheParagraphSetsThem)
{
    // Level 0 of list 7 sets a left indent of 720 and a first indent of -360. The four paragraphs
    // set neither, the left one, both as zero, and neither without a list.
    std::string rtf = std::string("{\\rtf1") + listTables +
                      "\\pard\\ls1 one\\par\\pard\\ls1\\li1440 two\\par"
                      "\\pard\\ls1\\li0\\fi0 three\\par\\pard plain\\par}";
    DocBuffer* bd = readRtf(rtf);
    ASSERT_TRUE(bd);
    std::vector<const DocTreeItem*> paras;
    std::vector<const DocTreeItem*> todo = {&bd->bdItem};
    while (!todo.empty())
    {
        const DocTreeItem* bi = todo.back();
        todo.pop_back();
        if (bi->biLevel == DOClevPARA)
            paras.push_back(bi);
        // Children are pushed last to first, so the stack gives them back in document order, which
        // the index into the expected table relies on.
        for (size_t i = bi->biChildren.size(); i > 0; i--)
            todo.push_back(bi->biChildren[i - 1]);
    }
    ASSERT_EQ(paras.size(), 4u);
    // Each indent is decided by itself: the second paragraph has its own 1440 but takes -360 from
    // the level. In the third, \\li0 and \\fi0 count as set, so the level's values must not
    // replace those zeros.
    const int expected[4][2] = {{720, -360}, {1440, -360}, {0, 0}, {0, 0}};
    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(paras[i]->biParaProperties.ppLeftIndentTwips, expected[i][0]);
        EXPECT_EQ(paras[i]->biParaProperties.ppFirstIndentTwips, expected[i][1]);
    }
    docDocumentFree(bd);

    std::string page = rtfToHtml(rtf, nullptr, "listIndents");
    // The label's box is as wide as the hanging indent: 360 twips at 20 to the point make 18pt. In
    // the same way the second paragraph's 1440 twips make 72pt.
    EXPECT_NE(page.find("<SPAN STYLE=\"float:left; width: 18pt;\""), std::string::npos) << page;
    EXPECT_NE(page.find("padding-left:72pt;"), std::string::npos) << page;
}

// A level's tab stops go to its paragraphs, beside their own: the text
// after the number goes to the level's stop.
TEST(ListIndents, TheLevelsTabStopsGoToItsParagraphs)
{
    const char* lists =
        "{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"
        "\\fi-360\\li720\\tx2880}\\listid7}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}";
    // The level's 2880 is merged in position order, between 1000 and 4000 in the second case. A
    // stop at the same position is not doubled, and a paragraph outside the list gets none.
    const struct
    {
        const char* name;
        const char* paragraph;
        std::vector<int> stops;
    } cases[] = {
        {"the level's only", "\\pard\\ls1 one\\par", {2880}},
        {"beside the paragraph's own", "\\pard\\ls1\\tx1000\\tx4000 one\\par", {1000, 2880, 4000}},
        {"the same stop once", "\\pard\\ls1\\tx2880 one\\par", {2880}},
        {"no list", "\\pard one\\par", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DocBuffer* bd = readRtf(std::string("{\\rtf1") + lists + c.paragraph + "}");
        ASSERT_TRUE(bd);
        const DocTreeItem* bi = &bd->bdItem;
        // Goes down the first child each time, which works because each document here has a
        // paragraph under its first section.
        while (bi->biLevel != DOClevPARA)
            bi = bi->biChildren.front();
        std::vector<int> stops;
        for (const TabStop& ts : bi->biParaProperties.ppTabStopList.tslTabStops)
            stops.push_back(ts.tsTwips);
        EXPECT_EQ(stops, c.stops);
        docDocumentFree(bd);
    }
}

// Old-style numbering: the paragraph's record is read and its label comes
// from \\pntext; the outline levels go to the section that follows them.
TEST(OldNumbering, ReadsTheRecordsAndKeepsTheSectionLevels)
{
    // Only \\pntext supplies visible text. The \\pn record with its start number and its "." must
    // leave no trace in the paragraph.
    EXPECT_EQ(paragraphs("{\\rtf1\\pard{\\pntext\\f1 3.\\tab}{\\*\\pn\\pnlvlbody\\pnf1\\pnb\\pndec"
                         "\\pnstart3\\pnindent360\\pnhang{\\pntxta .}}\\fi-360\\li360 x\\par}"),
              (std::vector<std::string>{"3.\tx"}));

    // Thirty letters and the b that follows make a text of 31 characters; the second case adds one
    // more in another \\pntxtb group.
    const std::string thirty(30, 'a');
    const struct
    {
        const char* name;
        std::string rtf;
        bool reads;
    } cases[] = {
        {"textOf31", "{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb " + thirty + "b}} x\\par}", true},
        {"textOf32", "{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb " + thirty + "b}{\\pntxtb c}} x\\par}", true},
        {"textInTheRecord", "{\\rtf1{\\*\\pn\\pndec stray} x\\par}", true},
        {"levelZero", "{\\rtf1{\\*\\pnseclvl0\\pndec} x\\par}", true},
        {"levelTooDeep", "{\\rtf1{\\*\\pnseclvl2000000000\\pndec} x\\par}", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DocBuffer* bd = readRtf(c.rtf);
        EXPECT_EQ(bd != nullptr, c.reads);
        if (bd)
        {
            // The first three cases hold paragraph records, and the last two name levels outside
            // the usable range, so no section levels may appear in any of them.
            EXPECT_TRUE(bd->bdItem.biChildren[0]->biSectParagraphNumbers.empty());
            docDocumentFree(bd);
        }
    }

    // Level 3 is given before level 1 and level 2 not at all. The levels are stored by place, so
    // the vector has three entries with a default one in the middle.
    DocBuffer* bd = readRtf("{\\rtf1{\\*\\pnseclvl3\\pnucrm\\pnstart2\\pnqc\\pnb{\\pntxtb (}{\\pntxta )}}"
                            "{\\*\\pnseclvl1\\pnlcltr} one\\sect two\\par}");
    ASSERT_TRUE(bd);
    ASSERT_EQ(bd->bdItem.biChildren.size(), 2u);
    const std::vector<ParagraphNumber>& levels = bd->bdItem.biChildren[0]->biSectParagraphNumbers;
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].pnNumberStyle, 4);
    EXPECT_EQ(levels[1].pnNumberStyle, 0); // not given
    // Stored from 0, so \\pnseclvl3 becomes level 2 at index 2.
    EXPECT_EQ(levels[2].pnLevel, 2);
    EXPECT_EQ(levels[2].pnNumberStyle, 1);
    EXPECT_EQ(levels[2].pnStartAt, 2);
    EXPECT_EQ(levels[2].pnJustification, 1);
    EXPECT_TRUE(levels[2].pnTextAttribute.taFontIsBold);
    EXPECT_EQ(levels[2].pnTextBefore, "(");
    EXPECT_EQ(levels[2].pnTextAfter, ")");
    // The second section does not inherit the levels that stood before the first.
    EXPECT_TRUE(bd->bdItem.biChildren[1]->biSectParagraphNumbers.empty());
    docDocumentFree(bd);
}

TEST(ListTables, KeepTheLevelsAndOverrides)
{
    // A second list table is read after the first and adds its list 10 to the three before it,
    // making four.
    DocBuffer* bd = readRtf(std::string("{\\rtf1") + listTables +
                            "{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'00;}}\\listid10}}x}");
    ASSERT_TRUE(bd);
    ASSERT_EQ(bd->bdLists.size(), 4u);
    const DocumentList& dl = bd->bdLists[0];
    EXPECT_EQ(dl.dlListID, 7);
    ASSERT_EQ(dl.dlLevels.size(), 3u);
    // The text is kept as code points with its length in front: 2, then the number of level 0,
    // then the dot.
    EXPECT_EQ(dl.dlLevels[0].dllText, (std::vector<uint32_t>{2, 0, '.'}));
    EXPECT_EQ(dl.dlLevels[0].dllNumbers, (std::vector<unsigned char>{1}));
    EXPECT_EQ(dl.dlLevels[0].dllLeftIndent, 720);
    EXPECT_EQ(dl.dlLevels[0].dllFirstIndent, -360);
    EXPECT_EQ(bd->bdLists[1].dlLevels[0].dllText, (std::vector<uint32_t>{1, 0x2022}));
    // Overrides 1 to 4, and one more for the list that none names.
    ASSERT_EQ(bd->bdListOverrides.size(), 6u);
    // Override 3 is the last one in the table and still lands at index 3.
    EXPECT_EQ(bd->bdListOverrides[3].loLevels.size(), 1u);
    // A flag that the start is overridden, not the start number 5 itself.
    EXPECT_EQ(bd->bdListOverrides[3].loLevels[0].lolOverrideStartAt, 1);
    EXPECT_EQ(bd->bdListOverrides[5].loListID, 10);
    docDocumentFree(bd);
}

TEST(StyleSheet, CharacterStylesApplyWhatTheySet)
{
    // The sheet mixes a style without a number, which becomes style 0, with character styles 10
    // and 11 and paragraph style 1. The vector reaches the highest number, so it has 12 entries,
    // and the unused ones between carry the number -1.
    DocBuffer* bd = readRtf("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}"
                            "{\\stylesheet{\\ql Normal;}{\\*\\cs10\\b\\cf1 Strong;}"
                            "{\\s1\\qc\\i\\fs32 Heading 1;}{\\*\\cs11\\b0 Plain;}}"
                            "\\i {\\cs10 a}{\\cs1 b}{\\b\\cs11 c}\\par}");
    ASSERT_TRUE(bd);
    ASSERT_EQ(bd->bdStyles.size(), 12u);
    EXPECT_EQ(bd->bdStyles[0].dsName, "Normal");
    EXPECT_EQ(bd->bdStyles[1].dsLevel, DOClevPARA);
    EXPECT_EQ(bd->bdStyles[1].dsName, "Heading 1");
    EXPECT_EQ(bd->bdStyles[1].dsParaProperties.ppAlignment, DOCiaCENTERED);
    EXPECT_EQ(bd->bdStyles[1].dsTextAttribute.taFontSizeHalfPoints, 32);
    EXPECT_EQ(bd->bdStyles[5].dsStyleNumber, -1);
    EXPECT_EQ(bd->bdStyles[10].dsLevel, DOClevTEXT);
    EXPECT_EQ(bd->bdStyles[10].dsName, "Strong");

    // a: bold and red from the style, italic kept; b: a paragraph style
    // changes nothing; c: the style clears bold, so b and c are one run.
    const DocTreeItem* para = bd->bdItem.biChildren[0]->biChildren[0]->biChildren[0]->biChildren[0];
    std::vector<TextAttribute> runs;
    // Empty text particules are left out, so the count below is of stretches that hold characters.
    // Each particule has an attribute number, which the document turns into the attribute itself.
    for (const ParaParticule& tp : para->biParaParticules)
        if (tp.tpKind == DOCkindTEXT && tp.tpStrlen > 0)
        {
            TextAttribute ta;
            docGetTextAttribute(&ta, bd, tp.tpTextAttrNr);
            runs.push_back(ta);
        }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(paraText(para), "abc");
    EXPECT_EQ(runs[0].taFontIsBold, 1u);
    EXPECT_EQ(runs[0].taTextColorNumber, 1);
    EXPECT_EQ(runs[0].taFontIsSlanted, 1u);
    EXPECT_EQ(runs[1].taFontIsBold, 0u);
    EXPECT_EQ(runs[1].taFontIsSlanted, 1u);
    // The 32 half points of Heading 1 did not reach the text through \\cs1; it keeps 24.
    EXPECT_EQ(runs[1].taFontSizeHalfPoints, 24);
    docDocumentFree(bd);
}

TEST(StyleSheet, StrayTextInTheStyleSheetIsNotBodyText)
{
    // The style stands directly in the \\stylesheet group and not in a group of its own, so its
    // name could slip through as text; the body must still be just "x".
    EXPECT_EQ(paragraphs("{\\rtf1{\\stylesheet\\s0 Normal;}x\\par}"), (std::vector<std::string>{"x"}));
}

TEST(HeadersFooters, GoIntoTreesOfTheirSection)
{
    // The second \\header group does not replace the first but adds to the same tree, giving "top"
    // and "more". The separator goes into the document's own slot and not into the body.
    DocBuffer* bd = readRtf("{\\rtf1{\\header\\pard top\\par}{\\footerf\\pard foot\\par}"
                            "{\\header more\\par}{\\*\\ftnsep\\chftnsep}body\\par}");
    ASSERT_TRUE(bd);
    std::vector<std::string> body;
    collect(&bd->bdItem, &body);
    EXPECT_EQ(body, (std::vector<std::string>{"body"}));
    const DocTreeItem* sect = bd->bdItem.biChildren[0];
        std::vector<std::string> header, footer;
    ASSERT_TRUE(sect->biSectExternalItems[0].eiItem);
    collect(sect->biSectExternalItems[0].eiItem, &header);
    EXPECT_EQ(header, (std::vector<std::string>{"top", "more"}));
    // The root of the tree knows which kind of item it belongs to.
    EXPECT_EQ(sect->biSectExternalItems[0].eiItem->biInExternalItem, DOCinSECT_HEADER);
    ASSERT_TRUE(sect->biSectExternalItems[5].eiItem);
    collect(sect->biSectExternalItems[5].eiItem, &footer);
    EXPECT_EQ(footer, (std::vector<std::string>{"foot"}));
    EXPECT_TRUE(bd->bdSeparators[0].eiItem);
    docDocumentFree(bd);
}

// A cell holding a paragraph, a table of two rows and another paragraph, as
// LibreOffice writes it.
const char* nestedRtf =
    "{\\rtf1\\trowd\\cellx3000\\cellx6000\\pard\\intbl O1\\cell\\pard\\intbl top\\par"
    "\\pard\\intbl\\itap2 I1\\nestcell\\pard\\intbl\\itap2 I2\\nestcell"
    "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}"
    "\\pard\\intbl\\itap2 I3\\nestcell\\pard\\intbl\\itap2 I4\\nestcell"
    "{\\*\\nesttableprops\\trowd\\cellx1000\\clbrdrt\\brdrs\\cellx2000\\nestrow}{\\nonesttables\\par}"
    "\\pard\\intbl bottom\\cell\\row\\pard after\\par}";

TEST(NestedTables, BecomeRowsInsideTheCell)
{
    DocBuffer* bd = readRtf(nestedRtf);
    ASSERT_TRUE(bd);
    std::vector<std::string> texts;
    collect(&bd->bdItem, &texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"O1", "top", "I1", "I2", "I3", "I4", "bottom", "after"}));
    const DocTreeItem* row = bd->bdItem.biChildren[0]->biChildren[0];
    ASSERT_EQ(row->biChildren.size(), 2u);
    EXPECT_EQ(row->biRowProperties->rpCells.size(), 2u);
    const DocTreeItem* cell = row->biChildren[1];
    // The inner table has no node of its own: its two rows are direct children of the outer cell,
    // between the two paragraphs.
    ASSERT_EQ(cell->biChildren.size(), 4u);
    std::vector<int> levels;
    for (const DocTreeItem* c : cell->biChildren)
        levels.push_back(c->biLevel);
    EXPECT_EQ(levels, (std::vector<int>{DOClevPARA, DOClevROW, DOClevROW, DOClevPARA}));
    // The second inner row. Its properties come after its cells in the RTF, inside
    // \\nesttableprops, and have to be tied to the row just read. The border word stands before
    // the second \\cellx and so belongs to cell 1.
    const RowProperties& inner = *cell->biChildren[2]->biRowProperties;
    EXPECT_TRUE(inner.rpIsTableRow);
    ASSERT_EQ(inner.rpCells.size(), 2u);
    EXPECT_EQ(inner.rpCells[1].cpRightBoundaryTwips, 2000);
    EXPECT_EQ(inner.rpCells[1].cpTopBorder.bpStyle, 1);
    // The outer row keeps its own cells.
    EXPECT_EQ(row->biRowProperties->rpCells[1].cpRightBoundaryTwips, 6000);
    docDocumentFree(bd);
}

TEST(NestedTables, WriteATableInsideTheCell)
{
    // The counter is global and outlives a conversion, and the class name t0 is expected below, so
    // it is set back to 0 first.
    textAttributeNumberOffset = 0;
    int res = -1;
    std::string page = rtfToHtml(nestedRtf, &res, "nested");
    EXPECT_EQ(res, 0);
    std::string tags;
    // Cuts each tag from its "<" to the first blank or ">", so attributes drop out, and keeps
    // tables and cells alone. The string that results shows the nesting without depending on
    // widths or row tags.
    for (size_t i = page.find('<'); i != std::string::npos; i = page.find('<', i + 1))
    {
        size_t e = page.find_first_of(" >", i);
        std::string tag = page.substr(i, e - i);
        if (tag == "<TABLE" || tag == "</TABLE" || tag == "<TD" || tag == "</TD")
            tags += tag + ">";
    }
    EXPECT_EQ(tags, "<TABLE><TD></TD><TD><TABLE><TD></TD><TD></TD><TD></TD><TD></TD></TABLE></TD></TABLE>");
    // The inner cells are measured inside the outer one: 1000 twips less the gaps.
    EXPECT_NE(page.find("<TD WIDTH=56>\n<DIV><SPAN CLASS=t0>I1"), std::string::npos) << page;
    EXPECT_LT(page.find(">top<"), page.find(">I1<"));
    EXPECT_LT(page.find(">I4<"), page.find(">bottom<"));
}
} // namespace
