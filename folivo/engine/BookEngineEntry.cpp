// CBookEngine: the current entry, the page display, the captions of the views
// and the catalogue XML around the window.
#include <filesystem>
#include <system_error>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/CatalogueXml.h"
#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/TextFiles.h"
#include "folivo/engine/page/PageFileText.h"
#include "folivo/engine/page/PageCleanup.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Path.h"

namespace fs = std::filesystem;

std::wstring CBookEngine::EntryPagePath(int id) const
{
    const CatalogueEntry* entry = m_catalogue.GetEntry(id);
    if (entry && !entry->localPage.empty())
        return entry->localPage.Wide();
    return m_programDir + L"/current_data/" + std::to_wstring(id) + L".htm";
}

bool CBookEngine::ShowCurrentPage()
{
    const int id = m_nCurrentEntryId;
    if (m_app.m_nEditorMode == 0)
    {
        if (IHtmlEditor* editor = m_editor.FindHtmlEditor())
            editor->OpenPage(plat::PathToFileUrl(EntryPagePath(id)));
    }
    else if (m_app.m_nEditorMode == 1)
    {
        if (ISourceView* source = m_editor.FindSourceView())
        {
            const std::wstring path = EntryPagePath(id);
            source->SetPageText(path, ReadShownPage(path));
        }
    }
    return true;
}

bool CBookEngine::ResetCurrentData()
{
    m_catalogue.DeleteAllEntries();
    // The shown page belongs to no entry any more: the numbers start again
    // at 1, and it must never be saved over a new entry's page.
    m_nCurrentEntryId = 0;
    std::error_code ec;
    const fs::path folder = Resolve(L"current_data");
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    return true;
}

bool CBookEngine::ResetBookInfo(bool clear)
{
    if (clear)
        ResetCurrentData();
    m_app.m_book.m_strBookName = m_app.m_currentRecord.book_name;
    m_app.m_book.m_strRemark = m_app.m_currentRecord.remark;
    m_app.m_book.m_strAuthor = m_app.m_currentRecord.author;
    m_app.m_book.m_nBookKind = m_app.m_currentRecord.book_format;
    return true;
}

void CBookEngine::InitViewCaptions()
{
    // A caption changes only when the language file has a text for it; an
    // empty or missing text leaves the built-in one.
    auto text = [this](unsigned uiId, std::wstring* out)
    {
        *out = LangTextOr(uiId, L"");
        return !out->empty();
    };
    std::wstring caption;
    if (ICataloguePane* pane = m_shell.FindCataloguePane())
    {
        if (text(0xE207, &caption))
            pane->SetGutterColumnHeaderTitle(1, caption);
        if (text(0xE208, &caption))
            pane->SetGutterColumnHeaderTitle(0xFFFF, caption);
    }
    if (ITabbedView* tabs = m_shell.FindTabbedView())
        for (int tab = 0; tab < 3; ++tab)
            if (text(0x0A000002 + tab, &caption))
                tabs->SetTabLabel(tab, caption);
    if (IListHeaderView* uploads = m_shell.FindUploadListView())
        for (int column = 0; column < 7; ++column)
            if (text(0x0A000005 + column, &caption))
                uploads->SetColumnHeader(column, caption);
    if (IListHeaderView* downloads = m_shell.FindDownloadListView())
        for (int column = 0; column < 9; ++column)
            if (text(0x0A00000E + column, &caption))
                downloads->SetColumnHeader(column, caption);
}

bool CBookEngine::DeleteSelectedBranch()
{
    if (!ShowTip(kTipDeleteBranch, L"确定要删除当前目录及内容吗？", 4, kNoLanguageId))
        return false;
    const bool deleted = m_catalogue.DeleteSelectedEntries(false, true);
    if (m_catalogue.Count() > 0 && m_catalogue.Anchor())
    {
        m_nCurrentEntryId = m_catalogue.Anchor();
        ShowCurrentPage();
    }
    return deleted;
}

// Writes the page (UTF-16LE with its mark) in place of the old one: a full
// disk, a crash or a power cut leaves the old page whole. The text says so,
// and holds no address of this machine's program folder.
bool CBookEngine::WritePageFile(const std::wstring& html, const std::wstring& path)
{
    const std::wstring text = editor::PageTextForFile(html, m_programDir);
    if (text.find(L"\"styles/style.css\"") != std::wstring::npos)
        editor::ProvideProjectStyleSheet(m_programDir);
    return plat::ReplaceFileContent(Resolve(path), std::string("\xFF\xFE", 2) + plat::WideToUtf16Bytes(text, false));
}

// The page shown in the active editor goes back into the current entry's page
// file. Nothing is written for an entry that is no longer in the catalogue, so
// that a deleted entry's page does not come back.
bool CBookEngine::SaveShownPage()
{
    // Reading the page may run other handlers (a script call waits in a
    // nested event loop), among them a newer switch that changes the current
    // entry: the page read goes to the entry it was read for.
    const int entryId = m_nCurrentEntryId;
    if (!m_catalogue.Exists(entryId))
        return true;
    std::optional<PageText> page;
    if (m_app.m_nEditorMode == 0)
    {
        IHtmlEditor* editor = m_editor.FindHtmlEditor();
        if (!editor)
            return true;
        page = editor->GetShownPage();
    }
    else if (m_app.m_nEditorMode == 1)
    {
        ISourceView* source = m_editor.FindSourceView();
        if (!source)
            return true;
        page = source->GetShownPage();
        page->html = editor::PointImagesAt(page->html, m_programDir + L"/current_data/images");
    }
    // A page the user did not change stays as its file has it: the editor
    // writes the same page with other tags and links, which would make an
    // untouched project look changed.
    if (!page || page->untouched)
        return true;
    page->html = editor::RemoveBlankLines(page->html);
    if (!IsEntrysOwnPage(entryId, *page) || WritePageFile(page->html, EntryPagePath(entryId)))
        return true;
    m_shell.ShowMessage(L"页面文件“" + EntryPagePath(entryId) +
                        L"”没有写成（磁盘已满或不可写）。修改仍在编辑器中，请腾出磁盘空间后再切换或保存。");
    return false;
}

// The one writer of a shown page: the text goes into the entry's page file
// only when it was loaded from that very file, checked here, right before
// the write (nothing between can change the catalogue or the view).
bool CBookEngine::IsEntrysOwnPage(int entryId, const PageText& page) const
{
    if (!m_catalogue.Exists(entryId) || page.pagePath.empty())
        return false;
    const std::wstring target = EntryPagePath(entryId);
    return Resolve(page.pagePath).lexically_normal() == Resolve(target).lexically_normal();
}

bool CBookEngine::WriteEntryPage(int entryId, const PageText& page)
{
    return IsEntrysOwnPage(entryId, page) && WritePageFile(page.html, EntryPagePath(entryId));
}

// The whole page, however long, in the encoding the page tells (its mark,
// its META charset, else UTF-8 when it is UTF-8): what the editor shows is
// what goes back into the page file, so a page cut or misread for showing
// would lose its rest, or its characters, at the next save (a make or a move
// to another entry saves the page shown).
std::wstring CBookEngine::ReadShownPage(const std::wstring& path)
{
    std::wstring text;
    engine::ReadPageFile(Resolve(path), &text);
    return text;
}

int CBookEngine::KeepUnsavedPage(int selected)
{
    // The edit is only in the editor: its entry stays current and selected,
    // so that the next switch or save tries the write again.
    if (selected != m_nCurrentEntryId && m_catalogue.Exists(m_nCurrentEntryId))
    {
        m_catalogue.ClearSelection();
        m_catalogue.SetAnchor(m_nCurrentEntryId);
        m_catalogue.AddToSelection(m_nCurrentEntryId);
    }
    return m_nCurrentEntryId;
}

int CBookEngine::SwitchToSelectedEntry(int onlyQuery)
{
    const int mode = m_app.m_nEditorMode;
    if (mode < 0 || mode > 2)
        return 0;
    const int selected = m_catalogue.FirstSelected();
    if (!selected || onlyQuery)
        return selected;
    const CatalogueEntry* entry = m_catalogue.GetEntry(selected);
    if (!entry)
        return selected;
    if (mode == 2)
    {
        // The web tab shows where the entry came from; the current entry and
        // its page stay as they are.
        m_editor.ShowWebSource(entry->source.Wide());
        return selected;
    }
    const unsigned switchNumber = ++m_switchNumber;
    if (IHtmlEditor* editor = m_editor.FindHtmlEditor())
    {
        const std::wstring path = EntryPagePath(selected);
        if (mode == 0)
        {
            if (!SaveShownPage())
                return KeepUnsavedPage(selected);
            // A newer switch ran while the page was read: it showed the
            // newer entry, which stays.
            if (switchNumber != m_switchNumber)
                return m_nCurrentEntryId;
            editor->ShowPageFile(path, editor::RemoveBlankLines(ReadShownPage(path)));
        }
        else if (ISourceView* source = m_editor.FindSourceView())
        {
            if (!SaveShownPage())
                return KeepUnsavedPage(selected);
            if (switchNumber != m_switchNumber)
                return m_nCurrentEntryId;
            source->SetPageText(path, editor::RemoveBlankLines(editor::PointImagesAt(
                                          ReadShownPage(path), m_programDir + L"/current_data/images")));
        }
    }
    m_nCurrentEntryId = selected;
    return selected;
}

int CBookEngine::SaveCatalogueXml(const std::wstring& mode)
{
    return ::SaveCatalogueXml(m_catalogue, mode, m_app.m_book, m_programDir);
}

int CBookEngine::SaveCatalogueXmlFile(const std::wstring& file)
{
    CTaskFile tasks;
    m_catalogue.GetTasks(tasks);
    return WriteCatalogueXmlFile(plat::FromFsPath(Resolve(file)), tasks, m_catalogue, m_app.m_book,
                                 false);
}

bool CBookEngine::SaveCurrentCatalogue()
{
    return m_catalogueFile.Save();
}

int CBookEngine::LoadCatalogueXml(const std::wstring& path)
{
    ShellWindow main = m_shell.MainWindow();
    m_shell.EnableWindow(main, false);
    CBookSettings book = m_app.m_book;
    CTaskFile tasks;
    int count = 0;
    if (!ReadCatalogueXmlFile(plat::FromFsPath(Resolve(path)), m_programDir, book, tasks, &count))
    {
        m_shell.EnableWindow(main, true);
        return 9;
    }
    m_catalogue.DeleteAllEntries();
    m_app.m_book = book;
    m_catalogue.LoadTaskFile(std::move(tasks));
    m_shell.PostMainCommand(ID_VIEW_EDITOR);
    m_shell.ShowNavigationPane(0);
    const std::vector<int>& top = m_catalogue.Children(kCatalogueRoot);
    const int first = top.empty() ? 0 : top.front();
    if (first)
    {
        m_catalogue.SetAnchor(first);
        m_catalogue.AddToSelection(first);
    }
    m_nCurrentEntryId = first;
    ShowCurrentPage();
    m_shell.EnableWindow(main, true);
    return 9;
}
