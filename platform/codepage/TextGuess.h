// What a narrow text without a byte-order mark is written in: UTF-8 when it is
// valid UTF-8 throughout (or loses at most a hundredth of its high bytes
// there), else GB18030 (the ANSI code page, GBK's superset), Big5 or
// Big5-HKSCS (Big5 with the Hong Kong supplement, tried where Big5 loses
// bytes): of the readings that lose no more than a hundredth of the high
// bytes, the one whose text is most plausible Chinese, measured by the share
// of its characters that are common hanzi and punctuation, or letters of
// other scripts (kana, Cyrillic, Greek, pinyin) standing in words of their
// script; one that loses nothing before one that loses bytes when both are
// about as plausible. When none reads so well, the one that loses the fewest
// bytes is kept; the caller is told how many bytes it could not decode.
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
    unsigned codePage = 0;  // kCodePageUtf8, kCodePageGb18030, kCodePageBig5 or kCodePageBig5Hkscs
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
    // The code page of another reading about as plausible as the one taken,
    // or 0: the user should hear which was taken.
    unsigned closeRival = 0;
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
// decodes without a loss: GB18030 when its text is plausible, else the most
// plausible reading (Big5 or Big5-HKSCS, which may lose a few bytes).
std::optional<NarrowGuess> GuessUtf8Text(std::string_view bytes);
NarrowGuess GuessCleanGb18030Text(std::string_view bytes);

// kCodePageUtf16Le or kCodePageUtf16Be when `head`, the start of a text
// without a byte-order mark that is not UTF-8, is plain UTF-16 in that byte
// order (Notepad's "Unicode" files of Chinese alone, which hold no zero byte
// to tell them by): nearly every unit a character of text (hanzi, kana,
// Latin, Greek, Cyrillic, punctuation, line ends), and no more than half of
// them units whose two bytes are both printable ASCII, as narrow text read
// as UTF-16 would be. Else 0: narrow text, binary data and random bytes.
unsigned PlainUtf16CodePage(std::string_view head);

// The name a user knows a code page by ("UTF-8", "GB18030", "Big5", "Big5-HKSCS").
std::wstring CodePageName(unsigned codePage);

} // namespace plat
