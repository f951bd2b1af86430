// RTF written by LibreOffice laid out like LibreOffice lays it out: the same
// number of pages within one, and each page starting with the same words.
// The RTF files and LibreOffice's own page count and first line of each page
// (from its PDF of the same file, through pdfinfo and pdftotext -layout) are
// checked in, so the test needs no LibreOffice. Lines are set by the fonts'
// own line metrics and break where LibreOffice breaks them, so running Latin
// text, chapters, and headings with bulleted and numbered lists start the
// same pages. Two documents still part from LibreOffice after their first
// page. In the Chinese text LibreOffice lets a closing mark hang past the
// right margin, which the Chinese line rule here does not (every line stays
// inside its frame), and it sets Chinese lines by the CJK font it falls back
// to (Noto Serif CJK, 1.44 em) where they are measured here with the CJK font
// that is printed (1.40 em with the Latin line gap), so a page holds one line
// more. In the table LibreOffice moves a row whole to the next page where its
// first line fits here with 6 twips to spare: its rows stand no lower than
// ours, but it keeps more room below the part of a split row (and starts the
// rest 6 twips lower on the next page) than the row's lower borders take.
#include "docLayoutRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace layouttest;

namespace
{

struct Expected
{
    int pages = 0;
    std::map<int, std::string> firstLines; // by page from 1
};

std::map<std::string, Expected> readExpected()
{
    std::map<std::string, Expected> out;
    std::istringstream in(readFile(testData("libreoffice/expected.txt")));
    std::string line, current;
    while (std::getline(in, line))
    {
        size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        std::string head = line.substr(0, space);
        if (head.find(".rtf") != std::string::npos)
        {
            current = head;
            out[current].pages = std::stoi(line.substr(space + 1));
        }
        else
            out[current].firstLines[std::stoi(head)] = line.substr(space + 1);
    }
    return out;
}

// The first n words of Latin text, or its first n characters when it is Chinese.
std::string leading(const std::string& text, size_t n)
{
    std::istringstream in(text);
    std::string word, out;
    bool chinese = !text.empty() && static_cast<unsigned char>(text[0]) >= 0xE0;
    if (chinese)
    {
        int pos = 0;
        for (size_t i = 0; i < n && pos < static_cast<int>(text.size()); i++)
            docUtf8Next(text.data(), static_cast<int>(text.size()), &pos);
        return text.substr(0, pos);
    }
    for (size_t i = 0; i < n && in >> word; i++)
        out += (i ? " " : "") + word;
    return out;
}

} // namespace

TEST(DocLayoutLibreOffice, PagesAndTheirFirstWordsAsLibreOffice)
{
    std::map<std::string, Expected> expected = readExpected();
    ASSERT_EQ(expected.size(), 5u);
    for (const auto& [file, want] : expected)
    {
        SCOPED_TRACE(file);
        DocBuffer* bd = readRtf(readFile(testData("libreoffice/" + file)));
        ASSERT_NE(bd, nullptr);
        Recorder r;
        DrawingData dd;
        ASSERT_EQ(layOutAndDraw(&r, bd, &dd), 0);
        int pages = docLayoutPageCount(bd);
        if (getenv("LAYOUT_DUMP"))
            fprintf(stderr, "%s", r.listing.str().c_str());
        EXPECT_LE(abs(pages - want.pages), 1)
            << "LibreOffice has " << want.pages << " pages, we " << pages;
        // Our first line of each page: the topmost, then leftmost body line.
        std::map<int, std::string> ours;
        std::map<int, const RecordedLine*> firsts;
        for (const RecordedLine& rl : r.lines)
        {
            const RecordedLine*& first = firsts[rl.page];
            if (rl.kind == DOCinBODY && !rl.text.empty() &&
                (!first || rl.y < first->y || (rl.y == first->y && rl.x0 < first->x0)))
                first = &rl;
        }
        for (const auto& [page, rl] : firsts)
            if (rl)
                ours[page + 1] = rl->text;
        // Every page starts as LibreOffice's does, except in the Chinese text
        // (only its first page) and the table (see above): there each later
        // page's first line is among the last three lines of our page before
        // it or the first three of ours, lines as pdftotext makes them (the
        // cells of a row side by side).
        std::map<int, std::map<int, std::string>> rows; // by page, by y
        for (const RecordedLine& rl : r.lines)
            if (rl.kind == DOCinBODY && !rl.text.empty())
            {
                std::string& row = rows[rl.page + 1][rl.y];
                row += (row.empty() ? "" : " ") + rl.text;
            }
        auto visualLines = [&rows](int page)
        {
            std::vector<std::string> out;
            for (const auto& [y, text] : rows[page])
                out.push_back(text);
            return out;
        };
        bool everyPage = file == "latin.rtf" || file == "report.rtf" || file == "lists.rtf";
        for (const auto& [page, text] : want.firstLines)
        {
            SCOPED_TRACE(page);
            bool chinese = static_cast<unsigned char>(text[0]) >= 0xE0;
            size_t n = chinese ? 4 : 3;
            if (page == 1 || everyPage)
            {
                EXPECT_EQ(leading(ours[page], n), leading(text, n));
                continue;
            }
            if (chinese)
                continue;
            std::vector<std::string> before = visualLines(page - 1), here = visualLines(page);
            bool found = false;
            for (size_t i = before.size() > 3 ? before.size() - 3 : 0; i < before.size(); i++)
                found = found || leading(before[i], n) == leading(text, n);
            for (size_t i = 0; i < here.size() && i < 3; i++)
                found = found || leading(here[i], n) == leading(text, n);
            EXPECT_TRUE(found) << text;
        }
        docDocumentFree(bd);
    }
}
