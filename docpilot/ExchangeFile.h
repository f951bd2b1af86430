// The exchange files that Folivo writes for Docpilot: wordic.txt (book job) and
// fromword.txt (import job).
//
// Outside in: Base64 text (blanks and the characters 7 to 13 are skipped), of
// GB18030 text (GBK's superset: every character of a title travels), of lines joined by single line feeds. Line 1 holds two
// numbers ("%d %d"), line 2 the book title, every later line one item. Lines
// keep their numbers when empty; empty lines are then skipped.
//
// The whole file is read, however long it is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace docpilot
{

struct ExchangeData
{
    int jobMode = 1;      // first number of line 1
    int second = 0;       // second number of line 1 (its default is the caller's)
    std::wstring title;   // line 2
    std::vector<std::wstring> items; // lines 3 and after, empty ones skipped
};

// The Base64 text decoded; nullopt when it is not Base64.
std::optional<std::string> DecodeBase64Text(std::string_view text);

// The decoded text cut into its lines and read. `secondDefault` is what the
// second number is when line 1 does not give two numbers.
ExchangeData ParseExchangeText(const std::wstring& text, int secondDefault);

// The whole file's bytes; empty when it is missing or unreadable.
std::string ReadWholeFile(const std::filesystem::path& file);

// Leading digits of `text` (after blanks, with an optional sign) as a number; 0
// when there are none.
int ReadInt(std::wstring_view text);

} // namespace docpilot
