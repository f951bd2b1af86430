// CBookEngine::ImportWordDocument: a Word document as chapter pages, cut by
// Docpilot, whose catalogue lines the main frame turns into entries.
#include "folivo/engine/importers/WordImport.h"

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/MainMessages.h"
#include "folivo/engine/importers/ImportUtil.h"
#include "folivo/engine/makers/MadeFile.h"
#include "platform/codepage/CodePage.h"
#include "platform/text/Base64.h"
#include "platform/process/ConsoleRunner.h"
#include "platform/fs/WriteAll.h"

namespace wordimport
{

std::wstring ExchangeText(int howWord, int nextPage, const std::wstring& bookName,
                          const std::wstring& document)
{
    return std::to_wstring(howWord + 1) + L" " + std::to_wstring(nextPage) + L"\n" + bookName +
           L"\n" + document;
}

int HowWordMode(const std::wstring& setting)
{
    return importers::ParseInt(setting) == 1 ? 1 : 0;
}

std::string Base64(const std::string& bytes)
{
    return plat::Base64Encode(bytes);
}

std::vector<std::wstring> CatalogueLines(const std::wstring& output)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < output.size())
    {
        size_t end = output.find(L'\n', start);
        if (end == std::wstring::npos)
            end = output.size();
        std::wstring line = output.substr(start, end - start);
        // Docpilot ends its answer with one more line end: a line holding
        // only a CR describes no chapter and must not take a page number.
        if (!line.empty() && line != L"\r")
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace wordimport

int CBookEngine::ImportWordDocument(std::vector<std::wstring>& titles, const std::wstring& path,
                                    int* nextPage)
{
    try
    {
        std::wstring howWord;
        InfoIniValue(L"how_word", howWord, false);
        // The document path is trimmed: a blank around it is no part of a file name here.
        std::wstring document = path;
        while (!document.empty() && (document.back() == L' ' || document.back() == L'\t'))
            document.pop_back();
        document.erase(0, document.find_first_not_of(L" \t"));
        const std::wstring text = wordimport::ExchangeText(
            wordimport::HowWordMode(howWord), *nextPage, m_app.m_book.m_strBookName, document);
        if (!plat::WriteFileBytes(Resolve(L"fromword.txt"),
                                    wordimport::Base64(plat::WideToMultiByte(text, plat::kCodePageGb18030))))
            return 0;
        plat::ProcessSpec spec;
        spec.program = "Docpilot";
        spec.args = {"fromword"};
        spec.workDir = Resolve(L"");
        // The catalogue lines come on standard output; what Docpilot tells
        // the user comes on its error output and is shown when the run fails.
        spec.errorOutput = plat::ErrorOutput::Separate;
        std::string bytes;
        std::string complaints;
        plat::ConsoleHandlers handlers;
        handlers.onLine = [&](plat::OutputStream stream, std::string&& line)
        { (stream == plat::OutputStream::Out ? bytes : complaints) += line; };
        plat::ConsoleRunner runner;
        const plat::ExitStatus status = runner.Run(spec, std::move(handlers));
        if (status.kind != plat::ExitStatus::Exited || status.code != 0)
        {
            std::wstring why = plat::ConsoleTextToWide(complaints);
            while (!why.empty() && (why.back() == L'\n' || why.back() == L'\r'))
                why.pop_back();
            m_shell.ShowMessage(L"Word文档没有导入：" + document +
                                (why.empty() ? std::wstring() : L"\r\n" + why));
        }
        for (std::wstring& line :
             wordimport::CatalogueLines(plat::MultiByteToWide(bytes, plat::kCodePageGb18030)))
        {
            titles.push_back(line);
            ++*nextPage;
        }
        m_shell.SendMainMessage(WM_ADD_WORD_ENTRIES, reinterpret_cast<uintptr_t>(&titles),
                                reinterpret_cast<intptr_t>(nextPage));
        return 1;
    }
    catch (...)
    {
        return 0;
    }
}
