// The find and replace dialog's texts.
#include "folivo/editor/FindDialogTexts.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

namespace editor
{

namespace
{

// Puts a dialog's control texts into Chinese by exact lookup in a fixed table.
// PutFindDialogIntoChinese hands each child window to Translate, which walks down through the
// descendants and asks FindDialogText for each label; an empty answer leaves the text as it was.
// The new size is worked out last, once the labels have their final widths.
struct TextPair
{
    const wchar_t* english;
    const char* chinese;
};

constexpr TextPair kTexts[] = {
    {L"Search for:", "查找内容:"},
    {L"Replace with:", "替换为:"},
    {L"Whole word", "全字匹配"},
    {L"Match case", "区分大小写"},
    {L"Search direction", "方向"},
    {L"Up", "向上"},
    {L"Down", "向下"},
    {L"Find", "查找下一个"},
    {L"Find...", "查找下一个"},
    {L"Replace", "替换"},
    {L"Replace all", "全部替换"},
    {L"Cancel", "取消"},
};

void Translate(wxWindow* window)
{
    // The table has no mnemonics, so a label such as "&Find" must become "Find" to match.
    const std::wstring text = FindDialogText(wxStripMenuCodes(window->GetLabel()).ToStdWstring());
    if (!text.empty())
        window->SetLabel(wxString(text));
    // A radio box holds its choices apart from its own label, so each is looked up separately.
    if (auto* radio = dynamic_cast<wxRadioBox*>(window))
        for (unsigned i = 0; i < radio->GetCount(); ++i)
        {
            const std::wstring item = FindDialogText(wxStripMenuCodes(radio->GetString(i)).ToStdWstring());
            if (!item.empty())
                radio->SetString(i, wxString(item));
        }
    for (wxWindow* child : window->GetChildren())
        Translate(child);
}

} // namespace

std::wstring FindDialogText(const std::wstring& english)
{
    for (const TextPair& pair : kTexts)
        if (english == pair.english)
            return wxString::FromUTF8(pair.chinese).ToStdWstring();
    return {};
}

void PutFindDialogIntoChinese(wxWindow* dialog)
{
    // Starting at the children leaves the dialog's own title unchanged.
    for (wxWindow* child : dialog->GetChildren())
        Translate(child);
    // The longer or shorter texts get their room.
    if (dialog->GetSizer())
    {
        dialog->GetSizer()->SetSizeHints(dialog);
        dialog->Layout();
    }
}

} // namespace editor
