// The PDF of a PDF book or of a Word mode: the print file that Docpilot left,
// turned into the PDF by Ghostscript, run as a child process off the UI
// thread behind the wait window, whose 取消 ends it. The print file is
// deleted on every path.
//
// Thread rules: UI thread.
#pragma once

#include <string>

class IShellServices;

namespace makers
{

class CPdfBook
{
public:
    // `programDir`: the program folder, where the print file and the shipped
    // fonts (Resource) are.
    // `shell` tells the user and runs Ghostscript while its windows go on.
    CPdfBook(std::wstring programDir, IShellServices& shell);

    // The PDF at `pdfPath`. false when it was not made; a missing folder of
    // `pdfPath` is told to the user.
    bool ConvertPrintFile(const std::wstring& pdfPath);

private:
    std::wstring m_programDir;
    IShellServices& m_shell;
};

} // namespace makers
