// Bench driver: a Chinese UMD book read and made by Kiln, beside the floors
// of the same work (inflating the book's blocks into one buffer; zlib level 9
// over the bytes the book holds, its UTF-16LE text, in the same 32 KB blocks
// on one thread). Each side gets its input in memory before its clock starts:
// the floor the UTF-16LE text, the maker the chapters as wide strings.
//
//   Umd_driver prepare <dir> <megabytes>   writes book.umd, book.txt, book.u16, blocks.bin
//   Umd_driver read|inflate|make|deflate <dir>
#include "bench/DriverReport.h"
#include "kiln/umd/UMDFileManager.h"
#include "kiln/umd/UmdBlockPacker.h"
#include "kiln/umd/UmdEnvironment.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr size_t kBlock = 32768;
constexpr size_t kChapterChars = 256 * 1024;

// Words of one to four ideographs from a vocabulary of a few thousand, drawn
// with a skewed frequency, with punctuation and paragraphs, so that the text
// compresses about as well as a novel does.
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

// The peak resident set counts from here on (the harness reads it with wait4
// when the driver ends): the input made ready beforehand stays in it, the
// memory spent on preparing that input (freed, and given back first) does not.
// Linux ("5" resets the peak); where it is refused the peak counts from the
// start.
void StartPeakMemory()
{
    malloc_trim(0);
    if (FILE* file = std::fopen("/proc/self/clear_refs", "w"))
    {
        std::fputs("5", file);
        std::fclose(file);
    }
}

// Where the chapter that starts `text` ends: behind 256 K characters, or npos
// when the text holds fewer.
size_t ChapterEnd(std::string_view text)
{
    size_t end = 0;
    for (size_t characters = 0; characters < kChapterChars; characters++)
    {
        if (end == text.size())
            return std::string_view::npos;
        end++;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            end++;
    }
    return end;
}

// The chapters of 256 K characters each, as the maker gets them, decoded from
// the UTF-8 file a piece at a time: only the chapters stay in memory.
bool AddChapters(CUMDFileManager& book, const fs::path& path)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    std::string text;
    std::vector<char> piece(1 << 20);
    int number = 1;
    for (bool end = false; !end || !text.empty();)
    {
        if (!end)
        {
            const size_t n = std::fread(piece.data(), 1, piece.size(), in);
            text.append(piece.data(), n);
            end = n < piece.size();
        }
        size_t cut = ChapterEnd(text);
        if (cut == std::string_view::npos && end)
            cut = text.size();
        if (cut == std::string_view::npos)
            continue;
        book.AddCharpter(L"第" + std::to_wstring(number++) + L"章",
                         plat::Utf8ToWide(std::string_view(text).substr(0, cut)));
        text.erase(0, cut);
    }
    std::fclose(in);
    return true;
}

// The text as the writer packs it: UTF-16LE, line feeds as U+2029.
std::string PackedBytes(const std::wstring& text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (wchar_t c : text)
    {
        const unsigned u = c == L'\n' ? 0x2029u : static_cast<unsigned>(c);
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

int Prepare(const fs::path& dir, size_t megabytes)
{
    fs::create_directories(dir);
    const std::wstring all = NovelText(megabytes * 1024 * 1024 / 2);
    std::ofstream(dir / "book.txt", std::ios::binary) << plat::WideToUtf8(all);
    CUMDFileManager book;
    book.setInfo(L"长篇小说", L"作者", L"");
    if (!AddChapters(book, dir / "book.txt") || book.Make(plat::FromFsPath(dir / "book.umd")) != 1)
        return bench::Fail("not made");
    const std::string bytes = PackedBytes(all);
    std::ofstream(dir / "book.u16", std::ios::binary) << bytes;
    std::ofstream blocks(dir / "blocks.bin", std::ios::binary);
    for (size_t at = 0; at < bytes.size(); at += kBlock)
    {
        const size_t n = std::min(kBlock, bytes.size() - at);
        std::vector<unsigned char> packed(compressBound(n));
        uLongf out = packed.size();
        compress2(packed.data(), &out, reinterpret_cast<const Bytef*>(bytes.data() + at), n, 9);
        const uint32_t length = static_cast<uint32_t>(out);
        blocks.write(reinterpret_cast<const char*>(&length), 4);
        blocks.write(reinterpret_cast<const char*>(packed.data()), out);
    }
    return 0;
}

// The reader's floor: the file read, every block inflated into one buffer.
int Inflate(const fs::path& dir)
{
    bench::CTimed timed;
    const std::string blocks = bench::ReadAll(dir / "blocks.bin");
    const size_t total = fs::file_size(dir / "book.u16");
    std::unique_ptr<unsigned char[]> plain(new unsigned char[total]);
    size_t at = 0, done = 0;
    while (at + 4 <= blocks.size())
    {
        uint32_t length = 0;
        std::copy_n(blocks.data() + at, 4, reinterpret_cast<char*>(&length));
        uLongf out = std::min(kBlock, total - done);
        if (uncompress(plain.get() + done, &out,
                       reinterpret_cast<const Bytef*>(blocks.data() + at + 4), length) != Z_OK)
            return bench::Fail("bad block");
        done += out;
        at += 4 + length;
    }
    timed.Report();
    bench::Check(std::to_string(done) + " bytes inflated");
    return done == total ? 0 : bench::Fail("short");
}

// The writer's floor: level 9 over the same bytes, block by block, one thread,
// one deflate stream reset for each block (so that no block pays for setting
// up the compressor's memory again).
int Deflate(const fs::path& dir)
{
    const std::string bytes = bench::ReadAll(dir / "book.u16");
    StartPeakMemory();
    bench::CTimed timed;
    size_t packedTotal = 0;
    std::vector<unsigned char> packed(compressBound(kBlock));
    z_stream zs{};
    if (deflateInit(&zs, 9) != Z_OK)
        return bench::Fail("no deflate");
    for (size_t at = 0; at < bytes.size(); at += kBlock)
    {
        const size_t n = std::min(kBlock, bytes.size() - at);
        deflateReset(&zs);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + at));
        zs.avail_in = static_cast<uInt>(n);
        zs.next_out = packed.data();
        zs.avail_out = static_cast<uInt>(packed.size());
        if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
            return bench::Fail("deflate stopped");
        packedTotal += packed.size() - zs.avail_out;
    }
    deflateEnd(&zs);
    timed.Report();
    bench::Check(std::to_string(packedTotal) + " bytes packed");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return bench::Fail("usage: Umd_driver <mode> <dir> [megabytes]");
    const std::string mode = argv[1];
    const fs::path dir = argv[2];
    CUmdEnvironment::SetWidthDataFolder(fs::path(FOLIVO_SOURCE_DIR) / "data" / "ship" /
                                        "FontWidthData");
    if (mode == "prepare" && argc > 3)
        return Prepare(dir, std::strtoul(argv[3], nullptr, 10));
    if (mode == "inflate")
        return Inflate(dir);
    if (mode == "deflate")
        return Deflate(dir);
    if (mode == "read")
    {
        CUMDFileManager book;
        bench::CTimed timed;
        const bool read = book.Read(plat::FromFsPath(dir / "book.umd"));
        timed.Report();
        bench::Check(std::to_string(book.Chapters().Size()) + " chapters");
        return read && book.Chapters().Size() > 0 ? 0 : bench::Fail("not read");
    }
    if (mode == "make")
    {
        CUMDFileManager book;
        book.setInfo(L"长篇小说", L"作者", L"");
        if (!AddChapters(book, dir / "book.txt"))
            return bench::Fail("no book.txt");
        // As many threads as Make will take (the machine's idle processors).
        const size_t threads = CUmdBlockPacker::Threads(fs::file_size(dir / "book.u16") / 32768);
        StartPeakMemory();
        bench::CTimed timed;
        const int made = book.Make(plat::FromFsPath(dir / "made.umd"));
        timed.Report();
        std::error_code ec;
        bench::Check(std::to_string(fs::file_size(dir / "made.umd", ec)) + " bytes made of " +
                     std::to_string(book.Chapters().Size()) + " chapters on " +
                     std::to_string(threads) + (threads == 1 ? " thread" : " threads"));
        return made == 1 ? 0 : bench::Fail("not made");
    }
    return bench::Fail("unknown mode " + mode);
}
