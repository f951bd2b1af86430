/*
 * Shows a book's cover in an embedded web page and runs the dialog that picks a new one. Pictures
 * go to the pages as file URLs through the script function setImg. In the dialog a choice comes
 * back when the page hands it over or when OK asks for it; both ways end in OnImagePath, which
 * sets the path ChooseCover reads once the dialog has closed. ChooseCover then updates the edit,
 * the book settings and the cover view together.
 */
#include "folivo/shell/wizard/CoverImage.h"

#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/wizard/DetailsRules.h"
#include "folivo/shell/wizard/PagesCommon.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

namespace folivo
{

namespace
{

TrustedOrigins LocalPages(const CFolivoAppState& app)
{
    // Only the program's own pages: these views never show the site.
    return TrustedOrigins{app.m_strAppDir + L"/html", L""};
}

std::wstring PageUrl(const CFolivoAppState& app, const wchar_t* page)
{
    return plat::PathToFileUrl(app.m_strAppDir + L"/html/" + page);
}

} // namespace

// ---- Cover view ----

CCoverView::CCoverView(wxWindow* parent, CFolivoAppState& app, const wxSize& size)
    : wxPanel(parent, 1110, wxDefaultPosition, size)
{
    // The id comes from a counter in the application state that moves on with each use, so this
    // view and the chooser's get different ones. The panel passes itself as host too, which is how
    // OnPageLoaded reaches it.
    m_view = new CWebView(this, app.m_nNextWebViewId++, LocalPages(app), this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_view, 1, wxEXPAND);
    SetSizer(sizer);
    SetMinSize(size);
    m_view->Browser()->EnableContextMenu(false);
    m_view->Navigate(PageUrl(app, L"showimage.htm"));
}

// An empty path is ignored, so the picture already shown stays. Before the page has loaded only
// the latest path is kept: a.jpg followed by b.jpg shows b.jpg alone.
void CCoverView::ShowPicture(const std::wstring& path)
{
    if (path.empty())
        return;
    if (!m_loaded)
    {
        m_pending = path;
        return;
    }
    m_view->Call("setImg", {plat::PathToFileUrl(path)}, nullptr);
}

void CCoverView::OnPageLoaded(CWebView&, const std::wstring&)
{
    // The flag must be set before ShowPicture runs, or the path would go straight back into
    // m_pending. The exchange empties m_pending, so a later page load does not replay an old
    // picture.
    m_loaded = true;
    if (!m_pending.empty())
        ShowPicture(std::exchange(m_pending, std::wstring()));
}

// ---- Cover chooser ----

CCoverImageDlg::CCoverImageDlg(wxWindow* parent, CFolivoAppState& app, const std::wstring& cover,
                               int kind)
    : wxDialog(parent, wxID_ANY, W(L"制作书籍封面"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_imagePath(cover), m_kind(kind)
{
    m_view = new CWebView(this, app.m_nNextWebViewId++, LocalPages(app), this);
    // Set before SetSizerAndFit, which takes the dialog's size from its children's minimum sizes.
    m_view->SetMinSize(wxSize(420, 320));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_view, 1, wxEXPAND | wxALL, 6);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);
    CentreOnParent();
    m_view->Browser()->EnableContextMenu(false);
    m_view->Navigate(PageUrl(app, L"selimage.htm"));
    Bind(wxEVT_BUTTON, &CCoverImageDlg::OnOk, this, wxID_OK);
}

// OK takes the picture the page shows, as "使用这张图片" would: a user who
// sees the new picture expects it to be the cover.
void CCoverImageDlg::OnOk(wxCommandEvent& event)
{
    // If the page has not loaded or the call returns false, m_imagePath keeps its value, which
    // starts as the cover given to the constructor.
    std::wstring shown;
    if (m_loaded && m_view->Call("getImgpath", {}, &shown))
        OnImagePath(*m_view, shown);
    // Passes the event on to wxDialog's own OK handling, which closes the dialog.
    event.Skip();
}

void CCoverImageDlg::OnBrowseImage(CWebView& view)
{
    // Only the pictures this book can hold are offered, and a file that is
    // none of them is refused before it is shown.
    const wxString filter = m_kind == BOOK_UMD
                                ? W(L"图片 (*.jpg;*.jpeg;*.gif)|*.jpg;*.jpeg;*.gif;*.JPG;*.JPEG;*.GIF")
                                : W(L"图片 (*.png;*.jpg;*.jpeg;*.gif;*.bmp)|*.png;*.jpg;*.jpeg;*.gif;*.bmp;"
                                    L"*.PNG;*.JPG;*.JPEG;*.GIF;*.BMP");
    const wxString file = wxFileSelector(W(L"选择图片"), wxEmptyString, wxEmptyString, wxEmptyString,
                                         filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST, this);
    if (!file.empty())
        ShowCoverFile(view, S(file));
}

// Showing a picture does not choose it: m_imagePath changes only in OnImagePath. The result is
// also false when the script call fails, and then no message has appeared.
bool CCoverImageDlg::ShowCoverFile(CWebView& view, const std::wstring& file)
{
    if (auto refusal = CheckCoverForKind(file, m_kind))
    {
        plat::ui::MessageBox(this, refusal->message, L"Folivo", plat::ui::MB_OK | plat::ui::MB_ICONEXCLAMATION);
        return false;
    }
    return view.Call("setImg", {plat::PathToFileUrl(file)}, nullptr);
}

void CCoverImageDlg::OnImagePath(CWebView&, const std::wstring& path)
{
    // The page hands back what it shows: a picture file, or its own blank
    // picture when none was chosen.
    if (plat::IsFileUrl(path))
        m_imagePath = plat::FileUrlToPath(path);
}

void CCoverImageDlg::OnPageLoaded(CWebView&, const std::wstring&)
{
    m_loaded = true;
}

void ChooseCover(wxWindow* parent, CFolivoAppState& app, CBrowseEdit& edit, CCoverView* view, int kind)
{
    CCoverImageDlg dlg(parent, app, app.m_book.m_strCover, kind);
    if (plat::ui::ShowModal(dlg) != wxID_OK)
        return;
    const std::wstring path = dlg.ImagePath();
    // An unchanged cover is not checked here, so OK without a new choice brings no refusal.
    if (!path.empty() && path != app.m_book.m_strCover)
    {
        if (auto refusal = CheckCoverForKind(path, kind))
        {
            ShowRefusal(parent, refusal->message, edit.Edit());
            return;
        }
    }
    if (!path.empty())
    {
        edit.SetValue(path);
        app.m_book.m_strCover = path;
        if (view)
            view->ShowPicture(path);
    }
    // Reached with an empty path too, but not after a refusal, which returns earlier.
    edit.Edit()->MarkDirty();
}

} // namespace folivo
