#include "platform/codepage/TextGuess.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/codepage/CodePage.h"

namespace plat
{
namespace
{

// Bytes above ASCII below which a text is too short to tell GB18030 from
// Big5 by what its characters are.
constexpr size_t kFewestToTell = 64;
// The share of its characters a reading must have among the common ones
// (CommonChars, or letters in words: LetterInWord) to be taken without
// trying the others: a Chinese text read in its own code page has nearly all
// of them there, one read in another code page about half or less.
constexpr double kPlausible = 0.8;
// A reading that loses bytes counts as this much less plausible: of two
// readings equally plausible, the one that loses nothing is taken.
constexpr double kLossPenalty = 0.1;
// Two readings whose plausibility differs by less than this are about as
// plausible: the one taken may be the wrong one, and the user hears which.
constexpr double kClose = 0.1;
// A long text's plausibility is measured on its start and a few slices
// spread over the rest.
constexpr size_t kSampleStartBytes = 32 * 1024;
constexpr size_t kSampleSlices = 4;
constexpr size_t kSampleSliceBytes = 8 * 1024;
// Bytes of a long text read at a time by a count that may stop early.
constexpr size_t kSliceBytes = 64 * 1024;

bool HasNonAscii(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// `most` bytes of `bytes` from the first character start at `from` or after:
// just after a byte below 0x30 (a line end, a space), which no GB18030, Big5
// or UTF-8 character holds, so that two-byte characters are read in step.
// None when no such byte comes within `most` bytes.
std::string_view SliceAt(std::string_view bytes, size_t from, size_t most)
{
    const std::string_view ahead = bytes.substr(from - 1, most);
    const auto low = std::find_if(ahead.begin(), ahead.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x30; });
    if (low == ahead.end())
        return {};
    return bytes.substr(from + static_cast<size_t>(low - ahead.begin()), most);
}

constexpr char32_t kFirstHanzi = 0x4E00;
constexpr char32_t kLastHanzi = 0x9FFF;

// The hanzi Chinese text is mostly made of, by the form they are written in.
enum HanziForms : unsigned char
{
    kSimplified = 1,  // GB2312's hanzi: the simplified ones in use
    kTraditional = 2, // Big5's first level: the traditional ones in use
    kEitherForm = kSimplified | kTraditional,
};

// The characters Chinese text is mostly made of: the common hanzi
// (HanziForms), and the CJK punctuation and full-width forms. A text read in
// another code page than its own turns into kana, Greek and box drawing,
// user-defined characters and rare hanzi.
class CommonChars
{
public:
    CommonChars() : m_hanzi(kLastHanzi - kFirstHanzi + 1, 0)
    {
        auto add = [this](unsigned lead, unsigned trail, unsigned codePage, HanziForms form)
        {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::wstring c = MultiByteToWide(std::string_view(pair, 2), codePage);
            if (c.size() == 1 && static_cast<char32_t>(c[0]) >= kFirstHanzi &&
                static_cast<char32_t>(c[0]) <= kLastHanzi)
                m_hanzi[static_cast<char32_t>(c[0]) - kFirstHanzi] |= form;
        };
        for (unsigned lead = 0xB0; lead <= 0xF7; ++lead) // GB2312's two levels of hanzi
            for (unsigned trail = 0xA1; trail <= 0xFE; ++trail)
                add(lead, trail, kCodePageGb18030, kSimplified);
        for (unsigned lead = 0xA4; lead <= 0xC6; ++lead) // Big5's first level
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
                if ((trail <= 0x7E || trail >= 0xA1) && (lead < 0xC6 || trail <= 0x7E))
                    add(lead, trail, kCodePageBig5, kTraditional);
    }

    // Whether `c` is common punctuation or a common hanzi of the `forms`.
    bool Common(wchar_t c, HanziForms forms) const
    {
        const auto u = static_cast<char32_t>(c);
        if (u >= kFirstHanzi && u <= kLastHanzi)
            return (m_hanzi[u - kFirstHanzi] & forms) != 0;
        return (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF01 && u <= 0xFF5E) ||
               (u >= 0x2010 && u <= 0x2027) || u == 0x00B7;
    }

private:
    std::vector<unsigned char> m_hanzi;
};

const CommonChars& Common()
{
    static const CommonChars common;
    return common;
}

// The letters of other scripts that Chinese text in GBK or Big5-HKSCS holds:
// the kana of Japanese, Cyrillic and Greek words, the tone-marked vowels of
// pinyin and accented Latin, and zhuyin. Each script's own kind; kNoLetter
// for any other character.
enum LetterKind
{
    kNoLetter,
    kKana,
    kCyrillic,
    kGreek,
    kLatin,
    kZhuyin,
    kAsciiLetter,
};

LetterKind KindOfLetter(wchar_t c)
{
    const auto u = static_cast<char32_t>(c);
    if (u < 0x80)
        return (u | 0x20) >= 'a' && (u | 0x20) <= 'z' ? kAsciiLetter : kNoLetter;
    if ((u >= 0x3041 && u <= 0x3096) || (u >= 0x30A1 && u <= 0x30FA) || u == 0x30FC)
        return kKana;
    if (u >= 0x0400 && u <= 0x04FF)
        return kCyrillic;
    if (u >= 0x0370 && u <= 0x03FF)
        return kGreek;
    if ((u >= 0x00C0 && u <= 0x024F && u != 0x00D7 && u != 0x00F7) || u == 0x0251 ||
        u == 0x0261 || (u >= 0x1E00 && u <= 0x1EFF))
        return kLatin;
    if (u >= 0x3105 && u <= 0x312F)
        return kZhuyin;
    return kNoLetter;
}

// Whether the letter at `text[i]` stands in a word of its script: next to a
// letter of the same script (a Latin one also next to an ASCII letter), or
// alone between ASCII characters ("sin θ"). A text read in another code page
// than its own holds such letters too, but each alone among hanzi: the
// characters of a two-byte code page are decoded each on its own.
bool LetterInWord(std::wstring_view text, size_t i, LetterKind kind)
{
    const wchar_t before = i > 0 ? text[i - 1] : L'\n';
    const wchar_t after = i + 1 < text.size() ? text[i + 1] : L'\n';
    for (const wchar_t side : {before, after})
    {
        const LetterKind other = KindOfLetter(side);
        if (other == kind || (kind == kLatin && other == kAsciiLetter))
            return true;
    }
    return static_cast<char32_t>(before) < 0x80 && static_cast<char32_t>(after) < 0x80;
}

// The share of the characters above ASCII that are common ones (CommonChars,
// hanzi of the `forms`) or letters in words of their script (LetterInWord)
// when `bytes` is read in `codePage`: a short text whole, a long one by its
// start and kSampleSlices slices spread over the rest.
double Plausibility(std::string_view bytes, unsigned codePage, HanziForms forms = kEitherForm)
{
    const CommonChars& common = Common();
    size_t high = 0;
    size_t found = 0;
    auto count = [&](std::string_view piece)
    {
        const std::wstring text = MultiByteToWide(piece, codePage);
        for (size_t i = 0; i < text.size(); ++i)
        {
            const wchar_t c = text[i];
            if (static_cast<char32_t>(c) < 0x80)
                continue;
            ++high;
            if (common.Common(c, forms))
                ++found;
            else if (const LetterKind kind = KindOfLetter(c); kind != kNoLetter)
                found += LetterInWord(text, i, kind);
        }
    };
    constexpr size_t kSampleBytes = kSampleStartBytes + kSampleSlices * kSampleSliceBytes;
    if (bytes.size() <= kSampleBytes)
        count(bytes);
    else
    {
        count(bytes.substr(0, kSampleStartBytes));
        for (size_t i = 1; i <= kSampleSlices; ++i)
            count(SliceAt(bytes, bytes.size() / (kSampleSlices + 1) * i, kSampleSliceBytes));
    }
    return high == 0 ? 1.0 : static_cast<double>(found) / static_cast<double>(high);
}

size_t HighBytes(std::string_view bytes)
{
    // Eight bytes at a time: a book's count is a small part of its reading.
    size_t count = 0;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8)
    {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        // The top bits moved down to ones and added up in the top byte.
        count += static_cast<size_t>((((word >> 7) & 0x0101010101010101ull) *
                                      0x0101010101010101ull) >> 56);
    }
    for (; i < bytes.size(); ++i)
        count += static_cast<unsigned char>(bytes[i]) >> 7;
    return count;
}

// Whether `bytes` holds fewer than `few` bytes above ASCII; counted a slice
// at a time, so that a book is not read to its end to tell.
bool HighBytesBelow(std::string_view bytes, size_t few)
{
    size_t high = 0;
    for (size_t at = 0; at < bytes.size() && high < few; at += kSliceBytes)
        high += HighBytes(bytes.substr(at, kSliceBytes));
    return high < few;
}

// What Big5 loses of `bytes`, or else the Hong Kong supplement (Big5-HKSCS,
// which holds Big5 and the characters of Cantonese and of names) when it
// loses less: the traditional reading, counted up to `stopAbove` bytes lost.
NarrowGuess TraditionalReading(std::string_view bytes, size_t stopAbove)
{
    NarrowGuess big5{kCodePageBig5, UndecodableBytes(bytes, kCodePageBig5, stopAbove)};
    if (big5.undecodable == 0)
        return big5;
    const NarrowGuess hkscs{kCodePageBig5Hkscs,
                            UndecodableBytes(bytes, kCodePageBig5Hkscs, stopAbove)};
    return hkscs.undecodable < big5.undecodable ? hkscs : big5;
}

// The reading of a text that is not UTF-8, of `high` bytes above ASCII, that
// GB18030 reads losing `gbLost` bytes: of the readings that lose at most a
// hundredth of the high bytes (GB18030, Big5 and Big5-HKSCS), the one whose
// text is most plausible (a GB18030 reading of Big5 bytes is full of kana
// and rare characters, and the other way round; Big5 reads the supplement's
// letters as user-defined characters), one that loses nothing before one
// that loses bytes when both are about as plausible, GB18030 before the
// others and Big5 before its supplement when they read as well. When none
// loses so little, the one that loses the fewest bytes.
NarrowGuess ChooseReading(std::string_view bytes, size_t high, size_t gbLost)
{
    const size_t acceptable = high / 100;
    auto score = [&](const NarrowGuess& reading)
    {
        if (reading.undecodable > acceptable)
            return -1.0;
        return Plausibility(bytes, reading.codePage) -
               (reading.undecodable > 0 ? kLossPenalty : 0.0);
    };
    const NarrowGuess gb{kCodePageGb18030, gbLost};
    const double gbScore = score(gb);
    NarrowGuess traditional{kCodePageBig5, UndecodableBytes(bytes, kCodePageBig5, acceptable)};
    double traditionalScore = score(traditional);
    const NarrowGuess hkscs{kCodePageBig5Hkscs,
                            UndecodableBytes(bytes, kCodePageBig5Hkscs, acceptable)};
    if (const double hkscsScore = score(hkscs); hkscsScore > traditionalScore)
    {
        traditional = hkscs;
        traditionalScore = hkscsScore;
    }
    if (gbScore >= 0 || traditionalScore >= 0)
    {
        const bool gbTaken = gbScore >= traditionalScore;
        NarrowGuess best = gbTaken ? gb : traditional;
        if (gbScore >= 0 && traditionalScore >= 0 && std::abs(gbScore - traditionalScore) < kClose)
            best.closeRival = gbTaken ? traditional.codePage : gb.codePage;
        return best;
    }
    // Nothing reads the text well: counted whole, the fewest bytes lost.
    const std::vector<NarrowGuess> readings = {
        {kCodePageGb18030, gbLost},
        TraditionalReading(bytes, static_cast<size_t>(-1)),
        {kCodePageUtf8, UndecodableBytes(bytes, kCodePageUtf8)}};
    return *std::min_element(readings.begin(), readings.end(),
                             [](const NarrowGuess& a, const NarrowGuess& b)
                             { return a.undecodable < b.undecodable; });
}

} // namespace

NarrowText DecodeNarrowText(std::string_view bytes)
{
    NarrowText out;
    const NarrowGuess guess = GuessNarrowText(bytes);
    out.codePage = guess.codePage;
    out.text = MultiByteToWide(bytes, guess.codePage, &out.undecodable);
    return out;
}

std::optional<NarrowGuess> GuessUtf8Text(std::string_view bytes)
{
    // DecodeNarrowText's choice, step by step, with counts in place of texts.
    if (!HasNonAscii(bytes) || IsValidUtf8(bytes))
        return NarrowGuess{kCodePageUtf8, 0};
    // UTF-8 loses at most a hundredth of the high bytes. The losses and the
    // high bytes are counted a slice at a time, each slice ending before an
    // ASCII byte (where no sequence is cut, so the losses add up to the
    // whole text's). GBK or Big5 text loses more than a hundredth of all the
    // high bytes the whole book could hold within its first slices: the
    // count stops there, and a book is not read to its end to tell.
    size_t lost = 0;
    size_t high = 0;
    for (size_t at = 0; at < bytes.size();)
    {
        size_t end = std::min(bytes.size(), at + kSliceBytes);
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80)
            ++end;
        const std::string_view slice = bytes.substr(at, end - at);
        lost += Utf8Substitutions(slice);
        high += HighBytes(slice);
        at = end;
        if (lost > (high + (bytes.size() - at)) / 100)
            return std::nullopt;
    }
    return NarrowGuess{kCodePageUtf8, lost};
}

NarrowGuess GuessCleanGb18030Text(std::string_view bytes)
{
    if (HighBytesBelow(bytes, kFewestToTell))
    {
        // Too short to tell by its characters: GB18030, said to be a guess
        // when a traditional reading loses nothing either.
        NarrowGuess out{kCodePageGb18030, 0};
        out.weak = TraditionalReading(bytes, 0).undecodable == 0;
        return out;
    }
    // Nearly every such book is GBK or GB18030, and reads as plausible text
    // in simplified hanzi: the other readings are not tried. (Traditional
    // hanzi in GBK are tried against Big5, whose letters GBK reads as them.)
    if (Plausibility(bytes, kCodePageGb18030, kSimplified) >= kPlausible)
        return {kCodePageGb18030, 0};
    return ChooseReading(bytes, HighBytes(bytes), 0);
}

NarrowGuess GuessNarrowText(std::string_view bytes)
{
    if (const std::optional<NarrowGuess> utf8 = GuessUtf8Text(bytes))
        return *utf8;
    const size_t gbLost = UndecodableBytes(bytes, kCodePageGb18030);
    if (gbLost == 0)
        return GuessCleanGb18030Text(bytes);
    return ChooseReading(bytes, HighBytes(bytes), gbLost);
}

namespace
{

// A character that plain text is made of.
bool PlainTextUnit(char16_t u)
{
    return u == 0x09 || u == 0x0A || u == 0x0D || (u >= 0x20 && u <= 0x7E) ||
           (u >= 0xA0 && u <= 0x024F) || (u >= 0x0370 && u <= 0x04FF) ||
           (u >= 0x2000 && u <= 0x206F) || (u >= 0x3000 && u <= 0x312F) ||
           (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) ||
           (u >= 0xFF00 && u <= 0xFFEF);
}

bool PrintableAscii(unsigned char b)
{
    return b >= 0x20 && b <= 0x7E;
}

// Whether `head` read as UTF-16 in the byte order `bigEndian` is plain text
// (PlainUtf16CodePage).
bool PlainUtf16(std::string_view head, bool bigEndian)
{
    const size_t units = head.size() / 2;
    size_t plain = 0;
    size_t asciiPairs = 0;
    for (size_t i = 0; i < units; ++i)
    {
        const auto first = static_cast<unsigned char>(head[2 * i]);
        const auto second = static_cast<unsigned char>(head[2 * i + 1]);
        const auto unit = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
        plain += PlainTextUnit(unit);
        asciiPairs += PrintableAscii(first) && PrintableAscii(second);
    }
    // A rare symbol or two among the text.
    return units >= 2 && plain * 50 >= units * 49 && asciiPairs * 2 <= units;
}

} // namespace

unsigned PlainUtf16CodePage(std::string_view head)
{
    const bool little = PlainUtf16(head, false);
    if (little == PlainUtf16(head, true))
        return 0;
    return little ? kCodePageUtf16Le : kCodePageUtf16Be;
}

std::wstring CodePageName(unsigned codePage)
{
    switch (codePage)
    {
    case kCodePageUtf8:
        return L"UTF-8";
    case kCodePageBig5:
        return L"Big5";
    case kCodePageBig5Hkscs:
        return L"Big5-HKSCS";
    case kCodePageUtf16Le:
    case kCodePageUtf16Be:
        return L"Unicode";
    default:
        return L"GB18030";
    }
}

} // namespace plat
