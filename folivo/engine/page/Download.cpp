/*
 * Decides which sources of a page's pictures and style sheets may be fetched, and brings them to
 * disk. MakeDownloadItem checks a source and its destination and packs both into an item together
 * with the folders that the checks used. FetchDownload repeats the checks from the item alone,
 * then copies a local file or runs a libcurl transfer, whose callbacks share a Sink and a
 * TransferGuard on the caller's stack. FetchDownloads works through a list under one deadline and
 * one cancel function.
 */
#include "folivo/engine/page/Download.h"
#include "platform/fs/PathGuard.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Path.h"

#include "platform/html/WebFetch.h"
#include "platform/text/PercentEncode.h"
#include "platform/text/TextParts.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <cwctype>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace
{

// Only the text is lower-cased, so the prefix must be given in lower case.
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size() && plat::Lower(text.substr(0, prefix.size())) == prefix;
}

bool IsWebAddress(std::wstring_view address)
{
    return StartsWithNoCase(address, L"http://") || StartsWithNoCase(address, L"https://");
}

bool HasControlChar(std::wstring_view text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; });
}

// Passes a file address only when its path has no ".." segment and, once resolved, lies in one of
// the roots. An empty root is skipped and matches nothing. `local` may already be set when the
// answer is false, so it counts only after true.
bool LocalSourceAllowed(const std::wstring& address, const std::vector<std::wstring>& roots,
                        fs::path* local)
{
    if (roots.empty() || !plat::IsFileUrl(address))
        return false;
    std::wstring path = plat::FileUrlToPath(address);
    if (plat::HasDotDotSegment(path))
        return false;
    *local = plat::ToFsPath(path);
    for (const auto& root : roots)
        if (!root.empty() && plat::IsInsideResolved(*local, plat::ToFsPath(root)))
            return true;
    return false;
}

// Where a transfer writes: the file, the bytes it may still take, and the
// first bytes, by which the reply is judged a picture or not.
struct Sink
{
    // The file is borrowed from ReplaceFileWith for the length of one transfer. `room` starts at
    // maxBytes and only shrinks.
    FILE* file = nullptr;
    size_t room = 0;
    std::string head;
};

// The libcurl write callback: a return value other than the byte count offered ends the transfer
// with an error. With 100 bytes of room, a chunk of 60 leaves 40, and a next chunk of 50 is
// refused whole.
size_t WriteToFile(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (n > sink->room)
        return 0; // over the size limit: abort
    sink->room -= n;
    // The head may be filled by several chunks: 10 bytes and then 20 give 10 + 6. Sixteen bytes
    // cover the longest test in LooksLikePicture, which needs 12 for WebP.
    if (sink->head.size() < 16)
        sink->head.append(data, std::min(n, 16 - sink->head.size()));
    return fwrite(data, 1, n, sink->file) == n ? n : 0;
}

// Returns false so that a caller can set the reason and leave in one statement; `error` may be
// null.
bool Fail(std::wstring* error, const std::wstring& why)
{
    if (error)
        *error = why;
    return false;
}

struct TransferGuard
{
    const FetchOptions* options = nullptr;
};

// The libcurl progress callback: a result other than 0 aborts the transfer. An unset cancel
// function counts as not cancelled.
int CheckCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* guard = static_cast<TransferGuard*>(user);
    return guard->options->cancelled && guard->options->cancelled() ? 1 : 0;
}

bool PastDeadline(const FetchOptions& options)
{
    return options.deadline && std::chrono::steady_clock::now() >= *options.deadline;
}

bool IsCancelled(const FetchOptions& options)
{
    return options.cancelled && options.cancelled();
}

} // namespace

std::string HostOfAddress(const std::wstring& address)
{
    if (!IsWebAddress(address) || HasControlChar(address))
        return "";
    CURLU* url = curl_url();
    if (!url)
        return "";
    std::string host;
    char* part = nullptr;
    // CURLU_URLENCODE lets an address with blanks or other unencoded characters be parsed, and
    // CURLU_NON_SUPPORT_SCHEME accepts a scheme that the linked libcurl cannot transfer itself.
    if (curl_url_set(url, CURLUPART_URL, plat::WideToUtf8(address).c_str(),
                     CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_HOST, &part, 0) == CURLUE_OK && part)
    {
        // The string belongs to libcurl's allocator, so it is copied and then released with
        // curl_free.
        host = part;
        curl_free(part);
    }
    curl_url_cleanup(url);
    // An IPv6 host comes back in brackets: "[::1]" becomes "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    host = plat::LowerAscii(host);
    return host;
}

bool LooksLikePicture(std::string_view head)
{
    // substr stops at the end of the data, so a head shorter than the signature just compares
    // unequal.
    auto starts = [&](std::string_view magic) { return head.substr(0, magic.size()) == magic; };
    // Signatures with zero bytes carry their length, because a plain literal would end at its
    // first zero; the ICO one would then be empty and match everything.
    if (starts("\xFF\xD8\xFF") || starts("\x89PNG\r\n\x1A\n") || starts("GIF87a") ||
        starts("GIF89a") || starts("BM") || starts(std::string_view("\0\0\1\0", 4)) ||
        starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4)))
        return true;
    // Other formats, such as WAV, also begin with RIFF; bytes 8 to 11 tell which one it is.
    if (starts("RIFF") && head.size() >= 12 && head.substr(8, 4) == "WEBP")
        return true;
    // SVG: XML text, after an optional byte-order mark and blanks.
    std::string_view text = head;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' ||
                             text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    return text.substr(0, 4) == "<svg" || text.substr(0, 5) == "<?xml";
}

std::wstring CheckedExtension(std::wstring_view source, DownloadKind kind)
{
    static const wchar_t* const kPictures[] = {L".jpg",  L".jpeg", L".png", L".gif", L".bmp",
                                               L".webp", L".svg",  L".ico", L".tif", L".tiff"};
    std::wstring path(source.substr(0, source.find_first_of(L"?#")));
    size_t slash = path.find_last_of(L"/\\");
    size_t dot = path.rfind(L'.');
    std::wstring ext;
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        ext = plat::Lower(path.substr(dot));
    if (kind == DownloadKind::StyleSheet)
        return L".css";
    for (const wchar_t* known : kPictures)
        if (ext == known)
            return ext;
    return L".jpg";
}

std::optional<DownloadItem> MakeDownloadItem(const std::wstring& source,
                                             const std::wstring& targetFolder,
                                             const std::wstring& name,
                                             const std::vector<std::wstring>& localRoots)
{
    if (source.empty() || HasControlChar(source) || !plat::IsPlainFileName(name))
        return std::nullopt;
    DownloadItem item;
    item.address = source;
    item.targetFolder = plat::NormalizePath(targetFolder);
    item.destination = plat::JoinPath(item.targetFolder, name);
    if (!plat::IsPathInsideFolder(item.destination, item.targetFolder))
        return std::nullopt;
    if (IsWebAddress(source))
        return item;
    fs::path local;
    if (!LocalSourceAllowed(source, localRoots, &local))
        return std::nullopt;
    // The roots travel with the item so that FetchDownload can test the source again; a web item
    // leaves them empty.
    item.localRoots = localRoots;
    return item;
}

bool FetchDownload(const DownloadItem& item, const FetchOptions& options, std::wstring* error)
{
    if (HasControlChar(item.address))
        return Fail(error, L"address with a control character");
    if (!plat::IsPathInsideFolder(item.destination, item.targetFolder) ||
        !plat::IsPlainFileName(plat::FileName(item.destination)))
        return Fail(error, L"destination outside the target folder");
    const fs::path dest = plat::ToFsPath(item.destination);
    const fs::path folder = plat::ToFsPath(item.targetFolder);
    std::error_code ec;
    fs::create_directories(dest.parent_path(), ec);
    // A symbolic link inside the book folder must not lead the write out of it.
    if (!plat::IsInsideResolved(dest, folder) || fs::is_symlink(dest, ec))
        return Fail(error, L"destination outside the target folder");

    if (!IsWebAddress(item.address))
    {
        fs::path local;
        // Resolved anew at this point, since links on the disk may have changed after the item was
        // made.
        if (!LocalSourceAllowed(item.address, item.localRoots, &local))
            return Fail(error, L"local source outside the allowed folders");
        if (!fs::is_regular_file(local, ec))
            return Fail(error, L"no such file");
        if (!plat::ReplaceFileWithCopy(local, dest, &ec))
            return Fail(error, plat::Utf8ToWide(ec.message()));
        return true;
    }

    // Blanks and Chinese names are common in page addresses; the transfer
    // wants them percent-encoded (as UTF-8).
    const std::string url = plat::PercentEncodeNonAscii(item.address, " ");
    if (IsCancelled(options))
        return Fail(error, L"cancelled");
    long timeoutMs = options.timeoutSeconds * 1000;
    if (options.deadline)
    {
        // The transfer gets the shorter of its own limit and what is left of the shared one: 60
        // seconds with 1500 ms left gives 1500. Nothing left must stop here, because libcurl takes
        // a timeout of 0 as no limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              *options.deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return Fail(error, L"the time for fetching pictures is used up");
        timeoutMs = std::min<long>(timeoutMs, static_cast<long>(left));
    }
    // Written beside the destination and put in place whole, only once the
    // reply is known to be a picture (or a style sheet).
    std::wstring why;
    // The length test comes first because size() - 4 would wrap round on a shorter string.
    const bool styleSheet = plat::Lower(plat::FileName(item.destination)).size() >= 4 &&
                            plat::Lower(item.destination).compare(item.destination.size() - 4, 4,
                                                            L".css") == 0;
    const bool placed = plat::ReplaceFileWith(
        dest,
        [&](FILE* file)
        {
            CURL* curl = plat::html::NewWebGet(url, options.timeoutSeconds, options.caFile);
            if (!curl)
            {
                why = L"no transfer handle";
                return false;
            }
            // guard, local and sink are handed to libcurl by address or hook into the handle, so
            // they have to live until curl_easy_perform returns.
            TransferGuard guard;
            guard.options = &options;
            // The page's own host may be local (any of its ports); no other local address.
            plat::html::LocalAddressGuard local(options.pageHost);
            Sink sink{file, options.maxBytes, {}};
            // Makes an HTTP status of 400 or more fail the transfer instead of delivering the
            // error page as data.
            curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
            local.Apply(curl);
            // libcurl calls the progress function only while NOPROGRESS is off; without this line
            // a running transfer could not be cancelled.
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckCancelled);
            curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &guard);
            const CURLcode rc = curl_easy_perform(curl);
            // Released before the result is looked at, so that every return below leaves no handle
            // behind.
            curl_easy_cleanup(curl);
            if (rc != CURLE_OK)
            {
                why = local.Refused() ? std::wstring(L"the picture's host is on a local network")
                                      : plat::Utf8ToWide(curl_easy_strerror(rc));
                return false;
            }
            // A reply that is not a picture (an error page, a script, a page of
            // an internal site) is not kept.
            if (!styleSheet && !LooksLikePicture(sink.head))
            {
                why = L"the reply is not a picture";
                return false;
            }
            return true;
        },
        &ec);
    // An empty `why` means that the callback raised no objection and the file itself could not be
    // written or put in place.
    if (!placed)
        return Fail(error, why.empty() ? std::wstring(L"write failed") : why);
    return true;
}

int FetchDownloads(const std::vector<DownloadItem>& items, const FetchOptions& options)
{
    int done = 0;
    for (const auto& item : items)
    {
        // Asked before each item, so local copies stop too. A failed item is only left out of the
        // count, and the ones after it are still tried.
        if (PastDeadline(options) || IsCancelled(options))
            break;
        if (FetchDownload(item, options))
            done++;
    }
    return done;
}
