/*
 * Spawns LibreOffice as a child process, waits until it answers a ping on a named pipe, and ends
 * it from the destructor. m_pid carries the state: above 0 a child was started, and -1 means none.
 * Wherever the child is reaped it goes back to -1, so a pid the system has given to another
 * process is not signalled. Ensure has to succeed before a command from Convert is run, though the
 * command can be built earlier.
 */
#include "bench/RunningOffice.h"

#include "bench/OfficeInputs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace bench
{

RunningOffice::~RunningOffice()
{
    Stop();
}

namespace
{

std::string PipeName()
{
    // The harness's own pid keeps two runs on one machine apart, and gives Start, the ping and
    // Convert the same name.
    return "folivo-bench-office-" + std::to_string(::getpid());
}

} // namespace

bool RunningOffice::Start()
{
    const std::string profile =
        "-env:UserInstallation=file://" + (m_paths.work / "lo-running-profile").string();
    const std::string accept = "--accept=pipe,name=" + PipeName() + ";urp;StarOffice.ComponentContext";
    const std::string program = LibreOfficeProgram();
    std::vector<std::string> args = {program,      profile,    "--headless", "--invisible",
                                     "--norestore", "--nologo", "--nodefault", accept};
    std::vector<char*> argv;
    // argv points into the strings of `args`, which must stay unchanged until the spawn.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawnp(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number and may leave the pid undefined, so it is reset.
    if (failed)
        m_pid = -1;
    return !failed;
}

std::string RunningOffice::Ensure()
{
    if (m_pid > 0)
        return "";
    if (!HaveProgram("soffice"))
        return "soffice is not installed (apt-get install libreoffice-writer)";
    if (!Start())
        return "LibreOffice did not start";
    const Command ping = Driver(m_paths, "RunningOffice_driver", {"ping", PipeName()});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    int restarts = 0;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (Run(ping).ok)
            return "";
        // Tells an office that is still starting from one that has ended, without blocking.
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_pid = -1;
            // A fresh profile ends the first start with 81 ("start me again").
            if (WIFEXITED(status) && WEXITSTATUS(status) == 81 && restarts++ < 3 && Start())
                continue;
            return "LibreOffice ended before it listened";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // Ends the silent office, so that a later Ensure starts anew instead of taking it for ready.
    Stop();
    return "LibreOffice did not answer on its pipe within 180 s";
}

void RunningOffice::Stop()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    // Allows about 10 s (100 waits of 100 ms) for an orderly end before SIGKILL.
    for (int i = 0; i < 100; ++i)
    {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
        {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

Command RunningOffice::Convert(const std::string& in, const std::string& out,
                               const std::string& filter) const
{
    // Rows are made before the office starts; the pipe is this run's.
    return Driver(m_paths, "RunningOffice_driver", {"convert", PipeName(), in, out, filter});
}

} // namespace bench
