#include "folivo/shell/BrowserOpen.h"

#include "platform/fs/Path.h"
#include "platform/process/ProgramLookup.h"
#include "platform/ui/Prompt.h"

#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace folivo
{

namespace
{

void TellAddress(wxWindow* parent, const std::wstring& url)
{
    // One of our own pages is a file the user can open by hand: its place
    // says more than a file:// address.
    const std::wstring text =
        plat::IsFileUrl(url)
            ? L"无法打开浏览器。帮助文件在：\r\n" + plat::FileUrlToPath(url) + L"\r\n请用浏览器打开它。"
            : L"无法打开浏览器。请在浏览器中打开这个网址：\r\n" + url;
    plat::ui::MessageBox(parent, text, L"Folivo", plat::ui::MB_OK | plat::ui::MB_ICONEXCLAMATION);
}

// Watches one opener; it deletes itself once the opener has ended.
class COpenerWatch : public wxProcess
{
public:
    COpenerWatch(wxWindow* parent, std::wstring url) : m_parent(parent), m_url(std::move(url)) {}
    void OnTerminate(int, int status) override
    {
        if (status != 0)
            TellAddress(m_parent.get(), m_url);
        delete this;
    }

private:
    wxWeakRef<wxWindow> m_parent;
    std::wstring m_url;
};

} // namespace

bool OpenInDesktopBrowser(const std::wstring& url, wxWindow* parent)
{
    const std::string opener = plat::FindProgram("xdg-open").string();
    if (!opener.empty())
    {
        auto* watch = new COpenerWatch(parent, url);
        const wxString program = wxString::FromUTF8(opener);
        const wxString address(url);
        const wchar_t* argv[] = {program.wc_str(), address.wc_str(), nullptr};
        if (wxExecute(argv, wxEXEC_ASYNC, watch) > 0)
            return true;
        delete watch;
    }
    {
        // The toolkit's own failure note would be in English; ours follows.
        wxLogNull quiet;
        if (wxLaunchDefaultBrowser(url))
            return true;
    }
    TellAddress(parent, url);
    return false;
}

} // namespace folivo
