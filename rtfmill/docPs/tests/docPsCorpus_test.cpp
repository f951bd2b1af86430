// Documents the office suite laid out, printed by "Rtfmill getps": the pages
// made into PDF by Ghostscript and read back must be the office suite's pages.
// testdata/corpus holds each document's RTF and what the office suite's PDF
// of it showed (written by makeCorpus.py): the page count, the first letters
// of every page's body, every page's footer, size and (for plain text) the
// places its lines start at, and which notes it printed.
#include "docPsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

using namespace pstest;

namespace
{

struct Expected
{
    int pages = 0;
    std::map<int, std::string> first;
    std::map<int, std::string> footer;
    std::map<int, std::string> size; // "WxH" in points
    std::map<int, int> columns;
    struct Note
    {
        std::string anchor, text;
    };
    std::vector<Note> notes;
};

Expected readExpected(const std::filesystem::path& file)
{
    Expected e;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream s(line);
        std::string kind, what, value;
        int page = 0;
        s >> kind;
        if (kind == "pages")
            s >> e.pages;
        else if (kind == "page")
        {
            s >> page >> what;
            s >> value;
            if (what == "first")
                e.first[page] = value;
            else if (what == "footer")
                e.footer[page] = value;
            else if (what == "size")
                e.size[page] = value;
            else if (what == "columns")
                e.columns[page] = std::stoi(value);
        }
        else if (kind == "note")
        {
            Expected::Note n;
            s >> n.anchor >> n.text;
            e.notes.push_back(n);
        }
    }
    return e;
}

std::string squeeze(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (!isspace(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

// One printed page as the text device reads it: its lines in order.
struct Page
{
    std::vector<std::string> lines;
    std::string body() const // the first lines that are not header or footer
    {
        std::string out;
        int taken = 0;
        for (const std::string& l : lines)
            if (l.find("HDR-") == std::string::npos && l.find("FTR-") == std::string::npos &&
                !squeeze(l).empty() && taken++ < 3)
                out += squeeze(l);
        return out;
    }
    std::string footer() const
    {
        for (auto l = lines.rbegin(); l != lines.rend(); ++l)
            if (l->find("FTR-") != std::string::npos)
                return squeeze(*l);
        return "";
    }
    bool holds(const std::string& word) const
    {
        for (const std::string& l : lines)
            if (squeeze(l).find(word) != std::string::npos)
                return true;
        return false;
    }
};

struct Printed
{
    int status = -1;
    std::string log;
    std::vector<Page> pages;
    std::vector<std::string> sizes; // "WxH" in points, as shown
    std::vector<int> columns;
};

// Each page's width and height as pdfinfo shows them, turned with the page.
std::vector<std::string> pageSizes(const std::string& info)
{
    std::map<int, std::pair<long, long>> sizes;
    std::map<int, int> turns;
    std::istringstream in(info);
    std::string line;
    while (std::getline(in, line))
    {
        int page = 0, rot = 0;
        double w = 0, h = 0;
        if (sscanf(line.c_str(), "Page %d size: %lf x %lf", &page, &w, &h) == 3)
            sizes[page] = {std::lround(w), std::lround(h)};
        else if (sscanf(line.c_str(), "Page %d rot: %d", &page, &rot) == 2)
            turns[page] = rot;
    }
    std::vector<std::string> out;
    for (auto [page, wh] : sizes)
    {
        if (turns[page] % 180)
            std::swap(wh.first, wh.second);
        out.push_back(std::to_string(wh.first) + "x" + std::to_string(wh.second));
    }
    return out;
}

// Each page's count of places its body lines start at: the x of line starts,
// within 4 points, that three lines or more share (pdftotext -bbox-layout).
std::vector<int> pageColumns(const std::string& html)
{
    std::vector<int> out;
    size_t at = 0;
    while ((at = html.find("<page ", at)) != std::string::npos)
    {
        size_t end = html.find("</page>", at);
        std::string page = html.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? html.size() : end;
        std::vector<double> starts;
        for (size_t l = 0; (l = page.find("<line xMin=\"", l)) != std::string::npos;)
        {
            double x = atof(page.c_str() + l + 12);
            size_t stop = page.find("</line>", l);
            std::string words;
            for (size_t w = page.find("<word", l); w < stop; w = page.find("<word", w + 1))
            {
                size_t open = page.find('>', w) + 1;
                words += page.substr(open, page.find("</word>", open) - open);
            }
            if (words.find("HDR-") == std::string::npos && words.find("FTR-") == std::string::npos)
                starts.push_back(x);
            l = stop;
        }
        std::sort(starts.begin(), starts.end());
        int count = 0, inCluster = 0;
        for (size_t i = 0; i < starts.size(); i++)
        {
            inCluster = i > 0 && starts[i] - starts[i - 1] <= 4 ? inCluster + 1 : 1;
            if (inCluster == 3)
                count++;
        }
        out.push_back(count);
    }
    return out;
}

Printed print(const std::string& name)
{
    Printed p;
    std::filesystem::path folder = testfolder::FreshTestDir("corpus." + name);
    std::filesystem::copy_file(layouttest::testData("corpus/" + name + ".rtf"),
                               folder / "html_doc.rtf");
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps", folder);
    p.status = r.status;
    p.log = r.out;
    if (r.status != 0 || !std::filesystem::exists(folder / "ps.ps"))
        return p;
    // Ghostscript makes the PDF; its text is read as the office suite's PDF
    // was. (Ghostscript's own text device cannot read CID-keyed text back.)
    ShellRun gs = renderWithGhostscript(folder / "ps.ps", "pdfwrite", "ps.pdf", 72);
    ShellRun text = shell("pdftotext -layout -enc UTF-8 ps.pdf ps.txt", folder);
    ShellRun info = shell("pdfinfo -f 1 -l 100000 ps.pdf", folder);
    ShellRun boxes = shell("pdftotext -bbox-layout ps.pdf ps.html", folder);
    p.log += gs.out + text.out + boxes.out;
    p.sizes = pageSizes(info.out);
    p.columns = pageColumns(layouttest::readFile(folder / "ps.html"));
    std::string all = layouttest::readFile(folder / "ps.txt");
    for (size_t at = 0, end; (end = all.find('\f', at)) != std::string::npos; at = end + 1)
    {
        std::istringstream in(all.substr(at, end - at));
        Page page;
        std::string line;
        while (std::getline(in, line))
            page.lines.push_back(line);
        p.pages.push_back(page);
    }
    std::filesystem::remove_all(folder);
    return p;
}

// Each document is printed once, for all the checks on it.
const Printed& printed(const std::string& name)
{
    static std::map<std::string, Printed> done;
    auto found = done.find(name);
    if (found == done.end())
        found = done.emplace(name, print(name)).first;
    return found->second;
}

class DocPsCorpus : public testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        name = GetParam();
        want = readExpected(layouttest::testData("corpus/" + name + ".expect"));
        ASSERT_GT(want.pages, 0);
        got = &printed(name);
        // No document makes the program fail.
        ASSERT_EQ(got->status, 0) << got->log;
        count = static_cast<int>(got->pages.size());
    }
    std::string name;
    Expected want;
    const Printed* got = nullptr;
    int count = 0;
};

} // namespace

TEST_P(DocPsCorpus, PageCount)
{
    // Within 2%, one page either way for short documents.
    int slack = want.pages < 50 ? 1 : (want.pages * 2 + 99) / 100;
    RecordProperty("pages", count);
    RecordProperty("officePages", want.pages);
    EXPECT_LE(std::abs(count - want.pages), slack) << "pages " << count << ", office " << want.pages;
}

TEST_P(DocPsCorpus, PageStarts)
{
    // Nine pages in ten start with the office suite's words.
    int same = 0;
    std::string differing;
    for (const auto& [n, first] : want.first)
    {
        std::string body = n <= count ? got->pages[n - 1].body() : "";
        if (body.rfind(first, 0) == 0)
            same++;
        else if (differing.size() < 2000)
            differing += "\n  page " + std::to_string(n) + ": office " + first + ", ours " +
                         body.substr(0, 24);
    }
    RecordProperty("samePageStarts", same);
    EXPECT_GE(same * 10, want.pages * 9) << same << " of " << want.pages << differing;
}

TEST_P(DocPsCorpus, Footers)
{
    // Every page carries its own section's footer.
    for (const auto& [n, footer] : want.footer)
    {
        if (n <= count)
        {
            EXPECT_EQ(got->pages[n - 1].footer(), footer) << "page " << n;
        }
    }
}

TEST_P(DocPsCorpus, PageSizes)
{
    // Every page has the office suite's size and orientation.
    for (const auto& [n, size] : want.size)
    {
        if (n <= static_cast<int>(got->sizes.size()))
        {
            EXPECT_EQ(got->sizes[n - 1], size) << "page " << n;
        }
    }
}

TEST_P(DocPsCorpus, Columns)
{
    // Every page's lines start at as many places as the office suite's.
    for (const auto& [n, columns] : want.columns)
    {
        if (n <= static_cast<int>(got->columns.size()))
        {
            EXPECT_EQ(got->columns[n - 1], columns) << "page " << n;
        }
    }
}

TEST_P(DocPsCorpus, Footnotes)
{
    // Every footnote prints on the page that calls it.
    for (const Expected::Note& note : want.notes)
    {
        int call = 0, text = 0;
        for (int n = 1; n <= count; n++)
        {
            if (!call && got->pages[n - 1].holds(note.anchor))
                call = n;
            if (!text && got->pages[n - 1].holds(note.text))
                text = n;
        }
        EXPECT_NE(call, 0) << note.anchor;
        EXPECT_EQ(text, call) << note.text << " called from page " << call;
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, DocPsCorpus,
                         testing::Values("sections", "features", "chinese", "chineseReport",
                                         "latinReport", "pageSizes", "columns", "mirrored",
                                         "endnotes", "calibriReport", "floating", "wrapping",
                                         "notoChinese", "urwReport", "timesReport", "chineseBold",
                                         "tracked", "bulletLists", "dejavuReport",
                                         "arialReport", "mixed"),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });
