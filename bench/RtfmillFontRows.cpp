// The rows of Rtfmill's font tables: a document of twice the fonts against
// one of half as many, so that a cost that grows faster than the table shows.
// The fonts' names are new to the machine, as a hostile document's would be:
// printing looks each one up among the installed fonts.
#include "bench/Rows.h"

#include <fstream>

namespace fs = std::filesystem;

namespace bench
{

namespace
{

// A font table of `fonts` fonts of names never seen, every tenth used by a
// word of the text.
std::string FontTableDocument(int fonts, const std::string& prefix)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl";
    for (int n = 0; n < fonts; n++)
        rtf +=
            "{\\f" + std::to_string(n) + "\\fnil " + prefix + " Face " + std::to_string(n) + ";}";
    rtf += "}";
    for (int n = 0; n < fonts; n += 10)
        rtf += "{\\f" + std::to_string(n) + " word" + std::to_string(n) + "} ";
    return rtf + "\\par}";
}

// One document in its own folder as html_doc.rtf, where Rtfmill looks.
std::string WriteDocument(const fs::path& dir, const std::string& rtf)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::ofstream out(dir / "html_doc.rtf", std::ios::binary);
    out << rtf;
    return out ? std::string() : "cannot write " + (dir / "html_doc.rtf").string();
}

} // namespace

void AddRtfmillFontRows(const BenchPaths& paths, std::vector<Row>& rows)
{
    const std::string rtfmill = (paths.install / "Rtfmill").string();
    struct Table
    {
        std::string name;
        int fonts;
    };
    // Font numbers end at 32,767: the larger table holds 30,000.
    const Table small{"fonts15k", 15000}, large{"fonts30k", 30000};
    const fs::path base = paths.work / "fonts";
    auto prepare = [=]
    {
        for (const Table& t : {small, large})
            if (std::string failure =
                    WriteDocument(base / t.name, FontTableDocument(t.fonts, t.name));
                !failure.empty())
                return failure;
        return std::string();
    };
    auto psSide = [=](const Table& t)
    {
        const fs::path dir = base / t.name;
        return GetpsSide(paths, "Rtfmill getps, " + std::to_string(t.fonts) + " fonts", dir);
    };
    auto htmlSide = [=](const Table& t)
    {
        return Side{"Rtfmill HTML, " + std::to_string(t.fonts) + " fonts",
                    Program(paths, {rtfmill}, base / t.name),
                    {},
                    {},
                    {}};
    };
    // Reading the table: the document's font list grows font by font.
    // Printing: the names are looked for among the installed fonts, and what
    // fontconfig answered is kept for later runs.
    const struct
    {
        std::string measure;
        Side ours, peer;
        std::string goalText;
        long peakKb;
    } made[] = {
        {"RTF to HTML, a font table of 30,000 fonts against one of 15,000", htmlSide(large),
         htmlSide(small), "<= 2.3x", 0},
        {"RTF to PostScript (getps), 30,000 fonts never seen against 15,000", psSide(large),
         psSide(small), "<= 2.3x, < 150 MB", 150 * 1024},
    };
    for (const auto& m : made)
    {
        Row row;
        row.measure = m.measure;
        row.prepare = prepare;
        row.ours = m.ours;
        row.peer = m.peer;
        row.goalText = m.goalText;
        const long peakKb = m.peakKb;
        row.goal = [peakKb](RowResult& r)
        { return r.ratioMedian <= 2.3 && (peakKb == 0 || r.oursPeakKb < peakKb); };
        rows.push_back(row);
    }
}

} // namespace bench
