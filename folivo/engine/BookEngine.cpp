#include "folivo/engine/BookEngine.h"

#include <ctime>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/makers/JarBook.h"
#include "folivo/engine/makers/PdfBook.h"
#include "folivo/engine/makers/UmdHelper.h"
#include "folivo/engine/makers/WordBook.h"
#include "folivo/engine/page/Download.h"
#include "platform/fs/AppDir.h"
#include "platform/fs/Ini.h"
#include "platform/fs/Path.h"

namespace fs = std::filesystem;

CBookEngine::CBookEngine(CAppState& app, IShellServices& shell, IEditorServices& editor,
                         const std::wstring& programDir)
    : m_app(app), m_shell(shell), m_editor(editor),
      m_programDir(programDir.empty() ? plat::FromFsPath(plat::ProgramDir()) : programDir)
{
    while (m_programDir.size() > 1 && (m_programDir.back() == L'/' || m_programDir.back() == L'\\'))
        m_programDir.pop_back();
    // A deleted entry takes its page with it.
    m_catalogue.SetPageDeleter(
        [this](int id) { DeleteAppFile(L"current_data/" + std::to_wstring(id) + L".htm"); });
    m_catalogue.SetChangeListener([this](bool removed) { m_catalogueFile.OnChanged(removed); });
    m_kindMakers.makeJar = [this]
    {
        const makers::JarPublishSteps publish{
            [this](int tip, const std::wstring& question)
            { return ShowTip(tip, question, 4, kNoLanguageId); },
            [this]
            {
                std::wstring name;
                return MakeOnlineReadPackage(name) ? name : std::wstring();
            }};
        return makers::CJarBook(m_programDir, m_app, m_pageJobs, m_shell, *m_site, publish)
            .Make(m_catalogue);
    };
    m_kindMakers.packUmd = [this](const std::wstring& madeFile, const std::wstring& bookName,
                                  const std::wstring& author, std::list<std::wstring>& pages,
                                  const std::wstring& cover)
    {
        std::wstring made = madeFile;
        CUmdHelper helper(m_programDir, m_app, m_pageJobs, m_shell, m_site->UserName());
        return helper.PackUmdVolumes(made, bookName, author, pages, &cover);
    };
    m_kindMakers.writeWordCatalogue = [this](std::list<std::wstring>& pages, int mode)
    {
        return makers::CWordBookJob(m_programDir, m_shell)
            .Run(pages, m_app.m_book.m_strBookName, mode);
    };
    m_kindMakers.convertPsToPdf = [this](CTransferRecord& record) { return ConvertPsToPdf(record); };
}

bool CBookEngine::ConvertPsToPdf(const CTransferRecord& record)
{
    return makers::CPdfBook(m_programDir, m_shell).ConvertPrintFile(record.file_path);
}

fs::path CBookEngine::Resolve(const std::wstring& path) const
{
    return engine::InDir(m_programDir, path);
}

bool CBookEngine::InfoIniValue(const std::wstring& key, std::wstring& value, bool write)
{
    const fs::path file = Resolve(L"information.ini");
    if (write)
        return plat::WriteProfileString(L"setting", key, value, file);
    value = plat::GetProfileString(L"setting", key, L"", 2000, file);
    return true;
}

// ---- Views ----

IEditCommands* CBookEngine::GetActiveFrameView()
{
    const int frame = m_app.m_nActiveFrame;
    if (frame < 0 || frame > 2)
        return nullptr;
    return m_editor.GetFrameActiveView(frame);
}

bool CBookEngine::SendCtrlKey(wchar_t key)
{
    IEditCommands* view = GetActiveFrameView();
    if (!view)
        return false;
    switch (std::towupper(key))
    {
    case L'A':
        view->SelectAll();
        break;
    case L'V':
        view->Paste();
        break;
    case L'C':
        view->Copy();
        break;
    case L'X':
        view->Cut();
        break;
    case L'Z':
        view->Undo();
        break;
    case L'Y':
        view->Redo();
        break;
    default:
        break;
    }
    return true;
}

// ---- Prompts ----

bool CBookEngine::TipIsOff(int tip) const
{
    return tip >= 0 && tip < 32 && (static_cast<unsigned>(m_app.m_nTipMask) & (1u << tip)) != 0;
}

void CBookEngine::SwitchTipOff(int tip, bool answeredYes)
{
    if (tip >= 0 && tip < 32)
        m_app.m_nTipMask = static_cast<int>(static_cast<unsigned>(m_app.m_nTipMask) | (1u << tip));
    m_app.KeepTipAnswer(tip, answeredYes);
}

// The language text of a UI id; a text that the table or the language file
// lacks (or that is empty) leaves the built-in text.
std::wstring CBookEngine::LangTextOr(unsigned uiId, const std::wstring& builtIn)
{
    unsigned langId = 0;
    if (uiId == kNoLanguageId || !m_shell.FindLangId(uiId, &langId))
        return builtIn;
    std::wstring text = m_shell.GetLangText(langId);
    return text.empty() ? builtIn : text;
}

bool CBookEngine::ShowTip(int tip, const std::wstring& text, int mode, unsigned uiId)
{
    if (tip < 0)
        tip = 0;
    if (TipIsOff(tip))
        return m_app.OffTipAnswer(tip);
    const PromptAnswer answer = m_shell.ShowPrompt(LangTextOr(uiId, text), mode);
    if (answer.doNotRemind)
        SwitchTipOff(tip, answer.button == 1);
    return answer.button == 1;
}

bool CBookEngine::ShowNotice(int tip, const std::wstring& text, int mode, unsigned uiId)
{
    return TipIsOff(tip) || ShowTip(tip, text, mode, uiId);
}

bool CBookEngine::AskSaveProject(int tip)
{
    if (tip < 0)
        tip = 0;
    m_app.m_bConfirmSave = false;
    bool save = m_app.OffTipAnswer(tip);
    if (!TipIsOff(tip))
    {
        const PromptAnswer answer = m_shell.ShowPrompt(
            LangTextOr(kLangSaveQuestion, L"要先保存目前内容进书籍工程(*.fvb文件)吗？"), 4);
        save = answer.button == 1;
        if (answer.doNotRemind)
            SwitchTipOff(tip, save);
    }
    if (!save)
        return false;
    m_shell.SendMainCommand(ID_PROJECT_SAVE);
    return true;
}

bool CBookEngine::ShowWaitWindow(ShellWindow owner)
{
    if (m_shell.HasWaitWindow())
        m_shell.DestroyWaitWindow();
    if (!m_shell.CreateWaitWindow(owner))
        return false;
    m_shell.EnableWindow(owner, false);
    return true;
}

bool CBookEngine::HideWaitWindow(ShellWindow owner)
{
    if (m_shell.HasWaitWindow())
        m_shell.DestroyWaitWindow();
    m_shell.EnableWindow(owner, true);
    m_shell.FocusWindow(owner);
    return true;
}

// ---- Small services ----

long long CBookEngine::NextUniqueNumber()
{
    return static_cast<long long>(std::time(nullptr)) + m_counter.fetch_add(1);
}

std::wstring CBookEngine::TakePictureIntoBook(const std::wstring& file)
{
    const fs::path folder = Resolve(L"current_data/images");
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::wstring extension = CheckedExtension(file, DownloadKind::Picture);
    for (int tries = 0; tries < 100; ++tries)
    {
        const fs::path target =
            folder / plat::ToFsPath(std::to_wstring(NextUniqueNumber()) + extension);
        // A name that is taken is never overwritten: another page may show it.
        if (fs::copy_file(plat::ToFsPath(file), target, fs::copy_options::none, ec))
            return plat::PathToFileUrl(plat::FromFsPath(target));
        if (!fs::exists(target, ec))
            break; // not a name clash: the picture cannot be copied
    }
    return std::wstring();
}

bool CBookEngine::OpenInBrowser(const std::wstring& first, const std::wstring& second)
{
    m_shell.OpenUrl(first + second);
    return true;
}

bool CBookEngine::ShowInExplorer(const std::wstring& path)
{
    m_shell.ShowInFileManager(plat::FromFsPath(Resolve(path)));
    return true;
}

bool CBookEngine::ShellCopy(const std::wstring& destination, const std::wstring& source)
{
    std::error_code ec;
    const fs::path from = Resolve(source);
    fs::path to = Resolve(destination);
    if (fs::is_directory(to, ec))
        to /= from.filename();
    if (fs::is_directory(from, ec))
    {
        fs::create_directories(to, ec);
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
    else
    {
        fs::create_directories(to.parent_path(), ec);
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    }
    return !ec;
}

namespace
{
// The path with its file name's extension made ".pdf" (added when it has none).
std::wstring WithPdfExtension(const std::wstring& path)
{
    const std::wstring ext = plat::FileExtension(path);
    return path.substr(0, path.size() - ext.size()) + L".pdf";
}
} // namespace

bool CBookEngine::AskPdfPath(std::wstring& path)
{
    std::wstring chosen = plat::FileExtension(path).empty() ? path : WithPdfExtension(path);
    if (!m_shell.ChooseSaveFile(chosen, L"PDF files (*.pdf)|*.pdf"))
        return false;
    path = WithPdfExtension(chosen);
    return true;
}

std::wstring CBookEngine::BrowseFolder()
{
    return m_shell.ChooseFolder(L"请选择一个目录");
}

int CBookEngine::CountCharsInSet(const std::wstring& text, const std::wstring& set)
{
    int count = 0;
    for (wchar_t c : text)
        if (set.find(c) != std::wstring::npos)
            ++count;
    return count;
}

// ---- Console runs ----

bool CBookEngine::RunRedirected(CRedirect* runner, std::list<std::wstring>* lines, std::mutex* lock,
                                const std::wstring& commandLine, unsigned timerId,
                                unsigned elapseMs, std::function<void()> tick)
{
    m_app.m_downloadProgress = 0;
    runner->setResultList(lines, lock);
    const bool started = runner->setCmd(commandLine) && runner->Run();
    // The timer runs even when the start failed: it sees a runner that is not
    // running with no lines left and reports the end, as for any finished run.
    m_shell.SetTimer(timerId, elapseMs, std::move(tick));
    return started;
}

bool CBookEngine::RunRedirected(CRedirect* runner, std::list<std::wstring>* lines, std::mutex* lock,
                                const plat::ProcessSpec& command, unsigned timerId,
                                unsigned elapseMs, std::function<void()> tick)
{
    m_app.m_downloadProgress = 0;
    runner->setResultList(lines, lock);
    runner->SetCommand(command);
    const bool started = runner->Run();
    // The timer runs even when the start failed: it sees a runner that is not
    // running with no lines left and reports the end, as for any finished run.
    m_shell.SetTimer(timerId, elapseMs, std::move(tick));
    return started;
}

int CBookEngine::ShareBook(CTransferRecord& record)
{
    if (m_site->RunShareWizard() == 2)
        return 1;
    switch (m_app.m_nShareMode)
    {
    case SHARE_PUBLIC:
    case SHARE_SHELF_ONLY:
        m_site->PackageForUpload(&record);
        return 1;
    case SHARE_WITH_FRIENDS:
        record.parsed = 0;
        if (!m_site->RequestFriendList(&record))
        {
            m_shell.ShowMessage(L"网络异常，不能获取好友列表！");
            return 0;
        }
        m_app.m_currentRecord.share_type = SHARE_WITH_FRIENDS;
        m_site->RunShareDialog(L"1");
        return 1;
    default:
        return 1;
    }
}
