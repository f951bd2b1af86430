// The help book of 1,000 Chinese pages: the whole make (page jobs, project,
// hhc and chmcmd, delivery) against chmcmd alone on the same prepared project,
// and the peak memory of the make. Goals: the make within 1.2 times chmcmd
// alone, and under 200 MB for 1,000 pages.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/tests/FakeServices.h"
#include "folivo/tools/hhc/HelpProject.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"

namespace
{

namespace fs = std::filesystem;
constexpr int kPages = 1000;

// The order of the members matters: the engine's initialiser uses dir, app, shell and editor, so
// they must be declared before it, and they are destroyed after it.
struct Book
{
    fs::path dir;
    CAppState app;
    enginetest::FakeShell shell;
    enginetest::FakeEditor editor;
    CBookEngine engine;

    Book()
        : dir(fs::temp_directory_path() / ("folivo-chm-bench-" + std::to_string(::getpid()))),
          engine(app, shell, editor, plat::Utf8ToWide(Prepare(dir).string()))
    {
        app.m_book.m_nBookKind = 4;
        app.m_book.m_strBookName = L"千页之书";
        app.m_book.m_strFileName = L"book.chm";
        app.m_book.m_strSavePath = plat::Utf8ToWide((dir / "out").string());
        app.m_nTipMask = 1 << 9;
        std::wstring paragraph;
        for (int i = 0; i < 40; ++i)
            paragraph += L"春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。";
        int chapter = 0;
        for (int n = 0; n < kPages; ++n)
        {
            // Every tenth page is a chapter and the nine after it go beneath it: n = 10 makes a
            // chapter, n = 11 to 19 its children. As n = 0 is a chapter, the parent id is set
            // before a child needs it.
            const bool top = n % 10 == 0;
            const int id = engine.Catalogue().CreateEntry(
                (top ? L"第" : L"第一节之") + std::to_wstring(n + 1) + L"章 春晓",
                top ? 0 : chapter, kInsertLast, false, false, nullptr);
            if (top)
                chapter = id;
            const std::wstring html = L"<html><head><title>章</title></head><body><p>" + paragraph +
                                      L"</p><p>" + paragraph + L"</p></body></html>";
            // The page file is named after the id CreateEntry returned, which ties it to its
            // entry. FF FE is the byte order mark of little-endian UTF-16. The temporary stream
            // closes at the end of the statement, so the page is complete on disk before a make
            // starts.
            std::ofstream(dir / "current_data" / (std::to_string(id) + ".htm"), std::ios::binary)
                << "\xFF\xFE" << plat::WideToUtf16Bytes(html, false);
        }
    }
    // remove_all deletes the "html" link itself and does not follow it, so the installed data
    // stays.
    ~Book() { fs::remove_all(dir); }

    // Runs while the engine's constructor argument is evaluated, so the folders exist before the
    // engine does. Emptying the folder first matters because creating the link throws if one is
    // already there.
    static fs::path Prepare(const fs::path& dir)
    {
        fs::remove_all(dir);
        fs::create_directories(dir / "current_data");
        fs::create_directories(dir / "out");
        fs::create_directory_symlink(plat::InstallDir() / "data" / "html", dir / "html");
        return dir;
    }
};

// Linux gives ru_maxrss in kilobytes, so 204,800 becomes 200 MB. It is a high-water mark: for
// RUSAGE_SELF it covers the process since its start, including the building of the pages, and for
// RUSAGE_CHILDREN it is the largest child waited for, not a sum.
double PeakMb(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_MakeChm(benchmark::State& state)
{
    Book book;
    for (auto _ : state)
        if (!book.engine.MakeBook())
            state.SkipWithError("the make failed");
    state.counters["peak_MB"] = PeakMb(RUSAGE_SELF);
    state.counters["compiler_peak_MB"] = PeakMb(RUSAGE_CHILDREN);
}
BENCHMARK(BM_MakeChm)->Unit(benchmark::kMillisecond)->Iterations(3);

// The project alone: the page jobs, 0.htm, the contents and project files.
void BM_WriteChmProject(benchmark::State& state)
{
    Book book;
    for (auto _ : state)
        book.engine.MakeChmProject(L"", L"temp_filename.chm", L"千页之书");
}
BENCHMARK(BM_WriteChmProject)->Unit(benchmark::kMillisecond)->Iterations(3);

// chmcmd on the project the make writes, completed as hhc completes it.
void BM_ChmcmdAlone(benchmark::State& state)
{
    Book book;
    book.engine.MakeChmProject(L"", L"temp_filename.chm", L"千页之书");
    const fs::path chm = book.dir / "chm";
    hhc::HelpProject project;
    hhc::ReadProject(chm / "temp_filename.hhp", &project);
    std::ofstream(chm / "run.hhp", std::ios::binary)
        << hhc::CompletedProject(project, hhc::ProjectFiles(chm));
    // The project is named relative to its folder, hence the cd; with && a failed cd also gives a
    // non-zero status. The output is discarded, so that status is the only sign of failure.
    const std::string cmd =
        "cd '" + chm.string() + "' && chmcmd --no-html-scan run.hhp >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("chmcmd failed");
}
BENCHMARK(BM_ChmcmdAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
