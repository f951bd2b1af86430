// folivo-bench: prints the side-by-side table (scripts/bench runs it).
//
//   folivo-bench --work <dir> --install <dir> --drivers <dir> [--rounds N] [regex]
// Only the rows whose measure matches `regex` run when one is given.
#include "bench/Rows.h"
#include "bench/RunningOffice.h"

#include <cstdlib>
#include <iostream>
#include <regex>

namespace
{

// Fewer rounds flip rows on a busy machine; rows under 200 ms get more still
// (BenchTable.cpp).
constexpr int kLeastRounds = 10;

} // namespace

namespace fs = std::filesystem;

// Returns 0 whether or not the goals are met, so a caller that wants the verdict has to read the
// last line printed. A missing folder option gives 2 before anything is run.
int main(int argc, char** argv)
{
    bench::BenchPaths paths;
    int rounds = kLeastRounds;
    std::string filter;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Folders are made absolute because a command may start in a working folder of its own,
        // where a relative path would point elsewhere. A round count below ten is raised:
        // "--rounds 3" gives 10, as does text that atoi reads as 0, while 25 stays 25.
        if (arg == "--work" && i + 1 < argc)
            paths.work = fs::absolute(argv[++i]);
        else if (arg == "--install" && i + 1 < argc)
            paths.install = fs::absolute(argv[++i]);
        else if (arg == "--drivers" && i + 1 < argc)
            paths.drivers = fs::absolute(argv[++i]);
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(kLeastRounds, std::atoi(argv[++i]));
        else
            filter = arg;
    }
    if (paths.work.empty() || paths.install.empty() || paths.drivers.empty())
    {
        std::cerr << "usage: folivo-bench --work <dir> --install <dir> --drivers <dir> "
                     "[--rounds N] [regex]\n";
        return 2;
    }
    fs::create_directories(paths.work / "logs");

    std::vector<bench::Row> all;
    bench::AddEngineRows(paths, all);
    bench::AddKilnRows(paths, all);
    // Lives in main's scope, so it is still there when the loop below runs the rows that were
    // built with it.
    bench::RunningOffice office(paths);
    bench::AddRtfmillRows(paths, office, all);
    bench::AddRtfmillGrowthRows(paths, all);
    bench::AddRtfmillFontRows(paths, all);
    bench::AddRtfmillPasteRows(paths, all);
    bench::AddOfficeRows(paths, all);

    // The search is over the title, so a peer's name such as "libxml2" selects rows too. Case is
    // ignored and a partial match is enough.
    const std::regex chosen(filter.empty() ? ".*" : filter, std::regex::icase);
    std::vector<bench::Row> rows;
    std::vector<bench::RowResult> results;
    for (bench::Row& row : all)
    {
        const std::string title = row.measure + " / " + row.peer.name;
        if (!std::regex_search(title, chosen))
            continue;
        // A lower bound for this row: RunRow still raises it for short rows and for those with a
        // larger leastRounds.
        row.rounds = rounds;
        std::cerr << "bench: " << title << " ..." << std::flush;
        results.push_back(bench::RunRow(row));
        const bench::RowResult& r = results.back();
        if (r.failure.empty())
            std::cerr << " ratio median " << r.ratioMedian << (r.met ? " (met)\n" : " (missed)\n");
        else
            std::cerr << " failed: " << r.failure << '\n';
        // Added in step with `results`, since PrintTable pairs the two by index; a skipped row
        // enters neither.
        rows.push_back(row);
    }
    bench::PrintTable(rows, results, std::cout);
    int missed = 0;
    // A failed row has `met` still false, so it counts as missed.
    for (const bench::RowResult& r : results)
        missed += r.met ? 0 : 1;
    std::cout << '\n' << rows.size() - missed << " of " << rows.size() << " goals met.\n";
    return 0;
}
