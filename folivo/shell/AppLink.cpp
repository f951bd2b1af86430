#include "folivo/shell/AppLink.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/fs/PathGuard.h"
#include "platform/text/TextParts.h"

#include <cstdio>

namespace folivo
{

std::optional<AppLink> ParseAppLink(std::wstring_view url)
{
    static constexpr std::wstring_view kPrefix = L"app:";
    if (!plat::StartsWithNoCase(url, kPrefix))
        return std::nullopt;
    const std::wstring_view rest = url.substr(kPrefix.size());
    AppLink link;
    size_t i = 0;
    long long value = 0;
    while (i < rest.size() && rest[i] >= L'0' && rest[i] <= L'9')
    {
        if (value < 100000000)
            value = value * 10 + (rest[i] - L'0');
        ++i;
    }
    link.command = static_cast<int>(value);
    const size_t at = rest.find(L'@');
    link.parameter = at == std::wstring_view::npos ? std::wstring(L" ") : std::wstring(rest.substr(at + 1));
    return link;
}

std::wstring UrlHost(std::wstring_view url, std::wstring* scheme)
{
    const size_t colon = url.find(L"://");
    if (colon == std::wstring_view::npos)
        return {};
    const std::wstring sch = plat::Lower(url.substr(0, colon));
    if (sch != L"http" && sch != L"https")
        return {};
    std::wstring_view rest = url.substr(colon + 3);
    rest = rest.substr(0, rest.find_first_of(L"/?#\\"));
    // user:password@ never names the host
    if (const size_t at = rest.rfind(L'@'); at != std::wstring_view::npos)
        rest = rest.substr(at + 1);
    if (scheme)
        *scheme = sch;
    return plat::Lower(rest);
}

bool IsTrustedPage(std::wstring_view pageUrl, const TrustedOrigins& origins)
{
    if (plat::IsFileUrl(pageUrl))
    {
        if (origins.htmlFolder.empty())
            return false;
        return plat::IsPathInsideFolder(plat::FileUrlToPath(pageUrl), origins.htmlFolder);
    }
    std::wstring scheme, siteScheme;
    const std::wstring host = UrlHost(pageUrl, &scheme);
    const std::wstring site = UrlHost(origins.siteAddress, &siteScheme);
    // Over https; plain http only when the configured site itself is plain
    // http (everything with it goes in the clear then, the login included).
    if (host.empty() || (scheme != L"https" && scheme != siteScheme))
        return false;
    return host == site;
}

std::string JsStringLiteral(std::wstring_view text)
{
    std::string out = "\"";
    for (const wchar_t c : text)
    {
        switch (c)
        {
        case L'"': out += "\\\""; break;
        case L'\\': out += "\\\\"; break;
        case L'\n': out += "\\n"; break;
        case L'\r': out += "\\r"; break;
        case L'\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x2028 || c == 0x2029 || c == L'<' || c == L'>')
            {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            }
            else
                out += plat::WideToUtf8(std::wstring_view(&c, 1));
        }
    }
    out += '"';
    return out;
}

std::string JsCall(std::string_view function, const std::vector<std::wstring>& args)
{
    std::string out(function);
    out += '(';
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (i)
            out += ',';
        out += JsStringLiteral(args[i]);
    }
    out += ')';
    return out;
}

std::wstring UrlEncode(std::wstring_view value)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::wstring out;
    for (const unsigned char b : plat::WideToUtf8(value))
    {
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
            b == '_' || b == '.' || b == '~')
            out += static_cast<wchar_t>(b);
        else
        {
            out += L'%';
            out += static_cast<wchar_t>(kHex[b >> 4]);
            out += static_cast<wchar_t>(kHex[b & 15]);
        }
    }
    return out;
}

std::wstring UploadSizeText(unsigned long long length)
{
    if (length == 0)
        return {};
    return std::to_wstring(length / 1000) + L"KB";
}

std::wstring DownDetailLangKey(int i)
{
    wchar_t buf[16];
    std::swprintf(buf, 16, L"0c0000e%d", i);
    return buf;
}

std::wstring UploadLangKey(int i)
{
    wchar_t buf[16];
    std::swprintf(buf, 16, L"0c0000f%x", static_cast<unsigned>(i));
    return buf;
}

} // namespace folivo
