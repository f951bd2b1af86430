// The source view's text searches, apart from any window: finding a text that
// the editor had selected (whose line breaks the source view may split
// differently), find next, replace and replace all over a plain text.
//
// Thread rules: pure functions, any thread.
#pragma once

#include <optional>
#include <string>

namespace editor
{

struct TextSpan
{
    size_t start = 0;
    size_t end = 0;
    bool operator==(const TextSpan&) const = default;
};

// Where `text` stands in `whole` when line breaks ("\r\n" or "\n") are not
// counted: the span covers exactly the found characters and the breaks between
// them. Nothing for an empty or missing text.
std::optional<TextSpan> FindIgnoringBreaks(const std::wstring& whole, const std::wstring& text);

struct FindOptions
{
    bool matchCase = false;
    bool wholeWord = false;
};

// The first occurrence of `find` at or after `from`.
std::optional<TextSpan> FindForward(const std::wstring& text, const std::wstring& find,
                                    size_t from, const FindOptions& options);

// Replaces every occurrence from `from` on, each search starting after the
// text just put in, so a replacement holding the find text ends too. Returns
// the number of replacements.
int ReplaceAllForward(std::wstring* text, const std::wstring& find, const std::wstring& with,
                      size_t from, const FindOptions& options);

} // namespace editor
