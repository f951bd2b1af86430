// "Rtfmill getps" on a Chinese document of about 300 pages against
// LibreOffice's own conversion of the same RTF to PDF: the time of each and
// the peak memory of the Rtfmill process (goal: ten times faster, under
// 150 MB).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// The folder is made on the first call and kept for the process, so both benchmarks work on the
// same generated RTF, and whichever runs first pays for making it outside its timed part.
std::filesystem::path benchFolder()
{
    static std::filesystem::path folder = []
    {
        std::filesystem::path f =
            std::filesystem::temp_directory_path() / ("getps_bench." + std::to_string(getpid()));
        std::filesystem::create_directories(f);
        // The exit handler captures nothing, so the path must be static. It can't use the static
        // folder itself: that finishes construction after atexit is called, and so is destroyed
        // before the handler runs.
        static char name[4096];
        snprintf(name, sizeof name, "%s", f.c_str());
        std::atexit(
            []
            {
                std::error_code ec;
                std::filesystem::remove_all(name, ec);
            });
        // About 42 lines of 42 characters a page: 300 pages are some 530,000 characters.
        std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
                          "{\\f1\\fnil\\fcharset134 SimSun;}}\n"
                          "{\\header \\pard\\qc\\f0\\fs18 {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\n";
        const char32_t* sample =
            U"春天来了，山上的桃花开了，一片一片的，像天边的云霞。孩子们在田野里奔跑，笑声传得很远"
            U"很远；老人坐在门前，看着远处的青山。他说：「我们明天再去看看那条小河吧！」";
        size_t characters = 0;
        while (characters < 530000)
        {
            rtf += "\\pard\\plain\\f1\\fs24\\fi480 ";
            for (int k = 0; k < 6; k++)
                for (const char32_t* p = sample; *p; p++, characters++)
                    rtf += "\\u" + std::to_string(static_cast<int>(*p)) + "\\'3f";
            rtf += "\\par\n";
        }
        rtf += "}\n";
        // The unnamed stream closes at the end of this statement, so the copy below finds the
        // whole text on disk.
        std::ofstream(f / "html_doc.rtf", std::ios::binary) << rtf;
        std::filesystem::copy_file(f / "html_doc.rtf", f / "chinese.rtf");
        return f;
    }();
    return folder;
}

// Runs a program in a folder; its time, and its peak memory in MB.
double runIn(const std::vector<std::string>& argv, const std::filesystem::path& cwd, int* status,
             double* peakMB)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0)
    {
        // Only the child gets here. It leaves through _exit, which skips the exit handlers: the
        // inherited one would delete the folder the parent still uses.
        if (chdir(cwd.c_str()) || !freopen("/dev/null", "w", stdout) ||
            !freopen("/dev/null", "w", stderr))
            _exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    struct rusage ru = {};
    // wait4 gives the usage of this one child, not a maximum over earlier ones. Linux counts
    // ru_maxrss in kilobytes: 153600 becomes 150 MB.
    wait4(pid, status, 0, &ru);
    if (peakMB)
        *peakMB = ru.ru_maxrss / 1024.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Stays 0 until the getps benchmark has run; the LibreOffice one then leaves out its ratio.
double getpsSeconds = 0;

void BM_RtfmillGetps(benchmark::State& state)
{
    std::filesystem::path folder = benchFolder();
    for (auto _ : state)
    {
        int status = 0;
        double peak = 0;
        double s = runIn({RTFMILL_PROGRAM, "getps"}, folder, &status, &peak);
        state.SetIterationTime(s);
        getpsSeconds = s;
        state.counters["peak_MB"] = peak;
        // With an error code a missing ps.ps does not throw, so the status check below still
        // reports the failed run.
        std::error_code ec;
        state.counters["ps_MB"] =
            static_cast<double>(std::filesystem::file_size(folder / "ps.ps", ec)) / (1 << 20);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("getps failed");
    }
}

void BM_LibreOfficeToPdf(benchmark::State& state)
{
    std::filesystem::path folder = benchFolder();
    std::string profile = "-env:UserInstallation=file://" + (folder / "profile").string();
    int status = 0;
    // A first start makes the profile, which is no part of a conversion.
    runIn({"soffice", profile, "--headless", "--terminate_after_init"}, folder, &status, nullptr);
    for (auto _ : state)
    {
        double s = runIn({"soffice", profile, "--headless", "--convert-to", "pdf", "chinese.rtf"},
                         folder, &status, nullptr);
        state.SetIterationTime(s);
        // 20 seconds against 2 for getps gives 10.
        if (getpsSeconds > 0)
            state.counters["times_getps"] = s / getpsSeconds;
        if (status != 0)
            state.SkipWithError("soffice failed");
    }
}
} // namespace

// Benchmarks run in the order registered here, and the second needs the time the first one stored.
BENCHMARK(BM_RtfmillGetps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibreOfficeToPdf)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
