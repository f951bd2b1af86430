/*
 * Shows the program options on a settings tab and a language tab and writes them back. The
 * constructor fills the controls from the application state and the language files found. OK
 * stores the settings and then applies the language, whereas Apply deals with the language alone.
 * Between the two tabs' handlers the controls themselves hold the edits, so Cancel drops whatever
 * was not yet applied.
 */
#include "folivo/shell/wizard/OptionsDialog.h"

#include "folivo/shell/AppServices.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/SiteAddressWarning.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/Localize.h"
#include "folivo/shell/wizard/PagesCommon.h"
#include "folivo/shell/wizard/TidyRules.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace folivo
{

namespace
{

// The text is read from the pair at the index GetMessageW returns, and the string passed to it is
// ignored. A negative index gives an empty text, so a language file without the message can still
// be listed.
std::wstring MessageOf(const CLang& lang, unsigned id)
{
    CStringBase<wchar_t> unused;
    const int index = lang.GetMessageW(id, unused);
    return index < 0 ? std::wstring() : lang.m_pairs[index].m_text.Std();
}

} // namespace

COptionsDialog::COptionsDialog(wxWindow* parent, CFolivoAppState& app, const std::filesystem::path& programDir,
                               std::function<void()> openBookSettings)
    : wxDialog(parent, wxID_ANY, "Option"), m_app(app), m_programDir(programDir)
{
    auto* book = new wxNotebook(this, wxID_ANY);

    auto* settings = new wxPanel(book, 132);
    auto* s = new wxBoxSizer(wxVERTICAL);
    m_autoLogin = new wxCheckBox(settings, 1111, W(L"自动登录"));
    m_rememberPassword = new wxCheckBox(settings, 1112, W(L"记住密码"));
    m_removeAds = new wxCheckBox(settings, 1113, W(L"去软件界面广告"));
    m_showAllTips = new wxCheckBox(settings, 1138, W(L"显示全部信息提醒"));
    for (wxCheckBox* box : {m_autoLogin, m_rememberPassword, m_removeAds, m_showAllTips})
        s->Add(box, 0, wxALL, 4);
    // A site reached over plain http gets the password in the clear: the
    // login settings say so.
    if (const std::wstring warning = SiteAddressWarning(SiteAddress()); !warning.empty())
    {
        auto* note = new wxStaticText(settings, wxID_ANY, warning);
        note->SetForegroundColour(*wxRED);
        note->Wrap(360);
        s->Add(note, 0, wxALL, 4);
    }
    s->Add(new wxStaticText(settings, 1136, W(L"如何导入Word")), 0, wxALL, 4);
    auto* word = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a group that the next radio button joins, so choosing one clears the
    // other. StoreSettings relies on this and asks only the first button.
    m_wordFormatted = new wxRadioButton(settings, 1134, W(L"带格式(含图片)"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_wordText = new wxRadioButton(settings, 1135, W(L"仅文字"));
    word->Add(m_wordFormatted, 0, wxRIGHT, 8);
    word->Add(m_wordText);
    s->Add(word, 0, wxLEFT, 16);
    auto* saveRow = new wxBoxSizer(wxHORIZONTAL);
    saveRow->Add(new wxStaticText(settings, 1070, W(L"文件保存路径")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // Only the inner edit is kept as a member, since StoreSettings needs nothing but its text; the
    // surrounding control belongs to the panel.
    auto* saveEdit = new CBrowseEdit(settings, 10710, app.m_strUserSavePath, BrowseMode::Folder);
    m_savePath = saveEdit->Edit();
    saveRow->Add(saveEdit, 1);
    s->Add(saveRow, 0, wxEXPAND | wxALL, 4);
    auto* bookRow = new wxBoxSizer(wxHORIZONTAL);
    bookRow->Add(new wxStaticText(settings, 1132, W(L"书籍设置")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    auto* bookButton = new wxButton(settings, 10000, W(L"…"), wxDefaultPosition, wxSize(40, -1));
    bookRow->Add(bookButton);
    s->Add(bookRow, 0, wxALL, 4);
    settings->SetSizer(s);
    // Called once the panel has its controls and built-in captions, with the same number 132 the
    // panel was created under.
    LocalizeDialog(settings, 132);
    book->AddPage(settings, "Setting");

    auto* languages = new wxPanel(book, 1311);
    auto* l = new wxBoxSizer(wxVERTICAL);
    m_language = new wxChoice(languages, 10020);
    l->Add(m_language, 0, wxEXPAND | wxALL, 8);
    languages->SetSizer(l);
    book->AddPage(languages, "Language");

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(book, 1, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, W(L"确定"));
    auto* cancel = new wxButton(this, wxID_CANCEL, W(L"取消"));
    m_apply = new wxButton(this, wxID_APPLY, W(L"应用"));
    for (wxButton* b : {ok, cancel, m_apply})
        buttons->Add(b, 0, wxLEFT, 4);
    top->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);
    // Replaces the minimum size that SetSizerAndFit has just taken from the content, so it has to
    // follow that call.
    SetMinSize(wxSize(460, 360));
    Fit();

    // Settings page.
    m_autoLogin->SetValue(app.AutoLogin());
    m_rememberPassword->SetValue(app.RememberPassword());
    // Removing the adverts is offered only where the setting already says
    // so (the user may turn them back on).
    m_removeAds->SetValue(app.HideAdverts());
    m_removeAds->Enable(app.HideAdverts());
    // This box is a one-time request rather than a saved state: it starts unticked each time, and
    // StoreSettings clears the tip masks only when it is ticked.
    m_showAllTips->SetValue(false);
    (app.m_nWordImportMode == 0 ? m_wordFormatted : m_wordText)->SetValue(true);

    // Language page: each file under its message 0 (or its name), with
    // message 1 in brackets; the loaded language is selected.
    for (const CLangEntry& entry : ListLanguageFiles(programDir))
    {
        // The entry and its name are added in the same pass, so a position in the list is also an
        // index into m_languageNames: the third file is 2 in both. Sorting the control or skipping
        // one of the two would make ApplyLanguageChoice pick the wrong file.
        m_language->Append(W(LanguageDisplayText(MessageOf(entry.lang, 0), MessageOf(entry.lang, 1), entry.name)));
        m_languageNames.push_back(entry.name);
        if (entry.name == LoadedLanguageName())
            m_language->SetSelection(m_language->GetCount() - 1);
    }
    // Apply stays disabled until the user picks a language. The selection made in the loop above
    // does not enable it, as SetSelection sends no wxEVT_CHOICE.
    m_apply->Enable(false);
    m_language->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { m_apply->Enable(true); });
    // Leaves the dialog open and the settings tab unsaved. A language applied here stays in force
    // even if the dialog is then cancelled.
    m_apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        ApplyLanguageChoice();
        m_apply->Enable(false);
    });
    // The handler does not skip the event, so wxDialog's own OK handling does not run and EndModal
    // has to be called here. The dialog must therefore be shown with ShowModal.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        StoreSettings();
        ApplyLanguageChoice();
        EndModal(wxID_OK);
    });
    // The callback is captured by value because the constructor's parameter is gone by the time of
    // a click. With an empty function the button does nothing.
    bookButton->Bind(wxEVT_BUTTON, [openBookSettings](wxCommandEvent&) {
        if (openBookSettings)
            openBookSettings();
    });
    CentreOnParent();
}

void COptionsDialog::StoreSettings()
{
    // The user's save folder: kept in information.ini at once, the default of
    // the next new book, and where later downloads go. The open book keeps
    // its own save folder.
    std::wstring folder = S(m_savePath->GetValue());
    // Trims blanks and tabs at both ends. For a text of blanks alone, the first search finds
    // nothing and the erase empties the string; the second then yields npos + 1, which is 0, and
    // erasing from 0 in an empty string is valid. The fallback below then takes over.
    folder.erase(0, folder.find_first_not_of(L" \t"));
    folder.erase(folder.find_last_not_of(L" \t") + 1);
    if (folder.empty())
        folder = m_app.m_strAppDir;
    m_app.m_strUserSavePath = folder;
    m_app.SetInfoIniValue(SettingKeys::savepath, folder);
    AppServices().SetDownloadFolder(folder);
    m_app.SetSwitch(SettingKeys::auto_login, m_autoLogin->GetValue());
    m_app.SetSwitch(SettingKeys::rm_ad, m_removeAds->GetValue());
    m_app.SetSwitch(SettingKeys::rem_passwd, m_rememberPassword->GetValue());
    // Unticking the box also overwrites the password value saved earlier, instead of merely
    // stopping later use of it.
    if (!m_rememberPassword->GetValue())
        m_app.SetInfoIniValue(SettingKeys::password, L"");
    // 0 means formatted and 1 text only. The constructor shows a mode other than 0 as text only,
    // so such a value is stored as 1 after OK.
    m_app.m_nWordImportMode = m_wordFormatted->GetValue() ? 0 : 1;
    if (m_showAllTips->GetValue())
        m_app.m_nTipMask = m_app.m_nTipNoMask = 0;
    // The status bar's adverts follow the setting just saved.
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParent()))
        frame->Messages().Dispatch(RefreshAdMsg{.show = !m_removeAds->GetValue()});
}

// Shared by OK and Apply. When LanguageToApply returns no name, neither the stored setting nor the
// loaded language is touched.
void COptionsDialog::ApplyLanguageChoice()
{
    const auto name = LanguageToApply(m_language->GetSelection(), m_languageNames);
    if (!name)
        return;
    // The name is saved as well as loaded, so that the setting and the language in use agree.
    m_app.SetInfoIniValue(SettingKeys::Lang, *name);
    LoadLanguage(*name, m_programDir);
}

} // namespace folivo
