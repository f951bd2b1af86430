// The PDF of a PDF book or of a Word mode: the print file that Docpilot left,
// turned into the PDF by Ghostscript, run as a child process off the UI
// thread: a large document takes minutes, the wait window keeps counting
// meanwhile, and its 取消 ends Ghostscript by its process (the library's
// interpreter cannot be interrupted from outside).
//
// A print file that is already a PDF (what the office prints) is delivered as
// it is: Ghostscript's pdfwrite would write it again without the fonts'
// ToUnicode maps, and the book would lose its searchable text.
//
// Ghostscript 10 no longer knows ".setpdfwrite", so the conversion runs
// without it; it runs with -dSAFER, finds the shipped fonts through absolute
// ":"-separated search paths, and gets the output name with "%" doubled (a
// single "%" would be taken as a page-number pattern).
#include "folivo/engine/makers/PdfBook.h"

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/UserMessages.h"
#include "folivo/engine/makers/MadeFile.h"
#include "folivo/engine/OffUiThread.h"
#include "folivo/engine/Redirect.h"
#include "folivo/engine/ShellServices.h"
#include "platform/fs/Path.h"
#include "platform/fs/PrintFile.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace
{

std::string DoublePercent(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

// Deletes the print file however the conversion ends.
struct PrintFileRemover
{
    fs::path file;
    ~PrintFileRemover()
    {
        std::error_code ec;
        if (!file.empty())
            fs::remove(file, ec);
    }
};

bool IsPdf(const fs::path& file)
{
    char head[5] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && std::string(head, sizeof head) == "%PDF-";
}

} // namespace

namespace makers
{

CPdfBook::CPdfBook(std::wstring programDir, IShellServices& shell)
    : m_programDir(std::move(programDir)), m_shell(shell)
{
}

bool CPdfBook::ConvertPrintFile(const std::wstring& pdfPath)
{
    const fs::path programDir = engine::InDir(m_programDir, L"");
    PrintFileRemover printFile{plat::PrintFilePath(programDir)};
    if (printFile.file.empty())
        return false;

    const std::wstring outFolder = plat::ParentFolder(pdfPath);
    std::error_code ec;
    if (!outFolder.empty() && !fs::exists(engine::InDir(m_programDir, outFolder), ec))
    {
        m_shell.ShowMessage(L"无此路径,请重新设置保存路径:" + outFolder);
        return false;
    }
    if (!fs::is_regular_file(printFile.file, ec))
        return false;
    if (IsPdf(printFile.file))
    {
        return DeliverMadeFile(printFile.file, plat::ToFsPath(pdfPath), m_shell);
    }

    const std::string resource = (programDir / "Resource").string();
    plat::ProcessSpec spec;
    spec.program = "gs";
    spec.args = {
        "-I" + resource + "/:" + resource + "/eFonts",
        "-dNOPAUSE",
        "-dBATCH",
        "-dSAFER",
        "-dQUIET",
        "-sDEVICE=pdfwrite",
        "-sOutputFile=" + DoublePercent(plat::ToFsPath(pdfPath).string()),
        "-dCompatibilityLevel=1.3",
        "-dDEVICEYRESOLUTION=720",
        "-dDEVICEXRESOLUTION=720",
        "-f",
        printFile.file.string(),
    };
    spec.workDir = programDir;
    CRedirect runner;
    runner.SetCommand(spec);
    if (!RunCommandOffUiThread(m_shell, runner) || !runner.LastStatus().Succeeded())
    {
        // What Ghostscript left half-written is no book.
        fs::remove(plat::ToFsPath(pdfPath), ec);
        return false;
    }
    return true;
}

} // namespace makers
