/*
 * Reads and writes the values of information.ini and holds the site address, one string for the
 * whole process. LoadSettings settles that address first, then forms the session's addresses from
 * it and fills the members from the file; the two save methods write them back, each with its own
 * group of values. What lies in Shared is copied in or out under the lock of WithShared, and the
 * settings file is read or written outside it.
 */
#include "folivo/shell/FolivoAppState.h"

#include "folivo/engine/MakerSite.h"
#include "folivo/shell/PasswordVault.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "platform/fs/Ini.h"
#include "platform/html/LocalGuardProxy.h"
#include "platform/text/Numbers.h"
#include "platform/ui/UiThread.h"

#include <cassert>
#include <climits>
#include <cwctype>

namespace folivo
{

const wchar_t* const kDefaultSiteAddress = kMakerSiteAddress;

namespace
{
// Set once at start, before the worker threads run.
std::wstring& SiteAddressValue()
{
    // SiteAddress() hands out a reference to this same string, so the text LoadSettings puts here
    // is seen through references taken earlier too.
    static std::wstring address = kDefaultSiteAddress;
    return address;
}
} // namespace

const std::wstring& SiteAddress()
{
    return SiteAddressValue();
}

// Blanks and slashes at the end go first, then blanks in front, so a host written as "host:80/ "
// after its scheme is kept as "host:80". The scheme must be in lower case; the scheme goes back
// with the host.
std::wstring SiteAddressFromSetting(const std::wstring& value)
{
    std::wstring address = value;
    while (!address.empty() && (address.back() == L'/' || address.back() == L' '))
        address.pop_back();
    while (!address.empty() && address.front() == L' ')
        address.erase(0, 1);
    std::wstring rest;
    if (address.rfind(L"https://", 0) == 0)
        rest = address.substr(8);
    else if (address.rfind(L"http://", 0) == 0)
        rest = address.substr(7);
    else
        return kDefaultSiteAddress;
    // A host (and port) only: a path, query or credentials would change
    // what every address formed from it means.
    if (rest.empty())
        return kDefaultSiteAddress;
    // iswalnum follows the locale and may take letters outside ASCII, hence the bound 0x7F as
    // well.
    for (wchar_t c : rest)
        if (!(std::iswalnum(static_cast<wint_t>(c)) || c == L'.' || c == L'-' || c == L':') || c > 0x7F)
            return kDefaultSiteAddress;
    return address;
}

namespace
{
constexpr const wchar_t* kSection = L"setting";
constexpr size_t kMaxValue = 4096;
} // namespace

// Empty text counts as blank too, which is how a missing entry reads.
bool IsBlankSetting(const std::wstring& text)
{
    for (wchar_t c : text)
        if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n')
            return false;
    return true;
}

int SettingToInt(const std::wstring& text)
{
    return plat::ParseInt(text);
}

CFolivoAppState::CFolivoAppState() : m_passwordKeyFile(DefaultPasswordKeyFile())
{
    m_infoIni = plat::ProgramDir() / "information.ini";
}

std::wstring CFolivoAppState::InfoIniValue(const std::wstring& key) const
{
    return plat::GetProfileString(kSection, key, L"", kMaxValue, m_infoIni);
}

void CFolivoAppState::SetInfoIniValue(const std::wstring& key, const std::wstring& value) const
{
    plat::WriteProfileString(kSection, key, value, m_infoIni);
}

void CFolivoAppState::LoadSettings(const std::wstring& programDir)
{
    assert(plat::ui::IsUiThread() && "the settings' members are the UI thread's");
    SiteAddressValue() = SiteAddressFromSetting(InfoIniValue(SettingKeys::site_address));
    // The site's own pages reach its host even where that is local; the web
    // views' guard refuses every other local address.
    plat::html::LocalGuardProxy::Shared().AdmitSiteOf(plat::WideToUtf8(SiteAddress()));
    // Read before the lock is taken, so that no worker waits for the settings file.
    const std::wstring homeId = InfoIniValue(SettingKeys::myhome_id);
    const std::wstring blogName = InfoIniValue(SettingKeys::myblog_name);
    WithShared(
        [&](Shared& shared)
        {
            shared.m_session.request_url = SiteAddress() + L"/ebook/common_down.jsp";
            // The %s stays in the stored text; nothing is filled in here.
            shared.m_session.jump_format =
                SiteAddress() + L"/ebook/jumpAction.do;jsessionid=%s?continue=";
            shared.m_session.vu_seq_id = homeId;
            shared.m_session.blog_name = blogName;
        });
    m_strUserSavePath = InfoIniValue(SettingKeys::savepath);
    if (m_strUserSavePath.empty())
        m_strUserSavePath = programDir;
    // Set after the fallback above, so that the book gets the program folder too when no savepath
    // is stored.
    m_book.m_strSavePath = m_strUserSavePath;
    std::wstring value = InfoIniValue(SettingKeys::how_word);
    // A blank entry leaves the member as it was, here and for the two masks below; without the
    // test it would become 0.
    if (!IsBlankSetting(value))
        m_nWordImportMode = SettingToInt(value);
    value = InfoIniValue(SettingKeys::remember_me);
    if (!IsBlankSetting(value))
        m_nTipMask = SettingToInt(value);
    value = InfoIniValue(SettingKeys::remember_no);
    if (!IsBlankSetting(value))
        m_nTipNoMask = SettingToInt(value);
}

void CFolivoAppState::SaveExitSettings(const std::wstring& loadedLanguage) const
{
    assert(plat::ui::IsUiThread() && "the settings' members are the UI thread's");
    SetInfoIniValue(SettingKeys::savepath, m_strUserSavePath);
    SetInfoIniValue(SettingKeys::Lang, loadedLanguage);
    SetInfoIniValue(SettingKeys::remember_me, std::to_wstring(m_nTipMask));
    SetInfoIniValue(SettingKeys::remember_no, std::to_wstring(m_nTipNoMask));
}

void CFolivoAppState::SaveCloseSettings() const
{
    assert(plat::ui::IsUiThread() && "the settings' members are the UI thread's");
    SetInfoIniValue(SettingKeys::how_word, std::to_wstring(m_nWordImportMode));
    // Copied out under the lock and written after it is released.
    std::wstring homeId, blogName;
    WithShared(
        [&](const Shared& shared)
        {
            homeId = shared.m_session.vu_seq_id;
            blogName = shared.m_session.blog_name;
        });
    // With an empty session value the entry already in the file stays.
    if (!homeId.empty())
        SetInfoIniValue(SettingKeys::myhome_id, homeId);
    if (!blogName.empty())
        SetInfoIniValue(SettingKeys::myblog_name, blogName);
}

// Reading and writing both make a vault from m_passwordKeyFile, so a password has to be read with
// the key file it was written with.
std::wstring CFolivoAppState::ReadPassword() const
{
    return CPasswordVault(m_passwordKeyFile).Unprotect(InfoIniValue(SettingKeys::password));
}

void CFolivoAppState::WritePassword(const std::wstring& password) const
{
    SetInfoIniValue(SettingKeys::password, CPasswordVault(m_passwordKeyFile).Protect(password));
}

} // namespace folivo
