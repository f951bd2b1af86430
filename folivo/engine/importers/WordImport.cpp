// Import of a Word document (see WordImport.h).
#include "folivo/engine/importers/WordImport.h"

#include <filesystem>
#include <functional>
#include <system_error>

#include "folivo/engine/Catalogue.h"
#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/MainMessages.h"
#include "folivo/engine/PageJobs.h"
#include "folivo/engine/ShellServices.h"
#include "folivo/engine/TextFiles.h"
#include "folivo/engine/importers/ImportUtil.h"
#include "folivo/engine/importers/WordChapter.h"
#include "folivo/engine/page/PageJob.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Ini.h"
#include "platform/text/TextParts.h"
#include "platform/text/Base64.h"
#include "platform/process/ConsoleRunner.h"
#include "platform/fs/WriteAll.h"

namespace wordimport
{

// With mode 1, next page 12, book B and document C:\a.doc the text is "2 12", "B" and "C:\a.doc"
// on three lines. The document comes last and no line feed follows it.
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
    // The last line needs no line feed: its end becomes the size of the text, and start then moves
    // past that and ends the loop. "a\r\n\r\nb" yields "a\r" and "b".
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

namespace importers
{

CWordImport::CWordImport(std::wstring programDir, IShellServices& shell)
    : m_programDir(std::move(programDir)), m_shell(shell)
{
}

// The exchange file has to be on disk before Docpilot starts. A failed run is reported but does
// not end the import: the lines that did arrive are still sent on and the result is true. An
// exception from any step is turned into false without a message.
bool CWordImport::Import(const std::wstring& path, int& nextPage, const std::wstring& bookName)
{
    try
    {
        const std::wstring howWord = plat::GetProfileString(
            L"setting", L"how_word", L"", 2000, engine::InDir(m_programDir, L"information.ini"));
        // The document path is trimmed: a blank around it is no part of a file name here.
        std::wstring document = path;
        while (!document.empty() && (document.back() == L' ' || document.back() == L'\t'))
            document.pop_back();
        // A path of blanks only is already empty after the loop above, so the npos found here
        // erases nothing.
        document.erase(0, document.find_first_not_of(L" \t"));
        const std::wstring text = wordimport::ExchangeText(wordimport::HowWordMode(howWord),
                                                           nextPage, bookName, document);
        if (!plat::WriteFileBytes(engine::InDir(m_programDir, L"fromword.txt"),
                                  wordimport::Base64(
                                      plat::WideToMultiByte(text, plat::kCodePageGb18030))))
            return false;
        plat::ProcessSpec spec;
        spec.program = "Docpilot";
        spec.args = {"fromword"};
        spec.workDir = engine::InDir(m_programDir, L"");
        // The catalogue lines come on standard output; what Docpilot tells
        // the user comes on its error output and is shown when the run fails.
        spec.errorOutput = plat::ErrorOutput::Separate;
        // The output is gathered as raw bytes and converted from GB18030 only when complete, so a
        // character of several bytes is not cut between two pieces.
        std::string bytes;
        std::string complaints;
        plat::ConsoleHandlers handlers;
        // The pieces are joined with no line end added, so CatalogueLines can cut only at line
        // feeds the pieces already carry.
        handlers.onLine = [&](plat::OutputStream stream, std::string&& line)
        { (stream == plat::OutputStream::Out ? bytes : complaints) += line; };
        plat::ConsoleRunner runner;
        const plat::ExitStatus status = runner.Run(spec, std::move(handlers));
        if (status.kind != plat::ExitStatus::Exited || status.code != 0)
        {
            std::wstring why = plat::ConsoleTextToWide(complaints);
            // Trailing line ends are dropped so that a complaint made of nothing else counts as
            // empty and the message names the document alone.
            while (!why.empty() && (why.back() == L'\n' || why.back() == L'\r'))
                why.pop_back();
            m_shell.ShowMessage(L"Word文档没有导入：" + document +
                                (why.empty() ? std::wstring() : L"\r\n" + why));
        }
        std::vector<std::wstring> lines =
            wordimport::CatalogueLines(plat::MultiByteToWide(bytes, plat::kCodePageGb18030));
        // The lines are counted before the next statement moves them away. With nextPage 5 and
        // three lines it becomes 8.
        nextPage += static_cast<int>(lines.size());
        AddWordEntriesMsg msg{.lines = std::move(lines), .next = nextPage};
        m_shell.SendMainMessage(msg);
        // Read back after the send, so a number the receiver puts into the message replaces the
        // one counted above.
        nextPage = msg.next;
        return true;
    }
    catch (...)
    {
        return false;
    }
}

CWordEntries::CWordEntries(CCatalogue& catalogue, IPageJobs& pageJobs, IUserMessages& messages,
                           std::wstring programDir)
    : m_catalogue(catalogue), m_pageJobs(pageJobs), m_messages(messages),
      m_programDir(std::move(programDir))
{
}

// A page file that gives no text is left as it is and its job still runs, while an exception skips
// the job. The job receives the page field as the line gave it, even when it is empty and the path
// was built here.
void CWordEntries::MakePage(int number, const std::wstring& page)
{
    // A chapter that Docpilot wrote is cleaned (nothing in it is fetched from
    // the network) and becomes a page file before its job.
    const std::wstring path =
        page.empty() ? L"./current_data/" + std::to_wstring(number) + L".htm" : page;
    const std::filesystem::path file = engine::InDir(m_programDir, path);
    try
    {
        std::wstring html;
        if (engine::ReadPageText(&html, file, kEncodingAnsi, 0, 0, &m_messages) > 0)
        {
            wordimport::ChapterCleanup cleanup;
            html = wordimport::CleanChapterPage(std::move(html), &cleanup);
            m_picturesLeftOut += cleanup.picturesLeftOut;
            // The cleaned page replaces the file in place, now as UTF-16LE, and must be there
            // before the job below starts.
            engine::WriteTextFile(file, html, kEncodingUtf16Le);
        }
    }
    catch (...)
    {
        return; // the entry stays, without its page
    }
    m_pageJobs.ProcessEntryPages({{number, page, PageTarget::WordChapter()}});
}

void CWordEntries::Add(std::vector<std::wstring>& lines, int* nextId)
{
    std::error_code ec;
    std::filesystem::create_directories(engine::InDir(m_programDir, L"current_data/images"), ec);
    CTaskFile tasks;
    HTASKITEM lastTop = nullptr;

    struct Line
    {
        bool ok = false;
        int number = 0;
        int level = 0;
        std::wstring title, page;
    };
    // "12-|2-|Intro-|a.htm\r" gives number 12, level 2, title "Intro" and page "a.htm"; the trim
    // takes off the CR that CatalogueLines leaves. Any other number of fields leaves ok false, and
    // no entry is made.
    auto parse = [](const std::wstring& text)
    {
        Line line;
        std::vector<std::wstring> fields = plat::Split(text, L"-|");
        if (fields.size() != 4)
            return line;
        for (std::wstring& f : fields)
            f = plat::Trim(f, L"\r\n");
        line = {true, ParseInt(fields[0]), ParseInt(fields[1]), fields[2], fields[3]};
        return line;
    };
    auto makeEntry = [&](const Line& line, HTASKITEM parent)
    {
        HTASKITEM task = tasks.NewTask(line.title, parent, line.number);
        MakePage(line.number, line.page);
        return task;
    };
    // Takes lines from the front while they are deeper than the given level, and leaves the first
    // one that is not for its caller. Levels 1, 2, 3, 2 put the 3 below the first 2; the last 2
    // ends both inner calls and lands below the 1.
    std::function<void(HTASKITEM, int)> nested = [&](HTASKITEM parent, int level)
    {
        while (!lines.empty())
        {
            const Line line = parse(lines.front());
            if (!line.ok || line.level <= level)
                return;
            HTASKITEM task = makeEntry(line, parent);
            lines.erase(lines.begin());
            nested(task, line.level);
        }
    };
    // The count is a member that MakePage adds to, so it starts afresh for each batch.
    m_picturesLeftOut = 0;
    while (!lines.empty())
    {
        const Line line = parse(lines.front());
        // Removed even when it could not be parsed; otherwise nested would stop at it again and
        // this loop would not end.
        lines.erase(lines.begin());
        HTASKITEM made = nullptr;
        if (line.ok)
            made = lastTop = makeEntry(line, nullptr);
        // After a line that could not be parsed, deeper lines go below the last top entry, or to
        // the top when there is none yet.
        nested(made ? made : lastTop, 1);
    }
    m_catalogue.AddImportedTasks(tasks);
    // Asked for only after the new entries are in the catalogue, so that the number takes them
    // into account.
    if (nextId)
        *nextId = m_catalogue.GetNextEntryId();
    if (m_picturesLeftOut > 0)
        m_messages.ShowMessage(L"文档中有" + std::to_wstring(m_picturesLeftOut) +
                               L"张图片链接到网上，导入时不从网上取内容，这些图片没有导入。");
}

} // namespace importers
