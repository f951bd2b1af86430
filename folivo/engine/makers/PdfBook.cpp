// The PDF of a PDF book or of a Word mode (see PdfBook.h).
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
#include "platform/fs/Path.h"
#include "platform/fs/PrintFile.h"

#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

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

CPdfBook::CPdfBook(std::wstring programDir, IUserMessages& messages)
    : m_programDir(std::move(programDir)), m_messages(messages)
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
        m_messages.ShowMessage(L"无此路径,请重新设置保存路径:" + outFolder);
        return false;
    }
    if (!fs::is_regular_file(printFile.file, ec))
        return false;
    if (IsPdf(printFile.file))
    {
        return DeliverMadeFile(printFile.file, plat::ToFsPath(pdfPath), m_messages);
    }

    const std::string resource = (programDir / "Resource").string();
    std::vector<std::string> args = {
        "ps2pdf",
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
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());

    void* instance = nullptr;
    if (gsapi_new_instance(&instance, nullptr) < 0)
        return false;
    gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
    int code = gsapi_init_with_args(instance, static_cast<int>(argv.size()), argv.data());
    const int exitCode = gsapi_exit(instance);
    if (code == 0 || code == gs_error_Quit)
        code = exitCode;
    gsapi_delete_instance(instance);
    return code == 0 || code == gs_error_Quit;
}

} // namespace makers
