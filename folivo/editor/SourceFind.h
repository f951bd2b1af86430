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

// The selection marks the editor puts into a copy of its page's HTML.
constexpr wchar_t kSelectionStartMark = 0xE000;
constexpr wchar_t kSelectionEndMark = 0xE001;

// Removes every selection mark from `html`; the span between the first start
// mark and the first end mark after it, in the text without marks, or
// nothing when the two are not both there in that order.
std::optional<TextSpan> TakeSelectionMarks(std::wstring& html);

// The text without its line breaks (CR and LF).
std::wstring RemoveLineBreaks(const std::wstring& text);

// The selection context the editor hands the source view: the HTML around
// the selection without line breaks; a text selection keeps only its last 40
// characters, a selected element (a picture) its whole HTML.
std::wstring SelectionContextPiece(const std::wstring& html, bool selectedElement);

// Where the editor's selection stands in the source text `whole`. The context
// HTML, then the context as plain text, pins down which occurrence is meant;
// inside it the selected text is taken (the whole context when nothing is
// selected). Without a context that can be found, the first occurrence of the
// selected text. Line breaks are not counted, as in FindIgnoringBreaks, and
// the context is matched without regard to case.
std::optional<TextSpan> FindSelectionInSource(const std::wstring& whole,
                                              const std::wstring& contextHtml,
                                              const std::wstring& contextText,
                                              const std::wstring& selected);

} // namespace editor
