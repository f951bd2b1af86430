/*
 * Turns the site's update description into a state, a message and the names of the files to
 * download. CheckForUpdate fills the result that FirstUpdateFile reads; NextUpdateFile then leads
 * on from each finished file until it returns an empty name. Whether there is an offer depends on
 * the version texts being different, not on which is newer, so an older version on the site is
 * offered too.
 */
#include "folivo/site/UpdateCheck.h"

#include "folivo/site/SiteClient.h"

#include <cstdio>
#include <stdexcept>

namespace
{

// The language texts of the messages, with the built-in texts that stand in
// when the language file has none.
constexpr unsigned kLangOffer = 0x0C000025;
constexpr unsigned kLangCurrent = 0x0C000026;
constexpr unsigned kLangFailed = 0x0C000027;
const wchar_t* const kBuiltinCurrent = L"当前版本已是最新";
const wchar_t* const kBuiltinFailed = L"连接到服务器产生错误，请检查您的电脑是否有网络异常";

std::wstring LangOr(const LangTextFn& langText, unsigned id, const wchar_t* builtin)
{
    std::wstring text = langText ? langText(id) : std::wstring();
    return text.empty() ? builtin : text;
}

// The site writes line breaks in its release notes as the two characters
// backslash and "n".
std::wstring WithLineBreaks(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); i++)
    {
        // The bounds test comes before the look at the next character, so a lone backslash at the
        // end is copied as it is.
        if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n')
        {
            out += L"\r\n";
            i++;
        }
        else
            out += text[i];
    }
    return out;
}

} // namespace

CUpdateCheck CheckForUpdate(CSiteClient& site, const std::wstring& programVersion,
                            const LangTextFn& langText)
{
    CUpdateCheck check;
    check.m_strShownVersion = programVersion;

    CTransferRecord description;
    description.type = REQ_LOGIN;
    description.url = site.UpdateDescriptionUrl();
    // A description without a version tells nothing: the same as none.
    if (!site.SendRequest(description) || description.version.empty())
    {
        check.state = UPDATE_FAILED;
        check.message = LangOr(langText, kLangFailed, kBuiltinFailed);
        return check;
    }
    check.m_strShownVersion = description.version;
    // Compared as text: 2.1.07 and 2.1.7 count as different here, though VersionNumber gives 20107
    // for both.
    if (description.version == programVersion)
    {
        check.state = UPDATE_CURRENT;
        check.message = LangOr(langText, kLangCurrent, kBuiltinCurrent);
        return check;
    }
    check.state = UPDATE_OFFER;
    check.m_strNewVersion = description.version;
    check.m_strNewUpdaterVersion = description.appud_version;
    check.m_strUpdateArgs = description.update_string;
    check.m_strSetupArgs = description.setup_string;
    // The language text is a format with one "%s" for the version.
    std::wstring offer = langText ? langText(kLangOffer) : std::wstring();
    const size_t at = offer.find(L"%s");
    // The version is put in by replacing the first "%s", so other percent signs in the language
    // text stay plain characters.
    if (offer.empty() || at == std::wstring::npos)
        offer = L"新版本软件已发布" + description.version +
                L"，按\"下一步\"系统将自动下载新版本软件,更新：";
    else
        offer.replace(at, 2, description.version);
    check.message = WithLineBreaks(offer + L"\r\n" + description.file_remark);
    return check;
}

std::wstring UpdateHelpUrl(const std::wstring& siteAddress)
{
    return siteAddress + L"/service/faq.htm#way_update";
}

int VersionNumber(const std::wstring& version)
{
    int parts[3] = {0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 3 && start <= version.size(); i++)
    {
        size_t dot = version.find(L'.', start);
        const std::wstring part =
            version.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
        // A decimal number as far as it goes: "7b" is 7, "" or "x" is 0.
        long value = 0;
        for (wchar_t c : part)
        {
            // Stopping once the value passes 99999 keeps a part to 999999 at most, which fits an
            // int.
            if (c < L'0' || c > L'9' || value > 99999)
                break;
            value = value * 10 + (c - L'0');
        }
        parts[i] = static_cast<int>(value);
        if (dot == std::wstring::npos)
            break;
        start = dot + 1;
    }
    char text[64];
    // The widths are minimums: 2.1.10 prints as "2 110" and becomes 20110, while 2.1.100 grows a
    // digit and becomes 201100.
    std::snprintf(text, sizeof text, "%d%2d%2d", parts[0], parts[1], parts[2]);
    std::string digits(text);
    for (char& c : digits)
        if (c == ' ')
            c = '0';
    try
    {
        // Three long parts can make a number beyond int; stoi then throws and the version counts
        // as 0.
        return std::stoi(digits);
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

std::wstring FirstUpdateFile(const CUpdateCheck& check, const std::wstring& programVersion,
                             const std::wstring& updaterVersion)
{
    // From 2.1.7, 2.1.10 is a step of 3 and stays below the full setup, but 2.1.9 to 2.2.0 is
    // 20200 - 20109 = 91 and takes it. An older version gives a negative step.
    if (VersionNumber(check.m_strNewVersion) - VersionNumber(programVersion) > 3)
        return L"Folivo_Setup.exe";
    if (check.m_strNewUpdaterVersion != updaterVersion)
        return L"Freshwick.exe";
    return L"update.exe";
}

std::wstring NextUpdateFile(const std::wstring& finished)
{
    // The full setup and the update itself both end the chain.
    return finished == L"Freshwick.exe" ? L"update.exe" : L"";
}

std::wstring UpdateFileUrl(const std::wstring& siteAddress, const std::wstring& file)
{
    return siteAddress + L"/download/" + file;
}
