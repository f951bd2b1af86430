// Rtfmill's printing as a document grows: getps on a document with twice the
// sections (or footnotes) against the same kind of document with half as
// many, so that a cost that grows faster than the document shows as a ratio
// above 2.
#include "bench/Rows.h"

#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace bench
{

namespace
{

struct Growth
{
    std::string name;  // of the input folders
    std::string label; // in the table
    int count;         // of the smaller document; the larger has twice as many
    std::function<std::string(int)> document;
};

std::string Head()
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0 ";
}

// Sections that each start in the next column of two.
std::string ColumnSections(int n)
{
    std::string rtf = Head();
    for (int i = 0; i < n; i++)
        rtf += "\\sectd\\sbkcol\\cols2 Section " + std::to_string(i) + " text.\\par\\sect ";
    return rtf + "}";
}

// A paragraph for each footnote.
std::string Footnotes(int n)
{
    std::string rtf = Head();
    for (int i = 0; i < n; i++)
        rtf += "Text " + std::to_string(i) + "{\\super\\chftn{\\footnote\\pard{\\super\\chftn} Note " +
               std::to_string(i) + ".}}\\par ";
    return rtf + "}";
}

} // namespace

void AddRtfmillGrowthRows(const BenchPaths& paths, std::vector<Row>& rows)
{
    const std::vector<Growth> growths = {
        {"sbkcol", "sections that start a column", 15000, ColumnSections},
        {"footnotes", "footnotes", 50000, Footnotes},
    };
    for (const Growth& g : growths)
    {
        auto folder = [=](int n) { return paths.work / "growth" / (g.name + std::to_string(n)); };
        auto side = [=](int n)
        {
            const fs::path dir = folder(n);
            return GetpsSide(paths, "Rtfmill getps, " + std::to_string(n), dir);
        };
        Row row;
        row.measure = "RTF to PostScript (getps), " + g.label + ": " + std::to_string(2 * g.count) +
                      " against " + std::to_string(g.count);
        row.prepare = [=]
        {
            for (int n : {g.count, 2 * g.count})
            {
                const fs::path file = folder(n) / "html_doc.rtf";
                std::error_code ec;
                if (fs::exists(file, ec))
                    continue;
                fs::create_directories(folder(n), ec);
                std::ofstream out(file, std::ios::binary);
                out << g.document(n);
                if (!out)
                    return "cannot write " + file.string();
            }
            return std::string();
        };
        row.ours = side(2 * g.count);
        row.peer = side(g.count);
        row.goalText = "twice the document <= 2.3x";
        row.ratioLimit = 2.3;
        rows.push_back(row);
    }
}

} // namespace bench
