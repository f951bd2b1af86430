// Writing and reading a 5 MB Chinese UMD book, beside zlib level 9 alone over
// the same text in the same 32 KB blocks (the floor the writer is measured
// against) and inflate alone over those blocks (the reader's floor). The
// make and read benchmarks print their time as a multiple of the floor
// ("x_floor"), the floor run beside each iteration; the goals are 1.3 and 1.5.
#include "kiln/umd/UMDFileManager.h"
#include "kiln/umd/UmdEnvironment.h"
#include "platform/fs/Path.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr size_t kBookBytes = 5 * 1024 * 1024;
constexpr size_t kChapters = 40;

// Chinese-like text: words of one to four ideographs from a vocabulary of a
// few thousand, drawn with a skewed frequency, with punctuation and a line feed
// every paragraph, so that it compresses about as well as a novel does.
std::wstring NovelText(size_t characters)
{
    uint32_t state = 12345;
    auto next = [&]
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::vector<std::wstring> words(4000);
    for (std::wstring& word : words)
    {
        const size_t length = 1 + next() % 4;
        for (size_t i = 0; i < length; i++)
            word += static_cast<wchar_t>(0x4E00 + next() % 6000);
    }
    std::wstring text;
    text.reserve(characters + 8);
    size_t sinceParagraph = 0;
    while (text.size() < characters)
    {
        const uint32_t r = next();
        if (sinceParagraph > 60 + r % 200)
        {
            text += L'\n';
            sinceParagraph = 0;
            continue;
        }
        if (r % 9 == 0)
        {
            text += (r % 4 == 0) ? L'。' : L'，';
            sinceParagraph++;
            continue;
        }
        // Small indexes are much more frequent.
        const uint32_t a = next() % words.size();
        const uint32_t b = next() % words.size();
        const uint32_t c = next() % words.size();
        const std::wstring& word = words[std::min({a, b, c})];
        text += word;
        sinceParagraph += word.size();
    }
    text.resize(characters);
    return text;
}

// UTF-16LE bytes of the chapters, line feeds as the writer stores them.
std::vector<unsigned char> BookBytes(const std::vector<std::wstring>& chapters)
{
    std::vector<unsigned char> bytes;
    for (const std::wstring& chapter : chapters)
        for (wchar_t c : chapter)
        {
            const unsigned u = c == L'\n' ? 0x2029u : static_cast<unsigned>(c);
            bytes.push_back(static_cast<unsigned char>(u & 0xFF));
            bytes.push_back(static_cast<unsigned char>(u >> 8));
        }
    return bytes;
}

// zlib level 9 over 32 KB blocks, one stream each; the packed blocks.
std::vector<std::vector<unsigned char>> DeflateBlocks(const std::vector<unsigned char>& bytes)
{
    std::vector<std::vector<unsigned char>> blocks;
    for (size_t at = 0; at < bytes.size(); at += 32768)
    {
        const size_t n = std::min<size_t>(32768, bytes.size() - at);
        std::vector<unsigned char> packed(compressBound(n));
        uLongf out = packed.size();
        compress2(packed.data(), &out, bytes.data() + at, n, 9);
        packed.resize(out);
        blocks.push_back(std::move(packed));
    }
    return blocks;
}

size_t InflateBlocks(const std::vector<std::vector<unsigned char>>& blocks)
{
    std::vector<unsigned char> plain(32768);
    size_t total = 0;
    for (const auto& block : blocks)
    {
        uLongf out = plain.size();
        uncompress(plain.data(), &out, block.data(), block.size());
        total += out;
    }
    return total;
}

struct Fixture
{
    Fixture()
    {
        dir = fs::temp_directory_path() / ("umd_bench_" + std::to_string(getpid()));
        fs::create_directories(dir);
        CUmdEnvironment::SetWidthDataFolder(fs::path(__FILE__).parent_path() / ".." / ".." /
                                            "data" / "ship" / "FontWidthData");
        const std::wstring all = NovelText(kBookBytes / 2);
        const size_t each = all.size() / kChapters;
        for (size_t i = 0; i < kChapters; i++)
            chapters.push_back(
                all.substr(i * each, i + 1 == kChapters ? std::wstring::npos : each));
        path = plat::FromFsPath(dir / "novel.umd");
        CUMDFileManager book = Filled();
        book.Make(path);
        bytes = BookBytes(chapters);
        blocks = DeflateBlocks(bytes);
    }
    ~Fixture() { fs::remove_all(dir); }
    CUMDFileManager Filled() const
    {
        CUMDFileManager book;
        book.setInfo(L"长篇小说", L"作者", L"");
        for (size_t i = 0; i < chapters.size(); i++)
            book.AddCharpter(L"第" + std::to_wstring(i + 1) + L"章", chapters[i]);
        return book;
    }

    fs::path dir;
    std::vector<std::wstring> chapters;
    std::wstring path;
    std::vector<unsigned char> bytes; // the book text as the writer packs it
    std::vector<std::vector<unsigned char>> blocks;
};

Fixture& Book()
{
    static Fixture fixture;
    return fixture;
}

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `work` once per iteration, and `floor` beside it outside the timed
// region, so that both see the same load on the machine; "x_floor" is the
// time of the one over the time of the other.
void Timed(benchmark::State& state, const std::function<void()>& floor,
           const std::function<void()>& work)
{
    double workSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state)
    {
        workSeconds += Seconds(work);
        state.PauseTiming();
        floorSeconds += Seconds(floor);
        state.ResumeTiming();
    }
    if (floorSeconds > 0)
        state.counters["x_floor"] = workSeconds / floorSeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBookBytes));
}

void BM_UmdMake(benchmark::State& state)
{
    Fixture& f = Book();
    const std::wstring path = plat::FromFsPath(f.dir / "make.umd");
    Timed(state, [&] { benchmark::DoNotOptimize(DeflateBlocks(f.bytes)); },
          [&]
          {
              CUMDFileManager book = f.Filled();
              if (book.Make(path) != 1)
                  state.SkipWithError("Make failed");
          });
}
BENCHMARK(BM_UmdMake)->Unit(benchmark::kMillisecond);

void BM_UmdRead(benchmark::State& state)
{
    Fixture& f = Book();
    Timed(state, [&] { benchmark::DoNotOptimize(InflateBlocks(f.blocks)); },
          [&]
          {
              CUMDFileManager book;
              if (!book.Read(f.path) || book.Chapters().Size() != static_cast<int>(kChapters))
                  state.SkipWithError("Read failed");
              benchmark::DoNotOptimize(book.Chapters().Size());
          });
}
BENCHMARK(BM_UmdRead)->Unit(benchmark::kMillisecond);

// The writer's floor: level 9 over the same UTF-16LE text, block by block.
void BM_Zlib9Floor(benchmark::State& state)
{
    Fixture& f = Book();
    const std::vector<unsigned char>& bytes = f.bytes;
    size_t packedTotal = 0;
    for (auto _ : state)
    {
        packedTotal = 0;
        for (const auto& block : DeflateBlocks(bytes))
            packedTotal += block.size();
    }
    state.counters["ratio"] = static_cast<double>(packedTotal) / static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Zlib9Floor)->Unit(benchmark::kMillisecond);

// The reader's floor: inflate alone over those blocks.
void BM_InflateFloor(benchmark::State& state)
{
    Fixture& f = Book();
    for (auto _ : state)
        benchmark::DoNotOptimize(InflateBlocks(f.blocks));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBookBytes));
}
BENCHMARK(BM_InflateFloor)->Unit(benchmark::kMillisecond);

} // namespace
