// The update check: asks the site for its update description and says
// whether another version than the program's exists, and which of the site's
// files an update downloads (the full setup, the updater and then the update,
// or the update alone). The files are the site's Windows installers: they are
// downloaded on request but never run here; the program is updated through
// its package.
//
// Threads: CheckForUpdate blocks for the request; call it where a blocking
// request may run (the update dialog runs it on the UI thread).
#pragma once

#include <functional>
#include <string>

class CSiteClient;

enum UpdateState
{
    UPDATE_FAILED = 0,  // the description could not be fetched
    UPDATE_CURRENT = 1, // the site names the program's own version
    UPDATE_OFFER = 2,   // the site names another version
};

struct CUpdateCheck
{
    int state = UPDATE_FAILED;
    // The program's version, or the site's once the description arrived.
    std::wstring m_strShownVersion;
    std::wstring m_strNewVersion;
    std::wstring m_strNewUpdaterVersion;
    std::wstring m_strUpdateArgs;
    std::wstring m_strSetupArgs;
    // The text the dialog shows (line breaks as CR LF).
    std::wstring message;
};

// The language text of an id, or empty when the language file lacks it.
using LangTextFn = std::function<std::wstring(unsigned)>;

// Sends the description request and builds the dialog's state and message.
CUpdateCheck CheckForUpdate(CSiteClient& site, const std::wstring& programVersion,
                            const LangTextFn& langText);

// The site's help page on updates.
std::wstring UpdateHelpUrl(const std::wstring& siteAddress);

// A version text as a number: its first three parts (a missing one counts as
// 0) in "%d%2d%2d" with blanks as "0": 2.1.7 gives 20107, 2.1.10 20110.
int VersionNumber(const std::wstring& version);

// The site's file the offer downloads first: "Folivo_Setup.exe" for an update
// of more than 3 (new number minus the program's), else "Freshwick.exe" when
// the site's updater differs from the program's, else "update.exe".
std::wstring FirstUpdateFile(const CUpdateCheck& check, const std::wstring& programVersion,
                             const std::wstring& updaterVersion);
// The file that follows a finished download, or empty: the update follows
// the updater.
std::wstring NextUpdateFile(const std::wstring& finished);
// The address of one of the site's update files.
std::wstring UpdateFileUrl(const std::wstring& siteAddress, const std::wstring& file);
