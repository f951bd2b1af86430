// CFormatBar.
#include "folivo/editor/frame/FormatBar.h"
#include "folivo/editor/frame/DocumentColours.h"

#include <wx/artprov.h>

#include <algorithm>
#include <initializer_list>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/fontenum.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include "folivo/editor/frame/ColourPopup.h"
#include "folivo/editor/frame/FrameCommands.h"
#include "platform/ui/CommandIds.h"

using namespace editor;
using plat::ui::WxCommandId;

namespace
{

// A small face for a tool: its letters, and a colour bar for the colour tools.
wxBitmap ToolFace(const wxString& letters, const wxColour& bar = wxNullColour, bool bold = false)
{
    wxBitmap bitmap(18, 18, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    // Two or more letters get the smaller font so that a face such as "ab" fits into 18 pixels.
    wxFont font(wxFontInfo(letters.length() > 1 ? 7 : 10).Bold(bold));
    dc.SetFont(font);
    dc.SetTextForeground(*wxBLACK);
    const wxSize size = dc.GetTextExtent(letters);
    // With a colour bar the letters move to the top edge, because the bar fills rows 13 to 16.
    // Without one they are centred.
    dc.DrawText(letters, (18 - size.x) / 2, bar.IsOk() ? 0 : (18 - size.y) / 2);
    if (bar.IsOk())
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(bar));
        dc.DrawRectangle(1, 13, 16, 4);
    }
    // A bitmap should not be used elsewhere while a memory DC still holds it, so it is released
    // before it is returned.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// A tool's picture from the desktop's icon theme: the first of `iconNames`
// the theme has (the common name first, then the symbolic one that some
// themes keep alone); the letters where it has none.
wxBitmap ThemeFace(std::initializer_list<const char*> iconNames, const wxString& letters)
{
    for (const char* name : iconNames)
    {
        const wxBitmap icon = wxArtProvider::GetBitmap(name, wxART_TOOLBAR, wxSize(16, 16));
        if (icon.IsOk())
            return icon;
    }
    // Reached only when the theme has none of the names, so every tool ends up with a picture.
    return ToolFace(letters);
}

// The horizontal rule: a line across the face.
wxBitmap RuleFace()
{
    wxBitmap bitmap(18, 18, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(60, 60, 60), 2));
    dc.DrawLine(2, 9, 16, 9);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The buttons' built-in tool tips, in the bar's order.
struct ToolTip
{
    int command;
    const wchar_t* text;
};
// Serves both BuiltinToolTip and ApplyToolTexts. A tool added to the bar without a row here gets
// an empty tip, and ApplyToolTexts passes it over.
const ToolTip kToolTips[] = {
    {ID_BOLD, L"粗体"},
    {ID_ITALIC, L"斜体"},
    {ID_UNDERLINE, L"下划线"},
    {ID_TEXT_COLOUR, L"字颜色"},
    {ID_BACK_COLOUR, L"文字背景颜色"},
    {ID_BLOCK_FORMAT, L"字格式"},
    {ID_ORDERED_LIST, L"数字标号"},
    {ID_UNORDERED_LIST, L"列表符"},
    {ID_ALIGN_LEFT, L"左对齐"},
    {ID_ALIGN_CENTRE, L"中间对齐"},
    {ID_ALIGN_RIGHT, L"右对齐"},
    {ID_INSERT_PICTURE, L"插入图像"},
    {ID_HYPERLINK, L"URL链接"},
    {ID_TABLE_INSERT, L"插入表格"},
    {ID_INSERT_RULE, L"插入分隔线"},
};

// A floating bar opens below its button, moved in from the screen's edges as
// far as it needs to be seen whole.
void PlaceOnScreen(wxWindow* bar, wxPoint at)
{
    // A point on no display, such as below the screen's edge, falls back to the first display.
    const int display = wxDisplay::GetFromPoint(at);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    const wxSize size = bar->GetSize();
    // GetRight is the last column inside the area, hence the + 1. On an area from 0 to 1919, a 300
    // pixel bar asked for at 1800 is moved to 1620. The outer max wins for a bar wider than the
    // screen, so its left edge stays visible.
    at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - size.x));
    at.y = std::max(area.y, std::min(at.y, area.GetBottom() + 1 - size.y));
    bar->Move(at);
}

} // namespace

// Returns an empty string for a command that has no row in the table.
std::wstring CFormatBar::BuiltinToolTip(int command)
{
    for (const ToolTip& t : kToolTips)
        if (t.command == command)
            return t.text;
    return {};
}

// Builds the bar from left to right: the two font boxes, then the tools in groups. The order of
// the AddTool calls is the order on screen, and a tool has to be added before its drop-down or
// enabled state can be set.
CFormatBar::CFormatBar(wxWindow* parent)
    : wxAuiToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_PLAIN_BACKGROUND | wxAUI_TB_OVERFLOW)
{
    const int charWidth = GetCharWidth();
    wxArrayString faces = wxFontEnumerator::GetFacenames();
    faces.Sort();
    // Typing is allowed as well as picking, so the box can show a font that is not installed here.
    // wxTE_PROCESS_ENTER makes the Enter key arrive as an event instead of being used for dialog
    // navigation.
    m_fontName = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                wxSize(static_cast<int>(charWidth * 41.6 * 0.5), -1), faces,
                                wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    m_fontName->SetToolTip(L"字体");
    AddControl(m_fontName);
    wxArrayString sizes;
    for (int s : {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        sizes.Add(wxString::Format("%d", s));
    m_fontSize = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                wxSize(charWidth * 8 + 10 + 30, -1), sizes, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    m_fontSize->SetToolTip(L"字号(像素)");
    AddControl(m_fontSize);
    AddSeparator();

    // The same text serves as the tool's label and its short tip. The command id goes through
    // WxCommandId here and at each other toolbar call, so both always name the same tool.
    auto tool = [this](int id, const wxBitmap& face)
    {
        const wxString tip = BuiltinToolTip(id);
        AddTool(WxCommandId(id), tip, face, tip);
    };
    tool(ID_BOLD, ThemeFace({"format-text-bold"}, "B"));
    tool(ID_ITALIC, ThemeFace({"format-text-italic"}, "I"));
    tool(ID_UNDERLINE, ThemeFace({"format-text-underline"}, "U"));
    // The colour tools draw their own faces even where the theme has icons, because the bar under
    // the letters shows the colour that a click applies.
    tool(ID_TEXT_COLOUR, ToolFace("A", m_textColour));
    tool(ID_BACK_COLOUR, ToolFace("ab", m_backColour));
    SetToolDropDown(WxCommandId(ID_TEXT_COLOUR), true);
    SetToolDropDown(WxCommandId(ID_BACK_COLOUR), true);
    AddSeparator();
    tool(ID_BLOCK_FORMAT, ToolFace(L"¶"));
    SetToolDropDown(WxCommandId(ID_BLOCK_FORMAT), true);
    EnableTool(WxCommandId(ID_BLOCK_FORMAT), false); // until the page can say which format the caret is in
    tool(ID_ORDERED_LIST, ThemeFace({"format-list-ordered", "view-list-ordered-symbolic"}, "1."));
    tool(ID_UNORDERED_LIST, ThemeFace({"format-list-unordered", "view-list-bullet-symbolic"}, L"•"));
    AddSeparator();
    tool(ID_ALIGN_LEFT, ThemeFace({"format-justify-left"}, L"≡"));
    tool(ID_ALIGN_CENTRE, ThemeFace({"format-justify-center"}, L"≡"));
    tool(ID_ALIGN_RIGHT, ThemeFace({"format-justify-right"}, L"≡"));
    AddSeparator();
    tool(ID_INSERT_PICTURE, ThemeFace({"insert-image"}, L"图"));
    tool(ID_HYPERLINK, ThemeFace({"insert-link"}, L"链"));
    AddSeparator();
    tool(ID_TABLE_INSERT, ThemeFace({"insert-table", "view-grid-symbolic"}, L"田"));
    SetToolDropDown(WxCommandId(ID_TABLE_INSERT), true);
    tool(ID_INSERT_RULE, RuleFace());
    // The toolbar lays out its items only in Realize, so it follows the last added tool.
    Realize();

    Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CFormatBar::OnDropDown, this);
}

// The members are weak references, which turn null when the user has closed a bar, so only bars
// that still exist are destroyed. Their buttons capture this object and must not outlive it.
CFormatBar::~CFormatBar()
{
    // The floating bars belong to the frame's window but act for this bar.
    for (CFloatingBar* bar : {m_textColourBar.get(), m_backColourBar.get(), m_tableBar.get()})
        if (bar)
            bar->Destroy();
}

void CFormatBar::ApplyToolTexts(const std::function<std::wstring(int command)>& text)
{
    for (const ToolTip& t : kToolTips)
    {
        // An empty callback, or an empty text for one command, falls back to the built-in tip.
        // This allows a partial set of texts to be given.
        std::wstring tip = text ? text(t.command) : std::wstring();
        if (tip.empty())
            tip = t.text;
        SetToolShortHelp(WxCommandId(t.command), tip);
        SetToolLongHelp(WxCommandId(t.command), tip);
    }
}

wxColour CFormatBar::ButtonColour(int command) const
{
    // Any command other than ID_BACK_COLOUR is answered with the text colour; the same split is
    // used in SetButtonColour.
    return command == ID_BACK_COLOUR ? m_backColour : m_textColour;
}

void CFormatBar::SetButtonColour(int command, const wxColour& colour)
{
    if (command == ID_BACK_COLOUR)
        m_backColour = colour;
    else
        m_textColour = colour;
    // The colour is part of the picture, so the face has to be drawn again for the change to be
    // seen.
    SetToolBitmap(WxCommandId(command), ToolFace(command == ID_BACK_COLOUR ? "ab" : "A", colour));
    Refresh();
}

CColourPopup* CFormatBar::ShowColourPopup(int command)
{
    // One popup serves both colour buttons. Its callbacks read this member when a colour is
    // clicked, so it has to be set before the popup is shown; a command captured at creation would
    // stay that of the first button used.
    m_popupCommand = command;
    if (!m_popup)
        m_popup = new CColourPopup(
            this, [this](const wxColour& colour) { ApplyColour(m_popupCommand, colour); },
            [this] { TearOffColours(m_popupCommand); });
    // Read again at each opening, because the page may have changed since the last one.
    m_popup->SetDocumentColours(PageColours());
    const wxRect r = GetToolRect(WxCommandId(command));
    // The point given is already the button's lower edge, so the size is zero and adds no further
    // distance.
    m_popup->Position(ClientToScreen(r.GetBottomLeft()), wxSize(0, 0));
    m_popup->Popup();
    return m_popup;
}

void CFormatBar::ApplyColour(int command, const wxColour& colour)
{
    // Stored before the command is sent, so that a handler asking ButtonColour gets the new colour
    // and not the previous one.
    SetButtonColour(command, colour);
    // The choice applies at once, as a click on the button would.
    wxCommandEvent apply(wxEVT_MENU, WxCommandId(command));
    apply.SetEventObject(this);
    // A command event that is not handled here climbs to the parent windows, which is how it
    // reaches the frame.
    ProcessWindowEvent(apply);
}

std::vector<wxColour> CFormatBar::PageColours() const
{
    std::vector<wxColour> used;
    // Without a page source the list is empty and the popup's row stays blank. The limit is one
    // row of the grid, and the number is split again into its parts: 0xFF8800 becomes 255, 136 and
    // 0.
    if (m_pageHtml)
        for (uint32_t rgb : editor::DocumentColours(m_pageHtml(), editor::kColourColumns))
            used.emplace_back((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return used;
}

// A command from a floating bar gives the page the focus, which brings the
// editor's frame to the front: the bar comes back above it.
void CFormatBar::KeepAbove(const wxWeakRef<CFloatingBar>& bar)
{
    // Raising waits until the current events are done, since the focus change could otherwise
    // still bring the frame forward afterwards. The weak reference is copied into the callback, so
    // a bar closed in the meantime is skipped.
    CallAfter([bar] {
        if (bar)
            bar->Raise();
    });
}

CFloatingBar* CFormatBar::TearOffColours(int command)
{
    // A reference to the member, not a copy, so the assignment below is remembered. Each of the
    // two colours has its own bar, and both can be open together.
    wxWeakRef<CFloatingBar>& bar = command == ID_BACK_COLOUR ? m_backColourBar : m_textColourBar;
    if (!bar)
    {
        bar = new CFloatingBar(this, kColourBarId, BuiltinToolTip(command));
        auto* panel = new CColourPanel(
            bar,
            [this, command](const wxColour& colour) {
                // Applied first and raised second, because it is the command that may put the
                // frame on top.
                ApplyColour(command, colour);
                KeepAbove(command == ID_BACK_COLOUR ? m_backColourBar : m_textColourBar);
            },
            {});
        // Filled in when the bar is made. Calling this again for an open bar only shows and raises
        // it, at the place the user has moved it to.
        panel->SetDocumentColours(PageColours());
        bar->SetContent(panel);
        // Done after SetContent, since the bar's final size is needed to keep it within the
        // screen.
        PlaceOnScreen(bar, ClientToScreen(GetToolRect(WxCommandId(command)).GetBottomLeft()));
    }
    bar->Show();
    bar->Raise();
    return bar;
}

// Makes the table bar once and afterwards only shows it again, as TearOffColours does. When the
// user has closed it the weak reference is null, and the next call builds a new one.
CFloatingBar* CFormatBar::TearOffTables()
{
    if (!m_tableBar)
    {
        m_tableBar = new CFloatingBar(this, kTableBarId, BuiltinToolTip(ID_TABLE_INSERT));
        auto* panel = new wxPanel(m_tableBar);
        // The table commands in two rows, as the menu's palette; the last
        // table command shows pressed, as its item is checked in the menu.
        const int columns = (static_cast<int>(std::size(kTableMenu)) + 1) / 2;
        // The column count is rounded up so that two rows hold every item: 9 items would give (9 +
        // 1) / 2 = 5 columns, with one place left over.
        auto* grid = new wxGridSizer(2, columns, 2, 2);
        for (const TableMenuItem& item : kTableMenu)
        {
            auto* button = new wxToggleButton(panel, WxCommandId(item.id), item.label, wxDefaultPosition,
                                              wxDefaultSize, wxBU_EXACTFIT);
            // The id is copied into the handler, which runs long after the loop variable is gone.
            button->Bind(wxEVT_TOGGLEBUTTON, [this, id = item.id](wxCommandEvent&) {
                // As the menu's item: the command goes through the bar to its frame.
                wxCommandEvent command(wxEVT_MENU, WxCommandId(id));
                command.SetEventObject(this);
                ProcessWindowEvent(command);
                KeepAbove(m_tableBar);
            });
            // A click switches the toggle button by itself. This update then sets it from
            // m_nLastTableCommand, so the buttons of earlier commands come up again and the bar
            // agrees with the menu's check marks.
            button->Bind(wxEVT_UPDATE_UI, [this, id = item.id](wxUpdateUIEvent& event) {
                event.Check(id == m_nLastTableCommand);
            });
            grid->Add(button, 0, wxEXPAND);
        }
        panel->SetSizer(grid);
        // The panel takes its size from the grid first, so that SetContent can fit the bar around
        // it.
        grid->Fit(panel);
        m_tableBar->SetContent(panel);
        PlaceOnScreen(m_tableBar, ClientToScreen(GetToolRect(WxCommandId(ID_TABLE_INSERT)).GetBottomLeft()));
    }
    m_tableBar->Show();
    m_tableBar->Raise();
    return m_tableBar;
}

// Shows the font at the caret in the two boxes, but leaves a box alone while the user is typing in
// it. An empty font name clears the name box, whereas an empty size keeps the size shown.
void CFormatBar::ShowCaretFont(const std::wstring& fontName, const std::wstring& sizePx)
{
    wxWindow* focus = wxWindow::FindFocus();
    auto typing = [focus](wxWindow* combo) {
        // Walks up from the focused window, because the focus may be in a text field inside the
        // combo box and not on the box itself.
        for (wxWindow* w = focus; w; w = w->GetParent())
            if (w == combo)
                return true;
        return false;
    };
    std::wstring name = fontName;
    // The page may give a quoted family list; the first family is the font.
    const size_t comma = name.find(L',');
    if (comma != std::wstring::npos)
        name.erase(comma);
    // Quotes and blanks are removed after the list has been cut at its comma: "Times New Roman",
    // serif becomes Times New Roman without its quotes.
    while (!name.empty() && (name.front() == L'"' || name.front() == L'\'' || name.front() == L' '))
        name.erase(0, 1);
    while (!name.empty() && (name.back() == L'"' || name.back() == L'\'' || name.back() == L' '))
        name.pop_back();
    if (name.rfind(L"-webkit-", 0) == 0)
        name.clear(); // the engine's own default face, not a font the user can choose
    // The value is set only when it differs, so that repeated calls with the same font do not
    // disturb the box.
    if (!typing(m_fontName) && m_fontName->GetValue().ToStdWstring() != name)
        m_fontName->SetValue(name);
    if (!sizePx.empty() && !typing(m_fontSize) && m_fontSize->GetValue().ToStdWstring() != sizePx)
        m_fontSize->SetValue(sizePx);
}

void CFormatBar::UpdateBlockFormats(bool editorPresent, const std::wstring* currentTag)
{
    // When TryBuild returns nothing, the items from the last successful build are kept and stay in
    // use for the menu.
    if (auto items = m_blockMenu.TryBuild(editorPresent, currentTag))
        m_blockItems = std::move(*items);
    // Offered only while the page can take a block format at its caret.
    const bool enable = HasBlockFormats() && editorPresent && currentTag;
    // Compared first so that the bar is repainted only when the state really changes. A null
    // currentTag, meaning no known format at the caret, disables the tool.
    if (GetToolEnabled(WxCommandId(ID_BLOCK_FORMAT)) != enable)
    {
        EnableTool(WxCommandId(ID_BLOCK_FORMAT), enable);
        Refresh();
    }
}

void CFormatBar::OnDropDown(wxAuiToolBarEvent& event)
{
    const int id = plat::ui::CommandIdOf(event.GetId());
    // The toolbar sends this event for the main part of a drop-down tool as well as for its arrow.
    // Skipping it lets a click on the main part go on as an ordinary button press. The block
    // format tool has no plain action here, so both parts open its menu.
    if (!event.IsDropDownClicked() && id != ID_BLOCK_FORMAT)
    {
        event.Skip();
        return;
    }
    // Keeps the tool highlighted while its menu is open. PopupMenu returns only when the menu has
    // closed, and the call at the end then removes the highlight.
    SetToolSticky(WxCommandId(id), true);
    if (id == ID_TEXT_COLOUR || id == ID_BACK_COLOUR)
        ShowColourPopup(id);
    else if (id == ID_TABLE_INSERT)
        PopupTableMenu();
    else if (id == ID_BLOCK_FORMAT)
        PopupBlockMenu();
    SetToolSticky(WxCommandId(id), false);
}

void CFormatBar::PopupTableMenu()
{
    // Built anew for each opening, so the check mark follows the last table command. It can live
    // on the stack because PopupMenu blocks until the menu is closed.
    wxMenu menu;
    for (const TableMenuItem& item : kTableMenu)
    {
        menu.AppendCheckItem(WxCommandId(item.id), item.label);
        menu.Check(WxCommandId(item.id), item.id == m_nLastTableCommand);
    }
    // The tear-off item: the menu as a floating bar that stays open.
    menu.AppendSeparator();
    // A reserved id cannot clash with the table commands in the same menu. It is given back after
    // PopupMenu has returned, so repeated openings do not use up ids.
    const int tearOff = wxWindow::NewControlId();
    menu.Append(tearOff, L"拖出为浮动工具栏");
    // The tear-off is queued on the toolbar so that the bar opens after the menu has gone. The
    // inner callback captures only the toolbar, so it does not depend on the local menu, which no
    // longer exists by then.
    menu.Bind(wxEVT_MENU, [this](wxCommandEvent&) { CallAfter([this] { TearOffTables(); }); }, tearOff);
    PopupMenu(&menu, GetToolRect(WxCommandId(ID_TABLE_INSERT)).GetBottomLeft());
    wxWindow::UnreserveControlId(tearOff);
}

void CFormatBar::PopupBlockMenu()
{
    // Until UpdateBlockFormats has received a list there is nothing to offer, and no empty menu is
    // shown.
    if (m_blockItems.empty())
        return;
    wxMenu menu;
    for (const BlockFormatItem& item : m_blockItems)
    {
        // The item's id is passed to wx as it stands, unlike the table menu's ids, which go
        // through WxCommandId. A handler for these items has to expect the plain value.
        menu.AppendCheckItem(item.id, item.name);
        menu.Check(item.id, item.checked);
    }
    PopupMenu(&menu, GetToolRect(WxCommandId(ID_BLOCK_FORMAT)).GetBottomLeft());
}
