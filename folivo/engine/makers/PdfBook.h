// The PDF of a PDF book or of a Word mode: the print file that Docpilot left,
// turned into the PDF through Ghostscript's library. The print file is
// deleted on every path.
//
// Thread rules: any one thread at a time (Ghostscript's instance is not
// shared).
#pragma once

#include <string>

class IUserMessages;

namespace makers
{

class CPdfBook
{
public:
    // `programDir`: the program folder, where the print file and the shipped
    // fonts (Resource) are.
    CPdfBook(std::wstring programDir, IUserMessages& messages);

    // The PDF at `pdfPath`. false when it was not made; a missing folder of
    // `pdfPath` is told to the user.
    bool ConvertPrintFile(const std::wstring& pdfPath);

private:
    std::wstring m_programDir;
    IUserMessages& m_messages;
};

} // namespace makers
