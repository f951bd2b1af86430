// CNavOutlookBar: the bar at the main window's side with three pages: the
// catalogue of the open book ("图书制作"), the upload and download lists
// ("图书管理") and the site's pages ("最新推荐"). A click on a page's tab,
// also on the tab already active, sends that page's view command to the main
// frame; a click on a button sends the button's command.
//
// Thread rules: UI thread only.
#pragma once

#include <wx/panel.h>

#include <string>
#include <vector>

class wxButton;
class wxSimplebook;

namespace folivo
{

// The page that hosts the catalogue pane; the catalogue's own view is put
// into it by its owner.
class CNavListBar : public wxPanel
{
public:
    explicit CNavListBar(wxWindow* parent);
    wxWindow* CatalogueHost() { return this; }
};

class CNavOutlookBar : public wxPanel
{
public:
    CNavOutlookBar(wxWindow* parent, wxWindow* commandTarget);

    // The view command that a click on tab i sends.
    static int TabCommand(int tab);

    int GetActiveTab() const;
    // Makes a tab active without sending its command.
    void SetActiveTab(int tab);
    // A click on a tab: its command goes to the main frame, then it shows.
    void ClickTab(int tab);
    void SetTabTitle(int tab, const std::wstring& title);
    std::wstring GetTabTitle(int tab) const;
    // The buttons of page 1 (first toolbar) and page 2 (second toolbar).
    std::vector<wxButton*> PageButtons(int page) const;
    CNavListBar* CatalogueBar() { return m_catalogueBar; }
    int TabCount() const { return 3; }

private:
    wxButton* AddButton(wxWindow* page, int page_index, const std::wstring& text, int command,
                        const char* art);
    void SendCommand(int command);

    wxWindow* m_commandTarget;
    wxSimplebook* m_pages = nullptr;
    CNavListBar* m_catalogueBar = nullptr;
    wxButton* m_tabs[3] = {};
    std::vector<wxButton*> m_pageButtons[3];
};

} // namespace folivo
