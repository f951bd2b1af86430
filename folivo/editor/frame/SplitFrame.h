// CSplitFrame: the panel in which a catalogue page is edited. Managed by its
// own AUI manager: the format bar, the address bar (an address box and the
// copy-page button), the ruler, the tabbed page view (editor, source, web)
// and, docked at the bottom when a listing search runs, the results pane.
// It turns the format bar's, the table menu's and the block-format menu's
// commands into editing steps on the editor, navigates to typed addresses,
// hands an address to the program to copy that page into the book, and
// takes the user from a hit line of the results pane to the hit.
//
// Thread rules: the UI thread only.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/aui/framemanager.h>
#include <wx/panel.h>
#include <wx/timer.h>

class wxComboBox;
class wxAuiToolBar;
class wxWebViewEvent;
class CBookEngine;
class CEditorRuler;
class CFormatBar;
class CHtmlEditor;
class CResultsBar;
class CTabbedViewView;

class CSplitFrame : public wxPanel
{
public:
    // `editorMode` and `switchToSelected` go to the tabbed view; `engine`
    // (optional) is the book engine the results pane's hits are opened with.
    CSplitFrame(wxWindow* parent, int* editorMode, std::function<int()> switchToSelected,
                CBookEngine* engine = nullptr);
    ~CSplitFrame() override;

    CTabbedViewView* Tabs() const { return m_tabs; }
    CFormatBar* FormatBar() const { return m_formatBar; }
    wxAuiToolBar* AddressBar() const { return m_addressBar; }
    wxComboBox* AddressCombo() const { return m_address; }
    CEditorRuler* Ruler() const { return m_ruler; }
    CResultsBar* ResultsBar() const { return m_results; }
    wxAuiManager& Aui() { return m_aui; }
    void SetEngine(CBookEngine* engine);

    // Runs a command of the format bar, the table menu or the block-format
    // menu on the editor (nothing without one).
    void RunCommand(int id);
    int LastTableCommand() const;

    // The copy-page button: the address to bring into the page, as a copy.
    std::function<void(const std::wstring& address)> m_onCopyPage;
    // The text of the stored search request: the hit text the editor selects.
    std::function<std::wstring()> m_searchText;

    // Opens the hit of a results line and selects it once the page has
    // loaded; false when the line is not a hit line or there is no editor.
    bool GotoHit(const std::wstring& line);
    // Selects the n-th occurrence of `text` in the editor's page now.
    bool SelectHit(const std::wstring& text, int n);
    // A hit waits for its page to load.
    bool HitPending() const { return m_pendingHit.n > 0; }

    // The idle update of the bars (also run by a timer).
    void UpdateBars();
    // The bars that follow the tab: the ruler and the format bar for the
    // editor, the address bar for the web view, none for the source.
    void ShowBars(bool formatBars, bool addressBar);

private:
    CHtmlEditor* Editor() const;
    void BuildBars();
    // The format bar no wider than the frame: what does not fit is reached
    // through the bar's overflow button.
    void FitFormatBar();
    void OnMenu(wxCommandEvent& event);
    void OnPageMessage(wxWebViewEvent& event);
    void OnScriptResult(wxWebViewEvent& event);
    // The ruler moves with the editor page's horizontal scroll.
    void FollowPageScroll();
    void OnFontName();
    void OnFontSize();
    void OnAddressEnter();
    void NavigateActiveView(const std::wstring& address);
    void RunTableCommand(int id);
    void InsertPictureFromDialog();
    void InsertLinkFromDialog();
    void ShowInvalid();

    wxAuiManager m_aui;
    CFormatBar* m_formatBar = nullptr;
    wxSize m_formatBarFull; // the whole bar, every button shown
    wxAuiToolBar* m_addressBar = nullptr;
    wxComboBox* m_address = nullptr;
    CEditorRuler* m_ruler = nullptr;
    CTabbedViewView* m_tabs = nullptr;
    CResultsBar* m_results = nullptr;
    CBookEngine* m_engine = nullptr;
    wxTimer m_updateTimer;
    struct CaretState
    {
        std::wstring px;
        std::wstring block;
        bool blockOk = false;
        bool known = false;
    } m_caret;
    // The shown page's default font size in pixels (its own style sheet's
    // BODY rule, else 16); -1 until the page's first report.
    int m_defaultPx = -1;
    enum class HitStep
    {
        WaitPage,
        WaitText,
        WaitSelect,
    } m_hitStep = HitStep::WaitPage;

    struct PendingHit
    {
        std::wstring text;
        std::wstring page;
        int n = 0;
        std::chrono::steady_clock::time_point deadline;
    } m_pendingHit;
};
