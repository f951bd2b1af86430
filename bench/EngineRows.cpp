// The rows of the book work: catalogue XML, TXT import, help book, project
// archive, page-text job.
#include "bench/Rows.h"

#include <cstdio>

namespace fs = std::filesystem;

namespace bench
{

namespace
{

// `format` must hold exactly one conversion, for a double. Text beyond 95 characters is cut.
std::string Text(const char* format, double value)
{
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Adds three rows on one catalogue: load against a full parse, load against a streaming reader,
// and save against writing the same bytes. They share one `prepare`, so a filter may pick any of
// them alone.
void CatalogueRows(const BenchPaths& paths, std::vector<Row>& rows, int entries)
{
    const fs::path dir = paths.work / ("catalogue-" + std::to_string(entries));
    const std::string d = dir.string();
    // Captured by value, `paths` included: the row is run long after this function has returned,
    // and references to its locals would dangle.
    auto prepare = [=]
    {
        return PrepareOnce(dir / "made",
                           Driver(paths, "CatalogueXml_driver", {"prepare", d, std::to_string(entries)}));
    };
    // The goal at 100,000 entries is 150 ms; linear, 1.5 ms per thousand.
    const double limit = 0.150 * entries / 100000.0;
    const std::string label = std::to_string(entries / 1000) + "k";
    // 10,000 entries give "ours <= 15 ms", 100,000 give 150 ms and 300,000 give 450 ms.
    const std::string limitText = Text("ours <= %.0f ms", limit * 1000);

    Row load;
    load.measure = "catalogue XML load, " + label + " entries";
    load.prepare = prepare;
    load.ours = {"engine load", Driver(paths, "CatalogueXml_driver", {"load", d}), {}, {}};
    load.peer = {"libxml2 parse", Driver(paths, "CatalogueXml_driver", {"parse", d}), {}, {}};
    // The time the driver reports, so its start-up is not held against the engine.
    load.by = Measure::ReportedWall;
    load.goalText = limitText + ", < 600 B/entry";
    const Command idle = Driver(paths, "CatalogueXml_driver", {"idle", d});
    load.goal = [=](RowResult& r)
    {
        // The idle driver is measured when the goal is judged, after the rounds. Its peak is taken
        // off so that the program itself and its libraries do not count as catalogue memory.
        const long idleKb = IdlePeakKb(idle);
        // With a peak of 90,000 KB, 40,000 KB idle and 100,000 entries: 50,000 * 1024 / 100,000 =
        // 512 bytes, under the 600 allowed.
        const double perEntry = (r.oursPeakKb - idleKb) * 1024.0 / entries;
        // Replaces the note instead of adding to it. Nothing is lost, as neither side has a
        // `verify` that could have noted something.
        r.note = Text("%.0f bytes per entry (peak above the idle driver's ", perEntry) +
                 Megabytes(idleKb) + ")";
        // An absolute time and a memory bound; the ratio to the peer is shown in the table but
        // decides nothing here.
        return r.oursMedian <= limit && perEntry < 600;
    };
    rows.push_back(load);

    // The same load against the least a parser of the whole file can do.
    Row stream = load;
    stream.measure = "catalogue XML load, " + label + " entries, against a stream";
    stream.peer = {"libxml2 reader", Driver(paths, "CatalogueXml_driver", {"stream", d}), {}, {}};
    stream.goalText = "<= 0.5x";
    // The copy brought the load row's goal along, and a goal takes precedence over `ratioLimit`.
    // Without this line the 0.5 below would have no effect.
    stream.goal = {};
    stream.ratioLimit = 0.5;
    rows.push_back(stream);

    Row save;
    save.measure = "catalogue XML save, " + label + " entries";
    save.prepare = prepare;
    save.ours = {"engine save", Driver(paths, "CatalogueXml_driver", {"save", d}), {}, {}};
    save.peer = {"write same bytes", Driver(paths, "CatalogueXml_driver", {"write", d}), {}, {}};
    save.by = Measure::ReportedWall;
    save.goalText = limitText;
    // Time alone decides here; the memory bound belongs to the load row.
    save.goal = [=](RowResult& r) { return r.oursMedian <= limit; };
    rows.push_back(save);
}

// `kind` picks the text the driver prepares and names the folder, so the kinds do not overwrite
// each other; `label` is just for the table.
void TxtRow(const BenchPaths& paths, std::vector<Row>& rows, const std::string& kind,
            const std::string& label)
{
    const fs::path dir = paths.work / ("txt-" + kind);
    const std::string d = dir.string();
    Row row;
    row.measure = "TXT import, 20 MB GBK, " + label;
    row.prepare = [=]
    { return PrepareOnce(dir / "made", Driver(paths, "TxtImport_driver", {"prepare", d, kind})); };
    row.ours = {"engine import", Driver(paths, "TxtImport_driver", {"import", d}), {}, {}};
    row.peer = {"our decoder alone", Driver(paths, "TxtImport_driver", {"decode", d}), {}, {}};
    row.by = Measure::ReportedWall;
    row.goalText = "<= 1.5x, peak < 1.5x file";
    const Command idle = Driver(paths, "TxtImport_driver", {"idle", d});
    row.goal = [=](RowResult& r)
    {
        const long idleKb = IdlePeakKb(idle);
        std::error_code ec;
        // The size is taken when the goal runs, because the book need not exist yet when the row
        // is built.
        const double fileKb = static_cast<double>(fs::file_size(dir / "book.txt", ec)) / 1024.0;
        // For a file of 20,480 KB, a peak 25,600 KB above the idle driver gives 1.25, which is
        // under the limit of 1.5.
        const double times = (r.oursPeakKb - idleKb) / fileKb;
        r.note = "peak above the idle driver " + Megabytes(r.oursPeakKb - idleKb) +
                 Text(" = %.2fx the file", times);
        // Both must hold: a fast import that keeps too much of the text in memory misses the goal.
        return r.ratioMedian <= 1.5 && times < 1.5;
    };
    rows.push_back(row);
}

} // namespace

void AddEngineRows(const BenchPaths& paths, std::vector<Row>& rows)
{
    for (int entries : {10000, 100000, 300000})
        CatalogueRows(paths, rows, entries);

    TxtRow(paths, rows, "realistic", "novel lines");
    TxtRow(paths, rows, "short", "short repeated lines");

    {
        const fs::path dir = paths.work / "chm";
        const std::string d = dir.string();
        Row row;
        row.measure = "CHM make, 1,000 pages";
        row.prepare = [=]
        { return PrepareOnce(dir / "made", Driver(paths, "ChmBook_driver", {"prepare", d})); };
        row.ours = {"whole make command", Driver(paths, "ChmBook_driver", {"make", d}), {}, {}};
        row.peer = {"chmcmd alone", Driver(paths, "ChmBook_driver", {"chmcmd", d}), {}, {}};
        row.by = Measure::ReportedWall;
        // Both sides' chmcmd run on one processor (the driver's), whose speed
        // still swings between the two of a pair on a shared machine.
        row.goalText = "<= 1.2x, median of 15";
        row.ratioLimit = 1.2;
        // Keeps the goal text true: RunRow raises a default of 10 rounds to 15, while a higher
        // --rounds still counts.
        row.leastRounds = 15;
        rows.push_back(row);
    }

    {
        const fs::path dir = paths.work / "project";
        const std::string d = dir.string();
        // Here the path given to PrepareOnce lies beside the project folder, not inside it as in
        // the other rows.
        auto prepare = [=]
        { return PrepareOnce(dir.parent_path() / "project-made", Driver(paths, "ProjectArchive_driver", {"prepare", d})); };
        Row save;
        save.measure = ".fvb save, 1,000 pages";
        save.prepare = prepare;
        save.ours = {"engine save", Driver(paths, "ProjectArchive_driver", {"save", d}), {}, {}};
        save.peer = {"7za a alone", Driver(paths, "ProjectArchive_driver", {"pack", d}), {}, {}};
        save.by = Measure::ReportedWall;
        save.goalText = "<= 1.15x, median of 15";
        save.ratioLimit = 1.15;
        save.leastRounds = 15;
        rows.push_back(save);
        // Starts as a copy of the save row and keeps its `prepare` and measure. Whatever else
        // differs has to be set again, `leastRounds` too, or opening would inherit the 15 rounds.
        Row open = save;
        open.goalText = "<= 1.2x";
        open.ratioLimit = 1.2;
        open.leastRounds = 0;
        open.measure = ".fvb open, 1,000 pages";
        open.ours = {"engine open", Driver(paths, "ProjectArchive_driver", {"open", d}), {}, {}};
        open.peer = {"7za x alone", Driver(paths, "ProjectArchive_driver", {"unpack", d}), {}, {}};
        rows.push_back(open);
    }

    {
        const fs::path dir = paths.work / "pagetext";
        const std::string d = dir.string();
        Row row;
        row.measure = "page-text job, 1,000 pages";
        row.prepare = [=]
        { return PrepareOnce(dir / "made", Driver(paths, "PageText_driver", {"prepare", d})); };
        row.ours = {"job 5", Driver(paths, "PageText_driver", {"job", d}), {}, {}};
        row.peer = {"libxml2 parse", Driver(paths, "PageText_driver", {"parse", d}), {}, {}};
        row.by = Measure::ReportedWall;
        row.goalText = "<= 2x";
        // No goal function is set, so RunRow compares the median ratio with this limit.
        row.ratioLimit = 2.0;
        rows.push_back(row);
    }
}

} // namespace bench
