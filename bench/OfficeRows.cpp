// The rows of Docpilot: a Word document LibreOffice wrote, imported, against
// LibreOffice's own HTML conversion of it, and a Word book of one long
// paragraph against LibreOffice's own conversion of its page, each starting
// its office as a user's run does (a profile made once and kept).
#include "bench/OfficeInputs.h"
#include "bench/Rows.h"

#include "platform/codepage/CodePage.h"
#include "platform/text/Base64.h"

#include <fstream>

namespace fs = std::filesystem;

namespace bench
{

namespace
{

// LibreOffice's own conversion of `input` into the folder `out` (emptied
// before each run), started as a new process with the bench's profile.
Side LibreOfficeConversion(const BenchPaths& paths, const std::vector<std::string>& how,
                           const fs::path& input, const fs::path& out)
{
    std::vector<std::string> argv = {"timeout", "900", LibreOfficeProgram(), BenchProfileArgument(paths),
                                     "--headless"};
    argv.insert(argv.end(), how.begin(), how.end());
    argv.insert(argv.end(), {"--outdir", out.string(), input.string()});
    return {"LibreOffice (new process)", Program(paths, argv),
            [=]
            {
                std::error_code ec;
                fs::remove_all(out, ec);
            },
            {}};
}

// A Word book of one chapter whose page is one paragraph of a million Chinese
// characters (2 MB as Folivo keeps pages, UTF-16), against LibreOffice's own
// conversion of the page to a Word document.
void AddLongParagraphRow(const BenchPaths& paths, std::vector<Row>& rows)
{
    const fs::path dir = paths.work / "word";
    const fs::path home = dir / "home-paragraph";
    const fs::path page = dir / "paragraph.htm";
    Row row;
    row.measure = "Word book of one 2 MB paragraph";
    row.prepare = [=]
    {
        std::error_code ec;
        fs::create_directories(home, ec);
        if (std::string warm = WarmProfile(paths); !warm.empty())
            return warm;
        if (fs::exists(page, ec))
            return std::string();
        std::wstring text;
        text.reserve(1000000);
        for (size_t i = 0; i < 1000000; ++i)
            text += i % 20 == 19 ? L'，' : static_cast<wchar_t>(0x4E00 + (i * 7919) % 0x51A5);
        std::ofstream out(page, std::ios::binary);
        out << "\xFF\xFE"
            << plat::WideToUtf16Bytes(L"<html><head><title>长</title></head><body><p>" + text +
                                      L"</p></body></html>");
        return out ? std::string() : "cannot write " + page.string();
    };
    Command make = Program(paths, {(paths.install / "Docpilot").string()}, home);
    make.env = {"FOLIVO_HOME=" + home.string()};
    const std::string request = plat::Base64Encode(plat::WideToMultiByte(
        L"0 2\nBench\n第一章|" + page.wstring() + L"|1.", plat::kCodePageGb18030));
    row.ours = {"Docpilot (Word book)", make,
                [=]
                {
                    std::error_code ec;
                    fs::remove(home / "temp.doc", ec);
                    std::ofstream(home / "wordic.txt", std::ios::binary) << request;
                },
                [=](const Sample&)
                {
                    std::error_code ec;
                    return fs::file_size(home / "temp.doc", ec) > 1000000 && !ec
                               ? std::string()
                               : std::string("no Word book");
                }};
    row.peer = LibreOfficeConversion(paths, {"--infilter=HTML (StarWriter)", "--convert-to", "doc:MS Word 97"},
                                     page, dir / "converted-paragraph");
    row.goalText = "<= 1.0x";
    row.ratioLimit = 1.0;
    rows.push_back(row);
}

} // namespace

void AddOfficeRows(const BenchPaths& paths, std::vector<Row>& rows)
{
    struct Input
    {
        std::string name;
        std::string measure;
        size_t chapterCharacters;
    };
    // The same text in 23 long chapters and in 300 short ones: each chapter
    // is a file of its own.
    const std::vector<Input> inputs = {{"book", "Word import, ~300 pages", 20000},
                                       {"chapters", "Word import, ~300 pages in 300 chapters", 1500}};
    for (const Input& input : inputs)
    {
        const fs::path dir = paths.work / "word";
        const fs::path home = dir / (input.name == "book" ? "home" : "home-" + input.name);
        const fs::path doc = dir / (input.name + ".doc");
        Row row;
        row.measure = input.measure;
        row.prepare = [=]
        {
            std::error_code ec;
            fs::create_directories(home, ec);
            return LibreOfficeWritten(paths, dir, input.name, "doc",
                                      [=] { return LongTextDocument(450000, input.chapterCharacters); });
        };
        Command import = Program(paths, {(paths.install / "Docpilot").string(), "fromword"}, home);
        import.env = {"FOLIVO_HOME=" + home.string()};
        // The exchange file names the document, as Folivo writes it.
        const std::string request = plat::Base64Encode(
            plat::WideToMultiByte(L"1 1\nBench\n" + doc.wstring(), plat::kCodePageAnsi));
        row.ours = {"Docpilot fromword", import,
                    [=] { std::ofstream(home / "fromword.txt", std::ios::binary) << request; },
                    {}};
        row.peer = LibreOfficeConversion(paths, {"--convert-to", "html"}, doc, dir / ("converted-" + input.name));
        row.goalText = "<= 1.05x";
        row.ratioLimit = 1.05;
        rows.push_back(row);
    }
    AddLongParagraphRow(paths, rows);
}

} // namespace bench
