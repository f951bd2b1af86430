// CTabbedViewView: the editor's tab host with the WYSIWYG editor, the HTML
// source and the entry's source page. A change of tab moves the page between
// the editor and the source view, or has the engine load the selected entry.
// It also serves the engine as its editor services.
//
// Thread rules: the UI thread only.
#pragma once

#include <functional>
#include <optional>

#include <wx/notebook.h>

#include "folivo/engine/EditorServices.h"
#include "platform/ui/TablePrintout.h"

class CHtmlEditor;
class CSourceView;
class CWebSourceView;
class CResultsBar;
class CJarContentView;

class CTabbedViewView : public wxNotebook, public IEditorServices
{
public:
    // `editorMode` is the application's editor mode, kept in step with the
    // active tab; `switchToSelected` is the engine's switch to the selected
    // entry (SwitchToSelectedEntry(0)).
    // The view takes its id from `nextTabViewId` (the application's counter,
    // which it then increases), or 0 without one. Only tab view 0 carries
    // the editor, the source view and the web view, and the hidden view that
    // takes pasted Word content; any other has no tabs.
    CTabbedViewView(wxWindow* parent, int* editorMode, std::function<int()> switchToSelected,
                    int* nextTabViewId = nullptr);

    int TabViewId() const { return m_tabViewId; }
    // Null on a tab view other than 0.
    CHtmlEditor* Editor() const { return m_editor; }
    CSourceView* Source() const { return m_source; }
    CWebSourceView* Web() const { return m_web; }
    void SetResultsBar(CResultsBar* bar) { m_results = bar; }
    void SetSwitchToSelected(std::function<int()> f) { m_switchToSelected = std::move(f); }
    // The engine's save of the page shown in the active editor into the
    // current entry's page file (SaveShownPage).
    void SetSaveShownPage(std::function<bool()> f) { m_saveShownPage = std::move(f); }
    // The editor frame's bars that follow the tab: called on a change of tab
    // with whether the ruler and the format bar show, and the address bar.
    void SetBarsHandler(std::function<void(bool formatBars, bool addressBar)> f) { m_setBars = std::move(f); }

    // IEditorServices
    IHtmlEditor* FindHtmlEditor() override;
    ISourceView* FindSourceView() override;
    IEditCommands* GetFrameActiveView(int frame) override;
    IResultsBar* FindResultsBar() override;
    bool ShowWebSource(const std::wstring& url) override;
    IRichContentView* FindJarContentView() override;
    CJarContentView* JarContentView() const { return m_jar; }

    // The print preview of the active tab's page as text: the editor's text,
    // the HTML source, or the source page's text. False when there is no
    // page to show or the preview cannot be made.
    bool PrintPreview();
    // The same page printed, through the print dialog when `prompt`.
    plat::ui::PrintResult Print(bool prompt);
    // What both print: the page as rows of text, titled with the tab's name.
    std::optional<plat::ui::PrintTable> PageForPrint() const;

private:
    void OnPageChanged(wxBookCtrlEvent& event);

    void MoveEditorPageToSource();
    void MoveSourcePageToEditor();
    // Whether the view of editable tab `mode` holds text its page file lacks.
    bool HoldsEdit(int mode) const;

    int m_tabViewId = 0;
    CHtmlEditor* m_editor = nullptr;
    CSourceView* m_source = nullptr;
    CWebSourceView* m_web = nullptr;
    CJarContentView* m_jar = nullptr;
    CResultsBar* m_results = nullptr;
    int* m_mode;
    int m_previousMode = 0;
    // The editable tab (editor or source) whose view holds the page's latest
    // text; while the web tab shows, the one to come back to.
    int m_pageHolder = 0;
    std::function<int()> m_switchToSelected;
    std::function<bool()> m_saveShownPage;
    std::function<void(bool, bool)> m_setBars;
};
