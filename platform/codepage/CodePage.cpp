#include "platform/codepage/CodePage.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <iterator>
#include <map>
#include <memory>

namespace plat
{
namespace
{

bool IsGbkFamily(unsigned codePage)
{
    return codePage == kCodePageAnsi || codePage == kCodePageOem || codePage == kCodePageGbk ||
           codePage == kCodePageGb18030;
}

const char* IconvName(unsigned codePage)
{
    switch (codePage)
    {
    case kCodePageAnsi:
    case kCodePageOem:
    case kCodePageGbk:
        return "CP936";
    case kCodePageGb18030:
        return "GB18030";
    case kCodePageUtf16Le:
        return "UTF-16LE";
    case kCodePageUtf16Be:
        return "UTF-16BE";
    case kCodePageUtf8:
        return "UTF-8";
    // Other Windows code pages that documents name (RTF's \ansicpg).
    case 437:
        return "CP437";
    case 850:
        return "CP850";
    case 874:
        return "CP874";
    case 932:
        return "CP932";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case kCodePageBig5Hkscs:
        return "BIG5-HKSCS";
    case 1250:
        return "CP1250";
    case 1251:
        return "CP1251";
    case 1252:
        return "CP1252";
    case 1253:
        return "CP1253";
    case 1254:
        return "CP1254";
    case 1255:
        return "CP1255";
    case 1256:
        return "CP1256";
    case 1257:
        return "CP1257";
    case 1258:
        return "CP1258";
    default:
        return nullptr;
    }
}

// One converter per direction and thread: iconv descriptors keep shift state,
// so they must not be shared between threads, and opening one is not cheap.
class IconvCache
{
public:
    ~IconvCache()
    {
        for (auto& [key, cd] : m_open)
            iconv_close(cd);
    }

    iconv_t Get(const char* to, const char* from)
    {
        std::string key = std::string(to) + '<' + from;
        auto it = m_open.find(key);
        if (it != m_open.end())
        {
            iconv(it->second, nullptr, nullptr, nullptr, nullptr); // reset state
            return it->second;
        }
        iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1))
            return cd;
        m_open.emplace(key, cd);
        return cd;
    }

private:
    std::map<std::string, iconv_t> m_open;
};

iconv_t Converter(const char* to, const char* from)
{
    thread_local IconvCache cache;
    return cache.Get(to, from);
}

// The code points of `count` UTF-16 units, `unit(i)` giving each: pairs
// joined, a lone surrogate as U+FFFD. One pass into a string sized once,
// since books of tens of megabytes come through here.
template <class UnitAt>
std::wstring DecodeUtf16(size_t count, UnitAt unit)
{
    std::wstring out(count, L'\0');
    wchar_t* dst = out.data();
    for (size_t i = 0; i < count; ++i)
    {
        const char16_t u = unit(i);
        if (u < 0xD800 || u > 0xDFFF)
        {
            *dst++ = wchar_t(u);
            continue;
        }
        if (u <= 0xDBFF && i + 1 < count)
        {
            const char16_t v = unit(i + 1);
            if (v >= 0xDC00 && v <= 0xDFFF)
            {
                *dst++ = wchar_t(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                ++i;
                continue;
            }
        }
        *dst++ = kReplacementChar;
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

// Walks UTF-8 `bytes`, giving `emit` each character, a sequence that is not
// UTF-8 as U+FFFD; stops early when `emit` returns false.
template <class Emit>
void WalkUtf8(std::string_view bytes, Emit emit)
{
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n)
    {
        unsigned char c = bytes[i];
        if (c < 0x80)
        {
            if (!emit(wchar_t(c)))
                return;
            ++i;
            continue;
        }
        int extra;
        char32_t value;
        char32_t min;
        if (c >= 0xC2 && c <= 0xDF)
            extra = 1, value = c & 0x1F, min = 0x80;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2, value = c & 0x0F, min = 0x800;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3, value = c & 0x07, min = 0x10000;
        else
        {
            if (!emit(kReplacementChar))
                return;
            ++i;
            continue;
        }
        size_t j = i + 1;
        for (; j <= i + extra; ++j)
        {
            if (j >= n || (static_cast<unsigned char>(bytes[j]) & 0xC0) != 0x80)
                break;
            value = (value << 6) | (static_cast<unsigned char>(bytes[j]) & 0x3F);
        }
        if (j != i + extra + 1 || value < min || value > 0x10FFFF ||
            (value >= 0xD800 && value <= 0xDFFF))
        {
            if (!emit(kReplacementChar))
                return;
            i = j > i + 1 ? j : i + 1;
            continue;
        }
        if (!emit(wchar_t(value)))
            return;
        i = j;
    }
}

// Puts the substitute for the byte at `in` that iconv could not take (room
// for one character is left at `dst`), steps over the byte and resets the
// converter's state. True when the byte counts as undecodable: CP936 has the
// euro sign at 0x80, where GB18030 has nothing.
bool SubstituteByte(iconv_t cd, bool gbk, char*& in, size_t& inLeft, char*& dst, size_t& dstLeft)
{
    const bool euro = gbk && static_cast<unsigned char>(*in) == 0x80;
    const wchar_t sub = euro ? wchar_t(0x20AC) : kReplacementChar;
    std::memcpy(dst, &sub, sizeof sub);
    dst += sizeof(wchar_t);
    dstLeft -= sizeof(wchar_t);
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return !euro;
}

} // namespace

std::wstring MultiByteToWide(std::string_view bytes, unsigned codePage, size_t* undecodable)
{
    if (undecodable)
        *undecodable = 0;
    if (bytes.empty())
        return {};
    auto countSubstitutes = [&](std::wstring text)
    {
        if (undecodable)
            for (wchar_t c : text)
                *undecodable += c == kReplacementChar;
        return text;
    };
    if (codePage == kCodePageUtf8)
        return countSubstitutes(Utf8ToWide(bytes));
    if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be)
        return Utf16BytesToWide(bytes, codePage == kCodePageUtf16Be);
    // Incoming GBK is read as GB18030, which holds all of it.
    const bool gbk = IsGbkFamily(codePage);
    const char* name = gbk ? "GB18030" : IconvName(codePage);
    iconv_t cd = name ? Converter("WCHAR_T", name) : reinterpret_cast<iconv_t>(-1);
    if (cd == reinterpret_cast<iconv_t>(-1))
    {
        // An unknown code page: keep ASCII, substitute the rest.
        std::wstring out;
        for (unsigned char c : bytes)
        {
            out += c < 0x80 ? wchar_t(c) : kReplacementChar;
            if (c >= 0x80 && undecodable)
                ++*undecodable;
        }
        return out;
    }

    // Double-byte text holds about a character for every two bytes above
    // ASCII; the buffer grows below in the rare case that is too few.
    size_t estimate = bytes.size() + 1;
    if (gbk || codePage == kCodePageBig5 || codePage == kCodePageBig5Hkscs)
    {
        const size_t high = static_cast<size_t>(std::count_if(
            bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
        estimate = bytes.size() - high + (high + 1) / 2 + 16;
    }
    std::wstring out(estimate, L'\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* dst = reinterpret_cast<char*>(out.data());
    size_t dstLeft = out.size() * sizeof(wchar_t);
    while (inLeft > 0)
    {
        size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        if (r != size_t(-1))
            break;
        if (errno == E2BIG)
        {
            size_t used = out.size() * sizeof(wchar_t) - dstLeft;
            out.resize(out.size() * 2);
            dst = reinterpret_cast<char*>(out.data()) + used;
            dstLeft = out.size() * sizeof(wchar_t) - used;
            continue;
        }
        // EILSEQ or a sequence cut off at the end (EINVAL): substitute one byte.
        if (dstLeft < sizeof(wchar_t))
        {
            size_t used = out.size() * sizeof(wchar_t) - dstLeft;
            out.resize(out.size() * 2);
            dst = reinterpret_cast<char*>(out.data()) + used;
            dstLeft = out.size() * sizeof(wchar_t) - used;
        }
        if (SubstituteByte(cd, gbk, in, inLeft, dst, dstLeft) && undecodable)
            ++*undecodable;
    }
    out.resize((out.size() * sizeof(wchar_t) - dstLeft) / sizeof(wchar_t));
    return out;
}

PieceDecoder::PieceDecoder(std::string_view bytes, unsigned codePage)
    : m_rest(bytes), m_codePage(codePage), m_gbk(IsGbkFamily(codePage))
{
    if (codePage == kCodePageUtf8)
        return;
    // A descriptor of its own: the decoder lives across calls that may use
    // the thread's shared ones.
    const char* name = m_gbk ? "GB18030" : IconvName(codePage);
    if (!name)
        return;
    iconv_t cd = iconv_open("WCHAR_T", name);
    if (cd != reinterpret_cast<iconv_t>(-1))
        m_converter = cd;
}

PieceDecoder::~PieceDecoder()
{
    if (m_converter)
        iconv_close(static_cast<iconv_t>(m_converter));
}

size_t PieceDecoder::Next(wchar_t* out, size_t capacity)
{
    if (m_rest.empty() || capacity < kLeastPieceCapacity)
        return 0;
    if (m_codePage == kCodePageUtf8)
        return NextUtf8(out, capacity);
    if (m_converter)
        return NextIconv(out, capacity);
    // An unknown code page: ASCII kept, the rest substituted.
    const size_t n = std::min(m_rest.size(), capacity);
    for (size_t i = 0; i < n; ++i)
    {
        const auto c = static_cast<unsigned char>(m_rest[i]);
        out[i] = c < 0x80 ? wchar_t(c) : kReplacementChar;
        m_undecodable += c >= 0x80;
    }
    m_rest.remove_prefix(n);
    return n;
}

size_t PieceDecoder::NextUtf8(wchar_t* out, size_t capacity)
{
    // Never more characters than bytes. The piece ends before a byte that no
    // sequence begun earlier can take: one that is no continuation byte, or
    // one four continuation bytes in, past the reach of any lead byte.
    size_t n = std::min(m_rest.size(), capacity);
    if (n < m_rest.size())
        for (size_t k = n; k > 0 && k + 3 >= n; --k)
            if ((static_cast<unsigned char>(m_rest[k]) & 0xC0) != 0x80)
            {
                n = k;
                break;
            }
    wchar_t* dst = out;
    size_t substituted = 0;
    WalkUtf8(m_rest.substr(0, n),
             [&dst, &substituted](wchar_t c)
             {
                 substituted += c == kReplacementChar;
                 *dst++ = c;
                 return true;
             });
    m_undecodable += substituted;
    m_rest.remove_prefix(n);
    return static_cast<size_t>(dst - out);
}

size_t PieceDecoder::NextIconv(wchar_t* out, size_t capacity)
{
    auto cd = static_cast<iconv_t>(m_converter);
    char* in = const_cast<char*>(m_rest.data());
    size_t inLeft = m_rest.size();
    char* dst = reinterpret_cast<char*>(out);
    size_t dstLeft = capacity * sizeof(wchar_t);
    // The whole rest of the text goes in and iconv stops where `out` is
    // full, so a cut-off sequence (EINVAL) is one at the very end, as in
    // MultiByteToWide, whose substitutions these are.
    while (inLeft > 0 && dstLeft >= sizeof(wchar_t))
    {
        if (iconv(cd, &in, &inLeft, &dst, &dstLeft) != size_t(-1) || errno == E2BIG ||
            dstLeft < sizeof(wchar_t))
            break; // done, or `out` is full: the byte that failed is taken next time
        m_undecodable += SubstituteByte(cd, m_gbk, in, inLeft, dst, dstLeft);
    }
    m_rest.remove_prefix(m_rest.size() - inLeft);
    return (capacity * sizeof(wchar_t) - dstLeft) / sizeof(wchar_t);
}

size_t UndecodableBytes(std::string_view bytes, unsigned codePage, size_t stopAbove)
{
    PieceDecoder decoder(bytes, codePage);
    // A small piece: text that does not decode is told from the first lines.
    wchar_t piece[1024];
    while (decoder.Undecodable() <= stopAbove && decoder.Next(piece, std::size(piece)) > 0)
    {
    }
    return decoder.Undecodable();
}

namespace
{

// `text` through the iconv converter `cd` appended to `out`, each character
// iconv refuses as '?'; true when one was refused.
bool IconvEncode(iconv_t cd, std::wstring_view text, std::string& out)
{
    bool refused = false;
    const size_t at = out.size();
    out.resize(at + text.size() * 2 + 8);
    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text.data()));
    size_t inLeft = text.size() * sizeof(wchar_t);
    char* dst = out.data() + at;
    size_t dstLeft = out.size() - at;
    auto grow = [&] {
        size_t used = out.size() - dstLeft;
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = out.size() - used;
    };
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0)
    {
        size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        if (r != size_t(-1))
            break;
        if (errno == E2BIG)
        {
            grow();
            continue;
        }
        if (dstLeft < 1)
            grow();
        *dst++ = '?';
        --dstLeft;
        in += sizeof(wchar_t);
        inLeft -= sizeof(wchar_t);
        refused = true;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(out.size() - dstLeft);
    return refused;
}

} // namespace

std::string WideToMultiByte(std::wstring_view text, unsigned codePage, bool* usedDefault)
{
    if (usedDefault)
        *usedDefault = false;
    if (text.empty())
        return {};
    if (codePage == kCodePageUtf8)
        return WideToUtf8(text);
    if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be)
        return WideToUtf16Bytes(text, codePage == kCodePageUtf16Be);

    const char* name = IconvName(codePage);
    iconv_t cd = name ? Converter(name, "WCHAR_T") : reinterpret_cast<iconv_t>(-1);
    std::string out;
    if (cd == reinterpret_cast<iconv_t>(-1))
    {
        for (wchar_t c : text)
        {
            bool ascii = c >= 0 && c < 0x80;
            out += ascii ? char(c) : '?';
            if (!ascii && usedDefault)
                *usedDefault = true;
        }
        return out;
    }

    // iconv leaves out some characters a code page lacks and reports success
    // (glibc's CP936 drops the tag characters U+E0000..U+E007F of flags): a
    // character is taken as converted only when it comes back from its
    // bytes. The text goes in blocks, since the code pages here are
    // stateless: a block that comes back whole is kept as it is, and only
    // one that does not is converted a character at a time.
    constexpr size_t kBlock = 256;
    out.reserve(text.size() * 2 + 8);
    bool lost = false;
    std::string bytes;
    for (size_t at = 0; at < text.size(); at += kBlock)
    {
        const std::wstring_view block = text.substr(at, kBlock);
        bytes.clear();
        const bool refused = IconvEncode(cd, block, bytes);
        if (!refused && MultiByteToWide(bytes, codePage) == block)
        {
            out += bytes;
            continue;
        }
        for (size_t i = 0; i < block.size(); ++i)
        {
            const std::wstring_view one = block.substr(i, 1);
            bytes.clear();
            if (!IconvEncode(cd, one, bytes) && !bytes.empty() &&
                MultiByteToWide(bytes, codePage) == one)
                out += bytes;
            else
            {
                out += '?';
                lost = true;
            }
        }
    }
    if (usedDefault)
        *usedDefault = lost;
    return out;
}

size_t AsciiPrefixLength(std::string_view bytes)
{
    // Eight bytes at a time; in a word with a byte above ASCII the first such
    // byte is found from the word's bits.
    const size_t n = bytes.size();
    size_t i = 0;
    for (; n - i >= 8; i += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if (const std::uint64_t high = word & 0x8080808080808080u)
        {
            if constexpr (std::endian::native == std::endian::little)
                return i + static_cast<size_t>(std::countr_zero(high)) / 8;
            break;
        }
    }
    while (i < n && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

std::wstring Utf8ToWide(std::string_view bytes)
{
    const size_t n = bytes.size();
    const size_t ascii = AsciiPrefixLength(bytes);
    if (ascii == n)
    {
        // ASCII (most addresses and paths) is widened as it is.
        std::wstring out(n, L'\0');
        wchar_t* to = out.data();
        for (size_t i = 0; i < n; ++i)
            to[i] = static_cast<unsigned char>(bytes[i]);
        return out;
    }
    // Never more characters than bytes: a short text is decoded on the stack
    // and kept in a string of its own size (many short texts, such as titles,
    // are kept long), a longer one in one string sized once.
    wchar_t shortText[256];
    std::wstring out;
    wchar_t* start = shortText;
    if (n > std::size(shortText))
    {
        out.assign(n, L'\0');
        start = out.data();
    }
    wchar_t* dst = start;
    for (size_t i = 0; i < ascii; ++i)
        *dst++ = static_cast<unsigned char>(bytes[i]);
    WalkUtf8(bytes.substr(ascii), [&dst](wchar_t c) {
        *dst++ = c;
        return true;
    });
    const auto size = static_cast<size_t>(dst - start);
    if (start == shortText)
        return std::wstring(shortText, size);
    out.resize(size);
    return out;
}

size_t Utf8Substitutions(std::string_view bytes, size_t stopAbove)
{
    size_t count = 0;
    WalkUtf8(bytes, [&count, stopAbove](wchar_t c) {
        count += c == kReplacementChar;
        return count <= stopAbove;
    });
    return count;
}

namespace
{
char* NarrowAscii(std::wstring_view text, char* out)
{
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(text[i]);
    return out + text.size();
}
} // namespace

size_t Utf8Length(std::wstring_view text)
{
    // A surrogate or a number above U+10FFFF takes the three bytes of U+FFFD,
    // as any other character from U+0800 up to U+FFFF does.
    size_t size = text.size();
    for (wchar_t wc : text)
    {
        const auto c = static_cast<std::uint32_t>(wc);
        if (c >= 0x80)
            size += 1 + (c >= 0x800) + (c >= 0x10000 && c <= 0x10FFFF);
    }
    return size;
}

char* EncodeUtf8(std::wstring_view text, size_t length, char* out)
{
    // Only ASCII takes one byte a character.
    if (length == text.size())
        return NarrowAscii(text, out);
    for (wchar_t wc : text)
    {
        auto c = static_cast<char32_t>(wc);
        if (c < 0x80)
            *out++ = char(c);
        else if (c < 0x800)
        {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000 || c > 0x10FFFF)
        {
            // What no Unicode text can hold becomes U+FFFD.
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
                c = kReplacementChar;
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
        else
        {
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void AppendUtf8(std::string& out, std::wstring_view text)
{
    const size_t at = out.size();
    const size_t length = Utf8Length(text);
    out.resize(at + length);
    EncodeUtf8(text, length, out.data() + at);
}

std::string WideToUtf8(std::wstring_view text)
{
    std::string out;
    AppendUtf8(out, text);
    return out;
}

std::u16string WideToUtf16(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text)
    {
        char32_t c = static_cast<char32_t>(wc);
        if (c > 0x10FFFF)
            c = kReplacementChar;
        if (c >= 0x10000)
        {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        }
        else
            out += char16_t(c);
    }
    return out;
}

std::wstring Utf16ToWide(std::u16string_view units)
{
    return DecodeUtf16(units.size(), [units](size_t i) { return units[i]; });
}

std::string WideToUtf16Bytes(std::wstring_view text, bool bigEndian)
{
    std::u16string units = WideToUtf16(text);
    std::string out(units.size() * 2, '\0');
    for (size_t i = 0; i < units.size(); ++i)
    {
        char hi = char(units[i] >> 8), lo = char(units[i] & 0xFF);
        out[2 * i] = bigEndian ? hi : lo;
        out[2 * i + 1] = bigEndian ? lo : hi;
    }
    return out;
}

std::wstring Utf16BytesToWide(std::string_view bytes, bool bigEndian)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bigEndian)
        return DecodeUtf16(bytes.size() / 2,
                           [b](size_t i) { return char16_t(b[2 * i] << 8 | b[2 * i + 1]); });
    return DecodeUtf16(bytes.size() / 2,
                       [b](size_t i) { return char16_t(b[2 * i + 1] << 8 | b[2 * i]); });
}

size_t Utf16Length(std::wstring_view text)
{
    size_t n = 0;
    for (wchar_t c : text)
        n += (static_cast<char32_t>(c) >= 0x10000 && static_cast<char32_t>(c) <= 0x10FFFF) ? 2 : 1;
    return n;
}

bool IsLeadByte(unsigned char byte, unsigned codePage)
{
    switch (codePage)
    {
    case kCodePageAnsi:
    case kCodePageOem:
    case kCodePageGbk:
    case kCodePageGb18030:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    default:
        return false;
    }
}

bool IsValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n)
    {
        // ASCII, most of nearly any text, in runs.
        i += AsciiPrefixLength(bytes.substr(i));
        if (i == n)
            break;
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        size_t length;
        unsigned min;
        unsigned value;
        if (c >= 0xC2 && c <= 0xDF)
        {
            length = 2;
            min = 0x80;
            value = c & 0x1F;
        }
        else if (c >= 0xE0 && c <= 0xEF)
        {
            length = 3;
            min = 0x800;
            value = c & 0x0F;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            length = 4;
            min = 0x10000;
            value = c & 0x07;
        }
        else
        {
            return false;
        }
        if (n - i < length)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            unsigned char t = static_cast<unsigned char>(bytes[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (t & 0x3F);
        }
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::wstring DecodeUtf8OrGbk(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return Utf8ToWide(bytes);
    return MultiByteToWide(bytes, kCodePageGbk);
}

} // namespace plat
