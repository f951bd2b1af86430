/*
 * Carries out one click on the button: finds Folivo's folder, asks, stores the copy, starts the
 * program. The steps run in that order and the first that does not succeed ends the click with its
 * own ClickResult, so a missing install folder is reported before anything is asked or written.
 * Dialogs, storing and launching go through m_host; the folders are handled here.
 */
#include "wordhook/Wordhook.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace wordhook
{

namespace fs = std::filesystem;

namespace
{

constexpr char kConfirm[] = "Folivo转换PDF时，为避免破坏您的文档，会把您目前文档的副本保存为此文件：\n";
constexpr char kConfirmCaption[] = "信息提示-Folivo";
constexpr char kStartFailed[] = "发生一个内部错误，请与Folivo联系";
constexpr char kErrorCaption[] = "错误提示-Folivo";
constexpr char kStoreFailed[] = "Printer error,Please retry.";
constexpr char kStoreCaption[] = "Folivo addin";
constexpr char kNoInstall[] =
    "找不到Folivo的安装文件夹。请运行Folivo的Writer扩展安装脚本（install-wordhook）后再试。";

} // namespace

fs::path ConfigHome()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return xdg;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/") / ".config";
}

std::optional<fs::path> ReadInstallPath(const fs::path& configHome)
{
    std::ifstream in(configHome / "Folivo" / "install_path", std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    // getline has already taken the '\n'; this drops the '\r' of a file with Windows line ends, so
    // "/opt/folivo\r" becomes "/opt/folivo".
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    fs::path folder(line);
    std::error_code ec;
    // With an error_code, is_directory returns false instead of throwing; OnButtonClick calls this
    // outside its try block.
    if (line.empty() || !folder.is_absolute() || !fs::is_directory(folder, ec))
        return std::nullopt;
    return folder;
}

ClickResult CWordhook::OnButtonClick(bool confirmed)
{
    std::optional<fs::path> install = ReadInstallPath(m_configHome);
    if (!install)
    {
        m_host.ShowError(kNoInstall, kErrorCaption);
        return ClickResult::NoInstallFolder;
    }
    fs::path document = m_programDir / "user_temp.doc";
    if (!confirmed && !m_host.Confirm(kConfirm + document.string(), kConfirmCaption))
        return ClickResult::Cancelled;
    try
    {
        std::error_code ec;
        if (!fs::exists(m_programDir, ec))
        {
            // Missing parents get default permissions; the last folder is made separately, with
            // its own. One that exists already keeps what it has.
            fs::create_directories(m_programDir.parent_path(), ec);
            ::mkdir(m_programDir.c_str(), 0700); // the program folder is the user's alone
        }
        m_host.StoreCopy(document);
    }
    catch (...)
    {
        m_host.ShowError(kStoreFailed, kStoreCaption);
        return ClickResult::StoreFailed;
    }
    // Prefix and path form a single argument, so spaces in the path do not split it.
    if (!m_host.Launch(*install / "Folivo", {"office_folivo_new/" + document.string()}))
    {
        m_host.ShowError(kStartFailed, kErrorCaption);
        return ClickResult::LaunchFailed;
    }
    return ClickResult::Started;
}

} // namespace wordhook
