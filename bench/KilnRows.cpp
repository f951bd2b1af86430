// The rows of UMD books: reading against inflate, making against zlib level 9.
#include "bench/Rows.h"

#include <cstdio>

namespace fs = std::filesystem;

namespace bench
{

namespace
{

// Sets `dir` as well as making the book. The callers below ignore it and build the same
// "umd-<megabytes>" path themselves, so the two spellings have to change together.
std::string UmdBook(const BenchPaths& paths, int megabytes, fs::path& dir)
{
    dir = paths.work / ("umd-" + std::to_string(megabytes));
    return PrepareOnce(dir / "made", Driver(paths, "Umd_driver",
                                            {"prepare", dir.string(), std::to_string(megabytes)}));
}

} // namespace

void AddKilnRows(const BenchPaths& paths, std::vector<Row>& rows)
{
    for (int megabytes : {5, 20, 40})
    {
        const fs::path dir = paths.work / ("umd-" + std::to_string(megabytes));
        Row row;
        row.measure = "UMD read, " + std::to_string(megabytes) + " MB";
        // Copies `paths` and `megabytes`, since the loop variable is gone by the time the row is
        // run.
        row.prepare = [=]
        {
            fs::path made;
            return UmdBook(paths, megabytes, made);
        };
        row.ours = {"Kiln read", Driver(paths, "Umd_driver", {"read", dir.string()}), {}, {}};
        row.peer = {"inflate blocks", Driver(paths, "Umd_driver", {"inflate", dir.string()}), {}, {}};
        row.by = Measure::ReportedWall;
        row.goalText = "<= 1.5x";
        row.goal = [=](RowResult& r)
        {
            char text[64];
            // Just for the note: a median of 0.5 s on 20 MB reads "25.0 ms per MB", which lets the
            // three sizes be compared. The ratio decides.
            std::snprintf(text, sizeof text, "%.1f ms per MB", r.oursMedian * 1000 / megabytes);
            r.note = text;
            return r.ratioMedian <= 1.5;
        };
        rows.push_back(row);
    }

    // The same folder as the 20 MB read row, so both rows work from one prepared book.
    const fs::path dir = paths.work / "umd-20";
    Row make;
    make.measure = "UMD make, 20 MB, CPU time";
    make.prepare = [=]
    {
        fs::path made;
        return UmdBook(paths, 20, made);
    };
    make.ours = {"Kiln make", Driver(paths, "Umd_driver", {"make", dir.string()}), {}, {}};
    // The floor: the bytes the book holds (its UTF-16LE text) deflated at level 9
    // in the book's 32 KB blocks on one thread, the text in memory beforehand.
    make.peer = {"zlib -9 of the UTF-16LE text, 32 KB blocks, 1 thread",
                 Driver(paths, "Umd_driver", {"deflate", dir.string()}),
                 {},
                 {}};
    // CPU time adds up the work of all threads, so packing on four threads cannot look four times
    // cheaper than the floor on one.
    make.by = Measure::ReportedCpu;
    make.goalText = "CPU <= 1.3x";
    make.goal = [](RowResult& r)
    {
        std::vector<double> wall;
        // Index i is the same pair on both sides. RunSide has checked the CPU figure alone, so
        // this relies on the driver printing "wall" as well, as CTimed::Report does.
        for (size_t i = 0; i < r.ours.size(); ++i)
            wall.push_back(r.ours[i].reportedWall / r.peer[i].reportedWall);
        char text[320];
        // snprintf cuts at 319 characters; longer wording needs a larger buffer.
        std::snprintf(text, sizeof text,
                      "ratio of CPU times; wall-time ratio median %.2f (ours packs on as many "
                      "threads as processors are idle, at most 4, the floor on 1); peaks count "
                      "from each side's clock start with "
                      "its input in memory (ours the chapters as wide strings, 4 bytes a "
                      "character; the floor the UTF-16LE text)",
                      Median(wall));
        r.note = text;
        // The wall-time ratio stays a remark; the verdict rests on the median of the CPU ratios.
        return r.ratioMedian <= 1.3;
    };
    rows.push_back(make);
}

} // namespace bench
