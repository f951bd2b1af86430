// The project commands of the main frame: open, save, save as and the
// recently used project files.
#include "folivo/shell/MainFrm.h"

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/BookPlaces.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/ProjectFiles.h"
#include "folivo/shell/wizard/DetailsRules.h"
#include "folivo/shell/Resource.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"

#include <wx/config.h>
#include <wx/menu.h>

#include <filesystem>
#include <system_error>

namespace folivo
{

namespace
{
const wchar_t kAskOpenProject[] =
    L"您是想打开*.fvb工程文件吗？\r\n如果您是想导入书籍内容(导入jar,txt,chm等文件)？请按\"否\"后，"
    L"再用鼠标拖动文件进Folivo即可";
const wchar_t kAskSaveProject[] =
    L"您是要保存*.fvb工程文件吗？\r\n如果您是想制作书籍(制作jar,txt,chm等)，请按\"否\"后，"
    L"再按工具栏的倒数第4个\"制作\"按钮(右向白色三角形);";
} // namespace

void CMainFrame::InstallProjectCommands()
{
    m_recent = std::make_unique<CRecentFiles>();
    if (wxConfigBase* config = wxConfigBase::Get(false))
        m_recent->Load(*config);
    RefreshRecentMenu();

    SetCommandHandler(ID_PROJECT_OPEN, [this] { OpenProjectCommand(); });
    SetCommandHandler(ID_PROJECT_SAVE, [this] { SaveProject(); });
    SetCommandHandler(ID_PROJECT_SAVE_AS, [this] { SaveProject(); });
    for (int i = 0; i < ID_FILE_MRU_COUNT; ++i)
        SetCommandHandler(ID_FILE_MRU_FIRST + i,
                          [this, i] { OpenRecentFile(static_cast<size_t>(i)); });
}

// The save question before another project replaces the open book. False when
// the user wanted the book saved and it was not (the dialog was cancelled or
// the archive failed): the book would be lost, so nothing is opened.
bool CMainFrame::KeepOpenBook(int tip)
{
    if (m_engine->Engine().GetEntryCount() <= 0)
        return true;
    m_bProjectSaved = false;
    if (!AskSaveProject(m_app, this, tip))
        return true;
    return m_bProjectSaved;
}

void CMainFrame::OpenProjectCommand()
{
    if (!KeepOpenBook(4))
        return;
    // Once the tip is switched off the command opens, whatever was answered
    // then: a remembered 否 would leave 打开 doing nothing at all.
    if (!m_app.IsTipOff(13) && !ShowTip(m_app, this, 13, kAskOpenProject, -1, 4))
        return;
    std::wstring path;
    if (ChooseProjectFile(this, false, m_app.m_book.m_strSavePath, L"", path))
        OpenProject(path);
    if (m_onProjectDone)
        m_onProjectDone(L"open");
}

void CMainFrame::OpenRecentFile(size_t index)
{
    const std::vector<std::wstring> files = m_recent->Files();
    if (index >= files.size())
        return;
    const std::wstring path = files[index];
    if (!KeepOpenBook(4))
        return;
    // A file that cannot be opened any more leaves the list.
    if (!OpenProject(path))
    {
        m_recent->Remove(path);
        RefreshRecentMenu();
    }
    if (m_onProjectDone)
        m_onProjectDone(L"recent");
}

bool CMainFrame::OpenProject(const std::wstring& path)
{
    CBookEngine& engine = m_engine->Engine();
    engine.ShowWaitWindow(this);
    if (m_onLongWorkStarts)
        m_onLongWorkStarts();
    const bool opened = engine.OpenProjectArchive(path);
    if (opened)
    {
        engine.LoadCatalogueXml(L"current_data/dic_info.xml");
        // The project may come from anyone: its book is made and uploaded only
        // where the user keeps books.
        engine::ConfineBookPlaces(m_app.m_book,
                                  {plat::ParentFolder(path), engine.GetAppDir(), m_app.m_strUserSavePath},
                                  engine.GetAppDir(), m_app.m_strUserSavePath);
    }
    engine.HideWaitWindow(this);
    if (opened)
    {
        AddRecentFile(path);
        SaveCurrentCatalogue();
        m_savedDigest = WorkFolderDigest(engine.GetAppDir() + L"/current_data");
    }
    return opened;
}

bool CMainFrame::SaveProject()
{
    CBookEngine& engine = m_engine->Engine();
    if (engine.GetEntryCount() <= 0)
    {
        plat::ui::MessageBox(this, L"不能保存空内容书籍！", L"Folivo");
        return false;
    }
    m_bProjectSaved = false;
    // As with 打开: a switched-off tip never stops the save.
    if (m_app.m_bConfirmSave && !m_app.IsTipOff(11) && !ShowTip(m_app, this, 11, kAskSaveProject, -1, 4))
        return false;
    std::wstring path;
    // The dialog shows the name the file will have: a book name is not
    // always one ("上/下").
    const std::wstring proposed =
        FileNameFromTitle(m_app.m_book.m_strBookName, TimeStamp()) + L".fvb";
    bool chosen = ChooseProjectFile(this, true, m_app.m_book.m_strSavePath, proposed, path);
    m_app.m_bConfirmSave = true;
    if (chosen)
    {
        // A name typed without ".fvb" would otherwise be refused without a word.
        path = WithProjectExtension(path);
        chosen = ProjectTargetAccepted(path);
    }
    if (chosen)
    {
        engine.ShowWaitWindow(this);
        const bool saved = engine.SaveProjectArchive(path, plat::FileName(path));
        engine.HideWaitWindow(this);
        m_bProjectSaved = saved;
        if (saved)
        {
            AddRecentFile(path);
            // What was saved, to tell at close whether anything changed since.
            SaveCurrentCatalogue();
            m_savedDigest = WorkFolderDigest(engine.GetAppDir() + L"/current_data");
        }
    }
    if (m_onProjectDone)
        m_onProjectDone(L"save");
    return m_bProjectSaved;
}

// The chosen project file: a name the file system takes, and an existing file
// replaced only when the user says so.
bool CMainFrame::ProjectTargetAccepted(const std::wstring& path)
{
    if (plat::Utf8Length(plat::FileName(path)) > plat::kMaxFileNameBytes)
    {
        plat::ui::MessageBox(this,
                             L"文件名太长（超过 " + std::to_wstring(plat::kMaxFileNameBytes) +
                                 L" 字节），没有保存。请换一个短一些的文件名。",
                             L"Folivo", plat::ui::MB_OK | plat::ui::MB_ICONEXCLAMATION);
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::exists(plat::ToFsPath(path), ec))
        return true;
    return plat::ui::MessageBox(this, L"文件“" + path + L"”已经存在。\n要替换它吗？", L"Folivo",
                                plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION) == plat::ui::IDYES;
}

bool CMainFrame::UnchangedSinceSave()
{
    if (m_savedDigest.empty())
        return false;
    CBookEngine& engine = m_engine->Engine();
    // The page being edited and the catalogue go to the working folder first.
    engine.SwitchToSelectedEntry(0);
    SaveCurrentCatalogue();
    return WorkFolderDigest(engine.GetAppDir() + L"/current_data") == m_savedDigest;
}

std::vector<std::wstring> CMainFrame::RecentFiles() const
{
    return m_recent ? m_recent->Files() : std::vector<std::wstring>();
}

void CMainFrame::AddRecentFile(const std::wstring& path)
{
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(plat::ToFsPath(path), ec);
    m_recent->Add(ec ? path : plat::FromFsPath(full.lexically_normal()));
    RefreshRecentMenu();
}

// The recent files stand in the project menu between "另存为" and "退出",
// behind their own separator.
void CMainFrame::RefreshRecentMenu()
{
    wxMenuBar* bar = GetMenuBar();
    wxMenu* menu = bar && bar->GetMenuCount() > 0 ? bar->GetMenu(0) : nullptr;
    if (!menu)
        return;
    for (wxMenuItem* item : m_recentItems)
        menu->Destroy(item);
    m_recentItems.clear();
    const std::vector<std::wstring> files = m_recent->Files();
    if (files.empty())
        return;
    // Behind the separator that follows "另存为".
    size_t pos = 0;
    while (pos < menu->GetMenuItemCount() && !menu->FindItemByPosition(pos)->IsSeparator())
        ++pos;
    ++pos;
    for (size_t i = 0; i < files.size() && i < static_cast<size_t>(ID_FILE_MRU_COUNT); ++i)
        m_recentItems.push_back(
            menu->Insert(pos++, plat::ui::WxCommandId(ID_FILE_MRU_FIRST + static_cast<int>(i)),
                         CRecentFiles::MenuLabel(i, files[i]), files[i]));
    m_recentItems.push_back(menu->InsertSeparator(pos));
}

} // namespace folivo
