/*
 * Builds a side bar whose pages sit in a wxSimplebook, which draws no tabs of its own; the buttons
 * below it take that part. Pages, tab buttons, titles and commands share one index from 0 to 2, so
 * their order has to change together. Tab clicks pass through ClickTab and page buttons go
 * straight to SendCommand, and both end as a wxEVT_MENU event at the command target. SetActiveTab
 * changes the display and sends no command.
 */
#include "folivo/shell/NavOutlookBar.h"

#include "folivo/shell/Resource.h"
#include "platform/ui/CommandIds.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>

namespace folivo
{

CNavListBar::CNavListBar(wxWindow* parent) : wxPanel(parent, plat::ui::WxCommandId(ID_PANE_FIRST))
{
}

namespace
{
const int kTabCommands[3] = {ID_VIEW_EDITOR, ID_VIEW_DOWNLOADS, ID_VIEW_WEB};
const wchar_t* const kTabTitles[3] = {L"图书制作", L"图书管理", L"最新推荐"};
} // namespace

// An index outside 0 to 2 gives 0: TabCommand(1) is ID_VIEW_DOWNLOADS, TabCommand(3) is 0.
int CNavOutlookBar::TabCommand(int tab)
{
    return tab >= 0 && tab < 3 ? kTabCommands[tab] : 0;
}

CNavOutlookBar::CNavOutlookBar(wxWindow* parent, wxWindow* commandTarget)
    : wxPanel(parent, ID_OUTLOOK_BAR), m_commandTarget(commandTarget)
{
    m_pages = new wxSimplebook(this, wxID_ANY);

    auto* makePane = new wxPanel(m_pages, 1);
    m_catalogueBar = new CNavListBar(makePane);
    auto* makeSizer = new wxBoxSizer(wxVERTICAL);
    makeSizer->Add(m_catalogueBar, 1, wxEXPAND);
    makePane->SetSizer(makeSizer);
    m_pages->AddPage(makePane, kTabTitles[0]);

    auto* managePane = new wxPanel(m_pages, 2);
    auto* manageSizer = new wxBoxSizer(wxVERTICAL);
    manageSizer->Add(AddButton(managePane, 1, L"书籍上传", ID_VIEW_UPLOADS, wxART_GO_UP), 0,
                     wxALL | wxEXPAND, 4);
    manageSizer->Add(AddButton(managePane, 1, L"书籍下载", ID_VIEW_DOWNLOADS, wxART_GO_DOWN), 0,
                     wxALL | wxEXPAND, 4);
    managePane->SetSizer(manageSizer);
    m_pages->AddPage(managePane, kTabTitles[1]);

    auto* recommendPane = new wxPanel(m_pages, 3);
    auto* recommendSizer = new wxBoxSizer(wxVERTICAL);
    recommendSizer->Add(AddButton(recommendPane, 2, L"电子书频道", ID_SITE_HOME, wxART_GO_HOME), 0,
                        wxALL | wxEXPAND, 4);
    recommendSizer->Add(AddButton(recommendPane, 2, L"论坛", ID_SITE_FORUM, wxART_HELP_BOOK), 0,
                        wxALL | wxEXPAND, 4);
    recommendSizer->Add(AddButton(recommendPane, 2, L"我的家园", ID_MY_HOMEPAGE, wxART_HELP_PAGE),
                        0, wxALL | wxEXPAND, 4);
    recommendSizer->Add(AddButton(recommendPane, 2, L"我的博客", ID_MY_BLOG, wxART_NORMAL_FILE), 0,
                        wxALL | wxEXPAND, 4);
    recommendPane->SetSizer(recommendSizer);
    m_pages->AddPage(recommendPane, kTabTitles[2]);

    auto* col = new wxBoxSizer(wxVERTICAL);
    col->Add(m_pages, 1, wxEXPAND);
    // The tab strip lies below the pages, one full-width tab per page.
    for (int i = 0; i < 3; ++i)
    {
        m_tabs[i] = new wxButton(this, wxID_ANY, kTabTitles[i], wxDefaultPosition, wxDefaultSize,
                                 wxBU_EXACTFIT);
        // i is captured by value, so each button keeps its own index after the loop ends.
        m_tabs[i]->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { ClickTab(i); });
        col->Add(m_tabs[i], 0, wxEXPAND | wxTOP, 1);
    }
    SetSizer(col);
    // This has to come last, because it selects a page and sets the font of all three tab buttons.
    // The bar starts on the third page without sending that page's command.
    SetActiveTab(2);
}

wxButton* CNavOutlookBar::AddButton(wxWindow* page, int pageIndex, const std::wstring& text,
                                    int command, const char* art)
{
    auto* button = new wxButton(page, plat::ui::WxCommandId(command), text);
    button->SetBitmap(wxArtProvider::GetBitmap(art, wxART_TOOLBAR, wxSize(32, 32)), wxTOP);
    // The handler does not skip the event, so the click stops here and the target sees just the
    // menu event.
    button->Bind(wxEVT_BUTTON, [this, command](wxCommandEvent&) { SendCommand(command); });
    // Pages 1 and 2 are filled here; the list of page 0 stays empty, as that page holds the
    // catalogue bar.
    m_pageButtons[pageIndex].push_back(button);
    return button;
}

void CNavOutlookBar::SendCommand(int command)
{
    if (!m_commandTarget)
        return;
    wxCommandEvent event(wxEVT_MENU, plat::ui::WxCommandId(command));
    event.SetEventObject(this);
    // ProcessEvent is synchronous: the target's handler has finished when SendCommand returns.
    m_commandTarget->GetEventHandler()->ProcessEvent(event);
}

int CNavOutlookBar::GetActiveTab() const
{
    return m_pages->GetSelection();
}

void CNavOutlookBar::SetActiveTab(int tab)
{
    if (tab < 0 || tab >= 3)
        return;
    // ChangeSelection, unlike SetSelection, sends no page-changing events.
    m_pages->ChangeSelection(tab);
    for (int i = 0; i < 3; ++i)
    {
        wxFont font = m_tabs[i]->GetFont();
        font.SetWeight(i == tab ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
        m_tabs[i]->SetFont(font);
    }
    // Bold text can need more room than normal text, so the sizer runs again.
    Layout();
}

void CNavOutlookBar::ClickTab(int tab)
{
    if (tab < 0 || tab >= 3)
        return;
    // The command runs first, so its handler still sees the previous tab in GetActiveTab, and a
    // tab it selects itself is replaced by this one afterwards.
    SendCommand(kTabCommands[tab]);
    SetActiveTab(tab);
}

void CNavOutlookBar::SetTabTitle(int tab, const std::wstring& title)
{
    if (tab < 0 || tab >= 3)
        return;
    // GetTabTitle reads the button's label; the page text is kept equal to it.
    m_tabs[tab]->SetLabel(title);
    m_pages->SetPageText(tab, title);
}

std::wstring CNavOutlookBar::GetTabTitle(int tab) const
{
    return tab >= 0 && tab < 3 ? m_tabs[tab]->GetLabel().ToStdWstring() : std::wstring();
}

std::vector<wxButton*> CNavOutlookBar::PageButtons(int page) const
{
    return page >= 0 && page < 3 ? m_pageButtons[page] : std::vector<wxButton*>();
}

} // namespace folivo
