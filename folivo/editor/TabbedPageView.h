// CTabbedViewView: the editor's tab host with the WYSIWYG editor, the HTML
// source and the entry's source page. A change of tab moves the page between
// the editor and the source view, or has the engine load the selected entry.
// It also serves the engine as its editor services.
//
// Thread rules: the UI thread only.
#pragma once

#include <functional>

#include <wx/notebook.h>

#include "folivo/engine/EditorServices.h"

class CHtmlEditor;
class CSourceView;
class CWebSourceView;
class CResultsBar;

class CTabbedViewView : public wxNotebook, public IEditorServices
{
public:
    // `editorMode` is the application's editor mode, kept in step with the
    // active tab; `switchToSelected` is the engine's switch to the selected
    // entry (SwitchToSelectedEntry(0)).
    CTabbedViewView(wxWindow* parent, int* editorMode, std::function<int()> switchToSelected);

    CHtmlEditor* Editor() const { return m_editor; }
    CSourceView* Source() const { return m_source; }
    CWebSourceView* Web() const { return m_web; }
    void SetResultsBar(CResultsBar* bar) { m_results = bar; }
    void SetSwitchToSelected(std::function<int()> f) { m_switchToSelected = std::move(f); }

    // IEditorServices
    IHtmlEditor* FindHtmlEditor() override;
    ISourceView* FindSourceView() override;
    IEditCommands* GetFrameActiveView(int frame) override;
    IResultsBar* FindResultsBar() override;
    bool ShowWebSource(const std::wstring& url) override;

private:
    void OnPageChanged(wxBookCtrlEvent& event);

    CHtmlEditor* m_editor;
    CSourceView* m_source;
    CWebSourceView* m_web;
    CResultsBar* m_results = nullptr;
    int* m_mode;
    int m_previousMode = 0;
    std::function<int()> m_switchToSelected;
};
