#include "folivo/site/UpdateCheck.h"

#include "folivo/site/SiteClient.h"

namespace
{

// The language texts of the messages, with the built-in texts that stand in
// when the language file has none.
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
    // The program cannot update itself here: it says so instead of offering
    // a download.
    check.message = WithLineBreaks(L"新版本软件已发布" + description.version +
                                   L"，请通过软件包或安装程序更新到新版本。更新：\r\n" +
                                   description.file_remark);
    return check;
}

std::wstring UpdateHelpUrl(const std::wstring& siteAddress)
{
    return siteAddress + L"/service/faq.htm#way_update";
}
