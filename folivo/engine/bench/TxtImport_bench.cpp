// Importing a 20 MB GBK text file into pages against reading and decoding
// the same file alone: the time of each, and the peak memory of one run of
// each in a child process of its own (counter PeakMB, above what the idle
// child holds). Goals: the import within twice the time of reading and
// decoding, its peak memory under four times the file's size.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/tests/FakeServices.h"
#include "platform/codepage/CodePage.h"

namespace fs = std::filesystem;

namespace
{

constexpr size_t kFileBytes = 20u * 1024 * 1024;

const fs::path& Folder()
{
    static const fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() / ("folivo-txt-bench-" + std::to_string(getpid()));
        fs::create_directories(dir / "current_data");
        // Lines of 40 Chinese characters and a line feed, in GBK.
        std::wstring line;
        for (int i = 0; i < 40; ++i)
            line += static_cast<wchar_t>(L'一' + (i * 37) % 2000);
        const std::string bytes = plat::WideToMultiByte(line, plat::kCodePageAnsi) + "\n";
        std::ofstream out(dir / "book.txt", std::ios::binary);
        for (size_t written = 0; written < kFileBytes; written += bytes.size())
            out << bytes;
        return dir;
    }();
    return folder;
}

// The work folder goes when the program ends.
struct Cleanup
{
    ~Cleanup()
    {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("folivo-txt-bench-" + std::to_string(getpid())),
                       ec);
    }
} g_cleanup;

void Import()
{
    CAppState app;
    enginetest::FakeShell shell;
    enginetest::FakeEditor editor;
    CBookEngine engine(app, shell, editor, plat::Utf8ToWide(Folder().string()));
    std::vector<std::wstring> titles;
    int next = 1;
    engine.ImportTxtChapters(titles, L"book.txt", &next);
    benchmark::DoNotOptimize(titles.data());
}

void ReadAndDecode()
{
    std::ifstream in(Folder() / "book.txt", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring text = plat::MultiByteToWide(bytes, plat::kCodePageAnsi);
    benchmark::DoNotOptimize(text.data());
}

// The peak resident memory of one run of `work` in a child, in MB above the
// idle child's.
double PeakMegabytes(const std::function<void()>& work)
{
    auto peakKb = [](const std::function<void()>& job) -> long
    {
        const pid_t pid = fork();
        if (pid == 0)
        {
            if (job)
                job();
            _exit(0);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        return usage.ru_maxrss;
    };
    return static_cast<double>(peakKb(work) - peakKb(nullptr)) / 1024.0;
}

void BM_ImportGbk20MB(benchmark::State& state)
{
    Folder();
    for (auto _ : state)
        Import();
    state.counters["PeakMB"] = PeakMegabytes(Import);
    state.counters["FileMB"] = static_cast<double>(kFileBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ImportGbk20MB)->Unit(benchmark::kMillisecond);

void BM_ReadAndDecodeGbk20MB(benchmark::State& state)
{
    Folder();
    for (auto _ : state)
        ReadAndDecode();
    state.counters["PeakMB"] = PeakMegabytes(ReadAndDecode);
    state.counters["FileMB"] = static_cast<double>(kFileBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReadAndDecodeGbk20MB)->Unit(benchmark::kMillisecond);

} // namespace
