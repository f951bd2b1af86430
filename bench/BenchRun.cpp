#include "bench/BenchRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace bench
{

namespace
{

double Seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

void ParseReport(Sample& s)
{
    std::istringstream lines(s.output);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "wall")
            s.reportedWall = std::strtod(value.c_str(), nullptr);
        else if (key == "cpu")
            s.reportedCpu = std::strtod(value.c_str(), nullptr);
        else if (key == "check")
            s.check = value;
        else if (key == "fail")
        {
            s.ok = false;
            s.failure = value;
        }
    }
}

} // namespace

Sample Run(const Command& command)
{
    Sample s;
    if (command.argv.empty())
    {
        s.failure = "no program";
        return s;
    }
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
    {
        s.failure = std::strerror(errno);
        return s;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string err = command.errorLog.empty() ? "/dev/null" : command.errorLog.string();
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    if (!command.cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, command.cwd.c_str());

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& add : command.env)
            replaced = replaced || add.substr(0, add.find('=')) == name;
        if (!replaced)
            envStore.push_back(entry);
    }
    envStore.insert(envStore.end(), command.env.begin(), command.env.end());
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    std::vector<std::string> args = command.argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0)
    {
        close(out[0]);
        s.failure = std::string("cannot start ") + command.argv[0] + ": " + std::strerror(spawned);
        return s;
    }
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0)
            s.output.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR)
    {
    }
    s.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    s.peakKb = usage.ru_maxrss;
    s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!s.ok)
        s.failure = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                      : "signal " + std::to_string(WTERMSIG(status));
    ParseReport(s);
    return s;
}

bool HaveProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

} // namespace bench
