/*
 * Works on paths as wide text, with NormalizePath producing the common form: "/" between segments,
 * no empty or "." segments. JoinPath and the two file address functions pass their results through
 * it, so pieces may be glued together loosely first. ToFsPath and FromFsPath are the crossing
 * points between this text and the byte names the file system uses. The functions share no state,
 * and apart from asking for the program folder they compute from their arguments alone.
 */
#include "platform/fs/Path.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "platform/text/PercentDecode.h"

#include <vector>

namespace plat
{
namespace
{

bool IsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

wchar_t AsciiLower(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        if (AsciiLower(text[i]) != AsciiLower(prefix[i]))
            return false;
    }
    return true;
}

// ASCII characters that a file address cannot carry as they are: controls and
// space, the escape character itself, the delimiters of a query or fragment,
// and characters that are unsafe in addresses or that tools such as curl read
// as patterns ([ ] { }).
bool MustEscape(wchar_t c)
{
    if (c < 0x20 || c == 0x7F)
        return true;
    switch (c)
    {
    case L' ':
    case L'"':
    case L'#':
    case L'%':
    case L'<':
    case L'>':
    case L'?':
    case L'[':
    case L']':
    case L'^':
    case L'`':
    case L'{':
    case L'|':
    case L'}':
        return true;
    default:
        return false;
    }
}

} // namespace

std::wstring ToForwardSlashes(std::wstring_view path)
{
    std::wstring out(path);
    for (wchar_t& c : out)
    {
        if (c == L'\\')
            c = L'/';
    }
    return out;
}

std::wstring NormalizePath(std::wstring_view path)
{
    if (path.empty())
        return std::wstring();
    const bool absolute = IsSeparator(path.front());
    // A final "/." also names a folder, so "a/." becomes "a/"; a lone "." does not count as
    // trailing.
    const bool trailing = IsSeparator(path.back()) || (path.size() >= 2 && path.back() == L'.' &&
                                                       IsSeparator(path[path.size() - 2]));

    std::vector<std::wstring_view> segments;
    size_t start = 0;
    // The bound includes path.size(), where substr gives a valid empty piece. "a//b" yields "a",
    // "" and "b", and dropping the empty one merges the separators.
    while (start <= path.size())
    {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        std::wstring_view segment = path.substr(start, end - start);
        if (!segment.empty() && segment != L".")
            segments.push_back(segment);
        start = end + 1;
    }

    std::wstring out;
    if (absolute)
        out = L"/";
    for (size_t i = 0; i < segments.size(); ++i)
    {
        if (i > 0)
            out += L'/';
        out += segments[i];
    }
    // Returns before the trailing separator is added, so "//" gives "/" rather than a doubled one,
    // and "./" gives ".".
    if (segments.empty())
        return absolute ? out : std::wstring(L".");
    if (trailing)
        out += L'/';
    return out;
}

std::wstring JoinPath(std::wstring_view base, std::wstring_view rest)
{
    // Without this case, the separator added below would turn a relative rest into an absolute
    // path.
    if (base.empty())
        return NormalizePath(rest);
    if (rest.empty())
        return NormalizePath(base);
    // Surplus separators do no harm, since normalising merges them: "a/" and "\b" give "a/b".
    std::wstring joined(base);
    joined += L'/';
    joined += rest;
    return NormalizePath(joined);
}

bool IsAbsolutePath(std::wstring_view path)
{
    return !path.empty() && IsSeparator(path.front());
}

std::wstring ParentFolder(std::wstring_view path)
{
    size_t end = path.size();
    // Stops at one character so that a path of nothing but separators keeps its root.
    while (end > 1 && IsSeparator(path[end - 1]))
        --end;
    std::wstring_view trimmed = path.substr(0, end);
    size_t cut = trimmed.find_last_of(L"/\\");
    if (cut == std::wstring_view::npos)
        return std::wstring();
    // Drop the separators before the name too; keep the root.
    size_t folderEnd = cut;
    // For "a//b" the cut is at 2, and stepping back over the separator at 1 leaves "a".
    while (folderEnd > 0 && IsSeparator(trimmed[folderEnd - 1]))
        --folderEnd;
    if (folderEnd == 0)
        return L"/";
    return ToForwardSlashes(trimmed.substr(0, folderEnd));
}

std::wstring FileName(std::wstring_view path)
{
    size_t cut = path.find_last_of(L"/\\");
    return std::wstring(cut == std::wstring_view::npos ? path : path.substr(cut + 1));
}

bool IsPlainFileName(std::wstring_view name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name)
        if (c == L'/' || c == L'\\' || c < 0x20 || (c >= 0x7F && c < 0xA0))
            return false;
    return true;
}

// Adds up the UTF-8 length one character at a time and stops before the one that goes over. With
// maxBytes 4 and two characters of three bytes each, the sum goes 3, then 6, so one is kept.
std::wstring CutToUtf8Bytes(std::wstring_view name, size_t maxBytes)
{
    size_t bytes = 0;
    size_t keep = 0;
    for (; keep < name.size(); ++keep)
    {
        bytes += Utf8Length(name.substr(keep, 1));
        if (bytes > maxBytes)
            break;
    }
    return std::wstring(name.substr(0, keep));
}

std::wstring FileExtension(std::wstring_view path)
{
    std::wstring name = FileName(path);
    // Searches the file name alone, so a dot in a folder does not count: "a.b/c" has no extension,
    // and "x.tar.gz" has ".gz".
    size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

bool HasExtension(std::wstring_view path, std::wstring_view extension)
{
    std::wstring have = FileExtension(path);
    std::wstring_view haveView = have;
    std::wstring_view want = extension;
    if (!haveView.empty())
        haveView.remove_prefix(1);
    if (!want.empty() && want.front() == L'.')
        want.remove_prefix(1);
    // Equal sizes turn the prefix test into a full comparison. A name ending in "." has nothing
    // after its dot and so matches an empty extension as well.
    return haveView.size() == want.size() && StartsWithNoCase(haveView, want);
}

std::filesystem::path ToFsPath(std::wstring_view path)
{
    return std::filesystem::path(WideToUtf8(ToForwardSlashes(path)));
}

std::wstring FromFsPath(const std::filesystem::path& path)
{
    return DecodeUtf8OrGbk(path.native());
}

std::wstring PathToFileUrl(std::wstring_view path)
{
    // An empty path stays empty here, is not absolute, and so ends up as the address of the
    // program folder.
    std::wstring absolute = NormalizePath(path);
    if (!IsAbsolutePath(absolute))
        absolute = JoinPath(FromFsPath(ProgramDir()), absolute);

    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring url = L"file://";
    for (wchar_t c : absolute)
    {
        // The limit of 0x80 means two hex digits are enough: a space, 0x20, becomes "%20", and "%"
        // becomes "%25", so a name that already holds "%20" survives decoding.
        if (c < 0x80 && MustEscape(c))
        {
            url += L'%';
            url += kHex[(c >> 4) & 0xF];
            url += kHex[c & 0xF];
        }
        else
        {
            url += c;
        }
    }
    return url;
}

bool IsFileUrl(std::wstring_view text)
{
    return StartsWithNoCase(text, L"file:");
}

std::wstring FileUrlToPath(std::wstring_view url)
{
    if (!IsFileUrl(url))
        return NormalizePath(url);
    std::wstring rest = ToForwardSlashes(url.substr(5));
    // Must be cut before decoding: an escaped "%23" in a name turns into "#" later and must not be
    // taken for a fragment.
    size_t end = rest.find_first_of(L"?#");
    if (end != std::wstring::npos)
        rest.erase(end);
    // Erases 11 of the 12 matched characters, keeping the last "/" as the root of the path.
    if (StartsWithNoCase(rest, L"//localhost/"))
        rest.erase(0, 11);
    std::wstring path = PercentDecodeBytes(rest);
    if (!IsAbsolutePath(path))
        path.insert(path.begin(), L'/');
    return NormalizePath(path);
}

} // namespace plat
