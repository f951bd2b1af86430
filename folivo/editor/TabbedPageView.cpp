// CTabbedViewView.
#include "folivo/editor/TabbedPageView.h"

#include <algorithm>

#include "folivo/editor/EditCommands.h"
#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/JarContentView.h"
#include "folivo/engine/page/PageCleanup.h"
#include "folivo/editor/ResultsBar.h"
#include "folivo/editor/SourceFind.h"
#include "folivo/editor/SourceView.h"
#include "folivo/editor/TabTransitions.h"
#include "folivo/editor/WebSourceView.h"
#include "platform/ui/TablePrintout.h"

#include <wx/webview.h>

CTabbedViewView::CTabbedViewView(wxWindow* parent, int* editorMode,
                                 std::function<int()> switchToSelected, int* nextTabViewId)
    : wxNotebook(parent, wxID_ANY), m_mode(editorMode),
      m_switchToSelected(std::move(switchToSelected))
{
    if (nextTabViewId)
        m_tabViewId = (*nextTabViewId)++;
    if (m_tabViewId != 0)
        return;
    m_editor = new CHtmlEditor(this);
    m_source = new CSourceView(this);
    m_web = new CWebSourceView(this);
    m_jar = new CJarContentView(parent);
    AddPage(m_editor, wxString::FromUTF8("内容编辑"), true);
    AddPage(m_source, wxString::FromUTF8("查看源文件"));
    AddPage(m_web, wxString::FromUTF8("来源"));
    if (m_mode)
        *m_mode = editor::kModeWysiwyg;
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CTabbedViewView::OnPageChanged, this);
}

IHtmlEditor* CTabbedViewView::FindHtmlEditor()
{
    return m_editor;
}

ISourceView* CTabbedViewView::FindSourceView()
{
    return m_source;
}

IEditCommands* CTabbedViewView::GetFrameActiveView(int)
{
    return m_editor && GetSelection() == 0 ? m_editor : nullptr;
}

IRichContentView* CTabbedViewView::FindJarContentView()
{
    return m_jar;
}

IResultsBar* CTabbedViewView::FindResultsBar()
{
    return m_results;
}

bool CTabbedViewView::ShowWebSource(const std::wstring& url)
{
    if (!m_web)
        return false;
    m_web->Navigate(url);
    return true;
}

void CTabbedViewView::OnPageChanged(wxBookCtrlEvent& event)
{
    event.Skip();
    const int previous = m_mode ? *m_mode : m_previousMode;
    const int next = event.GetSelection();
    m_previousMode = previous;
    const editor::TabChange change = editor::DecideTabChange(previous, next, m_editor != nullptr);
    if (change.action == editor::TabAction::ShowSelectedSource && m_editor &&
        (previous == editor::kModeWysiwyg || previous == editor::kModeSource))
    {
        // The tab left holds the page's latest text: it goes into the page
        // file before the web tab shows (a make or a save there reads the
        // file), saved from the tab still in force.
        m_pageHolder = previous;
        if (m_saveShownPage && HoldsEdit(previous))
            m_saveShownPage();
    }
    if (m_mode)
        *m_mode = next;
    switch (change.action)
    {
    case editor::TabAction::None:
        break;
    case editor::TabAction::ShowSelectedSource:
        if (m_switchToSelected)
            m_switchToSelected();
        break;
    case editor::TabAction::LoadSelectedPage:
        // The page comes from the tab that held it last, which may be the
        // other one; the switch then saves it and shows the selected entry.
        if (m_pageHolder == editor::kModeWysiwyg && next == editor::kModeSource)
            MoveEditorPageToSource();
        else if (m_pageHolder == editor::kModeSource && next == editor::kModeWysiwyg)
            MoveSourcePageToEditor();
        m_pageHolder = next;
        if (m_switchToSelected)
            m_switchToSelected();
        break;
    case editor::TabAction::EditorToSource:
        MoveEditorPageToSource();
        m_pageHolder = next;
        break;
    case editor::TabAction::SourceToEditor:
        MoveSourcePageToEditor();
        m_pageHolder = next;
        break;
    }
    if (change.setBars && m_setBars)
        m_setBars(change.showFormatBars, change.showAddressBar);
}

bool CTabbedViewView::HoldsEdit(int mode) const
{
    // The source's text is never a page file's own (it came through the
    // editor, or the user types in it); the editor knows.
    return mode == editor::kModeSource || !m_editor->ShowsFileTextUntouched();
}

void CTabbedViewView::MoveSourcePageToEditor()
{
    // The source's text goes back as the text of the page file it belongs
    // to.
    const PageText page = m_source->GetShownPage();
    if (page.pagePath != m_editor->LastPagePath())
        m_editor->SetPageHtml(page.pagePath, editor::RemoveBlankLines(page.html));
    else
        m_editor->SetHtml(editor::RemoveBlankLines(page.html));
}

void CTabbedViewView::MoveEditorPageToSource()
{
    // The editor's page, cleaned, with the editor's selection selected again
    // in the source: marked in the page's HTML, the marks carried through the
    // clean-up; where a mark got lost, the HTML around the selection tells
    // the place.
    std::wstring context, contextText, selected;
    m_editor->GetSelectionContext(context, &contextText, &selected);
    // A load that starts while the page is read leaves the text without a
    // file: then the page coming is what moves.
    std::optional<PageText> page = m_editor->GetShownPageMarkingSelection();
    if (!page)
        page = m_editor->GetShownPage();
    if (!page)
        page = PageText{};
    std::wstring html = page->html;
    if (auto doc = editor::ParsePageText(html, m_editor->BaseUrl()))
    {
        editor::MakeImageSourcesAbsolute(*doc);
        editor::CleanDocument(*doc);
        html = editor::DocumentHtml(*doc);
    }
    m_editor->NotifyMain(editor::kNotifyApplyStyle);
    for (size_t at = 0; (at = html.find(L"\r\n<BR>", at)) != std::wstring::npos;)
        html.erase(at, 2);
    html = editor::RemoveBlankLines(html);
    const std::optional<editor::TextSpan> marked = editor::TakeSelectionMarks(html);
    m_source->SetPageText(page->pagePath, html);
    if (marked)
    {
        // The text control may keep line ends as a bare LF: positions count
        // what it shows.
        auto shown = [&](size_t at)
        {
            if (m_source->GetLastPosition() == static_cast<long>(html.size()))
                return static_cast<long>(at);
            return static_cast<long>(at - std::count(html.begin(), html.begin() + at, L'\r'));
        };
        m_source->SetSelection(shown(marked->start), shown(marked->end));
        m_source->ShowPosition(shown(marked->start));
    }
    // A caret alone is not looked for; a selected picture has no text.
    else if (!selected.empty() || (!context.empty() && contextText.empty()))
        m_source->SelectPlace(context, contextText, selected);
    m_editor->NotifyOwner(editor::kNotifyChanged);
}

std::optional<plat::ui::PrintTable> CTabbedViewView::PageForPrint() const
{
    if (!m_editor)
        return std::nullopt;
    std::wstring text;
    switch (GetSelection())
    {
    case editor::kModeWysiwyg:
        text = m_editor->GetBodyText();
        break;
    case editor::kModeSource:
        text = m_source->GetText();
        break;
    default:
        if (m_web->WebView())
            text = m_web->WebView()->GetPageText().ToStdWstring();
        break;
    }
    // The page as text: a paragraph a row, without lines around them.
    plat::ui::PrintTable table;
    table.title = GetPageText(static_cast<size_t>(std::max(0, GetSelection()))).ToStdWstring();
    table.columns = {{L"", 100}};
    table.grid = false;
    std::wstring line;
    for (size_t i = 0; i <= text.size(); ++i)
    {
        if (i == text.size() || text[i] == L'\n' || text[i] == L'\r')
        {
            if (i < text.size() && text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            table.rows.push_back({line});
            line.clear();
        }
        else
            line += text[i];
    }
    return table;
}

bool CTabbedViewView::PrintPreview()
{
    const std::optional<plat::ui::PrintTable> table = PageForPrint();
    return table && plat::ui::PreviewTable(wxGetTopLevelParent(this), *table, plat::ui::kPrintPreviewCaption,
                                           plat::ui::ProgramPrintData()) != nullptr;
}

plat::ui::PrintResult CTabbedViewView::Print(bool prompt)
{
    const std::optional<plat::ui::PrintTable> table = PageForPrint();
    if (!table)
        return plat::ui::PrintResult::Cancelled;
    return plat::ui::PrintTableOnPrinter(wxGetTopLevelParent(this), *table, prompt, plat::ui::ProgramPrintData());
}
