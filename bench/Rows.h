// The rows of the table, one builder per family of work; each row's input is
// made in the bench's own work folder the first time a row needs it.
#pragma once

#include "bench/BenchTable.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bench
{

struct BenchPaths
{
    std::filesystem::path work;    // inputs, outputs, logs; kept between runs
    std::filesystem::path install; // the install folder (Rtfmill, Docpilot, hhc)
    std::filesystem::path drivers; // the bench drivers
};

// A bench driver started with `args`; its standard error goes to logs/.
Command Driver(const BenchPaths& paths, const std::string& name,
               const std::vector<std::string>& args, const std::filesystem::path& cwd = {});
// A program of ours or a peer, standard error logged like a driver's.
Command Program(const BenchPaths& paths, const std::vector<std::string>& argv,
                const std::filesystem::path& cwd = {});

// `Rtfmill getps` in `dir` (which holds html_doc.rtf) under `label`: each
// round starts without ps.ps and must leave one.
Side GetpsSide(const BenchPaths& paths, const std::string& label, const std::filesystem::path& dir);

// Runs `command` unless `stamp` exists, and makes `stamp` when it succeeded;
// "" or why it failed.
std::string PrepareOnce(const std::filesystem::path& stamp, const Command& command);

// The peak of a run of `command` (an idle driver), in kilobytes; 0 when it failed.
long IdlePeakKb(const Command& command);

std::string Megabytes(double kilobytes);

void AddEngineRows(const BenchPaths& paths, std::vector<Row>& rows);
void AddKilnRows(const BenchPaths& paths, std::vector<Row>& rows);
class RunningOffice;
void AddRtfmillRows(const BenchPaths& paths, RunningOffice& office, std::vector<Row>& rows);
void AddRtfmillGrowthRows(const BenchPaths& paths, std::vector<Row>& rows);
void AddRtfmillFontRows(const BenchPaths& paths, std::vector<Row>& rows);
void AddRtfmillPasteRows(const BenchPaths& paths, std::vector<Row>& rows);
void AddOfficeRows(const BenchPaths& paths, std::vector<Row>& rows);

} // namespace bench
