// The book's cover on the details and make pages: a small web view showing
// the program's cover page (html/showimage.htm), and the cover chooser, a
// dialog whose web view shows html/selimage.htm, where the user picks a
// picture and takes it with the page's own links.
//
// Thread rules: UI thread.
#pragma once

#include "folivo/shell/WebView.h"

#include <wx/dialog.h>
#include <wx/panel.h>

#include <string>

namespace folivo
{

class CBrowseEdit;
class CFolivoAppState;

class CCoverView : public wxPanel, public IWebViewHost
{
public:
    CCoverView(wxWindow* parent, CFolivoAppState& app, const wxSize& size);
    // Shows the picture (a local path) once the page has loaded.
    void ShowPicture(const std::wstring& path);
    CWebView* View() { return m_view; }
    bool Loaded() const { return m_loaded; }
    void OnPageLoaded(CWebView& view, const std::wstring& url) override;

private:
    CWebView* m_view = nullptr;
    bool m_loaded = false;
    std::wstring m_pending;
};

class CCoverImageDlg : public wxDialog, public IWebViewHost
{
public:
    // `kind`: the book kind the cover is for (a UMD book takes GIF and JPEG only).
    CCoverImageDlg(wxWindow* parent, CFolivoAppState& app, const std::wstring& cover, int kind);
    // The picture the page handed over ("使用这张图片"), or the one it shows
    // when OK was pressed; a local path.
    const std::wstring& ImagePath() const { return m_imagePath; }
    CWebView* View() { return m_view; }
    bool Loaded() const { return m_loaded; }

    void OnBrowseImage(CWebView& view) override;
    std::wstring CoverPath() override { return m_imagePath; }
    void OnImagePath(CWebView& view, const std::wstring& path) override;
    void OnPageLoaded(CWebView& view, const std::wstring& url) override;

private:
    void OnOk(wxCommandEvent& event);
public:
    // Shows a picture file the user chose; one the book cannot hold is
    // refused with a message instead (false).
    bool ShowCoverFile(CWebView& view, const std::wstring& file);

private:

    CWebView* m_view = nullptr;
    std::wstring m_imagePath;
    int m_kind = 0;
    bool m_loaded = false;
};

// The cover edit's browse button: runs the chooser; on OK with a picture the
// edit shows it, the book's cover takes it at once and the page's cover view
// shows it (the edit is marked modified on every OK). A file that is not a
// picture, or not one a book of `kind` can hold, is refused with a message
// and nothing is taken.
void ChooseCover(wxWindow* parent, CFolivoAppState& app, CBrowseEdit& edit, CCoverView* view, int kind);

} // namespace folivo
