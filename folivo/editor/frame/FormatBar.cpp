// CFormatBar.
#include "folivo/editor/frame/FormatBar.h"
#include "folivo/editor/frame/DocumentColours.h"

#include <wx/bitmap.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/fontenum.h>
#include <wx/menu.h>
#include <wx/settings.h>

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
    wxFont font(wxFontInfo(letters.length() > 1 ? 7 : 10).Bold(bold));
    dc.SetFont(font);
    dc.SetTextForeground(*wxBLACK);
    const wxSize size = dc.GetTextExtent(letters);
    dc.DrawText(letters, (18 - size.x) / 2, bar.IsOk() ? 0 : (18 - size.y) / 2);
    if (bar.IsOk())
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(bar));
        dc.DrawRectangle(1, 13, 16, 4);
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The buttons' built-in tool tips, in the bar's order.
struct ToolTip
{
    int command;
    const wchar_t* text;
};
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

} // namespace

std::wstring CFormatBar::BuiltinToolTip(int command)
{
    for (const ToolTip& t : kToolTips)
        if (t.command == command)
            return t.text;
    return {};
}

CFormatBar::CFormatBar(wxWindow* parent)
    : wxAuiToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_PLAIN_BACKGROUND | wxAUI_TB_OVERFLOW)
{
    const int charWidth = GetCharWidth();
    wxArrayString faces = wxFontEnumerator::GetFacenames();
    faces.Sort();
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

    auto tool = [this](int id, const wxBitmap& face)
    {
        const wxString tip = BuiltinToolTip(id);
        AddTool(WxCommandId(id), tip, face, tip);
    };
    tool(ID_BOLD, ToolFace("B", wxNullColour, true));
    tool(ID_ITALIC, ToolFace("I"));
    tool(ID_UNDERLINE, ToolFace("U"));
    tool(ID_TEXT_COLOUR, ToolFace("A", m_textColour));
    tool(ID_BACK_COLOUR, ToolFace("ab", m_backColour));
    SetToolDropDown(WxCommandId(ID_TEXT_COLOUR), true);
    SetToolDropDown(WxCommandId(ID_BACK_COLOUR), true);
    AddSeparator();
    tool(ID_BLOCK_FORMAT, ToolFace(L"¶"));
    SetToolDropDown(WxCommandId(ID_BLOCK_FORMAT), true);
    EnableTool(WxCommandId(ID_BLOCK_FORMAT), false); // until the page can say which format the caret is in
    tool(ID_ORDERED_LIST, ToolFace("1."));
    tool(ID_UNORDERED_LIST, ToolFace(L"•"));
    AddSeparator();
    tool(ID_ALIGN_LEFT, ToolFace(L"≡L"));
    tool(ID_ALIGN_CENTRE, ToolFace(L"≡C"));
    tool(ID_ALIGN_RIGHT, ToolFace(L"≡R"));
    AddSeparator();
    tool(ID_INSERT_PICTURE, ToolFace("img"));
    tool(ID_HYPERLINK, ToolFace("url"));
    AddSeparator();
    tool(ID_TABLE_INSERT, ToolFace(L"田"));
    SetToolDropDown(WxCommandId(ID_TABLE_INSERT), true);
    tool(ID_INSERT_RULE, ToolFace("hr"));
    Realize();

    Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CFormatBar::OnDropDown, this);
}

void CFormatBar::ApplyToolTexts(const std::function<std::wstring(int command)>& text)
{
    for (const ToolTip& t : kToolTips)
    {
        std::wstring tip = text ? text(t.command) : std::wstring();
        if (tip.empty())
            tip = t.text;
        SetToolShortHelp(WxCommandId(t.command), tip);
        SetToolLongHelp(WxCommandId(t.command), tip);
    }
}

wxColour CFormatBar::ButtonColour(int command) const
{
    return command == ID_BACK_COLOUR ? m_backColour : m_textColour;
}

void CFormatBar::SetButtonColour(int command, const wxColour& colour)
{
    if (command == ID_BACK_COLOUR)
        m_backColour = colour;
    else
        m_textColour = colour;
    SetToolBitmap(WxCommandId(command), ToolFace(command == ID_BACK_COLOUR ? "ab" : "A", colour));
    Refresh();
}

CColourPopup* CFormatBar::ShowColourPopup(int command)
{
    m_popupCommand = command;
    if (!m_popup)
        m_popup = new CColourPopup(this, [this](const wxColour& colour) {
            SetButtonColour(m_popupCommand, colour);
            // The choice applies at once, as a click on the button would.
            wxCommandEvent apply(wxEVT_MENU, WxCommandId(m_popupCommand));
            apply.SetEventObject(this);
            ProcessWindowEvent(apply);
        });
    std::vector<wxColour> used;
    if (m_pageHtml)
        for (uint32_t rgb : editor::DocumentColours(m_pageHtml(), editor::kColourColumns))
            used.emplace_back((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    m_popup->SetDocumentColours(used);
    const wxRect r = GetToolRect(WxCommandId(command));
    m_popup->Position(ClientToScreen(r.GetBottomLeft()), wxSize(0, 0));
    m_popup->Popup();
    return m_popup;
}

void CFormatBar::ShowCaretFont(const std::wstring& fontName, const std::wstring& sizePx)
{
    wxWindow* focus = wxWindow::FindFocus();
    auto typing = [focus](wxWindow* combo) {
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
    while (!name.empty() && (name.front() == L'"' || name.front() == L'\'' || name.front() == L' '))
        name.erase(0, 1);
    while (!name.empty() && (name.back() == L'"' || name.back() == L'\'' || name.back() == L' '))
        name.pop_back();
    if (name.rfind(L"-webkit-", 0) == 0)
        name.clear(); // the engine's own default face, not a font the user can choose
    if (!typing(m_fontName) && m_fontName->GetValue().ToStdWstring() != name)
        m_fontName->SetValue(name);
    if (!sizePx.empty() && !typing(m_fontSize) && m_fontSize->GetValue().ToStdWstring() != sizePx)
        m_fontSize->SetValue(sizePx);
}

void CFormatBar::UpdateBlockFormats(bool editorPresent, const std::wstring* currentTag)
{
    if (auto items = m_blockMenu.TryBuild(editorPresent, currentTag))
    {
        m_blockItems = std::move(*items);
        EnableTool(WxCommandId(ID_BLOCK_FORMAT), true);
        Refresh();
    }
}

void CFormatBar::OnDropDown(wxAuiToolBarEvent& event)
{
    const int id = plat::ui::CommandIdOf(event.GetId());
    if (!event.IsDropDownClicked() && id != ID_BLOCK_FORMAT)
    {
        event.Skip();
        return;
    }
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
    wxMenu menu;
    for (const TableMenuItem& item : kTableMenu)
    {
        menu.AppendCheckItem(WxCommandId(item.id), item.label);
        menu.Check(WxCommandId(item.id), item.id == m_nLastTableCommand);
    }
    PopupMenu(&menu, GetToolRect(WxCommandId(ID_TABLE_INSERT)).GetBottomLeft());
}

void CFormatBar::PopupBlockMenu()
{
    if (m_blockItems.empty())
        return;
    wxMenu menu;
    for (const BlockFormatItem& item : m_blockItems)
    {
        menu.AppendCheckItem(item.id, item.name);
        menu.Check(item.id, item.checked);
    }
    PopupMenu(&menu, GetToolRect(WxCommandId(ID_BLOCK_FORMAT)).GetBottomLeft());
}
