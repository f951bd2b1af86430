// Pictures and style sheets that a page job wants in a book folder. A job does
// not build command lines from page content: it returns DownloadItems, and
// FetchDownload fetches each one in-process (libcurl for http/https, a file
// copy for a local file), checking again that the source is allowed and that
// the file it writes lies inside the item's target folder.
//
// Thread rules: any thread; items are plain values.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DownloadItem
{
    std::wstring address;      // http:// or https:// address, or file:/// of a local file
    std::wstring destination;  // absolute path of the file to write
    std::wstring targetFolder; // the destination lies inside this folder
    // Folders a local source must lie in (after symbolic links are followed);
    // empty means that no local source is allowed.
    std::vector<std::wstring> localRoots;

    bool operator==(const DownloadItem&) const = default;
};

enum class DownloadKind
{
    Picture,
    StyleSheet,
};

// The extension of a generated name: the source's extension (of its path,
// without query or fragment), lower-cased, when it is one of the known picture
// (or style-sheet) extensions; else ".jpg" for a picture and ".css" for a style
// sheet. Always begins with ".".
std::wstring CheckedExtension(std::wstring_view source, DownloadKind kind);

// An item for `source` going to `targetFolder`/`name`, or nothing when the
// source may not be fetched: only http and https addresses, and file: addresses
// when `localRoots` is not empty and the file lies in one of them; never a
// source with a line break; `name` must be a plain file name.
std::optional<DownloadItem> MakeDownloadItem(const std::wstring& source,
                                             const std::wstring& targetFolder,
                                             const std::wstring& name,
                                             const std::vector<std::wstring>& localRoots);

struct FetchOptions
{
    long timeoutSeconds = 60; // one transfer
    size_t maxBytes = 64 * 1024 * 1024;
    std::string caFile; // extra trusted certificates (PEM), or ""
    // All the transfers of one walk over the catalogue together (the engine
    // turns it into `deadline`).
    long walkSeconds = 600;
    // No transfer runs past this point; unset: no shared limit.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // Asked while a transfer runs (on the fetching thread); true ends it and
    // the fetches after it.
    std::function<bool()> cancelled;
    // The host of the page the pictures belong to (as HostOfAddress gives it),
    // or "". Web pictures are fetched only from hosts on the public internet:
    // an address in a loopback, link-local, private or otherwise local range is
    // refused, unless it is one of this host's own addresses.
    std::string pageHost;
};

// The host part of an http or https address ("example.org", "127.0.0.1",
// "::1"), lower-cased, or "" for anything else.
std::string HostOfAddress(const std::wstring& address);

// True when the first bytes of a file (at least the first 12 when it has them)
// are those of a picture format that pages use: JPEG, PNG, GIF, BMP, WebP,
// ICO, TIFF or SVG.
bool LooksLikePicture(std::string_view head);

// Fetches one item; false (with a reason in `error`) when the item breaks a
// rule or the transfer fails. A failed fetch leaves no file behind. A web
// source must come from an allowed host (see FetchOptions::pageHost) and, for
// a destination that is not a style sheet (".css"), must be a picture by its
// first bytes.
bool FetchDownload(const DownloadItem& item, const FetchOptions& options,
                   std::wstring* error = nullptr);
// Fetches every item in order, until the deadline passes or the fetch is
// cancelled; returns how many were fetched.
int FetchDownloads(const std::vector<DownloadItem>& items, const FetchOptions& options);
