// Putting the language texts into windows.
//
// Thread rules: UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class wxListCtrl;
class wxWindow;

namespace folivo
{

// The control id under which a child is looked up: the window's id with wx's
// OK and Cancel ids read as 1 and 2, and an id wx made up read as -1.
int ControlIdOf(const wxWindow* child);

// What LocalizeDialog puts into a dialog with id `id` whose direct children
// have the control ids `childIds`: the caption (empty: keep it) and, per
// child, its new text (empty: keep it).
struct LocalizedTexts
{
    std::wstring caption;
    std::vector<std::wstring> children;
};
LocalizedTexts LocalizeTexts(int id, const std::vector<int>& childIds);

// Puts the language texts into a dialog's caption and its direct children:
// the caption by the dialog's id, each child by its control id plus the
// offset (the id, or ten times the id when it is below 10). A child whose key
// maps to the version line shows the version line; a missing or empty text
// keeps the built-in one. Returns true.
bool LocalizeDialog(wxWindow* window, int id);

// The title of a wizard page whose dialog id is `uiId`: the language file's
// text of that id, or, when the file has none (or the table no such id), the
// page's built-in title.
std::wstring WizardPageTitle(int uiId, const std::wstring& builtIn);

// The ";"-separated items of the language text of `uiId` (its built-in text
// when the language file has none), in order, empty pieces left out: what a
// list of choices shows.
std::vector<std::wstring> LangTextItems(uint32_t uiId);

// With `enable` 1, titles the first `count` columns of the list from the
// texts 0x0C000056 + i.
void LocalizeListColumns(wxListCtrl* list, int count, int enable);

} // namespace folivo
