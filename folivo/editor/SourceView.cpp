// CSourceView on a multi-line wxTextCtrl.
#include "folivo/editor/SourceView.h"

#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"

#include "folivo/editor/ContextMenu.h"
#include "folivo/editor/EditCommands.h"
#include "folivo/editor/FindDialogTexts.h"
#include "folivo/editor/SourceFind.h"


namespace
{

// The control's text uses bare line feeds; page files use CR LF.
std::wstring ToCrLf(const std::wstring& text)
{
    std::wstring out;
    // The extra sixteenth is room for the added carriage returns: 1600 characters reserve 1700,
    // enough for 100 breaks. Text with more breaks still fits, at the cost of a reallocation.
    out.reserve(text.size() + text.size() / 16);
    for (wchar_t c : text)
    {
        // Each line feed gets a carriage return without a look at what precedes it, so the input
        // must hold bare line feeds: "a\nb" becomes "a\r\nb", but "\r\n" would become "\r\r\n".
        if (c == L'\n')
            out += L'\r';
        out += c;
    }
    return out;
}

// Drops a carriage return only when a line feed follows directly; one standing alone or ending the
// text stays. "a\r\nb\rc" becomes "a\nb\rc".
std::wstring ToLf(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n'))
            out += text[i];
    return out;
}

} // namespace

CSourceView::CSourceView(wxWindow* parent)
    : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_RICH2 | wxHSCROLL)
{
    SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
    m_findData.SetFindString("HTML");
    m_findData.SetFlags(wxFR_DOWN);
    Bind(wxEVT_KEY_DOWN, &CSourceView::OnKeyDown, this);
    // Handled here, the toolkit's own menu of the text control never shows.
    Bind(wxEVT_CONTEXT_MENU, &CSourceView::OnContextMenu, this);
    const std::pair<int, void (CSourceView::*)()> commands[] = {
        {ID_EDIT_SELECT_ALL, &CSourceView::SelectAll}, {ID_PAGE_COPY, &CSourceView::Copy},
        {ID_PAGE_PASTE, &CSourceView::Paste},          {ID_PAGE_CUT, &CSourceView::Cut},
        {ID_FIND_REPLACE, &CSourceView::OnEditFindReplace},
    };
    // `run` is captured by an initializer because C++17 does not let a lambda capture a structured
    // binding by name. The ids pass through the same mapping as the menu's, so a choice in the
    // popup menu arrives here.
    for (const auto& [id, run] : commands)
        Bind(wxEVT_MENU, [this, run = run](wxCommandEvent&) { (this->*run)(); }, plat::ui::WxCommandId(id));
}

void CSourceView::OnContextMenu(wxContextMenuEvent& event)
{
    wxMenu menu;
    editor::AppendContextMenu(menu);
    menu.Enable(plat::ui::WxCommandId(ID_TABLE_INSERT), false);
    menu.Enable(plat::ui::WxCommandId(ID_INSERT_PICTURE), false);
    // A menu opened from the keyboard may carry no position. The default is then passed on as it
    // is, since converting it like a real screen point would give a meaningless place.
    const wxPoint at = event.GetPosition();
    PopupMenu(&menu, at == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(at));
}

void CSourceView::SetText(const std::wstring& text)
{
    // ChangeValue, unlike SetValue, sends no text event, so loading a page does not look like
    // typing.
    ChangeValue(wxString(ToLf(text)));
}

std::wstring CSourceView::GetText()
{
    return ToCrLf(GetValue().ToStdWstring());
}

void CSourceView::SetPageText(const std::wstring& pagePath, const std::wstring& text)
{
    // Path and text are set together because GetShownPage hands them out as a pair; SetText alone
    // keeps the path.
    m_pagePath = pagePath;
    SetText(text);
}

PageText CSourceView::GetShownPage()
{
    return PageText{m_pagePath, GetText()};
}

bool CSourceView::SelectText(const std::wstring& text)
{
    const std::optional<editor::TextSpan> span =
        editor::FindIgnoringBreaks(GetValue().ToStdWstring(), text);
    if (!span)
        return false;
    // Offsets into the GetValue string serve directly as control positions, which holds only while
    // a line break counts as one character in both.
    SetSelection(static_cast<long>(span->start), static_cast<long>(span->end));
    ShowPosition(static_cast<long>(span->start));
    return true;
}

bool CSourceView::SelectPlace(const std::wstring& context, const std::wstring& contextText,
                              const std::wstring& selected)
{
    const std::optional<editor::TextSpan> span =
        editor::FindSelectionInSource(GetValue().ToStdWstring(), context, contextText, selected);
    if (!span)
        return false;
    SetSelection(static_cast<long>(span->start), static_cast<long>(span->end));
    ShowPosition(static_cast<long>(span->start));
    return true;
}

void CSourceView::OnEditFindReplace()
{
    if (m_findDialog)
        return;
    // The dialog is modeless and keeps a pointer to m_findData, which therefore is a member; the
    // last find text and flags also reappear at the next opening.
    m_findDialog = new wxFindReplaceDialog(this, &m_findData, wxString::FromUTF8("查找及替换"),
                                           wxFR_REPLACEDIALOG);
    editor::PutFindDialogIntoChinese(m_findDialog);
    m_findDialog->Bind(wxEVT_FIND, &CSourceView::OnFind, this);
    m_findDialog->Bind(wxEVT_FIND_NEXT, &CSourceView::OnFind, this);
    m_findDialog->Bind(wxEVT_FIND_REPLACE, &CSourceView::OnFind, this);
    m_findDialog->Bind(wxEVT_FIND_REPLACE_ALL, &CSourceView::OnFind, this);
    m_findDialog->Bind(wxEVT_FIND_CLOSE, &CSourceView::OnFind, this);
    m_findDialog->Show();
}

void CSourceView::OnKeyDown(wxKeyEvent& event)
{
    // The modifiers must be exactly Ctrl: Ctrl+Shift+S is not caught. A handled key returns
    // without Skip, which ends its processing here.
    const bool ctrlOnly = event.GetModifiers() == wxMOD_CONTROL;
    const int key = event.GetKeyCode();
    // Saving and the other main-frame keys do not reach through the source.
    if (ctrlOnly && (key == 'S' || key == 'D'))
        return;
    if (ctrlOnly && key == 'F')
    {
        OnEditFindReplace();
        return;
    }
    // Without Skip the control would never see ordinary typing and caret keys.
    event.Skip();
}

// Searches from the end of the selection, so repeated calls advance: after a hit at 5 to 9 the
// next search starts at 9. With no selection it starts at the caret. It does not wrap around, and
// a miss leaves the selection alone.
bool CSourceView::FindNext(const wxFindDialogEvent& event)
{
    editor::FindOptions options;
    options.matchCase = (event.GetFlags() & wxFR_MATCHCASE) != 0;
    options.wholeWord = (event.GetFlags() & wxFR_WHOLEWORD) != 0;
    long from = 0, to = 0;
    GetSelection(&from, &to);
    const auto hit = editor::FindForward(GetValue().ToStdWstring(),
                                         event.GetFindString().ToStdWstring(),
                                         static_cast<size_t>(to), options);
    if (!hit)
        return false;
    SetSelection(static_cast<long>(hit->start), static_cast<long>(hit->end));
    return true;
}

void CSourceView::OnFind(wxFindDialogEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_FIND_CLOSE)
    {
        // Destroy puts off the deletion of a top-level window, so the dialog outlives its own
        // event. Clearing the pointer lets OnEditFindReplace open a new one.
        m_findDialog->Destroy();
        m_findDialog = nullptr;
        return;
    }
    if (type == wxEVT_FIND || type == wxEVT_FIND_NEXT)
    {
        if (!FindNext(event))
            plat::ui::MessageBox(this, L"No found :" + event.GetFindString().ToStdWstring(), L"Folivo",
                                 plat::ui::MB_OK | plat::ui::MB_ICONINFORMATION);
        return;
    }
    if (type == wxEVT_FIND_REPLACE)
    {
        long from = 0, to = 0;
        GetSelection(&from, &to);
        if (from == to)
            return;
        Replace(from, to, event.GetReplaceString());
        // The caret goes behind the inserted text so that FindNext does not search inside it: four
        // characters put in at 10 leave it at 14.
        SetSelection(from + static_cast<long>(event.GetReplaceString().length()),
                     from + static_cast<long>(event.GetReplaceString().length()));
        FindNext(event);
        return;
    }
    // Replace all from the selection on; each search starts after the text
    // just put in, so a replacement that holds the find text ends too.
    editor::FindOptions options;
    options.matchCase = (event.GetFlags() & wxFR_MATCHCASE) != 0;
    options.wholeWord = (event.GetFlags() & wxFR_WHOLEWORD) != 0;
    long from = 0, to = 0;
    // Starts at the selection's start, where FindNext uses its end, so a hit that is still
    // selected is replaced too. Text before it stays as it is.
    GetSelection(&from, &to);
    std::wstring text = GetValue().ToStdWstring();
    if (editor::ReplaceAllForward(&text, event.GetFindString().ToStdWstring(),
                                  event.GetReplaceString().ToStdWstring(),
                                  static_cast<size_t>(from), options) > 0)
        ChangeValue(wxString(text));
}
