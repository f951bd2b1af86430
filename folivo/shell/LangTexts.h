// The language texts of the user interface: the one language object, the
// table that maps the interface's identifiers (UI ids) to the language file's
// numbered texts (language ids), the built-in Chinese texts, and loading and
// listing the language files of the program folder's Lang folder.
//
// Every text that has a language text uses it; the built-in text stands in
// when the loaded file has none or an empty one.
//
// Thread rules: UI thread only (the language object is loaded there and read
// there; workers get their texts handed to them).
#pragma once

#include "kiln/Lang.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace folivo
{

struct LangIdPair
{
    uint32_t uiId;
    uint32_t langId;
};

constexpr int kLangIdTableSize = 276;
extern const LangIdPair LangIdTable[kLangIdTableSize];

// The language id of the version line: never looked up in the file.
constexpr uint32_t kVersionLineId = 0x06100001;
// First column title of a list; column i has this id plus i.
constexpr uint32_t kListColumnBase = 0x0C000056;

// The loaded language and its name ("" before the first load).
CLang& TheLang();
const std::wstring& LoadedLanguageName();

// Index of the first pair with that UI id, or -1.
int FindLangIndex(uint32_t uiId);
// The text of the language id from the loaded file; empty when it has none.
std::wstring GetLangText(uint32_t langId);
// The text for a UI id: the file's text of its language id, else the
// built-in text (empty when the id is not in the table or has none).
std::wstring UiText(uint32_t uiId);
// The language file's text of a toolbar button (group 0x0B) by its command;
// empty when the file has none, and the button keeps its built-in text.
std::wstring ToolButtonText(int commandId);
// The built-in Chinese text of a language id (nullptr when there is none).
const wchar_t* BuiltinText(uint32_t langId);
// Every language id that has a built-in text, in table order (what the shipped
// cn-gb.txt holds).
std::vector<uint32_t> BuiltinTextIds();

// "Folivo v<version> Build 090620".
std::wstring VersionLine();
void SetVersionText(const std::wstring& version);

// The file that the setting `Lang` names: "" gives cn-gb; "-" gives no file
// (returns false); a name without a path mark is looked for in <programDir>/Lang,
// with ".txt" added when it has no "."; a name with "\" or "/" is a path.
bool ResolveLanguagePath(const std::wstring& setting, const std::filesystem::path& programDir,
                         std::filesystem::path& path, std::wstring& name);
// Clears the language object and loads the named file; a missing or broken
// file leaves it empty, so every window keeps its built-in text.
void LoadLanguage(const std::wstring& setting, const std::filesystem::path& programDir);

struct CLangEntry
{
    CLang lang;
    std::wstring name; // file name without ".txt"
};
// Every *.txt file of <programDir>/Lang that opens as a language file.
std::vector<CLangEntry> ListLanguageFiles(const std::filesystem::path& programDir);

// The prompt of the book details page for a book kind.
std::wstring WizardTypePromptText(int bookKind);
// "\tCtrl+O(&O)" written the Windows way becomes "(&O)\tCtrl+O" for wx.
std::wstring MenuLabelForWx(const std::wstring& text);

} // namespace folivo
