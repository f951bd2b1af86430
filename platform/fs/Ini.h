// Profile files: the small INI files of the program folder (information.ini)
// and the help project files, read and written one key at a time.
//
// The format: "[section]" lines, "key=value" lines below them, lines starting
// with ";" are comments. Section and key names are matched without regard to
// ASCII case, and the first match counts; names and values are trimmed of
// blanks and tabs when read.
//
// Files are written in UTF-8 (a UTF-8 byte-order mark and CR LF line ends are
// kept when the file had them). Reading accepts UTF-8 with or without the mark,
// UTF-16 with a mark, and reads lines that are not valid UTF-8 as GBK.
//
// A relative file path is taken against the program folder, never against the
// current directory.
//
// Thread rules: any thread may call these; writes within the process are
// serialised, and a file is replaced in one step, so a reader sees either the
// old or the new file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace plat
{

// The value of `key` in `section` of `file`, or `defaultValue` when the file,
// the section or the key is missing. At most `maxChars` - 1 characters come
// back (as a buffer of `maxChars` with its terminator would hold); a longer
// value or default is cut; `maxChars` 0 gives the empty text.
std::wstring GetProfileString(std::wstring_view section, std::wstring_view key,
                              std::wstring_view defaultValue, size_t maxChars,
                              const std::filesystem::path& file);

// Stores `value` under `key` in `section` of `file`: replaces the key's value
// when the key exists, else adds the key at the end of its section, else adds
// the section at the end of the file; creates the file when it is missing (its
// folder must exist). Every other line is kept. A line break in `value` becomes
// a blank, since it would start a new line of the file. false when the file
// cannot be written, or when the section or key is empty or holds a character
// that the format cannot carry (a line break; "]" in a section; "=" in a key).
bool WriteProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view value,
                        const std::filesystem::path& file);

} // namespace plat
