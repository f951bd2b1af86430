// The options dialog: the user settings (automatic login, remembered
// password, adverts, all prompts back on, how Word documents are imported,
// the default save folder, a way to the book settings) and the interface
// language, on two pages with OK, Cancel and Apply.
//
// Thread rules: UI thread.
#pragma once

#include <wx/dialog.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;

namespace folivo
{

class CFolivoAppState;

class COptionsDialog : public wxDialog
{
public:
    COptionsDialog(wxWindow* parent, CFolivoAppState& app, const std::filesystem::path& programDir,
                   std::function<void()> openBookSettings);

    wxCheckBox* m_autoLogin = nullptr;
    wxCheckBox* m_rememberPassword = nullptr;
    wxCheckBox* m_removeAds = nullptr;
    wxCheckBox* m_showAllTips = nullptr;
    wxRadioButton* m_wordFormatted = nullptr;
    wxRadioButton* m_wordText = nullptr;
    wxTextCtrl* m_savePath = nullptr;
    wxChoice* m_language = nullptr;
    wxButton* m_apply = nullptr;

    // Writes the settings page (OK).
    void StoreSettings();
    // Writes and loads the chosen language (OK and Apply); nothing without a
    // chosen language.
    void ApplyLanguageChoice();

private:
    CFolivoAppState& m_app;
    std::filesystem::path m_programDir;
    std::vector<std::wstring> m_languageNames;
};

} // namespace folivo
