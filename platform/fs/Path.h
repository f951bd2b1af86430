// Paths as the rest of the system writes them: wide text in which `\` and `/`
// both separate (much of the calling code builds paths with backslashes), and
// `file:///` addresses of local files.
//
// Names on disk are UTF-8. Functions here work on the text only and touch no
// file, except that a relative path given to PathToFileUrl is taken against the
// program folder.
//
// Thread rules: all functions may be called from any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace plat
{

// Every `\` becomes `/`; nothing else changes.
std::wstring ToForwardSlashes(std::wstring_view path);

// `\` becomes `/`, runs of separators become one, and "." segments go
// (".//chm//" gives "chm/", "/a/./b" gives "/a/b"). ".." is kept: resolving it
// on the text alone would be wrong across symbolic links. A trailing separator
// is kept, since callers use it to mean "a folder". "." alone stays ".".
std::wstring NormalizePath(std::wstring_view path);

// `base` and `rest` joined by exactly one separator, then normalised. `rest` is
// appended even when it begins with a separator (callers append pieces such as
// "\current_data\" to a folder); use InProgramDir to resolve a path that may be
// absolute.
std::wstring JoinPath(std::wstring_view base, std::wstring_view rest);

// True when the path begins with a separator (`\` or `/`).
bool IsAbsolutePath(std::wstring_view path);

// The folder part: everything before the last separator, with trailing
// separators dropped first ("a/b/c.htm" and "a/b/c/" give "a/b"; "/c" gives "/";
// "c.htm" gives ""). The result uses `/`.
std::wstring ParentFolder(std::wstring_view path);

// The text after the last separator ("a\b.htm" gives "b.htm"; "a/" gives "").
std::wstring FileName(std::wstring_view path);

// True when `name` may be joined to a folder as one file name there and stays
// in it: not empty, not "." or "..", no "/" or "\\", and no control character
// (C0, DEL or C1), which could cut a line of a list file or mislead a reader.
// The one check for every name that comes from outside (a book's settings,
// an archive, an address, the site).
bool IsPlainFileName(std::wstring_view name);

// The most bytes the UTF-8 form of one file name may take on disk.
constexpr size_t kMaxFileNameBytes = 255;
// `name` cut after its last whole character that keeps its UTF-8 form within
// `maxBytes` bytes.
std::wstring CutToUtf8Bytes(std::wstring_view name, size_t maxBytes);

// The file name's text from its last "." on, the "." included; empty when the
// file name has no ".". As on Windows, ".profile" is all extension.
std::wstring FileExtension(std::wstring_view path);

// True when the file's extension equals `extension` (with or without its
// leading "."), ignoring ASCII case: HasExtension(L"A.HTM", L"htm"). An empty
// `extension` matches a file without one.
bool HasExtension(std::wstring_view path, std::wstring_view extension);

// Wide path text to a filesystem path (UTF-8 on disk), `\` taken as `/`.
std::filesystem::path ToFsPath(std::wstring_view path);
// A filesystem path to wide text. A name that is not valid UTF-8 (such as one
// unpacked from an old archive) is read as GBK rather than lost.
std::wstring FromFsPath(const std::filesystem::path& path);

// The `file:///` address of a path. The path is normalised; a relative path is
// taken against the program folder. ASCII characters that cannot stand in an
// address, or that would change its meaning (space, %, #, ?, quotes, brackets,
// braces and the like) are percent-encoded as UTF-8; other characters, Chinese
// names included, are kept as they are.
std::wstring PathToFileUrl(std::wstring_view path);

// True when the text begins with "file:" (any case).
bool IsFileUrl(std::wstring_view text);

// The local path of a `file:` address: accepts "file:///p", "file://p",
// "file:/p", "file://localhost/p" and backslashes anywhere; percent-escapes are
// decoded (as UTF-8, else GBK); a query or fragment is dropped. The result is
// absolute and normalised. Text that is not a `file:` address is returned
// normalised and otherwise unchanged.
std::wstring FileUrlToPath(std::wstring_view url);

} // namespace plat
