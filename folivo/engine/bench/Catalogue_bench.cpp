// Load, save and export of a catalogue of 10,000 entries (100 chapters of 99
// sections each). Each should take well under a second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "folivo/engine/CatalogueXml.h"
#include "platform/codepage/CodePage.h"

namespace
{

// A chapter is an entry too, so the catalogue holds 100 * (99 + 1) = 10,000 entries; the load
// benchmark checks its count against the same product.
constexpr int kChapters = 100;
constexpr int kSections = 99;

// Builds the tree in a task file and hands it over in one SetTasks call. Ids run from 1 without
// gaps, a chapter before its sections: the second chapter gets 101 and its sections 102 to 200.
void Fill(CCatalogue& cat)
{
    CTaskFile tasks;
    int id = 1;
    for (int c = 0; c < kChapters; ++c)
    {
        HTASKITEM chapter =
            tasks.NewTask(L"第" + std::to_wstring(c + 1) + L"章 标题", nullptr, id++);
        tasks.SetTaskFileReferencePath(chapter, L"http://example.org/book/" + std::to_wstring(c));
        for (int s = 0; s < kSections; ++s)
        {
            // U+20000 lies outside the Basic Multilingual Plane, so every section title holds a
            // character that takes four bytes in UTF-8.
            HTASKITEM section =
                tasks.NewTask(L"第" + std::to_wstring(s + 1) + L"节 \U00020000", chapter, id++);
            tasks.SetTaskFileReferencePath(section, L"http://example.org/book/" +
                                                        std::to_wstring(c) + L"/" +
                                                        std::to_wstring(s) + L".htm");
        }
    }
    cat.SetTasks(tasks);
}

std::wstring BenchDir()
{
    // The folder name is fixed, so the save and load benchmarks write the same file; the load
    // reads it from the "fvb" folder made here.
    const auto dir = std::filesystem::temp_directory_path() / "folivo_catalogue_bench";
    std::filesystem::create_directories(dir / "fvb");
    return plat::Utf8ToWide(dir.string());
}

void BM_SaveCatalogueXml(benchmark::State& state)
{
    CCatalogue cat;
    Fill(cat);
    const std::wstring dir = BenchDir();
    CBookSettings book;
    for (auto _ : state)
    {
        CTaskFile tasks;
        benchmark::DoNotOptimize(SaveCatalogueXml(cat, tasks, L"", book, dir));
    }
}
BENCHMARK(BM_SaveCatalogueXml)->Unit(benchmark::kMillisecond);

void BM_LoadCatalogueXml(benchmark::State& state)
{
    const std::wstring dir = BenchDir();
    {
        // Saving here, untimed, keeps the load independent of whether the save benchmark ran
        // before it. The scope ends the filled catalogue before the timing starts.
        CCatalogue cat;
        Fill(cat);
        CTaskFile tasks;
        SaveCatalogueXml(cat, tasks, L"", CBookSettings(), dir);
    }
    for (auto _ : state)
    {
        CCatalogue cat;
        CTaskFile tasks;
        CBookSettings book;
        int count = 0;
        ReadCatalogueXmlFile(dir + L"/fvb/dic_info.xml", dir, book, tasks, &count);
        cat.LoadTaskFile(tasks);
        // A load that drops entries is reported as an error, so it cannot pass for a fast one.
        if (cat.Count() != kChapters * (kSections + 1))
            state.SkipWithError("entries lost");
    }
}
BENCHMARK(BM_LoadCatalogueXml)->Unit(benchmark::kMillisecond);

// An export in catalogue order as the makers read it: every entry with its
// title and position label.
void BM_ExportInCatalogueOrder(benchmark::State& state)
{
    CCatalogue cat;
    Fill(cat);
    for (auto _ : state)
    {
        CTaskFile tasks;
        cat.GetTasks(tasks);
        size_t length = 0;
        // The summed lengths give the loop a result that DoNotOptimize keeps, so the compiler
        // cannot drop the walk.
        for (int id : cat.CatalogueOrder())
            length += cat.GetEntry(id)->title.size() + cat.PositionLabel(id).size();
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_ExportInCatalogueOrder)->Unit(benchmark::kMillisecond);

// A move makes every position label stale; the next walk computes them anew.
void BM_MoveAndRelabel(benchmark::State& state)
{
    CCatalogue cat;
    Fill(cat);
    // This chapter already stands last and is dropped at the end again, so the order stays the
    // same and each pass does equal work.
    const int last = cat.Children(kCatalogueRoot).back();
    for (auto _ : state)
    {
        cat.SelectEntryItem(last);
        cat.DropSelection(kCatalogueRoot, kInsertLast);
        size_t length = 0;
        for (int id : cat.CatalogueOrder())
            length += cat.PositionLabel(id).size();
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_MoveAndRelabel)->Unit(benchmark::kMillisecond);

} // namespace
