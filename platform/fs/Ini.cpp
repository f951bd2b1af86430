/*
 * Reads and writes single values of INI-style text files by going through the whole file on each
 * call, with nothing cached in between. A call resolves the path, loads the bytes, has Decode turn
 * them into wide lines, and lets ParseLine classify one line after another until the section and
 * key are found. Reading copies the value out; writing changes or adds lines in the decoded list,
 * and Encode turns the list back into bytes that replace the file. Writers hold g_writeMutex from
 * path resolution to replacement, while readers take no lock and depend on the file being swapped
 * in one step.
 */
#include "platform/fs/Ini.h"

#include "platform/fs/AtomicFile.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"
#include "platform/fs/RegularFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace plat
{
namespace
{

constexpr std::wstring_view kIniBlanks = L" \t";

// Serialises the read-modify-write of WriteProfileString within the process, so
// that two threads writing different keys of one file both land.
std::mutex g_writeMutex;

// A decoded file: the lines without their ends, plus what Encode needs to restore the outer form.
// Decode leaves utf8Mark false for UTF-16 input, so such a file is written back as UTF-8 without a
// mark.
struct IniText
{
    std::vector<std::wstring> lines;
    bool utf8Mark = false;
    bool crlf = false;
};

enum class LineKind
{
    Other,
    Section,
    Key,
};

// Both views point into the line given to ParseLine, so they must not outlive it or be used after
// that line changes.
struct ParsedLine
{
    LineKind kind = LineKind::Other;
    std::wstring_view name;
    std::wstring_view value;
};

// Folds A to Z by hand, so the result does not depend on the locale; letters outside ASCII must
// match exactly.
bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        wchar_t x = a[i];
        wchar_t y = b[i];
        if (x >= L'A' && x <= L'Z')
            x = static_cast<wchar_t>(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z')
            y = static_cast<wchar_t>(y - L'A' + L'a');
        if (x != y)
            return false;
    }
    return true;
}

// Splits at the first "=", so " path = a=b " gives the name "path" and the value "a=b". Text with
// no "=" stays Other, which lookups skip and writes keep as it is.
ParsedLine ParseLine(std::wstring_view line)
{
    ParsedLine parsed;
    std::wstring_view text = TrimView(line, kIniBlanks);
    if (text.empty() || text.front() == L';')
        return parsed;
    if (text.front() == L'[')
    {
        text.remove_prefix(1);
        size_t close = text.find(L']');
        parsed.kind = LineKind::Section;
        // Without a "]", close is npos and substr takes all that is left, so "[main" still opens
        // the section "main". Text after the "]" is ignored.
        parsed.name = TrimView(text.substr(0, close), kIniBlanks);
        return parsed;
    }
    size_t equals = text.find(L'=');
    if (equals == std::wstring_view::npos)
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.name = TrimView(text.substr(0, equals), kIniBlanks);
    parsed.value = TrimView(text.substr(equals + 1), kIniBlanks);
    return parsed;
}

// Splits at CR LF, LF or a lone CR; tells whether the first line end was CR LF.
template <typename Char>
std::vector<std::basic_string_view<Char>> SplitLines(std::basic_string_view<Char> text, bool& crlf)
{
    // The views point into the caller's text, which must stay alive while they are used.
    std::vector<std::basic_string_view<Char>> lines;
    bool first = true;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != Char('\n') && text[i] != Char('\r'))
            continue;
        lines.push_back(text.substr(start, i - start));
        // Looking ahead keeps CR LF as one end: "a\r\nb\rc" gives the lines a, b and c, and crlf
        // becomes true because of the first end alone.
        bool pair = text[i] == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n');
        if (first)
            crlf = pair;
        first = false;
        if (pair)
            ++i;
        start = i + 1;
    }
    // Adds a last line that has no line end. Text that does end with one gets no extra empty line,
    // so repeated writes do not make the file grow.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

IniText Decode(const std::string& bytes)
{
    IniText text;
    std::string_view view = bytes;
    bool littleEndian = view.starts_with("\xFF\xFE");
    if (littleEndian || view.starts_with("\xFE\xFF"))
    {
        // Held in a named variable because the views from SplitLines point into it during the
        // loop.
        std::wstring wide = Utf16BytesToWide(view.substr(2), !littleEndian);
        for (std::wstring_view line : SplitLines<wchar_t>(wide, text.crlf))
            text.lines.emplace_back(line);
        return text;
    }
    if (view.starts_with("\xEF\xBB\xBF"))
    {
        text.utf8Mark = true;
        view.remove_prefix(3);
    }
    // Line by line: a file that was once written in GBK and later had a UTF-8
    // line added by hand still reads right.
    for (std::string_view line : SplitLines<char>(view, text.crlf))
        text.lines.push_back(DecodeUtf8OrGbk(line));
    return text;
}

// nullopt when the file is missing or cannot be read.
std::optional<std::string> ReadBytes(const fs::path& file)
{
    std::string bytes;
    if (!ReadRegularFile(file, plat::kNoSizeLimit, bytes))
        return std::nullopt;
    return bytes;
}

fs::path Resolve(const fs::path& file)
{
    fs::path path = file.is_relative() ? ProgramDir() / file : file;
    // Write through a link to the file it names rather than replacing the link.
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec)))
    {
        // If resolving fails, as with a loop of links, the path is kept as it was.
        fs::path target = fs::weakly_canonical(path, ec);
        if (!ec)
            path = target;
    }
    return path;
}

// Writes `bytes` in place of `target`: no reader, and no crash, ever sees half a file.
bool ReplaceFile(const fs::path& target, const std::string& bytes)
{
    return ReplaceFileContent(target, bytes);
}

// Puts an end after every line, so a last line that had none gains one. The same end is used
// throughout, which evens out a file with mixed ends.
std::string Encode(const IniText& text)
{
    std::string bytes;
    if (text.utf8Mark)
        bytes = "\xEF\xBB\xBF";
    const char* end = text.crlf ? "\r\n" : "\n";
    for (const std::wstring& line : text.lines)
    {
        bytes += WideToUtf8(line);
        bytes += end;
    }
    return bytes;
}

bool HasLineBreak(std::wstring_view text)
{
    return text.find_first_of(L"\r\n") != std::wstring_view::npos;
}

} // namespace

std::wstring GetProfileString(std::wstring_view section, std::wstring_view key,
                              std::wstring_view defaultValue, size_t maxChars, const fs::path& file)
{
    // Must come first: with 0, the maxChars - 1 below would wrap round to a huge number and
    // nothing would be cut.
    if (maxChars == 0)
        return std::wstring();
    std::wstring value(defaultValue);
    // ParseLine trims the names it finds, so the caller's names must be trimmed too or they could
    // not match.
    section = TrimView(section, kIniBlanks);
    key = TrimView(key, kIniBlanks);

    if (std::optional<std::string> bytes = ReadBytes(Resolve(file)))
    {
        IniText text = Decode(*bytes);
        bool inSection = false;
        bool seenSection = false;
        for (const std::wstring& line : text.lines)
        {
            ParsedLine parsed = ParseLine(line);
            if (parsed.kind == LineKind::Section)
            {
                // Only the first section of the name counts.
                if (seenSection)
                    break;
                inSection = EqualNoCase(parsed.name, section);
                // Once this is true, the next section header of whatever name ends the scan, and
                // the default stands if no key matched.
                seenSection = inSection;
            }
            else if (parsed.kind == LineKind::Key && inSection && EqualNoCase(parsed.name, key))
            {
                value = parsed.value;
                break;
            }
        }
    }
    // Leaves room for the terminator a caller's buffer would need: with maxChars 4, "hello" comes
    // back as "hel".
    if (value.size() > maxChars - 1)
        value.resize(maxChars - 1);
    return value;
}

bool WriteProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view value,
                        const fs::path& file)
{
    section = TrimView(section, kIniBlanks);
    key = TrimView(key, kIniBlanks);
    // Refuses names that ParseLine would read back differently: a key starting with "[" would turn
    // into a section line, one starting with ";" into a comment, and a "=" inside it would end the
    // name early.
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        section.find(L']') != std::wstring_view::npos ||
        key.find(L'=') != std::wstring_view::npos || key.front() == L'[' || key.front() == L';')
        return false;

    // Replaced character by character, so a CR LF becomes two blanks. Blanks at either end are
    // stored but trimmed off again on reading.
    std::wstring cleanValue(value);
    for (wchar_t& c : cleanValue)
    {
        if (c == L'\r' || c == L'\n')
            c = L' ';
    }
    std::wstring newLine = std::wstring(key) + L'=' + cleanValue;

    // Taken before the file is read: with a later lock, two writers could start from the same old
    // content and the second would drop the first one's key.
    std::lock_guard<std::mutex> lock(g_writeMutex);
    const fs::path path = Resolve(file);

    IniText text;
    std::error_code ec;
    // Asks about the name itself without following a link, so a dangling link counts as present,
    // fails to read and is left alone.
    if (fs::exists(fs::symlink_status(path, ec)))
    {
        std::optional<std::string> bytes = ReadBytes(path);
        if (!bytes)
            return false; // there, but not readable: never replace what we cannot keep
        text = Decode(*bytes);
    }

    std::optional<size_t> sectionLine;
    std::optional<size_t> keyLine;
    size_t lastKey = 0; // a new key goes after the section's last key, before
                        // blank lines and comments that lead into the next section
    for (size_t i = 0; i < text.lines.size(); ++i)
    {
        ParsedLine parsed = ParseLine(text.lines[i]);
        if (parsed.kind == LineKind::Section)
        {
            if (sectionLine)
                break;
            if (EqualNoCase(parsed.name, section))
            {
                sectionLine = i;
                // In a section without keys, the new key goes directly below the header.
                lastKey = i;
            }
            continue;
        }
        if (!sectionLine)
            continue;
        if (parsed.kind != LineKind::Key)
            continue;
        lastKey = i;
        if (EqualNoCase(parsed.name, key))
        {
            keyLine = i;
            // Stops at the first of several equal keys, the one GetProfileString returns.
            break;
        }
    }

    if (keyLine)
    {
        // Compares the whole line, so an unchanged value costs no write. "Key = v" differs from
        // "Key=v" and is rewritten in the caller's spelling.
        if (text.lines[*keyLine] == newLine)
            return true;
        text.lines[*keyLine] = newLine;
    }
    else if (sectionLine)
    {
        // With the header at 0, a key at 1, a blank line at 2 and the next header at 3, lastKey is
        // 1 and the new line goes in at 2. At the end of the file the position equals the line
        // count, which insert allows.
        text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(lastKey + 1), newLine);
    }
    else
    {
        text.lines.push_back(L"[" + std::wstring(section) + L"]");
        text.lines.push_back(newLine);
    }
    return ReplaceFile(path, Encode(text));
}

} // namespace plat
