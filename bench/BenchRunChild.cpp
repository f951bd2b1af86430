// folivo-bench-run: runs one measured program for the harness and writes what
// wait4 tells of it to a report file: "<wall s> <cpu s> <peak KB> <status>".
//
//   folivo-bench-run <report> <program> [args...]
//
// It exists because Linux folds the resident peak of the address space a
// process was started from into the peak that wait4 reports for it: started
// straight from the harness, every program would show at least the harness's
// own peak. This small process is what each measured program starts from.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid < 0)
        return 2;
    if (pid == 0)
    {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR)
    {
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    FILE* report = std::fopen(argv[1], "w");
    if (!report)
        return 2;
    const double wall = static_cast<double>(end.tv_sec - start.tv_sec) +
                        static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::fprintf(report, "%.6f %.6f %ld %d\n", wall, cpu, usage.ru_maxrss, status);
    std::fclose(report);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
