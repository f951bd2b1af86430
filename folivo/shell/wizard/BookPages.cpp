// The book type, book details and make pages.
#include "folivo/engine/BookEngine.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/Localize.h"
#include "folivo/shell/LoginDialog.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/ShellMessages.h"
#include "folivo/shell/wizard/CoverImage.h"
#include "platform/fs/Path.h"
#include "folivo/shell/wizard/DetailsRules.h"
#include "folivo/shell/wizard/FontDialog.h"
#include "folivo/shell/wizard/PagesCommon.h"
#include "folivo/shell/wizard/UploadHelpLink.h"
#include "folivo/shell/wizard/WizardPages.h"
#include "platform/ui/Prompt.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/hyperlink.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <list>

namespace folivo
{

namespace
{

// Shares its index with kKindRadioIds, m_radios, BookKindAt and BookKindIndex, so a change of
// order must be made in all of them. The ids are not in ascending order and cannot be computed
// from the index. Index 8, the direct upload, is the one the page can hide.
const wchar_t* const kKindRadios[] = {L"制作博客blog",   L"制作JAR电子书",  L"制作UMD电子书",
                                      L"制作CHM电子书",  L"制作PDF电子书",  L"制作HTML电子书",
                                      L"制作Word文档",   L"制作TXT电子书",  L"直接上传文件"};
const int kKindRadioIds[] = {10181, 10180, 1019, 1021, 1020, 1022, 1023, 1024, 1025};

} // namespace

// ---- Book type page ----

CTypePage::CTypePage(CMakeWizard& wizard, wxWindow* parent) : CWizardPage(wizard, WizardPage::Type)
{
    // The window must exist before the controls below, which take this page as their parent.
    Create(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, 1095, W(L"请选择制作书籍类型")), 0, wxALL, 6);
    const bool showUpload = wizard.Set().showDirectUpload;
    // A group always has one radio on; this hidden one stands for "no kind".
    m_none = new wxRadioButton(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_none->Hide();
    for (int i = 0; i < 9; ++i)
    {
        m_radios[i] = new wxRadioButton(this, kKindRadioIds[i], W(kKindRadios[i]));
        sizer->Add(m_radios[i], 0, wxALL, 4);
        // Bound for the nine visible choices, not for m_none, which the user cannot reach.
        m_radios[i]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_wizard.SetButtons(WIZB_NEXT); });
    }
    m_radios[8]->Show(showUpload);
    SetSizer(sizer);
    LocalizeDialog(this, 148);
    // The open book's kind is preselected; without one no radio is.
    const int index = BookKindIndex(wizard.Context().app.m_book.m_nBookKind);
    m_none->SetValue(true);
    // A book of the direct upload kind in a wizard that does not offer it finds radio 8 hidden, so
    // m_none stays on and Kind gives 0.
    if (index >= 0 && m_radios[index]->IsShown())
        m_radios[index]->SetValue(true);
}

// IsShown tells a control's own flag and not whether its page is in view. So the result also holds
// after the user has moved on, when the details page asks for it in OnSetActive.
int CTypePage::Kind() const
{
    for (int i = 0; i < 9; ++i)
        if (m_radios[i]->GetValue() && m_radios[i]->IsShown())
            return BookKindAt(i);
    return 0;
}

// A kind that IsMadeBookKind turns down leaves the selection as it was; the check also keeps
// BookKindIndex from giving an index outside m_radios.
void CTypePage::SelectKind(int kind)
{
    if (IsMadeBookKind(kind))
        m_radios[BookKindIndex(kind)]->SetValue(true);
}

// Next is offered even while no kind is chosen; OnWizardNext then refuses with a message.
void CTypePage::OnSetActive()
{
    m_wizard.SetButtons(WIZB_NEXT);
}

// Gives -1 together with a refusal and -2 when the page is accepted, the same values as the
// details page uses.
int CTypePage::OnWizardNext()
{
    const int kind = Kind();
    if (kind == 0)
    {
        ShowRefusal(this, LangOr(0x0C000065, L"请选择您要制作的书籍类型"));
        return -1;
    }
    // The type page passes its choice on as a prompt text only. The kind itself is read again by
    // the details page when it becomes active. A wizard may lack that page, hence the null check.
    if (auto* details = static_cast<CDetailsPage*>(m_wizard.Page(WizardPage::Details)))
        details->SetPrompt(WizardTypePromptText(kind));
    return -2;
}

wxString CTypePage::Title() const
{
    return W(L"制作书籍向导 - 书籍类型");
}

// ---- Book details page ----

CDetailsPage::CDetailsPage(CMakeWizard& wizard, wxWindow* parent)
    : CWizardPage(wizard, WizardPage::Details)
{
    Create(parent);
    CFolivoAppState& app = wizard.Context().app;
    const PageSet& set = wizard.Set();
    m_mode = set.detailsMode;
    if (!set.promptKindName.empty())
    {
        // A kind name given by the page set wins over the kind of the open book; with neither,
        // m_prompt stays as it was until SetPrompt is called.
        std::wstring format = LangOr(0x0C000041, L"您选择制作%s书籍，请设置书名和书籍简介");
        const size_t at = format.find(L"%s");
        // Replaced by hand and not through a format call, so a translated text without %s is shown
        // unchanged. With the kind name "TXT", "您选择制作%s书籍" becomes "您选择制作TXT书籍".
        if (at != std::wstring::npos)
            format.replace(at, 2, set.promptKindName);
        m_prompt = format;
    }
    else if (set.promptFromBookKind)
        m_prompt = WizardTypePromptText(app.m_book.m_nBookKind);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_promptText = new wxStaticText(this, 1093, W(m_prompt));
    sizer->Add(m_promptText, 0, wxALL, 4);
    // Two columns, label and control, so cells must be added in pairs; the cover picture further
    // down has a spacer in place of its label.
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->AddGrowableCol(1);
    auto row = [&](const wchar_t* label, int labelId, wxWindow* control) {
        grid->Add(new wxStaticText(this, labelId, W(label)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    // A new book starts empty: nothing of the last book's name, author,
    // introduction or cover is offered for it.
    const bool newBook = set.mode == WIZ_NEW_BOOK;
    // Chosen by reference: the text fields below read shown and need no test for a new book of
    // their own. This object must live until the cover has been shown.
    const CBookSettings blank;
    const CBookSettings& shown = newBook ? blank : app.m_book;
    m_name = new wxTextCtrl(this, 1024, W(shown.m_strBookName));
    row(L"书名", wxID_ANY, m_name);
    m_author = new wxTextCtrl(this, 1058, W(shown.m_strAuthor));
    row(L"作者", wxID_ANY, m_author);
    m_remark = new wxTextCtrl(this, 1023, W(shown.m_strRemark), wxDefaultPosition, wxSize(-1, 60),
                              wxTE_MULTILINE);
    row(L"简介", wxID_ANY, m_remark);
    m_category = new wxChoice(this, 1066);
    for (const std::wstring& c : BookCategories())
        m_category->Append(W(c));
    // Taken from app.m_book in either mode, unlike the fields that are filled from shown.
    m_category->SetSelection(CategoryIndex(app.m_book.m_nBookType));
    row(L"分类", wxID_ANY, m_category);
    m_saveLabel = new wxStaticText(this, 1070, W(L"文件保存路径"));
    grid->Add(m_saveLabel, 0, wxALIGN_CENTER_VERTICAL);
    // A new book starts in the user's save folder of the options; the open
    // book's own folder stays with that book.
    m_savePath = new CBrowseEdit(this, 10710,
                                 set.mode == WIZ_NEW_BOOK ? app.m_strUserSavePath
                                                          : app.m_book.m_strSavePath,
                                 BrowseMode::Folder);
    grid->Add(m_savePath, 1, wxEXPAND);
    m_cover = new CBrowseEdit(this, 10711, shown.m_strCover, BrowseMode::Notify);
    row(L"设置封面有机会上首页：", 1117, m_cover);
    m_coverView = new CCoverView(this, app, wxSize(120, 90));
    grid->AddSpacer(0);
    grid->Add(m_coverView);
    m_coverView->ShowPicture(shown.m_strCover);
    // The lambda reads m_kind when the user browses and not now, so the kind set by the latest
    // OnSetActive is the one that counts.
    m_cover->m_onBrowsed = [this]
    { ChooseCover(this, m_wizard.Context().app, *m_cover, m_coverView, m_kind); };
    // The global font for every chapter page, offered only by the
    // book-settings wizard (a wizard of this one page).
    auto* fontBox = new wxStaticBoxSizer(wxVERTICAL, this, W(L"全局字体设置"));
    fontBox->GetStaticBox()->SetId(1130);
    auto* fontButtons = new wxBoxSizer(wxHORIZONTAL);
    // The controls of this group have the static box as parent and not the page, as
    // wxStaticBoxSizer expects.
    fontButtons->Add(new wxStaticText(fontBox->GetStaticBox(), 1129, W(L"请选择：")), 0,
                     wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_fontSet = new wxButton(fontBox->GetStaticBox(), 1131, W(L"设置"));
    m_fontClear = new wxButton(fontBox->GetStaticBox(), 1132, W(L"清除"));
    fontButtons->Add(m_fontSet, 0, wxRIGHT, 4);
    fontButtons->Add(m_fontClear, 0, wxRIGHT, 10);
    for (int i = 0; i < 6; ++i)
    {
        // The six results take the ids 1123 to 1128; 1129 is already the label in front of the
        // buttons.
        m_fontResults[i] = new wxStaticText(fontBox->GetStaticBox(), 1123 + i, wxEmptyString);
        fontButtons->Add(m_fontResults[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    }
    fontBox->Add(fontButtons, 0, wxALL, 2);
    // Kept so that OnSetActive can show or hide the group as a whole through the page's sizer.
    m_fontGroup = fontBox;
    m_fontSet->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseFont(); });
    m_fontClear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ClearFont(); });
    m_uploadGroup = new wxStaticText(this, 1133, W(L"直接上传选项"));
    grid->Add(m_uploadGroup, 0, wxALIGN_CENTER_VERTICAL);
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    m_uploadNow = new wxRadioButton(this, 1134, W(L"立刻上传"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_uploadIntro = new wxRadioButton(this, 1135, W(L"制作在线介绍后上传"));
    radios->Add(m_uploadNow, 0, wxRIGHT, 8);
    radios->Add(m_uploadIntro, 0, wxRIGHT, 8);
    m_uploadHelp = MakeUploadHelpLink(this, L"Help");
    radios->Add(m_uploadHelp);
    grid->Add(radios);
    m_noteLabel = new wxStaticText(this, 1072, W(L"格式说明"));
    grid->Add(m_noteLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_formatNote = new wxTextCtrl(this, 10713, W(app.m_book.m_strUploadFormatComment));
    grid->Add(m_formatNote, 1, wxEXPAND);
    m_fileLabel = new wxStaticText(this, 1071, W(L"文件位置"));
    grid->Add(m_fileLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_uploadFile = new CBrowseEdit(this, 10712, app.m_book.m_strUploadLocalPath, BrowseMode::File);
    grid->Add(m_uploadFile, 1, wxEXPAND);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 4);
    sizer->Add(fontBox, 0, wxEXPAND | wxALL, 4);
    SetSizer(sizer);
    LocalizeDialog(this, 149);
    // Works only once fontBox has been added to sizer. OnSetActive repeats the test with
    // PageCount.
    sizer->Show(fontBox, set.pages.size() == 1);
    (app.m_book.m_nUploadType == 0 ? m_uploadNow : m_uploadIntro)->SetValue(true);
    // The handlers pass fixed values, 0 for an immediate upload and 1 for one after the
    // introduction, the same coding as m_nUploadType and DetailsInput::uploadType.
    m_uploadNow->Bind(wxEVT_RADIOBUTTON,
                      [this](wxCommandEvent&) { m_wizard.SetButtons(DetailsUploadRadioButtons(m_mode, 0)); });
    m_uploadIntro->Bind(wxEVT_RADIOBUTTON,
                        [this](wxCommandEvent&) { m_wizard.SetButtons(DetailsUploadRadioButtons(m_mode, 1)); });
}

// Stored as well as shown, because OnSetActive writes the label again from m_prompt.
void CDetailsPage::SetPrompt(const std::wstring& prompt)
{
    m_prompt = prompt;
    m_promptText->SetLabel(W(prompt));
}

// Settles the kind this page works with. The radio of the type page is asked if the wizard has
// one, otherwise the open book's kind is used; DetailsButtons then decides from that, the mode,
// the page count and the pending files. Its answer in m_kind steers the controls below, Read and
// OnWizardFinish, so those rely on this having run.
void CDetailsPage::OnSetActive()
{
    CFolivoAppState& app = m_wizard.Context().app;
    const bool pending = app.HasPendingFiles();
    int typeKind = app.m_book.m_nBookKind;
    if (auto* type = static_cast<CTypePage*>(m_wizard.Page(WizardPage::Type)))
        typeKind = type->Kind();
    const DetailsActivation a = DetailsButtons(m_mode, m_wizard.PageCount(), typeKind, app.m_book.m_nBookKind,
                                               pending, m_uploadNow->GetValue() ? 0 : 1);
    m_kind = a.kind;
    m_wizard.SetButtons(a.buttons);
    m_promptText->SetLabel(W(m_prompt));
    const bool upload = m_kind == BOOK_DIRECT_UPLOAD;
    const bool settings = m_mode == WIZ_BOOK_SETTINGS;
    // The upload options appear for a direct upload outside the book settings. The note and file
    // edits appear for a direct upload in the settings too, and the save folder takes their place
    // for the other kinds.
    m_uploadGroup->Show(upload && !settings);
    m_uploadNow->Show(upload && !settings);
    m_uploadIntro->Show(upload && !settings);
    m_uploadHelp->Show(upload && !settings);
    // The list needs its type spelled out, since the four pointers are of different classes.
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_noteLabel, m_formatNote, m_fileLabel, m_uploadFile})
        w->Show(upload);
    m_saveLabel->Show(!upload);
    m_savePath->Show(!upload);
    GetSizer()->Show(m_fontGroup, m_wizard.PageCount() == 1);
    // Forgets an earlier press of the clear button each time the page is entered, while
    // m_fontChoice is kept.
    m_fontCleared = false;
    Layout();
}

// A cancelled dialog leaves the earlier choice, its result texts and the clear flag untouched.
void CDetailsPage::ChooseFont()
{
    CFontChoiceDialog dlg(this);
    if (plat::ui::ShowModal(dlg) != wxID_OK)
        return;
    m_fontChoice = dlg.Choice();
    const auto texts = FontResultTexts(m_fontChoice);
    for (int i = 0; i < 6; ++i)
        m_fontResults[i]->SetLabel(W(texts[i]));
    // A new choice takes back an earlier clear. ClearFont does the opposite, so the message sent
    // at the end never carries a freshly chosen font together with the clear flag.
    m_fontCleared = false;
    Layout();
}

void CDetailsPage::ClearFont()
{
    m_fontChoice = ChapterFontChoice();
    for (wxStaticText* t : m_fontResults)
        t->SetLabel(wxEmptyString);
    m_fontCleared = true;
}

// Copies the controls as they stand, without trimming or checking; StoreDetails passes the result
// to CheckDetails. The kind comes from m_kind, as this page has no control for it.
DetailsInput CDetailsPage::Read() const
{
    DetailsInput in;
    in.name = S(m_name->GetValue());
    in.author = S(m_author->GetValue());
    in.remark = S(m_remark->GetValue());
    in.kind = m_kind;
    in.categoryIndex = m_category->GetSelection();
    in.savePath = m_savePath->Value();
    in.cover = m_cover->Value();
    in.uploadFile = m_uploadFile->Value();
    in.formatNote = S(m_formatNote->GetValue());
    in.uploadType = m_uploadNow->GetValue() ? 0 : 1;
    return in;
}

// Maps the field named by a refusal to the control that should get the focus. For the browse edits
// that is the text edit inside; a field not listed gives null.
wxWindow* CDetailsPage::ControlOf(Field field)
{
    switch (field)
    {
    case Field::Name: return m_name;
    case Field::Remark: return m_remark;
    case Field::Category: return m_category;
    case Field::SaveFolder: return m_savePath->Edit();
    case Field::Cover: return m_cover->Edit();
    case Field::UploadFile: return m_uploadFile->Edit();
    case Field::FormatNote: return m_formatNote;
    default: return nullptr;
    }
}

// Checks before it stores, so a refused page leaves the book's settings unchanged. Next and Finish
// both go through here and differ only in how they report the result.
bool CDetailsPage::StoreDetails()
{
    const DetailsInput in = Read();
    if (auto refusal = CheckDetails(in))
    {
        ShowRefusal(this, refusal->message, ControlOf(refusal->focus));
        return false;
    }
    CFolivoAppState& app = m_wizard.Context().app;
    const bool pending = app.HasPendingFiles();
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function.
    folivo::StoreDetails(app, in, pending);
    return true;
}

int CDetailsPage::OnWizardNext()
{
    return StoreDetails() ? -2 : -1;
}

bool CDetailsPage::OnWizardFinish()
{
    if (!StoreDetails())
        return false;
    // In the book settings the radio is hidden, so a direct upload does not take this branch
    // there, even though the radio may be on. When it is taken, the method returns before the
    // editor view and the font are dealt with.
    if (m_kind == BOOK_DIRECT_UPLOAD && m_uploadNow->IsShown())
    {
        PrepareImmediateUpload(m_wizard.Context().app, Read());
        return true;
    }
    // The page reaches the main frame through the engine's shell services and needs no pointer to
    // the frame for this.
    CBookEngine& engine = m_wizard.Context().engine;
    IShellServices& shell = engine.Shell();
    shell.SendMainCommand(ID_VIEW_EDITOR);
    shell.ShowNavigationPane(0);
    // The main frame applies the chosen font (or takes the program's font
    // off) before the call returns; the record is read during the call only.
    if (m_wizard.PageCount() == 1 && engine.GetEntryCount() > 0)
        shell.SendMainMessage(ApplyFontMsg{.choice = m_fontChoice, .clear = m_fontCleared});
    return true;
}

wxString CDetailsPage::Title() const
{
    return W(L"制作书籍向导 - 书籍信息");
}

// ---- Make page ----

CMakePage::CMakePage(CMakeWizard& wizard, wxWindow* parent) : CWizardPage(wizard, WizardPage::Make)
{
    Create(parent);
    CFolivoAppState& app = wizard.Context().app;
    CBookEngine& engine = wizard.Context().engine;
    CBookSettings& book = app.m_book;
    // book is a reference to the open book, so the blanks are trimmed in the settings themselves
    // as soon as the page is built, before the user confirms anything.
    book.m_strBookName = TrimBlanks(book.m_strBookName);
    book.m_strAuthor = TrimBlanks(book.m_strAuthor);
    book.m_strRemark = TrimBlanks(book.m_strRemark);
    book.m_strSavePath = TrimBlanks(book.m_strSavePath);
    m_kind = book.m_nBookKind;

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, W(L"您将要制作的图书信息")), 0, wxALL, 4);
    // Four columns, two pairs of label and control to a row; columns 1 and 3 hold the controls and
    // take the spare width.
    auto* grid = new wxFlexGridSizer(4, 4, 6);
    grid->AddGrowableCol(1);
    grid->AddGrowableCol(3);
    // Also records the label under its control. ShowKindControls looks labels up in m_labels to
    // hide or rename them, so a control treated there must be added through this lambda, or the
    // lookup would give a null pointer.
    auto add = [&](const wchar_t* label, int labelId, wxWindow* control) {
        m_labels[control] = new wxStaticText(this, labelId, W(label));
        grid->Add(m_labels[control], 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    m_name = new wxTextCtrl(this, 1024, W(book.m_strBookName));
    add(L"书名", 1094, m_name);
    m_format = new wxChoice(this, 1114);
    // The kinds in list order; the direct upload reads "上传文件" here.
    for (int kind = BOOK_BLOG; kind <= BOOK_DIRECT_UPLOAD; ++kind)
        m_format->Append(W(kind == BOOK_DIRECT_UPLOAD ? L"上传文件" : BookKindLabel(kind)));
    // The list position must agree with BookKindIndex here and with BookKindAt in OnFormatChange
    // and Read, which turn the selection back into a kind.
    m_format->SetSelection(BookKindIndex(m_kind));
    add(L"格式", 1095, m_format);
    // Left empty for now; the text depends on the kind and is set further down.
    m_fileName = new wxTextCtrl(this, 1018, wxEmptyString);
    add(L"文件名", 1099, m_fileName);
    m_savePath = new CBrowseEdit(this, 10710, book.m_strSavePath, BrowseMode::Folder);
    add(L"文件保存路径", 1070, m_savePath);
    m_author = new wxTextCtrl(this, 1058, W(book.m_strAuthor));
    add(L"作者", 1072, m_author);
    m_category = new wxChoice(this, 1066);
    for (const std::wstring& c : BookCategories())
        m_category->Append(W(c));
    m_category->SetSelection(CategoryIndex(book.m_nBookType));
    add(L"分类", 1096, m_category);
    m_entries = new wxStaticText(this, 1068, wxString::Format("%d", engine.GetEntryCount()));
    add(L"章节统计", 1097, m_entries);
    m_chars = new wxStaticText(this, 1122, "0");
    add(L"字数约", 1121, m_chars);
    m_volumes = new wxChoice(this, 1038);
    // Position 0 stands for one volume, so the number of volumes is the selection plus 1 wherever
    // it is read.
    for (int i = 1; i <= 25; ++i)
        m_volumes->Append(wxString::Format("%d", i));
    m_volumes->SetSelection(0);
    add(L"自动分册", 1118, m_volumes);
    m_estimate = new wxStaticText(this, 1120, "-");
    add(L"每册大小约(KB)", 1119, m_estimate);
    m_txtEncoding = new wxChoice(this, 1039);
    for (const char* e : {"Ansi", "UTF-8", "Unicode"})
        m_txtEncoding->Append(e);
    // A stored value outside the list is pulled to its nearest end, 7 to 2 and -1 to 0, so that an
    // entry is selected. The two choices below do the same with the limits 0 and 1.
    m_txtEncoding->SetSelection(std::clamp(app.m_nTxtEncoding, 0, 2));
    add(L"TXT编码", 1123, m_txtEncoding);
    m_txtTitles = new wxChoice(this, 1040);
    m_txtTitles->Append(W(L"加目录名"));
    m_txtTitles->Append(W(L"不加目录名"));
    m_txtTitles->SetSelection(std::clamp(app.m_nTxtTitleMode, 0, 1));
    add(L"TXT目录处理", 1124, m_txtTitles);
    m_jad = new wxChoice(this, 1041);
    m_jad->Append(W(L"不制作JAD"));
    m_jad->Append(W(L"制作JAD"));
    m_jad->SetSelection(std::clamp(app.m_nJarOption, 0, 1));
    add(L"JAD处理", 1125, m_jad);
    m_cover = new CBrowseEdit(this, 10711, book.m_strCover, BrowseMode::Notify);
    add(L"封面", 1117, m_cover);
    m_coverView = new CCoverView(this, app, wxSize(120, 90));
    // The fourteen pairs above fill seven rows exactly, so the spacer opens the eighth and the
    // picture lands in its second column.
    grid->AddSpacer(0);
    grid->Add(m_coverView);
    m_coverView->ShowPicture(book.m_strCover);
    m_cover->m_onBrowsed = [this] {
        ChooseCover(this, m_wizard.Context().app, *m_cover, m_coverView, m_kind);
        ShowKindControls(); // the size estimate counts the cover
    };
    sizer->Add(grid, 0, wxEXPAND | wxALL, 4);
    sizer->Add(new wxStaticText(this, 1092, W(L"书籍备注")), 0, wxLEFT, 4);
    m_remark = new wxTextCtrl(this, 10730, W(book.m_strRemark), wxDefaultPosition, wxSize(-1, 50),
                              wxTE_MULTILINE);
    sizer->Add(m_remark, 0, wxEXPAND | wxALL, 4);
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    m_uploadGroup = new wxStaticText(this, 1133, W(L"直接上传选项"));
    m_uploadOnly = new wxRadioButton(this, 1134, W(L"仅上传文件"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_uploadIntro = new wxRadioButton(this, 1135, W(L"把书目内容作在线介绍与文件一起上传"));
    radios->Add(m_uploadGroup, 0, wxRIGHT, 8);
    radios->Add(m_uploadOnly, 0, wxRIGHT, 8);
    radios->Add(m_uploadIntro, 0, wxRIGHT, 8);
    m_uploadHelp = MakeUploadHelpLink(this, L"帮助");
    radios->Add(m_uploadHelp);
    sizer->Add(radios, 0, wxALL, 4);
    SetSizer(sizer);
    LocalizeDialog(this, 13161);

    // The direct upload shares the file-name and save-folder edits with the
    // format note and the file to upload; each side keeps its own texts.
    m_savePathBackup = book.m_strSavePath;
    std::wstring file = book.m_strFileName;
    // A direct upload has no book file name of its own, so the name is prepared as for a TXT book
    // in one volume. It is then ready in m_fileNameBackup should the user switch to a kind that is
    // made.
    file = ApplyKind(file, m_kind == BOOK_DIRECT_UPLOAD ? BOOK_TXT : m_kind, 1, TimeStamp());
    m_fileNameBackup = file;
    m_uploadPathBackup = book.m_strUploadLocalPath;
    m_commentBackup = book.m_strUploadFormatComment;
    (book.m_nUploadType == 0 ? m_uploadOnly : m_uploadIntro)->SetValue(true);
    // For a direct upload the file name edit holds the format note and the folder edit holds the
    // file to upload; the book's own texts wait in the backups.
    if (m_kind == BOOK_DIRECT_UPLOAD)
    {
        m_fileName->SetValue(W(m_commentBackup));
        m_savePath->SetValue(m_uploadPathBackup);
    }
    else
        m_fileName->SetValue(W(file));

    // Must come before ShowKindControls, whose size estimate uses m_charCount.
    CountCharacters();
    ShowKindControls();
    m_format->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnFormatChange(); });
    // Shares the handler of the format list. With the kind unchanged it just refreshes the
    // controls and the estimate; the file name follows the new number of volumes when its edit
    // loses the focus or at Finish.
    m_volumes->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnFormatChange(); });
    // Brings a typed name into the form ApplyKind gives for the kind and volumes. An empty edit is
    // left empty, and so is the format note of a direct upload, which must not be turned into a
    // file name.
    m_fileName->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        const std::wstring text = TrimBlanks(S(m_fileName->GetValue()));
        if (!text.empty() && m_kind != BOOK_DIRECT_UPLOAD)
            m_fileName->ChangeValue(W(ApplyKind(text, m_kind, m_volumes->GetSelection() + 1, TimeStamp())));
        // Lets the text control do its own focus handling, which wxWidgets requires for focus
        // events.
        e.Skip();
    });
}

// Sums the text lengths over the items that the engine lists, one page job for each. It runs once,
// while the page is built, so the later estimates use this stored figure.
void CMakePage::CountCharacters()
{
    // The count of every page's characters comes from the page processor.
    CBookEngine& engine = m_wizard.Context().engine;
    m_charCount = 0;
    if (engine.GetEntryCount() > 0)
    {
        std::list<std::wstring> items;
        engine.ProcessAllPages(items, m_wizard.Context().app.m_strAppDir + L"/current_data/",
                               LocalPages::AsTheyAre);
        for (const std::wstring& item : items)
        {
            const size_t bar = item.find(L'|');
            if (bar == std::wstring::npos)
                continue;
            // Takes the text between the first and the second bar: of "a|b|c" first "b|c" remains,
            // then "b". An item with one bar gives the rest after it, and one without a bar is
            // skipped.
            std::wstring field = item.substr(bar + 1);
            const size_t next = field.find(L'|');
            if (next != std::wstring::npos)
                field.erase(next);
            const std::wstring result = engine.RunPageJob(pagejob::TextLength{field}).text;
            // stoi throws on a result that is empty, not a number or too large. Such a page adds
            // nothing, and the count goes on with the next.
            try
            {
                m_charCount += std::stoi(TrimBlanks(result));
            }
            catch (...)
            {
            }
        }
        // Closed within the branch that used it; a book without entries does not reach the
        // processor at all.
        engine.ClosePageProcessor();
    }
    m_chars->SetLabel(wxString::Format("%d", m_charCount));
}

// Brings the page in line with m_kind and can be called again at any time after construction, as
// it changes no text the user typed. A JAR book shows volumes, estimate and JAD; a CHM book shows
// the volumes disabled and "-" as estimate; a TXT book has its two own lists instead.
void CMakePage::ShowKindControls()
{
    const bool txt = m_kind == BOOK_TXT;
    const bool upload = m_kind == BOOK_DIRECT_UPLOAD;
    const bool volumes = !txt && !upload;
    for (wxWindow* w : {static_cast<wxWindow*>(m_volumes), static_cast<wxWindow*>(m_estimate)})
    {
        w->Show(volumes);
        m_labels[w]->Show(volumes);
    }
    for (wxWindow* w : {m_txtEncoding, m_txtTitles})
    {
        w->Show(txt);
        m_labels[w]->Show(txt);
    }
    m_jad->Show(m_kind == BOOK_JAR);
    m_labels[m_jad]->Show(m_kind == BOOK_JAR);
    m_uploadGroup->Show(upload);
    m_uploadOnly->Show(upload);
    m_uploadIntro->Show(upload);
    m_uploadHelp->Show(upload);
    m_labels[m_fileName]->SetLabel(W(upload ? L"格式说明" : L"文件名"));
    m_labels[m_savePath]->SetLabel(W(upload ? L"文件位置" : L"文件保存路径"));
    // The same edit browses for a file in a direct upload and for a folder otherwise, so its mode
    // must change along with its label.
    m_savePath->SetMode(upload ? BrowseMode::File : BrowseMode::Folder);
    const bool estimate = m_kind == BOOK_JAR || m_kind == BOOK_UMD;
    m_volumes->Enable(estimate);
    if (estimate)
    {
        const std::wstring cover = TrimBlanks(m_cover->Value());
        // Three cases reach the estimate: -1 for no cover, 0 for a cover whose size cannot be
        // read, and otherwise its size in bytes. The error code form of file_size keeps a mistyped
        // path from throwing.
        int64_t coverBytes = -1;
        std::error_code ec;
        if (!cover.empty())
        {
            const auto size = std::filesystem::file_size(plat::ToFsPath(cover), ec);
            coverBytes = ec ? 0 : static_cast<int64_t>(size);
        }
        m_estimate->SetLabel(wxString::Format(
            "%.2f", EstimateVolumeSize(m_volumes->GetSelection() + 1, m_kind, m_charCount, coverBytes)));
    }
    else
        m_estimate->SetLabel("-");
    // Shown and hidden controls change the space the sizers need, so they are laid out again.
    Layout();
}

// Swaps the texts of the two shared edits when the choice crosses between making and direct
// upload. From TXT to the upload and on to PDF, the name and folder are put away, the note and
// file shown, then those are put away and the name and folder come back with the name adapted to
// PDF. Between two made kinds only the name changes.
void CMakePage::OnFormatChange()
{
    const int kind = BookKindAt(m_format->GetSelection());
    if (kind != m_kind)
    {
        const bool wasUpload = m_kind == BOOK_DIRECT_UPLOAD;
        const bool isUpload = kind == BOOK_DIRECT_UPLOAD;
        if (isUpload && !wasUpload)
        {
            // The current texts must be saved before the edits are overwritten below, or what the
            // user typed would be lost.
            m_savePathBackup = m_savePath->Value();
            m_fileNameBackup = S(m_fileName->GetValue());
            m_savePath->SetValue(m_uploadPathBackup);
            m_fileName->SetValue(W(m_commentBackup));
        }
        else if (wasUpload && !isUpload)
        {
            m_uploadPathBackup = m_savePath->Value();
            m_commentBackup = S(m_fileName->GetValue());
            m_savePath->SetValue(m_savePathBackup);
            m_fileName->SetValue(W(m_fileNameBackup));
        }
        // Set after the swap, which compares with the old kind, and before ShowKindControls, which
        // reads the new one.
        m_kind = kind;
        if (!isUpload)
            m_fileName->SetValue(
                W(ApplyKind(S(m_fileName->GetValue()), kind, m_volumes->GetSelection() + 1, TimeStamp())));
    }
    ShowKindControls();
}

void CMakePage::OnSetActive()
{
    m_wizard.SetButtons(WIZB_FINISH);
}

// Gathers the page as it stands; OnWizardFinish adapts the file name and CheckMake judges the
// rest. For a direct upload fileName holds the format note and savePath the file to upload,
// following the shared edits.
MakeInput CMakePage::Read() const
{
    MakeInput in;
    in.name = S(m_name->GetValue());
    in.remark = S(m_remark->GetValue());
    in.author = S(m_author->GetValue());
    in.fileName = S(m_fileName->GetValue());
    in.savePath = m_savePath->Value();
    in.cover = m_cover->Value();
    in.kind = BookKindAt(m_format->GetSelection());
    in.categoryIndex = m_category->GetSelection();
    // Asked from the engine at this moment and not taken from the label, which keeps the figure
    // from when the page was built.
    in.entryCount = m_wizard.Context().engine.GetEntryCount();
    in.uploadGroupVisible = m_uploadGroup->IsShown();
    in.uploadType = m_uploadOnly->GetValue() ? 0 : 1;
    in.charCount = m_charCount;
    in.volumes = m_volumes->GetSelection() + 1;
    in.jadIndex = m_jad->GetSelection();
    in.txtEncoding = m_txtEncoding->GetSelection();
    in.txtTitleMode = m_txtTitles->GetSelection();
    return in;
}

// A book already at the target is replaced only when the user says so.
bool CMakePage::ReplaceAllowed(const MakeInput& in)
{
    // With an empty folder edit the question is asked about the book's own save folder.
    std::wstring folder = TrimBlanks(in.savePath);
    if (folder.empty())
        folder = m_wizard.Context().app.m_book.m_strSavePath;
    const std::wstring target = plat::JoinPath(folder, TrimBlanks(in.fileName));
    // With an error code exists does not throw but gives false, so a target that cannot be looked
    // up counts as not there and brings no question.
    std::error_code ec;
    if (!std::filesystem::exists(plat::ToFsPath(target), ec))
        return true;
    // Closing the box or answering No both count as a refusal; just an explicit Yes lets the make
    // go on.
    return plat::ui::MessageBox(this, L"文件“" + target + L"”已经存在。\n要用新制作的书籍替换它吗？",
                                L"Folivo", plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION) ==
           plat::ui::IDYES;
}

// The steps run from the cheapest check to the last commitment: adapt the name, check the input,
// ask about an existing file, store the settings, log in if needed, and fill the make record. A
// false result on the way keeps the wizard on this page.
bool CMakePage::OnWizardFinish()
{
    MakeInput in = Read();
    // The file name gets its kind's extension before it is checked.
    if (in.kind != BOOK_DIRECT_UPLOAD && in.kind != 0)
    {
        // Written to both the record and the edit, so that the check, the question about replacing
        // and the user all see the same name.
        in.fileName = ApplyKind(TrimBlanks(in.fileName), in.kind, in.volumes, TimeStamp());
        m_fileName->ChangeValue(W(in.fileName));
    }
    CFolivoAppState& app = m_wizard.Context().app;
    // Either sign is enough: a session id or the logged-in state of the button.
    const bool loggedIn = !app.Session().session_id.empty() || app.m_bLoggedInButton;
    const MakeCheck check = CheckMake(in, loggedIn);
    if (check.refusal)
    {
        // Stays null when the refused field is not one of those listed, and the message is then
        // shown without a control to focus.
        wxWindow* focus = nullptr;
        switch (check.refusal->focus)
        {
        case Field::Name: focus = m_name; break;
        case Field::Remark: focus = m_remark; break;
        case Field::FileName: focus = m_fileName; break;
        case Field::SaveFolder: focus = m_savePath->Edit(); break;
        case Field::Cover: focus = m_cover->Edit(); break;
        default: break;
        }
        ShowRefusal(this, check.refusal->message, focus);
        return false;
    }
    // A direct upload makes no file, and its two edits do not hold a name and a folder, so there
    // is nothing to ask about.
    if (in.kind != BOOK_DIRECT_UPLOAD && !ReplaceAllowed(in))
    {
        m_fileName->SetFocus();
        // With the old name selected, the user can type another one over it at once.
        m_fileName->SelectAll();
        return false;
    }
    // Stored before the login, so after a cancelled login the choices made on this page are
    // already in the application's state.
    StoreMakeSettings(app, in);
    if (check.needsLogin)
    {
        // Volumes need a logged-in user: the login dialog over the wizard;
        // after a login the main frame's login command shows the user as
        // logged in, and the make goes on. A cancelled login keeps the page.
        ShowRefusal(this, check.loginMessage);
        if (RunLoginDialog(&m_wizard, app) != wxID_OK)
            return false;
        // The wizard's parent need not be the main frame; with another parent the login still
        // counts and just the command is left out.
        if (auto* frame = dynamic_cast<CMainFrame*>(m_wizard.GetParent()))
            frame->RunCommand(ID_LOGIN_LOGOUT);
    }
    // Reached only after the checks, the question and any login have passed, so a refused or
    // cancelled finish leaves the make record unfilled.
    FillMakeRecord(app, in);
    return true;
}

wxString CMakePage::Title() const
{
    return W(L"制作图书");
}

} // namespace folivo
