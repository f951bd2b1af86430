// One measured run of a program: started with an argument vector in a folder,
// its standard output read, reaped with wait4 by a small process of its own
// (folivo-bench-run) so that the figures are its own (wall time, CPU time,
// peak resident memory: the largest of it and what it waited for), never
// those of the harness.
//
// A bench driver reports what it timed itself on standard output, one figure
// a line: "wall <seconds>", "cpu <seconds>", "check <text>" (what it did, for
// the table's notes) or "fail <reason>" (see DriverReport.h).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench
{

struct Command
{
    std::vector<std::string> argv;     // argv[0]: a path or a name on $PATH
    std::filesystem::path cwd;         // empty: the harness's own
    std::vector<std::string> env;      // "NAME=value" added to the environment
    std::filesystem::path errorLog;    // standard error goes here (empty: /dev/null)
};

struct Sample
{
    bool ok = false;          // exited with 0 and reported no failure
    std::string failure;      // why not
    double wall = 0;          // seconds from start to reaping
    double cpu = 0;           // user and system seconds of the child itself
    long peakKb = 0;          // the child's own ru_maxrss
    double reportedWall = -1; // what the driver timed ("wall"), -1 when none
    double reportedCpu = -1;  // ("cpu")
    std::string check;        // the driver's last "check" line
    std::string output;       // everything it wrote on standard output
};

// Runs `command` to its end. Never throws; a program that cannot start is a
// failed sample.
Sample Run(const Command& command);

// True when `name` is an executable file, or found on $PATH.
bool HaveProgram(const std::string& name);

} // namespace bench
