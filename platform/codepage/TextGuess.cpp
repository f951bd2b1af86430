#include "platform/codepage/TextGuess.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <uchardet/uchardet.h>

#include "platform/codepage/CodePage.h"

namespace plat
{
namespace
{

// Bytes above ASCII below which the detector is not asked.
constexpr size_t kFewestForDetector = 64;
// The detector has made up its mind long before the end of a book: it sees
// the start and a few slices spread over the rest.
constexpr size_t kDetectorStartBytes = 32 * 1024;
constexpr size_t kDetectorSlices = 4;
constexpr size_t kDetectorSliceBytes = 8 * 1024;
// Bytes of a long text read at a time by a count that may stop early.
constexpr size_t kSliceBytes = 64 * 1024;
// Characters of the start that must read cleanly as Big5 before the detector
// is asked whether a text that GB18030 reads is Big5 after all.
constexpr size_t kBig5CheckChars = 256 * 1024;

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

// The detector's answer, narrowed to the code pages a Chinese text comes in;
// 0 when it names none of them. A short text is seen whole; a long one by its
// start and kDetectorSlices slices spread over the rest.
unsigned DetectorGuess(std::string_view bytes)
{
    uchardet_t detector = uchardet_new();
    if (!detector)
        return 0;
    int fed = 0;
    constexpr size_t kSampleBytes = kDetectorStartBytes + kDetectorSlices * kDetectorSliceBytes;
    if (bytes.size() <= kSampleBytes)
        fed = uchardet_handle_data(detector, bytes.data(), bytes.size());
    else
    {
        fed = uchardet_handle_data(detector, bytes.data(), kDetectorStartBytes);
        for (size_t i = 1; i <= kDetectorSlices && fed == 0; ++i)
        {
            const std::string_view slice =
                SliceAt(bytes, bytes.size() / (kDetectorSlices + 1) * i, kDetectorSliceBytes);
            if (!slice.empty())
                fed = uchardet_handle_data(detector, slice.data(), slice.size());
        }
    }
    unsigned guess = 0;
    if (fed == 0)
    {
        uchardet_data_end(detector);
        const char* name = uchardet_get_charset(detector);
        std::string upper = name ? name : "";
        for (char& c : upper)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (upper == "BIG5" || upper == "BIG5-HKSCS" || upper == "EUC-TW")
            guess = kCodePageBig5;
        else if (upper == "GB18030" || upper == "GBK" || upper == "GB2312" || upper == "HZ-GB-2312")
            guess = kCodePageGb18030;
        else if (upper == "UTF-8")
            guess = kCodePageUtf8;
    }
    uchardet_delete(detector);
    return guess;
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

// The code pages to try, in turn, on text that is not UTF-8. A few characters
// tell the detector little, and GBK and Big5 share their byte ranges: a short
// text is GB18030 unless that does not decode.
std::vector<unsigned> CandidateOrder(std::string_view bytes, size_t high)
{
    std::vector<unsigned> order;
    if (high >= kFewestForDetector)
        if (const unsigned guess = DetectorGuess(bytes))
            order.push_back(guess);
    for (unsigned codePage : {kCodePageGb18030, kCodePageBig5, kCodePageUtf8})
        if (std::find(order.begin(), order.end(), codePage) == order.end())
            order.push_back(codePage);
    return order;
}

// Whether the first kBig5CheckChars characters decode in `codePage` without
// a loss.
bool BeginsCleanly(std::string_view bytes, unsigned codePage)
{
    PieceDecoder decoder(bytes, codePage);
    wchar_t piece[1024];
    for (size_t chars = 0; chars < kBig5CheckChars && decoder.Undecodable() == 0;)
    {
        const size_t got = decoder.Next(piece, std::size(piece));
        if (got == 0)
            break;
        chars += got;
    }
    return decoder.Undecodable() == 0;
}

} // namespace

NarrowText DecodeNarrowText(std::string_view bytes)
{
    NarrowText out;
    if (!HasNonAscii(bytes) || IsValidUtf8(bytes))
    {
        out.codePage = kCodePageUtf8;
        out.text = Utf8ToWide(bytes);
        return out;
    }
    const size_t high = HighBytes(bytes);
    // UTF-8 with a few broken sequences (a file cut short, a stray byte) is
    // still UTF-8: GBK and Big5 text breaks UTF-8 on most of its characters.
    // Counted before anything is decoded, and no further than that: GBK or
    // Big5 text breaks it within its first lines.
    if (Utf8Substitutions(bytes, high / 100) <= high / 100)
    {
        size_t undecodable = 0;
        std::wstring text = MultiByteToWide(bytes, kCodePageUtf8, &undecodable);
        if (undecodable * 100 <= high)
        {
            out.codePage = kCodePageUtf8;
            out.text = std::move(text);
            out.undecodable = undecodable;
            return out;
        }
    }
    bool first = true;
    for (unsigned codePage : CandidateOrder(bytes, high))
    {
        size_t undecodable = 0;
        std::wstring text = MultiByteToWide(bytes, codePage, &undecodable);
        if (first || undecodable < out.undecodable)
        {
            out.text = std::move(text);
            out.codePage = codePage;
            out.undecodable = undecodable;
            first = false;
        }
        if (out.undecodable == 0)
            break;
    }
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
    // The detector only orders the candidates, and reads slowly (tens of
    // milliseconds on its sample). When GB18030 loses nothing it wins in any
    // order (UTF-8 lost bytes above), unless the detector puts Big5 first and
    // Big5 loses nothing either: the detector is asked only when the text's
    // beginning reads as Big5 too.
    if (!BeginsCleanly(bytes, kCodePageBig5))
        return {kCodePageGb18030, 0};
    if (HighBytesBelow(bytes, kFewestForDetector))
    {
        // Too short for the detector: GB18030, said to be a guess when
        // Big5 reads the text just as cleanly.
        NarrowGuess out{kCodePageGb18030, 0};
        out.weak = UndecodableBytes(bytes, kCodePageBig5, 0) == 0;
        return out;
    }
    const bool big5 = DetectorGuess(bytes) == kCodePageBig5 &&
                      UndecodableBytes(bytes, kCodePageBig5, 0) == 0;
    return {big5 ? kCodePageBig5 : kCodePageGb18030, 0};
}

NarrowGuess GuessNarrowText(std::string_view bytes)
{
    if (const std::optional<NarrowGuess> utf8 = GuessUtf8Text(bytes))
        return *utf8;
    const size_t gbLost = UndecodableBytes(bytes, kCodePageGb18030);
    if (gbLost == 0)
        return GuessCleanGb18030Text(bytes);
    NarrowGuess out;
    bool first = true;
    for (unsigned codePage : CandidateOrder(bytes, HighBytes(bytes)))
    {
        const size_t undecodable =
            codePage == kCodePageGb18030 ? gbLost : UndecodableBytes(bytes, codePage);
        if (first || undecodable < out.undecodable)
        {
            out = {codePage, undecodable};
            first = false;
        }
        if (out.undecodable == 0)
            break;
    }
    return out;
}

std::wstring CodePageName(unsigned codePage)
{
    switch (codePage)
    {
    case kCodePageUtf8:
        return L"UTF-8";
    case kCodePageBig5:
        return L"Big5";
    case kCodePageUtf16Le:
    case kCodePageUtf16Be:
        return L"Unicode";
    default:
        return L"GB18030";
    }
}

} // namespace plat
