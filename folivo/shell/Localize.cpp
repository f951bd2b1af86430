/*
 * Finds language ids through LangIdTable and puts their texts into dialogs, wizard titles and list
 * columns. LocalizeTexts works on plain ids, without windows; LocalizeDialog gathers the children,
 * calls it and sets the labels. An empty text means that the present label stays.
 */
#include "folivo/shell/Localize.h"

#include "folivo/shell/LangTexts.h"
#include "platform/text/TextParts.h"
#include "platform/ui/CommandIds.h"

#include <wx/listctrl.h>
#include <wx/window.h>

namespace folivo
{

// 1, 2, 6 and 7 are the Windows ids of OK, Cancel, Yes and No; LocalizeTexts adds its offset to
// these and not to wx's own ids.
int ControlIdOf(const wxWindow* child)
{
    const int id = child->GetId();
    if (id == wxID_OK)
        return 1;
    if (id == wxID_CANCEL)
        return 2;
    if (id == wxID_YES)
        return 6;
    if (id == wxID_NO)
        return 7;
    const int own = plat::ui::CommandIdOf(id);
    return own < 0 ? -1 : own;
}

LocalizedTexts LocalizeTexts(int id, const std::vector<int>& childIds)
{
    LocalizedTexts texts;
    const int captionIndex = FindLangIndex(static_cast<uint32_t>(id));
    if (captionIndex >= 0)
        texts.caption = GetLangText(LangIdTable[captionIndex].langId);
    // Dialog 156 with child 1108 looks up 1264; dialog 7 with child 1 looks up 71, since a
    // one-digit id counts ten times.
    const int offset = id < 10 ? id * 10 : id;
    for (int childId : childIds)
    {
        std::wstring text;
        const int index = FindLangIndex(static_cast<uint32_t>(childId + offset));
        if (index >= 0)
            text = LangIdTable[index].langId == kVersionLineId
                       ? VersionLine()
                       : GetLangText(LangIdTable[index].langId);
        // Each child gets an entry, even an empty one, so that the caller can match texts and
        // children by index.
        texts.children.push_back(text);
    }
    return texts;
}

bool LocalizeDialog(wxWindow* window, int id)
{
    if (!window)
        return true;
    std::vector<wxWindow*> children;
    std::vector<int> childIds;
    for (wxWindow* child : window->GetChildren())
    {
        // Dialogs and frames owned by this window are among its children too, but their titles are
        // not its labels.
        if (child->IsTopLevel())
            continue;
        children.push_back(child);
        childIds.push_back(ControlIdOf(child));
    }
    const LocalizedTexts texts = LocalizeTexts(id, childIds);
    if (!texts.caption.empty())
        window->SetLabel(texts.caption);
    for (size_t i = 0; i < children.size(); ++i)
        if (!texts.children[i].empty())
            children[i]->SetLabel(texts.children[i]);
    return true;
}

std::wstring WizardPageTitle(int uiId, const std::wstring& builtIn)
{
    const int index = FindLangIndex(static_cast<uint32_t>(uiId));
    if (index < 0)
        return builtIn;
    const std::wstring text = GetLangText(LangIdTable[index].langId);
    return text.empty() ? builtIn : text;
}

std::vector<std::wstring> LangTextItems(uint32_t uiId)
{
    return plat::SplitNonEmpty(UiText(uiId), L";");
}

void LocalizeListColumns(wxListCtrl* list, int count, int enable)
{
    if (!list || enable != 1 || count < 1)
        return;
    for (int i = 0; i < count && i < list->GetColumnCount(); ++i)
    {
        const int index = FindLangIndex(kListColumnBase + i);
        if (index < 0)
            continue;
        const std::wstring text = GetLangText(LangIdTable[index].langId);
        if (text.empty())
            continue;
        wxListItem column;
        // With the text mask alone, the column's width and alignment stay.
        column.SetMask(wxLIST_MASK_TEXT);
        column.SetText(text);
        list->SetColumn(i, column);
    }
}

} // namespace folivo
