// Footnotes, their separators, footers and index entries in documents of
// several sections, through the recording back end.
#include "docLayoutRecorder.h"
#include "docLayout/docLayoutMeasure.h"

#include <gtest/gtest.h>

#include <map>

using namespace layouttest;

namespace
{

// The outer group stays open here, so each document built on this head has to append its own
// closing brace.
const char* const rtfHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\n";

// Paragraphs "<word> paragraph N." of which every tenth calls a footnote
// "<word> note N." ("<word> paragraph N calls1.").
std::string paragraphsWithNotes(const std::string& word, int count)
{
    std::string s;
    for (int i = 1; i <= count; i++)
    {
        s += "\\pard " + word + " paragraph " + std::to_string(i);
        // The call sits before the full stop added below, so paragraph 10 reads "One paragraph 10
        // calls1." and its note "One note 10.". A count of 70 gives seven notes, from 10, 20 and
        // so on to 70.
        if (i % 10 == 0)
            s += " calls{\\super\\chftn}{\\footnote\\pard " + word + " note " + std::to_string(i) +
                 ".\\par}";
        s += ".\\par\n";
    }
    return s;
}

// Text without a space comes back whole, since find then gives npos and substr takes everything.
std::string firstWord(const std::string& text)
{
    return text.substr(0, text.find(' '));
}

} // namespace

TEST(DocLayoutSectionNotes, EachPageHasItsOwnNotesAndItsOwnSectionsFooter)
{
    // Three sections of two pages or more, each with its footer and notes.
    const char* words[] = {"One", "Two", "Three"};
    std::string rtf = rtfHead;
    for (int s = 0; s < 3; s++)
    {
        // Only the second and third sections need a break before them. It has to come ahead of the
        // footer group, so that the footer belongs to the section it names.
        if (s > 0)
            rtf += "\\sect\\sectd ";
        rtf += std::string("{\\footer \\pard Footer ") + words[s] + "\\par}";
        rtf += paragraphsWithNotes(words[s], 70);
    }
    rtf += "}";
    LaidDocument l;
    l.bd = readRtf(rtf);
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(l.bd->bdItem.biChildren.size(), 3u);
    // Three sections with seven notes each.
    ASSERT_EQ(l.bd->bdNotes.size(), 21u);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    int pages = docLayoutPageCount(l.bd);
    ASSERT_GE(pages, 6);

    // Both maps use the full text of the note as key, such as "Two note 30.", so a call can be
    // matched with its printed note.
    std::map<std::string, int> notePage, callPage;
    std::vector<std::string> footerOfPage(pages), sectionOfPage(pages);
    // Positions grow down the page. The starting values, 0 and the 15840 twips of an 11 inch
    // sheet, let a page without notes pass the comparison at the end.
    std::vector<int> lowestBody(pages, 0), highestNote(pages, 15840);
    for (const RecordedLine& rl : l.r.lines)
    {
        // The page number indexes the vectors below, so a bad one must end the test here.
        ASSERT_GE(rl.page, 0);
        ASSERT_LT(rl.page, pages);
        if (rl.kind == DOCinBODY)
        {
            // The first body line recorded for a page decides which section's footer is expected
            // there.
            if (sectionOfPage[rl.page].empty())
                sectionOfPage[rl.page] = firstWord(rl.text);
            lowestBody[rl.page] = std::max(lowestBody[rl.page], rl.frameBottom);
            // The searched text is 11 characters long, so the number starts at at + 11; atoi stops
            // at the space or full stop after it.
            size_t at = rl.text.find(" paragraph ");
            int n = atoi(rl.text.c_str() + at + 11);
            if (rl.text.find(" calls") != std::string::npos)
                callPage[firstWord(rl.text) + " note " + std::to_string(n) + "."] = rl.page;
        }
        else if (rl.kind == DOCinFOOTNOTE)
        {
            // Looked up before the assignment below, which would create the entry or hide an
            // earlier one.
            EXPECT_EQ(notePage.count(rl.text), 0u) << rl.text << " printed twice";
            notePage[rl.text] = rl.page;
            highestNote[rl.page] = std::min(highestNote[rl.page], rl.y);
        }
        else if (rl.kind == DOCinSECT_FOOTER)
        {
            EXPECT_TRUE(footerOfPage[rl.page].empty()) << "two footers on page " << rl.page + 1;
            footerOfPage[rl.page] = rl.text;
        }
    }
    // Without this count, calls that were never recorded would go unnoticed, as the loop below
    // visits only those found.
    EXPECT_EQ(callPage.size(), 21u);
    for (const auto& [note, page] : callPage)
    {
        // The count comes first because indexing the map with an absent note would insert it with
        // page 0.
        ASSERT_EQ(notePage.count(note), 1u) << note << " is not printed";
        EXPECT_EQ(notePage[note], page) << note;
    }
    for (int page = 0; page < pages; page++)
    {
        SCOPED_TRACE(page + 1);
        EXPECT_EQ(footerOfPage[page], "Footer " + sectionOfPage[page]);
        // The page left room for its notes.
        EXPECT_LE(lowestBody[page], highestNote[page]);
    }
}

TEST(DocLayoutSectionNotes, NotesStandUnderARule)
{
    // The rule the document asks for with \chftnsep (bare, in a paragraph,
    // in a large font), or the one made for a document that names none; it
    // stands right above the first note.
    const char* separators[] = {"", "{\\*\\ftnsep\\chftnsep}",
                                "{\\*\\ftnsep \\pard\\plain\\chftnsep\\par}",
                                "{\\*\\ftnsep \\pard\\plain\\fs48\\chftnsep\\par}"};
    for (const char* separator : separators)
    {
        SCOPED_TRACE(separator);
        LaidDocument l;
        l.bd = readRtf(std::string(rtfHead) + separator +
                       "\\pard Text{\\super\\chftn}{\\footnote\\pard First note.\\par}"
                       " and{\\super\\chftn}{\\footnote\\pard Second note.\\par} more.\\par}");
        ASSERT_NE(l.bd, nullptr);
        // Looked at before layout: the separator item is already there after reading, even for the
        // document that names none.
        DocTreeItem* root = l.bd->bdSeparators[0].eiItem;
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->biChildren.size(), 1u);
        DocTreeItem* para = root->biChildren[0];
        // Goes down through first children to the paragraph, and stops at an item without children
        // rather than index an empty vector.
        while (para->biLevel != DOClevPARA && !para->biChildren.empty())
            para = para->biChildren[0];
        ASSERT_EQ(para->biParaParticules.size(), 1u);
        EXPECT_EQ(para->biParaParticules[0].tpKind, DOCkindNOTESEP);
        ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
        std::vector<int> kinds;
        for (const RecordedLine& rl : l.r.lines)
            kinds.push_back(rl.kind);
        // Fixes the drawing order as well as the number of lines; the indexes 1 and 2 below rely
        // on it.
        ASSERT_EQ(kinds, (std::vector<int>{DOCinBODY, DOCinFTNSEP, DOCinFOOTNOTE, DOCinFOOTNOTE}));
        const RecordedLine& rule = l.r.lines[1];
        const RecordedLine& note = l.r.lines[2];
        EXPECT_EQ(rule.page, note.page);
        EXPECT_GT(rule.frameBottom, rule.y) << "the rule takes a line of its own";
        // Its room does not grow with the font: a line of text there pushes
        // body lines off the pages with notes.
        EXPECT_EQ(rule.frameBottom - rule.y, DOC_NOTE_RULE_ROOM_TWIPS);
        // The note starts exactly where the rule's room ends, with no gap or overlap.
        EXPECT_EQ(rule.frameBottom, note.y);
        EXPECT_GT(rule.y, l.r.lines[0].frameBottom);
    }
}

TEST(DocLayoutSectionNotes, IndexAndContentsEntriesTakeNoRoom)
{
    LaidDocument l;
    l.bd = readRtf(std::string(rtfHead) +
                   "\\pard Apple{\\xe {\\v Apple}} pie{\\tc {\\v Pie}} and{\\xe\\bxe {\\v more}}"
                   " cake.\\par\\pard Next line.\\par}");
    ASSERT_NE(l.bd, nullptr);
    ASSERT_EQ(layOutAndDraw(&l.r, l.bd, &l.dd), 0);
    ASSERT_EQ(l.r.lines.size(), 2u);
    // Spaces are dropped here because the entries stand between words; the comparison of line ends
    // below still covers the width of the spaces.
    std::string letters;
    for (char c : l.r.lines[0].text)
        if (c != ' ')
            letters += c;
    EXPECT_EQ(letters, "Applepieandcake.");
    // The same sentence without entries gives the expected width, so no font measurements need to
    // be written into the test.
    LaidDocument plain;
    plain.bd = readRtf(std::string(rtfHead) + "\\pard Apple pie and cake.\\par}");
    ASSERT_EQ(layOutAndDraw(&plain.r, plain.bd, &plain.dd), 0);
    // Equal right ends show that the entries did not advance the line, which the letters alone
    // could not prove.
    EXPECT_EQ(l.r.lines[0].x1, plain.r.lines[0].x1);
}
