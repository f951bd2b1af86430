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
    const fs::path dir = paths.work / "word";
    const fs::path home = dir / "home";
    const fs::path doc = dir / "book.doc";
    Row row;
    row.measure = "Word import, ~300 pages";
    row.prepare = [=]
    {
        std::error_code ec;
        fs::create_directories(home, ec);
        return LibreOfficeWritten(paths, dir, "book", "doc",
                                  [] { return LongTextDocument(450000); });
    };
    Command import = Program(paths, {(paths.install / "Docpilot").string(), "fromword"}, home);
    import.env = {"FOLIVO_HOME=" + home.string()};
    // The exchange file names the document, as Folivo writes it.
    const std::string request = plat::Base64Encode(
        plat::WideToMultiByte(L"1 1\nBench\n" + doc.wstring(), plat::kCodePageAnsi));
    row.ours = {"Docpilot fromword", import,
                [=] { std::ofstream(home / "fromword.txt", std::ios::binary) << request; },
                {}};
    const fs::path out = dir / "converted";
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

} // namespace bench
