// The share wizard's notice, share mode and summary pages.
#include "folivo/shell/wizard/BookSharePages.h"

#include "folivo/engine/BookEngine.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/Localize.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/UploadListView.h"
#include "folivo/shell/wizard/PagesCommon.h"

#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace folivo
{

namespace
{

// Leads a book to sharing in three steps: the rules, the choice of share mode and a table of the
// book's details. The pages pass no results to each other; the share mode and the changes to the
// current record go into the app state reached through the wizard's context. Both ways forward
// from the mode page pass through MayGoOn, so login and consent come before the mode is stored.
// Finish there prepares a share with friends, while the other two choices go on by Next to the
// summary, whose Finish registers the upload unless it is a direct one.
const wchar_t* const kCaption = L"共享书籍向导";
const wchar_t* const kNeedsAgreement =
    L"您必须同意并签署《Quillnest用户协议》才可上传书籍（文件）";

// The main frame the wizard runs over, or null (a wizard on its own).
CMainFrame* FrameOf(CMakeWizard& wizard)
{
    // The cast also gives null when the top-level parent is some other kind of window, so
    // AuthorMayUpload picks its path by the result.
    return dynamic_cast<CMainFrame*>(wxGetTopLevelParent(wizard.GetParent()));
}

// A logged-in user (and the user's blog for a blog book), asked for through
// the main frame's login dialog; without a frame only an open session counts.
bool AuthorMayUpload(CMakeWizard& wizard)
{
    CFolivoAppState& app = wizard.Context().app;
    if (CMainFrame* frame = FrameOf(wizard))
        return OpenAuthorBlog(*frame, app) != 0;
    return OpenAuthorBlog(app, AuthorBlogHost{}) != 0;
}

} // namespace

std::wstring ShareNoticeText()
{
    static const wchar_t* const items[] = {
        L"1.不要发布色情，反动，政治敏感及其他违法书籍。",
        L"2.书名请不要用例如:123,urty,ffds等别人看不懂的文字。如果您只是测试用途，请选择"
        L"\"发布但不公开\"方式发布或公开后自行到网站删除（或隐藏），以避免影响他人阅读体验及增加站长工作量",
        L"3.尊重作者，请设置正确书籍作者。",
        L"4.相同书名书籍请不要多次上传（含不同格式相同书名）,已重复上传的书籍请自行到网站删除（或隐藏），"
        L"以避免影响他人阅读体验及增加站长工作量.",
        L"5.用本软件网页抓取的书籍，请把无用信息去除，以避免影响大家阅读体验。",
    };
    std::wstring text;
    for (const wchar_t* item : items)
    {
        // The separator goes in front of every rule but the first, so five rules are joined by
        // four blank lines and the text neither starts nor ends with one.
        if (!text.empty())
            text += L"\n\n";
        text += item;
    }
    return text;
}

int ShareModeOfChoice(int choice)
{
    // 0 gives friends and 1 gives public; 2 and any number out of range give the shelf, the mode
    // that does not publish the book.
    return choice == 0 ? SHARE_WITH_FRIENDS : choice == 1 ? SHARE_PUBLIC : SHARE_SHELF_ONLY;
}

// ---- Notice ----

CBookSharePage0::CBookSharePage0(CMakeWizard& wizard, wxWindow* parent)
    : CWizardPage(wizard, WizardPage::ShareNotice)
{
    Create(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, 1093, W(L"注意事项：")), 0, wxALL, 6);
    auto* notice = new wxStaticText(this, wxID_ANY, W(ShareNoticeText()));
    // The rules are longer than a page line, so they are broken at 580 pixels.
    notice->Wrap(580);
    sizer->Add(notice, 1, wxEXPAND | wxALL, 6);
    m_dontRemind = new wxCheckBox(
        this, 1139, W(L"我知道了，不要老是提醒我（您以后可在\"视图\"->Option重设提醒）"));
    sizer->Add(m_dontRemind, 0, wxALL, 6);
    SetSizer(sizer);
}

void CBookSharePage0::OnSetActive()
{
    // Nothing comes before the notice, so no Back is offered.
    m_wizard.SetButtons(WIZB_NEXT);
}

int CBookSharePage0::OnWizardNext()
{
    // Ticked: later share wizards leave the notice out; unticked changes nothing.
    if (m_dontRemind->GetValue())
        m_wizard.Context().app.SetTipOff(kShareNoticeTip);
    // -2 leaves the choice of the next page to the wizard; -1, as the share mode page returns it,
    // would stay here.
    return -2;
}

wxString CBookSharePage0::Title() const
{
    return W(kCaption);
}

// ---- Share mode ----

CBookSharePage1::CBookSharePage1(CMakeWizard& wizard, wxWindow* parent)
    : CWizardPage(wizard, WizardPage::ShareMode)
{
    Create(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, 1093, W(L"请选择你共享图书的方式：")), 0, wxALL, 6);
    static const wchar_t* const texts[] = {
        L" 我要共享图书到网上，同时发送给我的好友阅读",
        L" 我要共享图书到网上，以后再发送给我的好友.\n(可在网站设置发送)",
        L"我仅上传到我的书架，但不公开，以后再共享。\n(可在网站设置)",
    };
    static const int ids[] = {1079, 1059, 1080};
    for (int i = 0; i < 3; ++i)
    {
        m_choices[i] = new wxRadioButton(this, ids[i], W(texts[i]), wxDefaultPosition, wxDefaultSize,
                                         i == 0 ? wxRB_GROUP : 0);
        sizer->Add(m_choices[i], 0, wxALL, 6);
        // The lambda keeps its own copy of i, so each button knows its choice: 0 switches the
        // wizard to Finish, 1 and 2 switch it to Next.
        m_choices[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { SetChoiceButtons(i == 0); });
    }
    m_choices[0]->SetValue(true);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_agree = new wxCheckBox(this, 1140, W(L"我同意并签署"));
    // The consent starts ticked, so MayGoOn refuses only after the user has cleared it.
    m_agree->SetValue(true);
    row->Add(m_agree, 0, wxALIGN_CENTER_VERTICAL);
    const std::wstring agreement = SiteAddress() + L"/service/user_agreement.htm";
    auto* link = new wxHyperlinkCtrl(this, 10000, W(L"《Quillnest用户协议》"), W(agreement));
    link->SetToolTip("User agreement");
    m_agreementLink = link;
    row->Add(link, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    sizer->Add(row, 0, wxALL, 6);
    SetSizer(sizer);
    LocalizeDialog(this, 1320);
}

int CBookSharePage1::ShareChoice() const
{
    for (int i = 0; i < 3; ++i)
        if (m_choices[i]->GetValue())
            return i;
    // Reached only if no button is set; 0 matches the button that the constructor selects.
    return 0;
}

void CBookSharePage1::SetChoiceButtons(bool shareNow)
{
    // Back needs a page in front of this one. With 3 pages choice 0 gives WIZB_BACK_FINISH, with 2
    // pages it gives WIZB_FINISH.
    const bool many = m_wizard.PageCount() >= 3;
    if (shareNow)
        m_wizard.SetButtons(many ? WIZB_BACK_FINISH : WIZB_FINISH);
    else
        m_wizard.SetButtons(many ? WIZB_BACK_NEXT : WIZB_NEXT);
}

void CBookSharePage1::OnSetActive()
{
    // The radio buttons keep their state while another page is shown, so the wizard's buttons are
    // worked out from the present choice on each return.
    SetChoiceButtons(ShareChoice() == 0);
}

bool CBookSharePage1::MayGoOn()
{
    // The login comes first; when it fails, the consent is not looked at and this page shows no
    // message of its own.
    if (!AuthorMayUpload(m_wizard))
        return false;
    if (!m_agree->GetValue())
    {
        ShowRefusal(this, kNeedsAgreement, m_agree);
        return false;
    }
    return true;
}

int CBookSharePage1::OnWizardNext()
{
    if (!MayGoOn())
        return -1;
    // Written only after MayGoOn has agreed, so a refused step leaves the earlier mode in place.
    m_wizard.Context().app.m_nShareMode = ShareModeOfChoice(ShareChoice());
    return -2;
}

bool CBookSharePage1::OnWizardFinish()
{
    if (!MayGoOn())
        return false;
    CFolivoAppState& app = m_wizard.Context().app;
    m_wizard.Context().engine.Shell().SendMainCommand(ID_VIEW_UPLOADS);
    // A constant is enough here, because SetChoiceButtons offers Finish for choice 0 only.
    app.m_nShareMode = SHARE_WITH_FRIENDS;
    // The friends are chosen in the share dialog; the open book or a chosen
    // file becomes a new row there.
    if (!app.m_bShareUploadRow)
    {
        // With m_bShareUploadRow set this is skipped, and the record keeps the row id and share
        // type it already has.
        app.m_currentRecord.list_row_id.clear();
        app.m_currentRecord.share_type = SHARE_WITH_FRIENDS;
    }
    return true;
}

wxString CBookSharePage1::Title() const
{
    return W(kCaption) + W(L" - 共享方式");
}

// ---- Summary ----

CBookSharePage2::CBookSharePage2(CMakeWizard& wizard, wxWindow* parent)
    : CWizardPage(wizard, WizardPage::ShareSummary)
{
    Create(parent);
    const CBookSettings& book = wizard.Context().app.m_book;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, 1093, W(L"这是您将要共享的图书信息:")), 0, wxALL, 6);
    auto* grid = new wxFlexGridSizer(2, 6, 12);
    grid->AddGrowableCol(1);
    // The values are copied while the page is built; a later change to the book does not reach the
    // labels.
    const struct
    {
        int labelId;
        const wchar_t* label;
        int valueId;
        std::wstring value;
    } rows[] = {
        {1094, L"书名", 1076, book.m_strBookName},
        {1099, L"文件名", 1071, book.m_strFileName},
        {1070, L"文件保存路径", 1073, book.m_strSavePath},
        {1072, L"作者", 1074, book.m_strAuthor},
        {1092, L"书籍备注", 1075, book.m_strRemark},
        {1095, L"类型", 1078, BookKindLabel(book.m_nBookKind)},
        // Without a catalogue the count is 0.
        {1097, L"章节统计", 1077, std::to_wstring(wizard.Context().engine.GetEntryCount())},
    };
    for (const auto& r : rows)
    {
        grid->Add(new wxStaticText(this, r.labelId, W(r.label)));
        // The value's id is what Value() looks for: 1076 gives the book name, 1077 the chapter
        // count.
        grid->Add(new wxStaticText(this, r.valueId, W(r.value)), 1, wxEXPAND);
    }
    sizer->Add(grid, 1, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
    LocalizeDialog(this, 1351);
}

std::wstring CBookSharePage2::Value(int id) const
{
    const wxWindow* field = FindWindow(id);
    // An id that no field has gives an empty string rather than an error.
    return field ? S(field->GetLabel()) : std::wstring();
}

void CBookSharePage2::OnSetActive()
{
    m_wizard.SetButtons(WIZB_BACK_FINISH);
}

bool CBookSharePage2::OnWizardFinish()
{
    CFolivoAppState& app = m_wizard.Context().app;
    CBookEngine& engine = m_wizard.Context().engine;
    // The uploads view is asked for on every finish, a direct upload included, and before the
    // upload is registered.
    engine.Shell().SendMainCommand(ID_VIEW_UPLOADS);
    // A direct upload is registered by whoever started the wizard.
    if (app.m_book.m_nBookKind != BOOK_DIRECT_UPLOAD)
        RegisterShareUpload(FrameOf(m_wizard), app, engine, CTransferRecord{}, L"");
    return true;
}

wxString CBookSharePage2::Title() const
{
    return W(kCaption) + W(L" - 共享信息");
}

} // namespace folivo
