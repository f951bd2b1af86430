/*
 * Runs one command to its end and turns what came of it into a Sample. The command is started
 * through the helper program, which leaves wall time, CPU time, peak memory and wait status in a
 * temporary report file, while the program's standard output comes back through a pipe. The pipe
 * is read to its end before the helper is waited for: a program blocked on a full pipe would not
 * exit. The report is read after that wait, and the lines a driver printed are parsed last, so
 * that a reported failure overrides a clean exit. Errors on the way are told in `failure`, with
 * `ok` left false.
 */
#include "bench/BenchRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace bench
{

namespace
{

// Expects `ok` and `failure` to be set from the exit status already: a "fail" line overrides both,
// so the driver's reason replaces a bare "exit 1". Lines with other keys are passed over, and a
// repeated key keeps its last value.
void ParseReport(Sample& s)
{
    std::istringstream lines(s.output);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        // "wall 0.125" splits into "wall" and "0.125". A line without a space is all key, with an
        // empty value.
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

namespace
{

// folivo-bench-run, beside the harness (see BenchRunChild.cpp).
std::string RunHelper()
{
    char self[4096];
    // readlink writes no terminating zero, hence the byte kept free for it.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "folivo-bench-run";
    self[n] = '\0';
    std::string dir(self);
    // "/opt/b/folivo-bench" keeps "/opt/b/", the slash included. The bare name returned above is
    // left to the $PATH search of posix_spawnp.
    return dir.substr(0, dir.rfind('/') + 1) + "folivo-bench-run";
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
    static const std::string helper = RunHelper();
    char reportName[] = "/tmp/folivo-bench-report-XXXXXX";
    const int reportFd = mkstemp(reportName);
    if (reportFd < 0)
    {
        s.failure = std::strerror(errno);
        return s;
    }
    // mkstemp was wanted for a unique name; the helper opens the file by that name itself.
    close(reportFd);
    int out[2];
    // Close-on-exec keeps both pipe ends out of started programs. The copy that adddup2 puts on
    // descriptor 1 does not carry the flag, so standard output survives the exec.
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
        // A variable the command sets is dropped from the inherited ones: with "LANG=C" in `env`,
        // an inherited "LANG=..." is left out. Two entries of one name would leave it to the
        // program which one counts.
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
    // These pointers go into the strings of `envStore`, and those below into `args`; neither
    // vector may change before the spawn.
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    std::vector<std::string> args = {helper, reportName};
    args.insert(args.end(), command.argv.begin(), command.argv.end());
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The harness must give up its own write end, or the read below would not see the end of the
    // output and would wait for ever.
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
    int helperStatus = 0;
    // The helper writes its report before it exits, so the file is complete once this returns. Its
    // own status is not used.
    while (waitpid(pid, &helperStatus, 0) < 0 && errno == EINTR)
    {
    }
    // The measured program's own figures, as the helper reaped it.
    int status = -1;
    FILE* report = std::fopen(reportName, "r");
    if (!report || std::fscanf(report, "%lf %lf %ld %d", &s.wall, &s.cpu, &s.peakKb, &status) != 4)
        status = -1;
    if (report)
        std::fclose(report);
    unlink(reportName);
    // Still -1 when the report could not be read or held fewer than four figures, as when the
    // helper ended before writing it.
    if (status == -1)
    {
        s.failure = "no report from " + helper;
        return s;
    }
    // This is the raw wait status of the measured program, passed on by the helper. The helper's
    // child exits with 127 when exec fails, which is why that code reads as a program that cannot
    // start.
    s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!s.ok)
        s.failure = WIFEXITED(status) ? (WEXITSTATUS(status) == 127
                                             ? "cannot start " + command.argv[0]
                                             : "exit " + std::to_string(WEXITSTATUS(status)))
                                      : "signal " + std::to_string(WTERMSIG(status));
    ParseReport(s);
    return s;
}

bool HaveProgram(const std::string& name)
{
    // A name with a slash is taken as a path and not searched for, as exec does it.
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
