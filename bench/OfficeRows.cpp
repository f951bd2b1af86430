// The row of Docpilot: a Word document LibreOffice wrote, imported, against
// LibreOffice's own HTML conversion of it, each starting its office as a
// user's run does (a profile made once and kept).
#include "bench/OfficeInputs.h"
#include "bench/Rows.h"

#include "platform/codepage/CodePage.h"
#include "platform/text/Base64.h"

#include <fstream>

namespace fs = std::filesystem;

namespace bench
{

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
        const fs::path out = dir / ("converted-" + input.name);
        row.peer = {"LibreOffice (new process)",
                    Program(paths, {"timeout", "900", LibreOfficeProgram(), BenchProfileArgument(paths),
                                    "--headless", "--convert-to", "html", "--outdir", out.string(),
                                    doc.string()}),
                    [=]
                    {
                        std::error_code ec;
                        fs::remove_all(out, ec);
                    },
                    {}};
        row.goalText = "<= 1.05x";
        row.ratioLimit = 1.05;
        rows.push_back(row);
    }
}

} // namespace bench
