// Bench driver: the import of a 20 MB GBK novel into pages, beside its floor:
// the fastest honest decode of the same bytes, which is our own decoder run
// alone over the file read whole as the import reads it (a piece at a time
// into one buffer, no guess, no pages written). glibc's iconv is slower than
// that decoder, so it would make a floor the import could not fail against.
//
//   TxtImport_driver prepare <dir> realistic|short   writes <dir>/book.txt
//   TxtImport_driver import|decode|idle <dir>
#include "bench/DriverReport.h"
#include "folivo/engine/bench/BenchEngine.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/importers/TextImport.h"
#include "folivo/engine/tests/FakeServices.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/WholeFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace
{

constexpr size_t kFileBytes = 20u * 1024 * 1024;

struct Random
{
    uint32_t state = 20240601;
    uint32_t operator()()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

// A web novel as readers download it: CRLF lines, paragraphs indented with
// two ideographic spaces and of very different lengths, blank lines between
// them, dialogue, and a chapter heading every hundred paragraphs or so.
std::wstring RealisticLine(Random& next, int& paragraph, int& chapter)
{
    if (paragraph++ % 100 == 0)
        return L"第" + std::to_wstring(++chapter) + L"章 夜雨孤灯\r\n\r\n";
    std::wstring line = L"\u3000\u3000";
    const bool dialogue = next() % 4 == 0;
    if (dialogue)
        line += L'“';
    const size_t length = 8 + next() % (next() % 5 == 0 ? 400 : 90);
    for (size_t i = 0; i < length; ++i)
    {
        const uint32_t r = next();
        if (r % 11 == 0)
            line += (r % 3 == 0) ? L'。' : L'，';
        else if (r % 97 == 0)
            line += L"ABC<&>"[r % 6];
        else
            line += static_cast<wchar_t>(0x4E00 + (r % 3500) * (r % 5 + 1) % 20900);
    }
    if (dialogue)
        line += L'”';
    line += L"。\r\n";
    if (next() % 2)
        line += L"\r\n";
    return line;
}

// Short lines of a few characters, over and over: sound words, one-word
// replies, separators.
std::wstring ShortLine(Random& next)
{
    static const wchar_t* const kLines[] = {L"嗯。", L"啊！", L"……", L"“好。”", L"",
                                            L"哈哈哈", L"＊＊＊", L" ", L"是吗？", L"他笑了。"};
    return std::wstring(kLines[next() % 10]) + L"\r\n";
}

int Prepare(const fs::path& dir, const std::string& kind)
{
    fs::create_directories(dir);
    Random next;
    int paragraph = 0, chapter = 0;
    std::string bytes;
    bytes.reserve(kFileBytes + 4096);
    while (bytes.size() < kFileBytes)
    {
        std::wstring block;
        for (int i = 0; i < 64; ++i)
            block += kind == "short" ? ShortLine(next) : RealisticLine(next, paragraph, chapter);
        bytes += plat::WideToMultiByte(block, plat::kCodePageAnsi);
    }
    std::ofstream(dir / "book.txt", std::ios::binary) << bytes;
    return 0;
}

int Decode(const fs::path& file)
{
    bench::CTimed timed;
    plat::WholeFile whole;
    if (whole.Read(file) != plat::WholeFile::Result::kRead)
        return bench::Fail("cannot read");
    plat::PieceDecoder decoder(whole.Bytes(), plat::kCodePageGb18030);
    // The import's own piece size (TextImport.cpp).
    std::wstring piece(16384, L'\0');
    size_t characters = 0;
    while (const size_t got = decoder.Next(piece.data(), piece.size()))
        characters += got;
    timed.Report();
    bench::Check(std::to_string(characters) + " characters, " +
                 std::to_string(decoder.Undecodable()) + " bytes undecodable");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return bench::Fail("usage: TxtImport_driver <mode> <dir> [kind]");
    const std::string mode = argv[1];
    const fs::path dir = argv[2];
    if (mode == "prepare" && argc > 3)
        return Prepare(dir, argv[3]);
    if (mode == "decode")
        return Decode(dir / "book.txt");
    bench::Engine e(dir);
    if (mode == "idle")
    {
        bench::CTimed().Report();
        return 0;
    }
    if (mode == "import")
    {
        fs::remove_all(dir / "current_data");
        std::vector<std::wstring> titles;
        int next = 1;
        bench::CTimed timed;
        importers::CTxtImport(e.engine.GetAppDir(), e.shell).Import(titles, L"book.txt", next, 1);
        timed.Report();
        bench::Check(std::to_string(titles.size()) + " pages");
        return titles.empty() ? bench::Fail("no pages") : 0;
    }
    return bench::Fail("unknown mode " + mode);
}
