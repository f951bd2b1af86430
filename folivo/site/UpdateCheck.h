// The update check: asks the site for its update description and says
// whether another version than the program's exists. On this system the
// program never downloads or starts an installer: the user updates through
// the package or the project's own install, so the check only tells.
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
