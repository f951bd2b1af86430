// App links of the local pages (`app:<command>@<parameter>`), the rule of which
// pages may use them, and the text helpers the web view needs to call the
// pages' script functions safely. Plain text functions, no window.
//
// Thread rules: all functions may be called from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folivo
{

// App command numbers of the local pages and the site's download-detail page.
enum AppCommand : int
{
    APP_LOGIN_FOR_UPLOAD = 1001,
    APP_CONFIRM_UPLOAD = 1002,
    APP_NAMED_COMMAND = 1003,
    APP_IMAGE = 1004,
};

struct AppLink
{
    int command = 0;
    std::wstring parameter;
};

// The link parsed when it starts with "app:" in any letter case: the command
// is the run of decimal digits after the prefix (0 when there is none), the
// parameter everything after the first "@", unchanged, or " " without an "@".
std::optional<AppLink> ParseAppLink(std::wstring_view url);

// Where a page came from decides whether its app links act: only our own pages
// under the program's `html` folder, and the configured site's pages over
// https (or over http when the configured site address is http), talk to the
// program. Any other page's app links are dropped.
struct TrustedOrigins
{
    std::wstring htmlFolder;  // absolute path of the program's html folder
    std::wstring siteAddress; // e.g. "https://www.example.com"; empty: no site
};
bool IsTrustedPage(std::wstring_view pageUrl, const TrustedOrigins& origins);

// The host of an http(s) address in lower case ("" when the text is no such
// address); the scheme in lower case comes back through `scheme`.
std::wstring UrlHost(std::wstring_view url, std::wstring* scheme = nullptr);

// The text as a JavaScript string literal (JSON string: quotes, backslash,
// control characters and the line separators escaped), so that no text from a
// reply or a setting can end the literal and run as script.
std::string JsStringLiteral(std::wstring_view text);
// "name(arg1,arg2)" with each argument a string literal.
std::string JsCall(std::string_view function, const std::vector<std::wstring>& args);

// Percent-encoding of a value put into an address (UTF-8, unreserved
// characters kept).
std::wstring UrlEncode(std::wstring_view value);

// The size text of the upload page: the length divided by 1000, fraction
// dropped, and "KB"; empty for a length of 0 (missing or empty file).
std::wstring UploadSizeText(unsigned long long length);

// The keys under which the pages receive their language texts:
// "0c0000e%d" (download-detail page) and "0c0000f%x" (upload page).
std::wstring DownDetailLangKey(int i);
std::wstring UploadLangKey(int i);

} // namespace folivo
