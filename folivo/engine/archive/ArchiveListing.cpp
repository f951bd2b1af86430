/*
 * Turns the text of a 7-Zip listing into entry records and draws conclusions from them: whether an
 * entry is acceptable, how large all of them are together, and which paths they may produce.
 * ParseListing comes first, as the other public functions work on the entries it fills. An entry's
 * type is pieced together from several listing fields, and IsFolderEntry and EntryRefusal share
 * that one judgement. No state is kept between calls; doubtful sizes count as the largest value
 * and malformed listings fail as a whole.
 */
#include "folivo/engine/archive/ArchiveListing.h"
#include "platform/fs/PathGuard.h"

#include "platform/process/ConsoleRunner.h"
#include "platform/text/Printable.h"

#include <set>

namespace engine::archive
{

namespace
{

// Compared with a whole line, so a longer or shorter row of dashes does not start the entries.
constexpr std::string_view kEntriesStart = "----------";

// The lines are views into `text`, which must outlive them. A final line break adds no empty line:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The segments of `path`, cut at "/" (and at "\" too when `backslash`), with
// empty and "." segments dropped.
std::vector<std::string_view> Segments(std::string_view path, bool backslash)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the last character so that the final segment is closed too. ".." is kept
    // like a name; "a//./b" gives "a" and "b".
    for (size_t i = 0; i <= path.size(); ++i)
    {
        if (i == path.size() || path[i] == '/' || (backslash && path[i] == '\\'))
        {
            const std::string_view part = path.substr(start, i - start);
            if (!part.empty() && part != ".")
                parts.push_back(part);
            start = i + 1;
        }
    }
    return parts;
}

// A Unix mode as 7za prints it: "drwxr-xr-x", "-rw-r--r--", "lrwxrwxrwx".
bool IsModeText(std::string_view token)
{
    if (token.size() != 10)
        return false;
    // The first character is left unchecked here, so that AddModeKind sees an unknown type letter
    // and marks the entry as other.
    for (char c : token.substr(1))
    {
        if (std::string_view("rwxsStT-").find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

std::vector<std::string_view> Tokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

// What the entry's type says, from its mode and its Windows attribute letters.
struct EntryKind
{
    bool folder = false;
    bool link = false;  // a symbolic link or a Windows reparse point
    bool other = false; // a device, pipe, socket or a type we do not know
};

// Only sets flags, never clears them, so the sources add up. `mode` must not be empty; the callers
// pass only tokens that IsModeText accepted.
void AddModeKind(std::string_view mode, EntryKind* kind)
{
    switch (mode.front())
    {
    case '-':
    // "0": the mode of a zip entry whose maker stored permissions without a
    // file type (common for zip tools on Unix); the entry's own folder flag
    // tells a folder from a file.
    case '0':
        break;
    case 'd':
        kind->folder = true;
        break;
    case 'l':
        kind->link = true;
        break;
    default:
        kind->other = true;
        break;
    }
}

// Any one source is enough to set a flag: a plain Folder field with the attributes "D drwxr-xr-x"
// is a folder, and an "l" mode makes a link whatever the letters say.
EntryKind KindOf(const ListedEntry& entry)
{
    EntryKind kind;
    kind.folder = entry.folder;
    for (std::string_view token : Tokens(entry.attributes))
    {
        if (IsModeText(token))
        {
            AddModeKind(token, &kind);
            continue;
        }
        // Windows attribute letters as 7-Zip prints them: D folder, d device,
        // L reparse point (a link or junction).
        for (char c : token)
        {
            if (c == 'D')
                kind.folder = true;
            else if (c == 'L')
                kind.link = true;
            else if (c == 'd')
                kind.other = true;
        }
    }
    // Stricter than for the attributes: a token here that is not a mode text marks the entry as
    // other, while unknown attribute letters are ignored.
    for (std::string_view token : Tokens(entry.mode))
    {
        if (IsModeText(token))
            AddModeKind(token, &kind);
        else
            kind.other = true;
    }
    return kind;
}

// An empty size is 0; one that is not a plain decimal number, or is too large, becomes the
// maximum, so it can never pass for a small one.
unsigned long long SizeValue(std::string_view text)
{
    constexpr unsigned long long kMax = ~0ULL;
    if (text.empty())
        return 0;
    unsigned long long value = 0;
    for (char c : text)
    {
        // Checked before multiplying, with room for a 9: 1844674407370955160 may still take any
        // digit, and one more than that gives the maximum.
        if (c < '0' || c > '9' || value > (kMax - 9) / 10)
            return kMax;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

std::wstring Quoted(const std::string& path)
{
    return L"“" + plat::PrintableText(plat::ConsoleTextToWide(path)) + L"”";
}

// C0 or DEL: names of files never hold one, and a terminal acts on them.
bool HasControlByte(std::string_view path)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
    // non-ASCII name would count as holding a control byte.
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

} // namespace

// False means the listing broke the expected form; `entries` may then hold the part read so far
// and must not be used. A listing with nothing after the separator succeeds with no entries.
bool ParseListing(std::string_view text, std::vector<ListedEntry>* entries)
{
    entries->clear();
    const std::vector<std::string_view> lines = SplitLines(text);
    size_t i = 0;
    while (i < lines.size() && lines[i] != kEntriesStart)
        ++i;
    if (i == lines.size())
        return false;

    bool inEntry = false;
    // The keys seen in the current entry, as views into `text`.
    std::set<std::string_view> keys;
    for (++i; i < lines.size(); ++i)
    {
        const std::string_view line = lines[i];
        if (line.empty())
        {
            inEntry = false;
            continue;
        }
        std::string_view key;
        std::string_view value;
        // The first " = " divides the line, so "Path = a = b" keeps "a = b" as its path.
        if (const size_t eq = line.find(" = "); eq != std::string_view::npos)
        {
            key = line.substr(0, eq);
            value = line.substr(eq + 3);
        }
        else if (line.size() > 2 && line.substr(line.size() - 2) == " =")
        {
            key = line.substr(0, line.size() - 2);
        }
        else
        {
            return false;
        }
        if (!inEntry)
        {
            // Every entry begins with its path.
            if (key != "Path")
                return false;
            entries->emplace_back();
            keys.clear();
            inEntry = true;
        }
        // A repeated key, even one not used below, fails the listing; otherwise a second Path
        // could replace the first unnoticed.
        if (!keys.insert(key).second)
            return false;

        ListedEntry& entry = entries->back();
        if (key == "Path")
            entry.path = value;
        else if (key == "Folder")
            entry.folder = value == "+";
        else if (key == "Attributes")
            entry.attributes = value;
        else if (key == "Mode")
            entry.mode = value;
        else if (key == "Symbolic Link" || key == "Link")
            entry.symbolicLink = value;
        else if (key == "Hard Link")
            entry.hardLink = value;
        else if (key == "Size")
            entry.size = SizeValue(value);
    }
    return true;
}

bool IsFolderEntry(const ListedEntry& entry)
{
    return KindOf(entry).folder;
}

// Returns the text of the first reason found, or nullopt when none applies. The name is tested
// before the type, so a link with a control character is reported for its name.
std::optional<std::wstring> EntryRefusal(const ListedEntry& entry)
{
    if (entry.lineFeedInName)
        return L"条目" + Quoted(entry.path) + L"的名称含有换行符（7-Zip 显示为“_”）";
    if (HasControlByte(entry.path))
        return L"条目" + Quoted(entry.path) + L"的名称含有控制字符";
    if (!plat::IsSafeRelativePath(std::string_view(entry.path)))
        return L"条目" + Quoted(entry.path) + L"的路径是绝对路径或含有“..”";
    const EntryKind kind = KindOf(entry);
    if (kind.link || !entry.symbolicLink.empty() || !entry.hardLink.empty())
        return L"条目" + Quoted(entry.path) + L"是链接";
    // A path without segments, such as ".", names nothing by itself and passes only for a folder.
    if (kind.other || (Segments(entry.path, true).empty() && !kind.folder))
        return L"条目" + Quoted(entry.path) + L"不是普通文件或文件夹";
    return std::nullopt;
}

// Stops at the maximum instead of wrapping round to a small total; one entry of unreadable size is
// enough to reach it.
unsigned long long TotalUnpackedSize(const std::vector<ListedEntry>& entries)
{
    unsigned long long total = 0;
    for (const ListedEntry& entry : entries)
        total = entry.size > ~0ULL - total ? ~0ULL : total + entry.size;
    return total;
}

// Holds each entry and all its parent folders, read both with "\" as part of a name and as a
// separator. "a\b/c" gives "a\b" and "a\b/c", then "a", "a/b" and "a/b/c".
std::set<std::string> ExpectedUnpackedPaths(const std::vector<ListedEntry>& entries)
{
    std::set<std::string> paths;
    for (const ListedEntry& entry : entries)
    {
        for (bool backslash : {false, true})
        {
            std::string joined;
            for (std::string_view part : Segments(entry.path, backslash))
            {
                if (!joined.empty())
                    joined += '/';
                joined += part;
                paths.insert(joined);
            }
        }
    }
    return paths;
}

} // namespace engine::archive
