/*
 * Shows the update window, asks the site once for its update description and, when another version
 * is offered, fetches its files one after another with wget. Control runs from the show event to
 * RunCheck, from the next button to OnNext and StartDownload, and then from tick to tick through
 * OnPoll, which starts the next file or ends the chain with the install label or a failure text.
 * Lines from wget cross from the runner's thread to the UI thread through m_output, under
 * m_outputLock. SetDownloadFolder has to come before a press of the next button, because OnNext
 * downloads nothing with an empty folder.
 */
#include "folivo/shell/commands/SiteUpdateDlg.h"

#include "folivo/shell/BrowserOpen.h"
#include "folivo/shell/Localize.h"
#include "folivo/shell/SplashDlg.h"
#include "folivo/site/ConsoleTransfer.h"
#include "platform/fs/Path.h"
#include "platform/process/ProgramLookup.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>

namespace folivo
{

namespace
{
// Text ids for LangOr; each call brings a built-in text for when the lookup gives nothing.
constexpr unsigned kLangFailed = 0x0C000027;
constexpr unsigned kLangNoTool = 0x0C000028;
constexpr unsigned kLangDownloading = 0x0C000029;
constexpr unsigned kLangDownloaded = 0x0C00002A;
constexpr unsigned kLangInstall = 0x0C00002B;
} // namespace

CUpdateDlg::CUpdateDlg(wxWindow* parent, CSiteClient site, std::wstring programVersion,
                       LangTextFn langText)
    : wxDialog(parent, wxID_ANY, L"版本更新检测", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_site(std::move(site)), m_programVersion(std::move(programVersion)),
      m_langText(std::move(langText))
{
    // ShownVersion reads m_check, so it is seeded here; a cancelled check never replaces it.
    m_check.m_strShownVersion = m_programVersion;

    auto* column = new wxBoxSizer(wxVERTICAL);
    m_text = new wxTextCtrl(this, plat::ui::WxCommandId(IDC_UPDATE_TEXT), wxEmptyString,
                            wxDefaultPosition, wxSize(420, 160),
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_NO_VSCROLL | wxBORDER_NONE);
    column->Add(m_text, 1, wxEXPAND | wxALL, 12);
    // With a range of 100, OnPoll can set the percentage as it is.
    m_progress = new wxGauge(this, plat::ui::WxCommandId(IDC_UPDATE_PROGRESS), 100);
    m_progress->Hide();
    column->Add(m_progress, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, plat::ui::WxCommandId(1090), L"感谢您使用版本升级"), 0,
             wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer();
    // The site's help page on updates; shown once another version is offered.
    m_link = new wxHyperlinkCtrl(this, plat::ui::WxCommandId(IDC_UPDATE_LINK), L"为何升级失败？",
                                 UpdateHelpUrl(m_site.SiteAddress()));
    m_link->SetToolTip("why update fail");
    m_link->Hide();
    row->Add(m_link, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    // 上一步 has no use and is never shown.
    auto* back = new wxButton(this, plat::ui::WxCommandId(1013), L"上一步");
    back->Hide();
    row->Add(back, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_next = new wxButton(this, plat::ui::WxCommandId(IDC_UPDATE_NEXT), L"下一步");
    m_next->Hide();
    row->Add(m_next, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(new wxButton(this, wxID_CANCEL, L"取消"), 0, wxALIGN_CENTER_VERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, 12);
    SetSizer(column);
    LocalizeDialog(this, 137);
    // The gauge, the link and the next button are hidden at this point and take no room. When they
    // appear later only Layout runs, so the window keeps its size and the text gives up the height
    // for the gauge.
    Fit();
    CentreOnParent();

    // Only a window that is shown asks the site; the request runs after the
    // window has painted.
    Bind(wxEVT_SHOW,
         [this](wxShowEvent& event)
         {
             event.Skip();
             if (event.IsShown() && !m_checked)
                 CallAfter([this] { RunCheck(); });
         });
    m_next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNext(); });
    // 取消 (also the close box and Escape) stops a running download.
    Bind(wxEVT_BUTTON,
         [this](wxCommandEvent& event)
         {
             // The timer has to stop as well, or a later tick would take the stopped run for a
             // failed download. Skip then leaves the closing to wxDialog.
             m_poll.Stop();
             m_runner->Stop();
             event.Skip();
         },
         wxID_CANCEL);
    m_poll.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnPoll(); });
    // The link opens only our own site's page, in the user's browser.
    m_link->Bind(wxEVT_HYPERLINK,
                 [this](wxHyperlinkEvent&)
                 { OpenInDesktopBrowser(UpdateHelpUrl(m_site.SiteAddress()), this); });
}

void CUpdateDlg::RunCheck()
{
    // Two show events can both queue this call before the first one has run, so the flag is tested
    // again.
    if (m_checked)
        return;
    // Set before the request, so a cancelled check is not repeated if the window is shown again.
    m_checked = true;
    // The site may be slow or never answer: the check runs behind the wait
    // window, whose 取消 ends it and the dialog with it.
    CUpdateCheck check = m_check;
    const bool finished = RunBehindWaitWindow(
        this,
        [&](const std::atomic<bool>& cancel)
        {
            // The cancel flag is a reference handed to this call, so its address goes into a copy
            // and m_site never holds it.
            CSiteClient site = m_site;
            site.SetCancelFlag(&cancel);
            check = CheckForUpdate(site, m_programVersion, m_langText);
        });
    if (!finished)
    {
        // EndModal is only valid for a dialog in a modal loop; one opened with Show is hidden
        // instead.
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Hide();
        return;
    }
    // Until here the worker wrote to the local copy; m_check changes only after a finished run.
    m_check = check;
    m_text->ChangeValue(m_check.message);
    const bool offer = m_check.state == UPDATE_OFFER;
    m_link->Show(offer);
    m_progress->SetValue(0);
    m_progress->Show(offer);
    m_next->Show(offer);
    if (offer)
        m_next->SetDefault();
    Layout();
}

void CUpdateDlg::SetDownloadFolder(std::wstring folder, std::wstring updaterVersion)
{
    m_folder = std::move(folder);
    m_updaterVersion = std::move(updaterVersion);
}

std::wstring CUpdateDlg::LangOr(unsigned id, const wchar_t* builtin) const
{
    std::wstring text = m_langText ? m_langText(id) : std::wstring();
    return text.empty() ? builtin : text;
}

// The button has two jobs, and its label tells them apart. OnPoll sets the install text after the
// last file, and the test below builds the same text with the same id and fallback, so the two
// places must change together.
void CUpdateDlg::OnNext()
{
    if (m_next->GetLabel().ToStdWstring() == LangOr(kLangInstall, L"安装"))
    {
        // The site's installers are Windows programs: they are never run here.
        plat::ui::MessageBox(
            this,
            L"更新文件已下载到 " + plat::FromFsPath(plat::ToFsPath(m_folder) / plat::ToFsPath(m_file)) +
                L"。\n它是 Windows 安装程序，不能在本系统上运行：请通过软件包更新 Folivo。",
            L"Folivo");
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Hide();
        return;
    }
    // With no folder or no wget the window stays open and the button stays shown, so the press can
    // be repeated.
    if (m_folder.empty() || plat::FindProgram("wget").empty())
    {
        plat::ui::MessageBox(this, LangOr(kLangNoTool, L"缺少文件,不能更新版本"), L"Folivo");
        return;
    }
    // Only the first file is chosen from the versions; OnPoll derives each later one from the name
    // of the file just finished.
    const std::wstring file = FirstUpdateFile(m_check, m_programVersion, m_updaterVersion);
    StartDownload(file, LangOr(kLangDownloading, L"正在下载") + file);
}

void CUpdateDlg::StartDownload(const std::wstring& file, const std::wstring& shownText)
{
    m_file = file;
    // A value left over from the previous file would leave only the exit status to judge this one.
    m_complete = false;
    {
        std::lock_guard<std::mutex> lock(m_outputLock);
        m_output.clear();
    }
    const std::filesystem::path local = plat::ToFsPath(m_folder) / plat::ToFsPath(file);
    // A file left from an earlier try would only be continued.
    std::error_code ec;
    // With an error code, remove does not throw on a missing or locked file; the download goes on
    // either way.
    std::filesystem::remove(local, ec);
    m_text->ChangeValue(shownText);
    // Hidden while wget runs, so a second press cannot start another run over this one.
    m_next->Hide();
    m_progress->SetValue(0);
    m_progress->Show();
    Layout();
    plat::ProcessSpec command =
        xfer::WgetCommand(UpdateFileUrl(m_site.SiteAddress(), file), plat::FromFsPath(local));
    command.workDir = plat::ToFsPath(m_folder);
    plat::ConsoleHandlers handlers;
    // Called on the runner's thread, so it only queues the line and touches no control.
    handlers.onLine = [this](plat::OutputStream, std::string&& line)
    {
        std::lock_guard<std::mutex> lock(m_outputLock);
        m_output.push_back(std::move(line));
    };
    m_runner->Start(command, handlers);
    m_poll.Start(100);
}

void CUpdateDlg::OnPoll()
{
    // The runner's state first: lines it wrote before it ended are all in
    // the list by then.
    const bool ended = !m_runner->IsRunning();
    std::list<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_outputLock);
        // The swap keeps the lock short: the runner's thread does not wait while the lines are
        // parsed.
        lines.swap(m_output);
    }
    for (const std::string& line : lines)
    {
        // A line with a percent below zero leaves the gauge alone; 42 sets it to 42, and 100 also
        // marks the file as complete.
        const int percent = xfer::ReadWgetLine(line).percent;
        if (percent < 0)
            continue;
        m_progress->SetValue(std::min(percent, 100));
        if (percent >= 100)
            m_complete = true;
    }
    if (!ended)
        return;
    m_poll.Stop();
    // Both signs are needed. A run that exits well without having reported 100 % counts as failed
    // too.
    if (!m_complete || !m_runner->LastStatus().Succeeded())
    {
        // The site did not give the file: say so, and let the user try again.
        m_text->ChangeValue(LangOr(kLangFailed, L"连接到服务器产生错误，请检查您的电脑是否有网络异常"));
        m_progress->Hide();
        // The label is unchanged, so the next press goes through FirstUpdateFile again and
        // restarts the chain from its first file, even if a later one failed.
        m_next->Show();
        Layout();
        return;
    }
    // An empty name means m_file was the last one; otherwise StartDownload starts the timer again.
    const std::wstring next = NextUpdateFile(m_file);
    if (!next.empty())
    {
        StartDownload(next, L"downloading ... \"" + next + L"\" ");
        return;
    }
    // 安装 runs none of the files and leaves the program open (OnNext).
    m_text->ChangeValue(LangOr(kLangDownloaded,
                               L"下载完毕，请选择\"安装\"按钮查看下载文件所在的位置。\r\n"
                               L"这些文件不会在本系统上运行，程序也不会关闭：请通过软件包更新Folivo。"));
    m_next->SetLabel(LangOr(kLangInstall, L"安装"));
    m_progress->Hide();
    m_next->Show();
    Layout();
}

} // namespace folivo
