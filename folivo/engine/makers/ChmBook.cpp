// The compiled help book (see ChmBook.h).
#include "folivo/engine/makers/ChmBook.h"

#include <filesystem>
#include <list>
#include <mutex>
#include <system_error>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/OffUiThread.h"
#include "folivo/engine/Redirect.h"
#include "folivo/engine/ShellServices.h"
#include "folivo/engine/archive/FolderRemover.h"
#include "folivo/engine/archive/WorkFolder.h"
#include "folivo/engine/makers/MadeFile.h"
#include "folivo/engine/makers/MakerText.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/fs/RegularFile.h"
#include "platform/fs/WriteAll.h"
#include "platform/html/CharsetMeta.h"
#include "platform/html/HtmlDocument.h"

namespace fs = std::filesystem;

namespace
{

const wchar_t kWorkName[] = L"temp_filename";

// The pages of an imported help file that are no entry of the catalogue go
// into the book as they came; one that names no charset is given a META
// naming the one its text is read in, or the help viewer would take it for
// the book's code page.
void DeclareCharsets(const fs::path& folder)
{
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code e;
        const std::wstring name = plat::FromFsPath(it->path().filename());
        if (!fs::is_regular_file(it->symlink_status(e)) ||
            !(plat::HasExtension(name, L"htm") || plat::HasExtension(name, L"html")))
            continue;
        std::string page;
        if (!plat::ReadRegularFile(it->path(), plat::kNoSizeLimit, page))
            continue;
        const plat::html::PageCharset charset = plat::html::ReadPageCharset(page);
        if (charset.declared)
            continue;
        plat::html::DeclareCharset(page, plat::WideToUtf8(charset.label));
        plat::WriteFileBytes(it->path(), page);
    }
}

} // namespace

namespace makers
{

CChmBook::CChmBook(std::wstring programDir, const CCatalogue& catalogue, IPageJobs& pages,
                   IShellServices& shell)
    : m_programDir(std::move(programDir)), m_catalogue(catalogue), m_pages(pages), m_shell(shell)
{
}

bool CChmBook::Make(const std::wstring& madeFile, const ChmBookInfo& info,
                    engine::archive::CFolderRemover& leftovers, const FetchOptions& fetch,
                    const std::function<void()>& whileCompiling)
{
    auto Resolve = [this](const std::wstring& path) { return engine::InDir(m_programDir, path); };
    try
    {
        const fs::path chm = Resolve(L"chm");
        // The last make's work folder goes aside and is deleted meanwhile.
        if (!leftovers.RemoveLater(chm))
        {
            m_shell.ShowMessage(L"CHM工作目录无法清空，请检查程序目录是否可写。");
            return false;
        }
        // chmcmd reads every file of it right after it is written.
        std::error_code ec;
        engine::archive::MakeWorkFolder(chm, ec);
        fs::create_directories(chm / "images", ec);
        fs::create_directories(chm / "styles", ec);
        fs::copy_file(Resolve(L"html/style.css"), chm / "styles/style.css",
                      fs::copy_options::overwrite_existing, ec);

        // The pages of imported help files live in chm_temp folders of the
        // page folder; the book takes those folders whole.
        const fs::path data = Resolve(L"current_data");
        if (fs::is_directory(data, ec))
            for (const fs::directory_entry& e : fs::directory_iterator(data, ec))
                if (e.is_directory(ec) && !e.is_symlink(ec) &&
                    e.path().filename().string().rfind("chm_temp", 0) == 0)
                {
                    fs::copy(e.path(), chm / e.path().filename(),
                             fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                             ec);
                    DeclareCharsets(chm / e.path().filename());
                }

        const std::wstring name = kWorkName;
        if (!MakeProject(name + L".chm", info, fetch))
            return false;

        plat::ProcessSpec spec;
        spec.program = "hhc.exe";
        spec.args = {plat::WideToUtf8(L".\\chm\\" + name + L".hhp")};
        spec.workDir = Resolve(L".");
        std::list<std::wstring> lines;
        std::mutex linesLock;
        CRedirect runner;
        runner.SetCommand(spec);
        runner.setResultList(&lines, &linesLock);
        const bool started = runner.Run();
        if (whileCompiling)
            whileCompiling();
        if (started && !WaitCommandOffUiThread(m_shell, runner))
        {
            // Stopped by the user: what the compiler left half-written goes.
            fs::remove(Resolve(L"chm/" + name + L".chm"), ec);
            return false;
        }
        const plat::ExitStatus status = runner.LastStatus();
        std::wstring output;
        for (const std::wstring& line : lines)
            output += line;
        if (!ChmOutputSaysMade(output))
        {
            std::wstring text = L"CHM制作失败，可能章节太多，请分册制作。";
            if (!status.Started())
                text += L"\r\n没有找到CHM编译程序 hhc。";
            else if (!output.empty())
                text += L"\r\n\r\n" + output;
            m_shell.ShowMessage(text);
            return false;
        }
        const bool delivered =
            DeliverMadeFile(Resolve(L"chm/" + name + L".chm"), Resolve(madeFile), m_shell);
        for (const wchar_t* ext : {L".hhp", L".hhc", L".chm"})
            fs::remove(Resolve(L"chm/" + name + ext), ec);
        return delivered;
    }
    catch (...)
    {
        m_shell.ShowMessage(L"make chm error");
        return false;
    }
}

} // namespace makers
