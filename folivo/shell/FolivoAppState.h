// The shared state of the one application object: the queues and output
// lists that the worker threads share with the UI thread, the site session,
// the book settings of the open project, the flags several parts read, and the
// settings file information.ini with the tips mask.
//
// CFolivoApp (the wx application) derives from this class; keeping the state
// apart from wx lets it be built and tested without a display. The members the
// book engine reads and writes (book settings, entry count, editor mode, active
// frame, tips mask, ...) are those of the CAppState base: the shell uses them in
// place and the engine holds a reference to this same object.
//
// Thread rules: what the threads share (the transfer queues, the output
// lists, the share downloads, the site session, the pending files) is a
// Shared behind the application's lock, reached through WithShared for one
// operation at a time, never across a wait for a child or a sent message; the
// import queue takes the same lock for itself. Everything else belongs to the
// UI thread (makers started by it may read).
#pragma once

#include "folivo/engine/AppState.h"
#include "folivo/engine/BookKind.h"
#include "folivo/shell/Version.h"
#include "folivo/engine/Redirect.h"
#include "folivo/site/ImportQueue.h"
#include "folivo/site/SiteSession.h"
#include "folivo/engine/TransferRecord.h"

#include <deque>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Which editor shows the current page.
enum
{
    EDITOR_WYSIWYG = 0,
    EDITOR_SOURCE = 1,
    EDITOR_WEB = 2,
};

namespace folivo
{

class CEngineHost;

// The site address that the request address, the session jump format and the
// site links are formed from: the setting "site_address" of information.ini
// as read at start (an http or https address; anything else keeps the
// default, which uses https).
extern const wchar_t* const kDefaultSiteAddress;
const std::wstring& SiteAddress();
// The address a site_address setting gives, or the default when it is not a
// plain http or https address (no trailing "/").
std::wstring SiteAddressFromSetting(const std::wstring& value);

// The settings of information.ini, section "setting".
struct SettingKeys
{
    static constexpr const wchar_t* savepath = L"savepath";
    static constexpr const wchar_t* myhome_id = L"myhome_id";
    static constexpr const wchar_t* myblog_name = L"myblog_name";
    static constexpr const wchar_t* how_word = L"how_word";
    static constexpr const wchar_t* remember_me = L"remember_me";
    static constexpr const wchar_t* remember_no = L"remember_no";
    static constexpr const wchar_t* Lang = L"Lang";
    static constexpr const wchar_t* auto_login = L"auto_login";
    static constexpr const wchar_t* rem_passwd = L"rem_passwd";
    static constexpr const wchar_t* rm_ad = L"rm_ad";
    static constexpr const wchar_t* email = L"email";
    static constexpr const wchar_t* password = L"password";
    static constexpr const wchar_t* site_address = L"site_address";
};

struct SearchRequest
{
    std::wstring findText;
    std::wstring replaceText;
    int option1 = 0;
    int option2 = 0;
    int scope = 0;
};

class CFolivoAppState : public CAppState
{
public:
    CFolivoAppState();
    virtual ~CFolivoAppState() = default;

    // information.ini in the program folder (a test may point it elsewhere).
    std::filesystem::path m_infoIni;

    // One value of section "setting"; empty when missing.
    std::wstring InfoIniValue(const std::wstring& key) const;
    void SetInfoIniValue(const std::wstring& key, const std::wstring& value) const;

    // Reads the request address, savepath, myhome_id, myblog_name, how_word,
    // remember_me and remember_no. `programDir` is the default save path.
    void LoadSettings(const std::wstring& programDir);
    // Written when the program ends: savepath, Lang (the loaded language's
    // name), remember_me and remember_no.
    void SaveExitSettings(const std::wstring& loadedLanguage) const;
    // Written when the main window closes: how_word always, myhome_id and
    // myblog_name when not empty.
    void SaveCloseSettings() const;

    // The switches and the login e-mail that the login, the start-up task and
    // the options read when they need them: a switch is on only for "1".
    bool AutoLogin() const { return InfoIniValue(SettingKeys::auto_login) == L"1"; }
    bool RememberPassword() const { return InfoIniValue(SettingKeys::rem_passwd) == L"1"; }
    bool HideAdverts() const { return InfoIniValue(SettingKeys::rm_ad) == L"1"; }
    std::wstring LoginEmail() const { return InfoIniValue(SettingKeys::email); }
    void SetSwitch(const wchar_t* key, bool on) const { SetInfoIniValue(key, on ? L"1" : L"0"); }
    void SetLoginEmail(const std::wstring& email) const
    {
        SetInfoIniValue(SettingKeys::email, email);
    }

    // The remembered password (empty when none or when it does not open).
    std::wstring ReadPassword() const;
    void WritePassword(const std::wstring& password) const;
    // The key file of the password's protection (a test may point it elsewhere).
    std::filesystem::path m_passwordKeyFile;

    // Tip bits of CAppState::m_nTipMask, the mask the engine's prompts use
    // too: set means the tip is not shown again.
    bool IsTipOff(int tip) const { return tip >= 0 && tip < 31 && (m_nTipMask >> tip) & 1; }
    void SetTipOff(int tip)
    {
        if (tip >= 0 && tip < 31)
            m_nTipMask |= 1 << tip;
    }

    // The book settings (m_book), m_currentRecord, m_nEditorMode,
    // m_nActiveFrame, m_strAppDir, the make page's choices, the share values
    // and m_bConfirmSave are members of the CAppState base.

    // What the worker threads share with the UI thread: reached only through
    // WithShared, which holds the application's lock for the one operation.
    struct Shared
    {
        std::list<std::wstring> UploadOutput;
        std::list<std::wstring> OnlineUploadOutput;
        std::list<std::wstring> DownloadOutput;
        std::list<std::wstring> UpdateDownloadOutput;
        std::deque<CTransferRecord> UploadQueue;
        std::deque<CTransferRecord> DownloadQueue;
        // Files waiting to become catalogue entries.
        std::vector<std::wstring> m_pendingFiles;
        SiteSession m_session;
        // True while no upload runs; written by the transfer thread only.
        bool m_bUploadIdle = true;
        // The share dialog's downloads by key: the last key given, their
        // outputs, their records and their runners.
        int m_nDownloadKey = 0;
        std::map<int, std::list<std::wstring>> ShareOutputs;
        std::map<int, CTransferRecord> RecordsByKey;
        // Last, so that the runners end before the output lists they write
        // into go.
        std::map<int, std::unique_ptr<CRedirect>> ShareRunners;
    };

    // Runs `use` on the shared members with the lock held. Never send a
    // message, wait for a child or call the import queue inside it.
    template <class F>
    decltype(auto) WithShared(F&& use)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::forward<F>(use)(m_shared);
    }
    template <class F>
    decltype(auto) WithShared(F&& use) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::forward<F>(use)(static_cast<const Shared&>(m_shared));
    }

    // A copy of the site session.
    SiteSession Session() const
    {
        return WithShared([](const Shared& shared) { return shared.m_session; });
    }

    bool HasPendingFiles() const
    {
        return WithShared([](const Shared& shared) { return !shared.m_pendingFiles.empty(); });
    }
    // Empties the pending files and gives what they were.
    std::vector<std::wstring> TakePendingFiles()
    {
        return WithShared([](Shared& shared) { return std::exchange(shared.m_pendingFiles, {}); });
    }

    // For the workers that take the lock themselves for each operation on
    // the members they are given (the transfer thread and its site, the site
    // client, the upload registrar, a share download's runner): their wiring
    // alone uses this.
    struct WorkerParts
    {
        std::mutex& lock;
        Shared& shared;
    };
    WorkerParts ForWorkers() { return {m_lock, m_shared}; }

    // The import items waiting for the command thread: the one way in for
    // the program and the tests. It takes the lock for itself.
    CImportQueue& Imports() { return m_imports; }
    const CImportQueue& Imports() const { return m_imports; }

    // The UI thread alone uses the members below (the makers it starts may
    // read them).
    int m_nNextWebViewId = 0;
    int m_nNextTabViewId = 0;
    std::wstring m_strVersion = kFolivoVersion;
    std::wstring m_strUpdaterVersion = L"2.0.1";
    std::list<std::wstring> AdTexts;
    int m_nPreviousEditorMode = EDITOR_WYSIWYG;
    std::map<std::wstring, int> ViewRegistry;
    int m_nWordImportMode = 0;
    SearchRequest m_searchRequest;
    bool m_bLoggedInButton = false;
    // The search hit the editor selects once its page has loaded twice.
    bool m_bPendingHit = false;
    std::wstring m_strPendingHitText;
    int m_nPendingHitIndex = 0;
    int m_nPendingHitLoads = 0;
    bool m_bAskSaveAtClose = true;
    std::wstring m_strEditorScratch;

private:
    // Before the engine host, so that they outlive the workers it ends.
    mutable std::mutex m_lock;
    Shared m_shared;
    CImportQueue m_imports{m_lock};

public:
    // The book engine with the shell's services. The application keeps it so
    // that it outlives the main frame and the workers that call it; a main
    // frame made without one (the window tests) makes its own.
    std::shared_ptr<CEngineHost> m_engineHost;
};

// Decimal text as the settings store it: leading blanks and a sign allowed,
// digits up to the first other character; anything else gives 0.
int SettingToInt(const std::wstring& text);
bool IsBlankSetting(const std::wstring& text);

} // namespace folivo
