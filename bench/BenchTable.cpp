/*
 * Measures a row and prints the finished table. RunRow makes the input, runs a warm-up pair and
 * then the counted pairs through RunSide, and boils the samples down to medians, ratios, peaks and
 * a verdict. The first failure ends the row, with its reason in the result. PrintTable takes rows
 * and results of equal length and in the same order, and writes a Markdown table with one numbered
 * note per row under it. Value is the one place that maps a Measure to a field of a Sample, so
 * both halves read the same figure.
 */
#include "bench/BenchTable.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace bench
{

// The reported figures are -1 when the driver printed none; RunSide turns that into a failure
// before a ratio is made of it.
double Value(const Sample& sample, Measure by)
{
    switch (by)
    {
    case Measure::ProcessWall:
        return sample.wall;
    case Measure::ProcessCpu:
        return sample.cpu;
    case Measure::ReportedWall:
        return sample.reportedWall;
    case Measure::ReportedCpu:
        return sample.reportedCpu;
    }
    return 0;
}

// Takes a copy, since sorting would reorder the caller's rounds. {3, 1, 2} gives 2, {4, 1, 3, 2}
// gives 2.5, and an empty list gives 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace
{

// One run of a side; "" when it went right, else why not. What is wrong with
// a peer's output goes into `note` (once), since a peer is measured all the same.
std::string RunSide(const Side& side, Measure rowMeasure, bool isPeer, Sample& sample,
                    std::string& note)
{
    const Measure by = side.by.value_or(rowMeasure);
    if (side.before)
        side.before();
    // What the last run wrote is on the disk before this one starts: else the
    // next run pays for its writeback (an fsync commits the whole journal).
    ::sync();
    sample = Run(side.command);
    if (!sample.ok)
        return side.name + ": " + sample.failure;
    // A driver can exit with 0 and still print no time; its -1 would otherwise slip into the
    // medians as a very fast run.
    if (Value(sample, by) < 0)
        return side.name + ": reported no time";
    // Has to come before the output is dropped below, because a check may read it.
    if (side.verify)
    {
        const std::string wrong = side.verify(sample);
        if (!wrong.empty() && !isPeer)
            return side.name + ": " + wrong;
        // The note is searched for the same text first: a peer that is wrong in the same way in
        // each round is mentioned once.
        const std::string noted = side.name + ": " + wrong;
        if (!wrong.empty() && note.find(noted) == std::string::npos)
            note += (note.empty() ? "" : "; ") + noted;
    }
    // The harness keeps its own memory small; the figures are parsed.
    std::string().swap(sample.output);
    return "";
}

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Seconds in the unit that keeps three digits or so.
std::string Duration(double seconds)
{
    // 0.0042 gives "4.20 ms", 0.25 gives "250.0 ms" and 3.2 gives "3.20 s".
    if (seconds < 1)
        return Fixed(seconds * 1000, seconds < 0.01 ? 2 : 1) + " ms";
    return Fixed(seconds, 2) + " s";
}

} // namespace

// On an early return `met` is false and the medians are 0, though rounds already done may be in
// the vectors; readers have to look at `failure` first.
RowResult RunRow(const Row& row)
{
    RowResult r;
    if (row.prepare)
    {
        r.failure = row.prepare();
        if (!r.failure.empty())
        {
            r.failure = "input: " + r.failure;
            return r;
        }
    }
    Sample sample;
    // The warm-up pair: caches, profiles and the first page faults of each
    // side's files, counted for neither.
    bool shortRow = true;
    for (const Side* side : {&row.ours, &row.peer})
    {
        r.failure = RunSide(*side, row.by, side == &row.peer, sample, r.note);
        if (!r.failure.empty())
            return r;
        // Both sides must be under the limit: 0.15 s and 0.19 s make a short row, 0.15 s and 0.25
        // s do not. The warm-up times decide this, before the number of rounds is fixed.
        shortRow = shortRow && Value(sample, side->by.value_or(row.by)) < Row::kShortRowSeconds;
    }
    const Measure oursBy = row.ours.by.value_or(row.by), peerBy = row.peer.by.value_or(row.by);
    // The largest demand wins. With `rounds` at 10, a short row gets 15 and a long one without
    // `leastRounds` stays at 10; with `rounds` at 30, a `leastRounds` of 15 changes nothing.
    const int rounds = std::max(shortRow ? std::max(row.rounds, Row::kShortRowRounds) : row.rounds,
                                row.leastRounds);
    for (int round = 0; round < rounds; ++round)
    {
        Sample ours, peer;
        r.failure = RunSide(row.ours, row.by, false, ours, r.note);
        if (r.failure.empty())
            r.failure = RunSide(row.peer, row.by, true, peer, r.note);
        if (!r.failure.empty())
            return r;
        // Samples and ratio are added after both sides went right, so the three vectors keep the
        // same length and index i is one pair throughout.
        r.ours.push_back(ours);
        r.peer.push_back(peer);
        const double p = Value(peer, peerBy);
        r.ratios.push_back(p > 0 ? Value(ours, oursBy) / p : 0);
    }
    std::vector<double> oursValues, peerValues;
    for (size_t i = 0; i < r.ours.size(); ++i)
    {
        oursValues.push_back(Value(r.ours[i], oursBy));
        peerValues.push_back(Value(r.peer[i], peerBy));
        r.oursPeakKb = std::max(r.oursPeakKb, r.ours[i].peakKb);
        r.peerPeakKb = std::max(r.peerPeakKb, r.peer[i].peakKb);
    }
    r.oursMedian = Median(oursValues);
    r.peerMedian = Median(peerValues);
    // Needs at least one round, since the iterator of an empty range may not be read; main hands
    // over ten or more.
    r.ratioMin = *std::min_element(r.ratios.begin(), r.ratios.end());
    // The median of the ratios, not the ratio of the medians: ours 1, 4, 3 against 1, 2, 3 gives
    // ratios 1, 2, 1 and so 1, where the medians would give 1.5. A slow spell that hits both runs
    // of a pair largely cancels out.
    r.ratioMedian = Median(r.ratios);
    r.ratioMax = *std::max_element(r.ratios.begin(), r.ratios.end());
    // The goal runs last, when the figures it may read are filled in, and it may rewrite the note.
    // With a goal set, `ratioLimit` is not looked at.
    r.met = row.goal ? row.goal(r) : r.ratioMedian <= row.ratioLimit;
    return r;
}

void PrintTable(const std::vector<Row>& rows, const std::vector<RowResult>& results,
                std::ostream& out)
{
    // A row timed on the work a driver reports shows the whole process of
    // ours beside it: a user waits for all of it.
    const std::vector<std::string> head = {"#",          "measure",   "ours",    "peer / floor",
                                           "ours",       "ours whole", "peer",   "min",  "median",
                                           "max",        "peak ours", "peak peer", "goal", "goal met"};
    std::vector<std::vector<std::string>> cells;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const Row& row = rows[i];
        const RowResult& r = results[i];
        const std::string number = std::to_string(i + 1);
        if (!r.failure.empty())
        {
            // Must have as many cells as `head`, like the line for a good row below: the widths
            // are indexed by column, and a new column has to be added in all three places.
            cells.push_back({number, row.measure, row.ours.name, row.peer.name, "-", "-", "-", "-",
                             "-", "-", "-", "-", row.goalText, "missed (failed)"});
            continue;
        }
        const Measure oursBy = row.ours.by.value_or(row.by);
        std::string whole = "";
        // For a row timed on the whole process the cell stays empty, as it would repeat the "ours"
        // column.
        if (oursBy == Measure::ReportedWall || oursBy == Measure::ReportedCpu)
        {
            std::vector<double> walls;
            for (const Sample& sample : r.ours)
                walls.push_back(sample.wall);
            whole = Duration(Median(walls));
        }
        cells.push_back({number, row.measure, row.ours.name, row.peer.name,
                         Duration(r.oursMedian), whole, Duration(r.peerMedian), Fixed(r.ratioMin, 2),
                         Fixed(r.ratioMedian, 2), Fixed(r.ratioMax, 2), Fixed(r.oursPeakKb / 1024.0, 1) + " MB",
                         Fixed(r.peerPeakKb / 1024.0, 1) + " MB", row.goalText,
                         r.met ? "met" : "missed"});
    }
    std::vector<size_t> width(head.size());
    // Counts characters rather than bytes by skipping UTF-8 continuation bytes (binary 10xxxxxx),
    // so "é", two bytes long, takes one column and the bars stay aligned.
    auto columns = [](const std::string& s)
    {
        size_t n = 0;
        for (unsigned char c : s)
            n += (c & 0xC0) != 0x80;
        return n;
    };
    for (size_t c = 0; c < head.size(); ++c)
    {
        width[c] = columns(head[c]);
        for (const auto& line : cells)
            width[c] = std::max(width[c], columns(line[c]));
    }
    auto print = [&](const std::vector<std::string>& line)
    {
        out << '|';
        for (size_t c = 0; c < line.size(); ++c)
            out << ' ' << line[c] << std::string(width[c] - columns(line[c]), ' ') << " |";
        out << '\n';
    };
    out << "Times are medians of the rounds; min and median are those of the per-pair ratio"
           " ours/peer (min to max: their spread); a peak is the largest ru_maxrss (wait4) of the measured process or"
           " of a process it waited for; \"ours whole\" is ours from its start to its end where the row"
           " times only the work it reports.\n";
    print(head);
    out << '|';
    // Two more than the width, for the space on either side of a cell.
    for (size_t w : width)
        out << std::string(w + 2, '-') << '|';
    out << '\n';
    for (const auto& line : cells)
        print(line);
    out << '\n';
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const RowResult& r = results[i];
        std::ostringstream note;
        if (!r.failure.empty())
            note << "failed: " << r.failure;
        else
        {
            // The number really run, which may be above what --rounds asked for.
            note << r.ours.size() << " rounds";
            if (!r.note.empty())
                note << "; " << r.note;
            // The check text of the last round stands for all of them.
            if (!r.ours.empty() && !r.ours.back().check.empty())
                note << "; ours: " << r.ours.back().check;
            if (!r.peer.empty() && !r.peer.back().check.empty())
                note << "; peer: " << r.peer.back().check;
        }
        out << (i + 1) << ". " << note.str() << '\n';
    }
}

} // namespace bench
