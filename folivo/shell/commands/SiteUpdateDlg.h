// CUpdateDlg: the update check window (版本更新检测). Once shown it asks the
// site for its update description and says whether the program is current,
// another version exists (with the site's release notes and a link to the
// site's update help), or the site could not be reached. For another version
// 下一步 downloads the site's files into the program folder with wget (the
// updater and then the update, the update alone, or the full setup), with a
// progress bar, and then offers 安装. The files are Windows installers: 安装
// says where they are and that the program is updated through its package;
// nothing downloaded is ever run, and the program is not closed.
//
// Thread rules: UI thread only; the request runs when the window is first
// shown, on a thread of its own behind the wait window (取消 closes the window).
// wget runs on the runner's own thread; its lines are read by a timer here.
#pragma once

#include "folivo/site/SiteClient.h"
#include "folivo/site/UpdateCheck.h"

#include "platform/process/ConsoleRunner.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <list>
#include <memory>
#include <mutex>

class wxButton;
class wxGauge;
class wxHyperlinkCtrl;
class wxStaticText;
class wxTextCtrl;

namespace folivo
{

constexpr int IDC_UPDATE_TEXT = 10120;
constexpr int IDC_UPDATE_LINK = 10000;
constexpr int IDC_UPDATE_NEXT = 1011;
constexpr int IDC_UPDATE_PROGRESS = 1010;

class CUpdateDlg : public wxDialog
{
public:
    CUpdateDlg(wxWindow* parent, CSiteClient site, std::wstring programVersion,
               LangTextFn langText);

    // The program's version until the description arrived, then the site's.
    const std::wstring& ShownVersion() const { return m_check.m_strShownVersion; }
    const CUpdateCheck& Check() const { return m_check; }
    // Whether the description request has run (once, when first shown).
    bool Checked() const { return m_checked; }
    // Where the update files go (the program folder) and the program's own
    // updater version, which decides whether the updater comes first.
    void SetDownloadFolder(std::wstring folder, std::wstring updaterVersion);

private:
    void RunCheck();
    void OnNext();
    void StartDownload(const std::wstring& file, const std::wstring& shownText);
    void OnPoll();
    std::wstring LangOr(unsigned id, const wchar_t* builtin) const;

    CSiteClient m_site;
    std::wstring m_programVersion;
    LangTextFn m_langText;
    CUpdateCheck m_check;
    bool m_checked = false;
    wxTextCtrl* m_text = nullptr;
    wxHyperlinkCtrl* m_link = nullptr;
    wxButton* m_next = nullptr;
    wxGauge* m_progress = nullptr;

    std::wstring m_folder;
    std::wstring m_updaterVersion;
    // The running download: its file, the lines wget wrote, whether it
    // reached 100 %.
    std::wstring m_file;
    std::mutex m_outputLock;
    std::list<std::string> m_output;
    bool m_complete = false;
    wxTimer m_poll;
    std::unique_ptr<plat::ConsoleRunner> m_runner = std::make_unique<plat::ConsoleRunner>();
};

} // namespace folivo
