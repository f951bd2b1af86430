// What the wizard's pages share: text conversion, the edit with a browse
// button, and the page classes.
#pragma once

#include "folivo/engine/CommandIds.h"
#include "folivo/shell/wizard/DetailsRules.h"
#include "folivo/shell/wizard/FontChoice.h"
#include "folivo/shell/wizard/MakeWizard.h"
#include "folivo/shell/wizard/SourceRules.h"
#include "folivo/shell/wizard/SyncScroll.h"

#include <wx/panel.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

class wxButton;
class wxChoice;
class wxComboBox;
class wxListCtrl;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace folivo
{

class CCoverView;

inline wxString W(const std::wstring& text)
{
    return wxString(text.c_str());
}
inline wxString W(const wchar_t* text)
{
    return wxString(text);
}
inline std::wstring S(const wxString& text)
{
    return text.ToStdWstring();
}

enum class BrowseMode
{
    Folder,
    File,
    Notify, // the button only runs onBrowsed
};

// An edit with a "..." button that opens a folder or file chooser and puts
// the choice into the edit; `onBrowsed` runs after a choice.
class CBrowseEdit : public wxPanel
{
public:
    CBrowseEdit(wxWindow* parent, int id, const std::wstring& text, BrowseMode mode);
    std::wstring Value() const;
    void SetValue(const std::wstring& text);
    void SetMode(BrowseMode mode) { m_mode = mode; }
    // The file dialog's choice of types (wx's wildcard form).
    void SetFilter(const std::wstring& filter) { m_filter = filter; }
    wxTextCtrl* Edit() { return m_edit; }
    wxButton* Button() { return m_button; }
    std::function<void()> m_onBrowsed;

private:
    wxTextCtrl* m_edit = nullptr;
    wxButton* m_button = nullptr;
    BrowseMode m_mode;
    std::wstring m_filter = L"all format (*.*)|*.*";
};

class CTypePage : public CWizardPage
{
public:
    CTypePage(CMakeWizard& wizard, wxWindow* parent);
    // The kind whose radio is on; 0 for none.
    int Kind() const;
    void SelectKind(int kind);
    void OnSetActive() override;
    int OnWizardNext() override;
    wxString Title() const override;
    int TitleId() const override { return 148; }

private:
    wxRadioButton* m_radios[9] = {};
    wxRadioButton* m_none = nullptr;
};

class CDetailsPage : public CWizardPage
{
public:
    CDetailsPage(CMakeWizard& wizard, wxWindow* parent);
    void SetPrompt(const std::wstring& prompt);
    void OnSetActive() override;
    int OnWizardNext() override;
    bool OnWizardFinish() override;
    wxString Title() const override;
    int TitleId() const override { return 149; }
    int Kind() const { return m_kind; }
    bool StoreDetails();

    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_author = nullptr;
    wxTextCtrl* m_remark = nullptr;
    wxChoice* m_category = nullptr;
    CBrowseEdit* m_savePath = nullptr;
    CBrowseEdit* m_cover = nullptr;
    CBrowseEdit* m_uploadFile = nullptr;
    wxTextCtrl* m_formatNote = nullptr;
    CCoverView* m_coverView = nullptr;
    // The global font group (the book-settings wizard only).
    wxButton* m_fontSet = nullptr;
    wxButton* m_fontClear = nullptr;
    wxStaticText* m_fontResults[6] = {};
    const ChapterFontChoice& Font() const { return m_fontChoice; }
    bool FontCleared() const { return m_fontCleared; }

private:
    DetailsInput Read() const;
    wxWindow* ControlOf(Field field);
    void ChooseFont();
    void ClearFont();

    ChapterFontChoice m_fontChoice;
    bool m_fontCleared = false;
    wxSizer* m_fontGroup = nullptr;

    int m_mode = kDetailsModeDefault;
    int m_kind = 0;
    std::wstring m_prompt;
    wxStaticText* m_promptText = nullptr;
    wxStaticText* m_saveLabel = nullptr;
    wxStaticText* m_uploadGroup = nullptr;
    wxStaticText* m_noteLabel = nullptr;
    wxStaticText* m_fileLabel = nullptr;
    wxRadioButton* m_uploadNow = nullptr;
    wxRadioButton* m_uploadIntro = nullptr;
    // What the two upload radios mean, on the help page shipped with the program.
    wxWindow* m_uploadHelp = nullptr;
};

class CMakePage : public CWizardPage
{
public:
    CMakePage(CMakeWizard& wizard, wxWindow* parent);
    void OnSetActive() override;
    bool OnWizardFinish() override;
    wxString Title() const override;
    int TitleId() const override { return 13161; }

    wxTextCtrl* m_name = nullptr;
    wxChoice* m_format = nullptr;
    wxTextCtrl* m_fileName = nullptr;
    CBrowseEdit* m_savePath = nullptr;
    wxChoice* m_volumes = nullptr;
    CBrowseEdit* m_cover = nullptr;
    CCoverView* m_coverView = nullptr;

private:
    void CountCharacters();
    void ShowKindControls();
    void OnFormatChange();
    MakeInput Read() const;
    bool ReplaceAllowed(const MakeInput& in);

    int m_kind = 0;
    int m_charCount = 0;
    std::map<wxWindow*, wxStaticText*> m_labels;
    wxTextCtrl* m_author = nullptr;
    wxTextCtrl* m_remark = nullptr;
    wxChoice* m_category = nullptr;
    wxStaticText* m_entries = nullptr;
    wxStaticText* m_chars = nullptr;
    wxStaticText* m_estimate = nullptr;
    wxChoice* m_txtEncoding = nullptr;
    wxChoice* m_txtTitles = nullptr;
    wxChoice* m_jad = nullptr;
    wxStaticText* m_uploadGroup = nullptr;
    wxRadioButton* m_uploadOnly = nullptr;
    wxRadioButton* m_uploadIntro = nullptr;
    wxWindow* m_uploadHelp = nullptr;
    std::wstring m_savePathBackup, m_fileNameBackup, m_uploadPathBackup, m_commentBackup;
};

class CAddEntryPage : public CWizardPage
{
public:
    CAddEntryPage(CMakeWizard& wizard, wxWindow* parent);
    void OnSetActive() override;
    int OnWizardNext() override;
    bool OnWizardFinish() override;
    wxString Title() const override;
    int TitleId() const override { return 1312; }
    int Source() const;

    wxRadioButton* m_sources[3] = {};
    wxTextCtrl* m_entryName = nullptr;
};

// The list, pattern and toolbar the two content source pages share.
class CSourcePageBase : public CWizardPage
{
public:
    CSourcePageBase(CMakeWizard& wizard, WizardPage kind);
    const std::vector<SourceRow>& Rows() const { return m_rows; }
    void OnSetActive() override;

    wxComboBox* m_pattern = nullptr;
    wxListCtrl* m_list = nullptr;
    wxButton* m_editButton = nullptr; // "编辑书目"
    // The in-place edit of a name or source cell while it is open.
    wxTextCtrl* m_cellEdit = nullptr;
    int ClickedColumn() const { return m_clickedColumn; }

protected:
    void BuildList(wxSizer* sizer);
    void AppendRows(const std::vector<SourceRow>& rows);
    int NextNumber() const;
    void AddOneEntry();
    void DeleteSelected();
    void ClearRows();
    // The column under a point of the list (in screen coordinates), or -1.
    int ColumnAt(const wxPoint& screen) const;
    // Opens the in-place edit over the selected row's clicked cell (name or
    // source; the number is never edited).
    void EditCell();
    void EndCellEdit(bool keep);
    // Queues the rows as import items and starts a new book when the wizard
    // does; `local` chooses the local form of the items.
    bool FinishRows(bool local);
    virtual void RowsChanged() {}
    // What Enter does anywhere on the page: fetch rows into the list.
    virtual void FetchRows() = 0;

    std::vector<SourceRow> m_rows;
    int m_clickedColumn = -1;
    long m_editRow = -1;
    int m_editColumn = -1;
};

class CLocalSourcePage : public CSourcePageBase
{
public:
    CLocalSourcePage(CMakeWizard& wizard, wxWindow* parent);
    int OnWizardBack() override;
    bool OnWizardFinish() override;
    wxString Title() const override;
    int TitleId() const override { return 1317; }
    void Scan();
    void ShowSelectedFile();

    CBrowseEdit* m_folder = nullptr;
    wxRadioButton* m_wordFormatted = nullptr;
    wxRadioButton* m_wordText = nullptr;

private:
    void RowsChanged() override;
    void FetchRows() override { Scan(); }
    std::wstring m_lastFolder;
    bool m_wordListed = false;
};

class CWebSourcePage : public CSourcePageBase
{
public:
    CWebSourcePage(CMakeWizard& wizard, wxWindow* parent);
    bool OnWizardFinish() override;
    wxString Title() const override;
    int TitleId() const override { return 1318; }
    void Collect();
    void OpenSelected();

    wxTextCtrl* m_entryUrl = nullptr;
    CBrowseEdit* m_filter = nullptr;

private:
    void FetchRows() override { Collect(); }
};

class CTidyPage : public CWizardPage
{
public:
    CTidyPage(CMakeWizard& wizard, wxWindow* parent);
    void OnSetActive() override;
    bool OnWizardFinish() override;
    wxString Title() const override;
    int TitleId() const override { return 1314; }

    wxTextCtrl* m_numbers = nullptr;
    wxTextCtrl* m_names = nullptr;
    wxTextCtrl* m_sources = nullptr;

private:
    std::unique_ptr<CSyncScroll> m_scrollTogether;
};

// A page whose work comes with another part of the program.
class CNoticePage : public CWizardPage
{
public:
    CNoticePage(CMakeWizard& wizard, wxWindow* parent, WizardPage kind, const std::wstring& title,
                const std::wstring& text);
    void OnSetActive() override;
    bool OnWizardFinish() override { return true; }
    wxString Title() const override { return W(m_title); }

private:
    std::wstring m_title;
};

} // namespace folivo
