// The Word book job for Docpilot (see WordBook.h).
#include "folivo/engine/makers/WordBook.h"

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/OffUiThread.h"
#include "folivo/engine/Redirect.h"
#include "folivo/engine/ShellServices.h"
#include "folivo/engine/importers/WordImport.h"
#include "folivo/engine/makers/FontlessCharacters.h"
#include "folivo/engine/makers/MadeFile.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <vector>

#include <signal.h>

namespace fs = std::filesystem;

namespace
{

// Docpilot runs its office in a folder "office_run_<its process id>_<tag>" of
// the program folder and removes it when it ends; one that was stopped (the
// wait window's 取消 kills it) or that crashed cannot. The folders of runs
// whose process is gone are removed here.
void RemoveEndedOfficeRuns(const fs::path& programDir)
{
    const std::string prefix = "office_run_";
    std::error_code ec;
    std::vector<fs::path> ended;
    for (fs::directory_iterator it(programDir, ec), end; !ec && it != end; it.increment(ec))
    {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        const size_t digits = name.find_first_not_of("0123456789", prefix.size());
        if (digits == prefix.size() || digits == std::string::npos || name[digits] != '_' ||
            digits - prefix.size() > 9)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name.substr(prefix.size(), digits - prefix.size())));
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH && it->is_directory(ec) && !it->is_symlink(ec))
            ended.push_back(it->path());
    }
    for (const fs::path& folder : ended)
        fs::remove_all(folder, ec);
}

// A title as one line: a web page's title or a link's text can run over
// several lines of its source, and a line end would end the entry's line of
// the job (its heading would be lost). Each run of blanks that holds a line
// end or a tab becomes one blank, or none at the ends of the line and of its
// fields.
std::wstring OneLine(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size();)
    {
        const size_t end = text.find_first_not_of(L" \t\r\n", i);
        const size_t run = (end == std::wstring::npos ? text.size() : end) - i;
        if (run == 0)
        {
            out += text[i++];
            continue;
        }
        const std::wstring blanks = text.substr(i, run);
        const bool breaks = blanks.find_first_of(L"\t\r\n") != std::wstring::npos;
        // Blanks that break a line next to a field's end go with it.
        const bool atField = end == std::wstring::npos || text[end] == L'|' || out.empty() ||
                             out.back() == L'|';
        if (!(breaks && atField) && i > 0 && end != std::wstring::npos)
            out += breaks ? L" " : blanks;
        i += run;
    }
    return out;
}

// What the user hears of what a PDF book will lack: at most 60 of each.
std::wstring FontlessMessage(const makers::FontlessText& fontless)
{
    constexpr size_t kShown = 60;
    std::wstring message;
    if (!fontless.characters.empty())
    {
        const size_t shown = std::min(fontless.characters.size(), kShown);
        message = L"本机没有字体能显示以下" + std::to_wstring(fontless.characters.size()) +
                  L"个字符，PDF书中它们将印成空框：" + fontless.characters.substr(0, shown) +
                  (shown < fontless.characters.size() ? L"……" : L"");
    }
    if (!fontless.marks.empty())
    {
        if (!message.empty())
            message += L"\n";
        message += L"本机没有字体能把以下" + std::to_wstring(fontless.marks.size()) +
                   L"处附加符号（如下划线、声调）显示在它所附的字上，PDF书中它们将缺失：";
        for (size_t i = 0; i < fontless.marks.size() && i < kShown; ++i)
            message += (i > 0 ? L"、" : L"") + fontless.marks[i];
        if (fontless.marks.size() > kShown)
            message += L"……";
    }
    return message;
}

} // namespace

namespace makers
{

CWordBookJob::CWordBookJob(std::wstring programDir, IShellServices& shell)
    : m_programDir(std::move(programDir)), m_shell(shell)
{
}

bool CWordBookJob::Run(std::list<std::wstring>& pages, const std::wstring& bookName, int mode)
{
    try
    {
        if (mode != 2)
        {
            // The PDF prints a character no installed font has as an empty
            // box, and leaves out a combining mark no font has along with
            // the character it goes with.
            const FontlessText fontless = FontlessCharacters(pages);
            if (!fontless.empty())
                m_shell.ShowMessage(FontlessMessage(fontless));
        }
        std::wstring text = L"0 " + std::to_wstring(mode) + L"\n" + OneLine(bookName);
        while (!pages.empty())
        {
            text += L"\n" + OneLine(pages.front());
            pages.pop_front();
        }
        const std::string file = wordimport::Base64(plat::WideToMultiByte(text, plat::kCodePageGb18030));
        if (!plat::WriteFileBytes(engine::InDir(m_programDir, L"wordic.txt"), file))
            return false;
        plat::ProcessSpec spec;
        spec.program = "Docpilot";
        spec.workDir = engine::InDir(m_programDir, L"");
        CRedirect runner;
        runner.SetCommand(spec);
        std::list<std::wstring> output;
        std::mutex outputLock;
        runner.setResultList(&output, &outputLock);
        // The office run takes minutes: it runs while the wait window counts
        // and answers, and its 取消 ends Docpilot (its office goes with it).
        const bool ran = RunCommandOffUiThread(m_shell, runner);
        RemoveEndedOfficeRuns(spec.workDir);
        return ran;
    }
    catch (...)
    {
        return false;
    }
}

} // namespace makers
