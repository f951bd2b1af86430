// One LibreOffice for the whole bench run, already running when a row's peer
// converts through it (RunningOffice_driver), as a user who converts often
// keeps one open. Started on first use with a profile of its own in the work
// folder, listening on a pipe named for this run; ended by its own pid when the
// harness ends.
#pragma once

#include "bench/Rows.h"

#include <string>
#include <sys/types.h>

namespace bench
{

class RunningOffice
{
public:
    explicit RunningOffice(const BenchPaths& paths) : m_paths(paths) {}
    ~RunningOffice();
    RunningOffice(const RunningOffice&) = delete;
    RunningOffice& operator=(const RunningOffice&) = delete;

    // Starts the office unless it runs; "" once it answers on its pipe, else why not.
    std::string Ensure();
    // The driver's command converting `in` to `out` with the office's `filter`.
    Command Convert(const std::string& in, const std::string& out, const std::string& filter) const;

private:
    bool Start();
    void Stop();

    BenchPaths m_paths;
    pid_t m_pid = -1;
};

} // namespace bench
