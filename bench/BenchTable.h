// The side-by-side table: each row runs ours and its floor or peer on the same
// input, interleaved (a warm-up pair, then ours, peer, ours, peer... for the
// row's rounds), and keeps the ratio ours/peer of each pair, the peak memory
// of each side's own process, and whether the row's goal is met.
#pragma once

#include "bench/BenchRun.h"

#include <functional>
#include <optional>
#include <iosfwd>
#include <string>
#include <vector>

namespace bench
{

// Which figure of a sample a row compares.
enum class Measure
{
    ProcessWall,  // the whole process, start to end
    ProcessCpu,   // the whole process's user and system time
    ReportedWall, // the work the driver timed itself
    ReportedCpu,
};

struct Side
{
    std::string name;
    Command command;
    std::function<void()> before; // untimed, before each run (clears its output)
    // Checks a finished run's output; returns "" when right, else what is
    // wrong: a wrong output of ours fails the row, one of a peer is noted.
    std::function<std::string(const Sample&)> verify;
    // This side's figure when it is not the row's: a peer that converts in an
    // office already running is timed on the conversion it reports alone.
    std::optional<Measure> by = std::nullopt;
};

struct RowResult
{
    std::vector<Sample> ours, peer;
    std::vector<double> ratios; // ours/peer of each pair
    double ratioMin = 0, ratioMedian = 0, ratioMax = 0; // min and max: the spread
    double oursMedian = 0, peerMedian = 0; // seconds, in the row's measure
    long oursPeakKb = 0, peerPeakKb = 0;   // the largest of the rounds
    std::string failure;                   // a run failed or its output was wrong
    bool met = false;
    std::string note;
};

struct Row
{
    std::string measure; // what the row shows
    // Makes the row's input once (untimed); returns "" or why it could not.
    std::function<std::string()> prepare;
    Side ours;
    Side peer;
    Measure by = Measure::ProcessWall;
    int rounds = 10;
    // A row judged on a finer margin than its spread on a busy machine asks
    // for more rounds than the run gives.
    int leastRounds = 0;
    // A row whose sides both take less than this gets at least kShortRowRounds:
    // short runs are the ones a busy machine shakes most.
    static constexpr double kShortRowSeconds = 0.2;
    static constexpr int kShortRowRounds = 15;
    std::string goalText;
    // Decides `met` and may add to `note`; by default the median ratio is at
    // most `ratioLimit`.
    std::function<bool(RowResult&)> goal;
    double ratioLimit = 0;
};

double Value(const Sample& sample, Measure by);
double Median(std::vector<double> values);

RowResult RunRow(const Row& row);

// The table, one line per row, and the rows' notes under it.
void PrintTable(const std::vector<Row>& rows, const std::vector<RowResult>& results,
                std::ostream& out);

} // namespace bench
