/*
 * Sends one cover picture in a blocking libcurl request. UploadCoverPicture first settles whether
 * there is anything to send, then tests the file, the address and the cookie value, and only then
 * creates curl objects, so the early returns have nothing to free. After that the code runs
 * straight to one clean-up at the end.
 */
#include "folivo/site/CoverUpload.h"

#include <curl/curl.h>

#include <filesystem>
#include <mutex>

#include "folivo/site/ConsoleTransfer.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"

namespace
{

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

bool IsHttpAddress(const std::wstring& address, const std::wstring& siteAddress)
{
    const auto startsWith = [](const std::wstring& text, const wchar_t* prefix)
    {
        const std::wstring lower = plat::Lower(text.substr(0, 8));
        return lower.rfind(prefix, 0) == 0;
    };
    if (!startsWith(address, L"http://") && !startsWith(address, L"https://"))
        return false;
    // Over plain http the session cookie would travel readable; an https cover address on an http
    // site passes.
    if (startsWith(siteAddress, L"https://") && !startsWith(address, L"https://"))
        return false;
    return xfer::IsTransferAddress(address, siteAddress);
}

bool IsCookieValue(const std::wstring& value)
{
    // Only printable ASCII without separators passes: a line break would start another header and
    // ";" another cookie. An empty value passes here, but the caller has returned by then.
    for (wchar_t c : value)
        if (c <= 0x20 || c >= 0x7F || c == L';' || c == L',' || c == L'"' || c == L'\\')
            return false;
    return true;
}

} // namespace

bool UploadCoverPicture(const CoverUploadInput& input)
{
    if (input.cover_path.empty() || input.seq_id.empty() || input.session_id.empty())
        return true;
    std::error_code ec;
    const std::filesystem::path cover = plat::ToFsPath(input.cover_path);
    const auto size = std::filesystem::file_size(cover, ec);
    if (ec || size == 0 || size > static_cast<unsigned long long>(kMaxCoverBytes))
        return false;
    if (!IsHttpAddress(input.cover_url, input.site_address) || !IsCookieValue(input.session_id))
        return false;

    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    const std::string cookie = "Cookie: JSESSIONID=" + plat::WideToUtf8(input.session_id);
    curl_slist* headers = curl_slist_append(nullptr, cookie.c_str());
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "book_id");
    const std::string id = plat::WideToUtf8(input.seq_id);
    curl_mime_data(part, id.c_str(), CURL_ZERO_TERMINATED);
    part = curl_mime_addpart(form);
    curl_mime_name(part, "picture");
    const std::string path = cover.string();
    // libcurl reads the file's content during the transfer; the result of this set-up is kept and
    // checked before the request runs.
    const CURLcode fileSet = curl_mime_filedata(part, path.c_str());

    const std::string url = plat::WideToUtf8(input.cover_url);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The transfer thread waits for this: it must not hang on a silent site.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    // Drops the answer's body, which libcurl would otherwise print to standard output; returning a
    // smaller count would abort the transfer.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION,
                     +[](char*, size_t size, size_t count, void*) { return size * count; });

    bool ok = false;
    long status = 0;
    // Redirects are not followed by default, so a 302 ends here as a failure.
    if (fileSet == CURLE_OK && curl_easy_perform(curl) == CURLE_OK &&
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK)
        ok = status == 200;

    // The handle refers to the form and the headers, so it goes first.
    curl_easy_cleanup(curl);
    curl_mime_free(form);
    curl_slist_free_all(headers);
    return ok;
}
