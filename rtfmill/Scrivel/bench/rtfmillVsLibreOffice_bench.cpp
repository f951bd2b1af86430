// Rtfmill against LibreOffice on a 2 MB RTF of Chinese text and tables, as
// LibreOffice writes it (\uN escapes): the whole process of each, one run,
// with the peak memory of Rtfmill's process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// The static's initializer runs on the first call only, so both benchmarks convert the same file
// and its making falls outside the timed runs.
std::filesystem::path benchFolder()
{
    static std::filesystem::path folder = [] {
        std::filesystem::path f = std::filesystem::temp_directory_path() /
                                  ("rtfmill_bench." + std::to_string(getpid()));
        std::filesystem::create_directories(f);
        // Removed at exit; the name is kept where static destruction cannot reach it.
        static char name[4096];
        snprintf(name, sizeof name, "%s", f.c_str());
        // atexit takes a plain function, so the lambda can capture nothing and reads the static
        // name. The error_code form keeps a failed removal from throwing during exit.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(name, ec);
        });
        // Chinese paragraphs and a table every few paragraphs, about 2 MB.
        std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
                          "{\\f1\\fnil\\fcharset134 SimSun;}}\n";
        const char32_t* sample = U"这是一个用于测试转换速度的中文段落，其中包含标点符号、数字123和English words。";
        int n = 0;
        // The size is checked between paragraphs, so the text ends a little above 2 MB but never
        // inside a paragraph or table.
        while (rtf.size() < 2 * 1024 * 1024)
        {
            rtf += "\\pard\\plain\\f1\\fs24 ";
            for (int k = 0; k < 4; k++)
                for (const char32_t* p = sample; *p; p++)
                    if (*p < 0x80)
                        rtf += static_cast<char>(*p);
                    else
                        rtf += "\\u" + std::to_string(static_cast<int>(*p)) + "\\'3f";
            rtf += "{\\b \\u31895\\'3f\\u20307\\'3f}\\par\n";
            if (++n % 10 == 0)
            {
                for (int row = 0; row < 3; row++)
                {
                    rtf += "\\trowd\\trgaph108\\clbrdrt\\brdrs\\cellx2000\\clbrdrt\\brdrs\\cellx4000"
                           "\\clbrdrt\\brdrs\\cellx6000\\pard\\intbl ";
                    // Cells count on through a table: row 2, column 1 ends in 2 * 3 + 1 = 7.
                    for (int c = 0; c < 3; c++)
                        rtf += "\\u21333\\'3f\\u20803\\'3f" + std::to_string(row * 3 + c) + "\\cell ";
                    rtf += "\\row\n";
                }
            }
        }
        rtf += "}\n";
        // The temporary stream closes at the end of this statement, so the whole text is written
        // out before a child opens the file.
        std::ofstream(f / "html_doc.rtf", std::ios::binary) << rtf;
        return f;
    }();
    return folder;
}

struct Run
{
    double seconds;
    long peakKilobytes;
    // The raw wait status: 0 only for a normal exit with code 0; an exit code of 127 reads as
    // 32512 on Linux.
    int status;
};

// Forks, runs the program in cwd and waits for it; the time covers process start and exit as well
// as the work.
Run runIn(const std::vector<std::string>& argv, const std::filesystem::path& cwd)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0)
    {
        if (chdir(cwd.c_str()) || !freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. Plain exit would run the inherited atexit handler and
        // delete the folder the parent still uses.
        _exit(127);
    }
    int status = 0;
    struct rusage ru = {};
    // wait4 reports the usage of this child alone, so an earlier, larger child cannot raise the
    // peak.
    wait4(pid, &status, 0, &ru);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {s, ru.ru_maxrss, status};
}

// Set by the first benchmark and read by the second; while it is 0 the ratio is left out.
double rtfmillSeconds = 0;

void BM_RtfmillWholeProcess(benchmark::State& state)
{
    std::filesystem::path folder = benchFolder();
    for (auto _ : state)
    {
        // The child changes folder before execvp, so a relative path here would be resolved from
        // the bench folder.
        Run r = runIn({RTFMILL_PROGRAM}, folder);
        state.SetIterationTime(r.seconds);
        rtfmillSeconds = r.seconds;
        state.counters["peak_MB"] = r.peakKilobytes / 1024.0;
        state.counters["input_MB"] =
            std::filesystem::file_size(folder / "html_doc.rtf") / (1024.0 * 1024.0);
        if (r.status != 0)
            state.SkipWithError("Rtfmill failed");
    }
}

void BM_LibreOfficeWholeProcess(benchmark::State& state)
{
    std::filesystem::path folder = benchFolder();
    std::string profile = "-env:UserInstallation=file://" + (folder / "profile").string();
    // A first start makes the profile, which is no part of a conversion.
    runIn({"soffice", profile, "--headless", "--terminate_after_init"}, folder);
    for (auto _ : state)
    {
        Run r = runIn({"soffice", profile, "--headless", "--convert-to", "html", "html_doc.rtf"}, folder);
        state.SetIterationTime(r.seconds);
        if (rtfmillSeconds > 0)
            state.counters["times_Rtfmill"] = r.seconds / rtfmillSeconds;
        if (r.status != 0)
            state.SkipWithError("soffice failed");
    }
}
} // namespace

// Registration order matters: Rtfmill must run first to give LibreOffice's ratio its divisor.
// Manual time reports the seconds runIn measured.
BENCHMARK(BM_RtfmillWholeProcess)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibreOfficeWholeProcess)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
