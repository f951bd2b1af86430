// What a narrow text without a byte-order mark is written in: UTF-8 when it is
// valid UTF-8 throughout, else what the charset detector (uchardet) makes of
// it among GB18030 (the ANSI code page, GBK's superset), Big5 and UTF-8. A
// guess that does not decode the text cleanly gives way to one of the others
// that does; when none does, the one that loses the fewest bytes is kept and
// the caller is told how many bytes it could not decode.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat
{

struct NarrowText
{
    std::wstring text;
    unsigned codePage = 0;  // kCodePageUtf8, kCodePageGb18030 or kCodePageBig5
    size_t undecodable = 0; // bytes that became U+FFFD
};

// Decodes `bytes` (the whole text, or as much of it as the guess should see)
// in the code page it is taken to be written in.
NarrowText DecodeNarrowText(std::string_view bytes);

struct NarrowGuess
{
    unsigned codePage = 0;  // as NarrowText's
    size_t undecodable = 0; // bytes the decoding in it substitutes
    // A short text that reads cleanly both as GB18030 and as Big5: too few
    // characters to tell which, GB18030 taken. The user should hear of it.
    bool weak = false;
};

// The code page DecodeNarrowText would decode `bytes` in, and what it would
// lose there, found without a wide copy of the text: for a book that is
// then decoded a piece at a time (PieceDecoder). Costs a decoding pass.
NarrowGuess GuessNarrowText(std::string_view bytes);

// GuessNarrowText in two halves, for a caller that decodes the text as
// GB18030 while the guess is made and counts what that loses. The first half
// is the guess when the text is UTF-8, else nothing: a text that is not UTF-8
// is told once what UTF-8 loses of it is more than a hundredth of all the
// high bytes the whole text could hold, about a fiftieth of a GB18030 book.
// The second is the guess for a text that is not UTF-8 and that GB18030
// decodes without a loss: GB18030, or Big5 when the detector takes it for
// Big5 and Big5 loses nothing either; it may read slowly (the detector).
std::optional<NarrowGuess> GuessUtf8Text(std::string_view bytes);
NarrowGuess GuessCleanGb18030Text(std::string_view bytes);

// The name a user knows a code page by ("UTF-8", "GB18030", "Big5").
std::wstring CodePageName(unsigned codePage);

} // namespace plat
