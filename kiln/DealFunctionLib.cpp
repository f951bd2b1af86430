#include "kiln/DealFunctionLib.h"

#include <cstdint>
#include <cstdlib>

namespace
{

// The tests of the UTF-16 heuristic, over the text read as little-endian
// 16-bit units. The first four speak for UTF-16, the others against it.
enum : unsigned
{
    kTestAscii16 = 1 << 0,    // every unit is 0x01-0xFF: Latin text in UTF-16
    kTestStatistics = 1 << 1, // the high bytes vary much less than the low bytes
    kTestControls = 1 << 2,   // a unit is a line end, tab or (ideographic) space
    kTestSignature = 1 << 3,  // the first unit is the mark FEFF
    kTestReverseSignature = 1 << 4,
    kTestReverseControls = 1 << 5, // a line end, tab or space with its bytes swapped
    kTestIllegalUnits = 1 << 6,    // FFFF, FFFE after the start, or a lone surrogate
    kTestOddLength = 1 << 7,

    kTestsForUnicode = kTestAscii16 | kTestStatistics | kTestControls | kTestSignature,
    kTestsAgainstUnicode =
        kTestReverseSignature | kTestReverseControls | kTestIllegalUnits | kTestOddLength,
};

// Only the beginning of a long text is examined.
const int kMaxUnitsExamined = 256;
const int kMinUnitsForStatistics = 4;

bool IsHighSurrogate(unsigned u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(unsigned u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

unsigned RunUtf16Tests(const unsigned char* bytes, int length)
{
    unsigned passed = 0;
    if (length % 2 != 0)
        passed |= kTestOddLength;
    int units = length / 2;
    if (units > kMaxUnitsExamined)
        units = kMaxUnitsExamined;
    if (units == 0)
        return passed;

    auto unitAt = [bytes](int i)
    { return unsigned(bytes[2 * i]) | unsigned(bytes[2 * i + 1]) << 8; };

    unsigned first = unitAt(0);
    if (first == 0xFEFF)
        passed |= kTestSignature;
    if (first == 0xFFFE)
        passed |= kTestReverseSignature;

    bool allAscii16 = true;
    bool anyByteOutside7Bit = false; // a zero byte or one of 0x80 or more
    long highVariation = 0;
    long lowVariation = 0;
    for (int i = 0; i < units; i++)
    {
        unsigned u = unitAt(i);
        unsigned low = u & 0xFF;
        unsigned high = u >> 8;
        if (u == 0 || u > 0xFF)
            allAscii16 = false;
        if (low == 0 || high == 0 || low >= 0x80 || high >= 0x80)
            anyByteOutside7Bit = true;
        switch (u)
        {
        case 0x000A:
        case 0x000D:
        case 0x0009:
        case 0x0020:
        case 0x3000:
            passed |= kTestControls;
            break;
        case 0x0A00:
        case 0x0D00:
        case 0x0900:
        case 0x2000:
            passed |= kTestReverseControls;
            break;
        case 0xFFFF:
            passed |= kTestIllegalUnits;
            break;
        case 0xFFFE:
            if (i > 0)
                passed |= kTestIllegalUnits;
            break;
        default:
            break;
        }
        if (IsHighSurrogate(u))
        {
            // Its low half may lie just past the examined part.
            if (2 * i + 3 < length)
            {
                unsigned next = unsigned(bytes[2 * i + 2]) | unsigned(bytes[2 * i + 3]) << 8;
                if (!IsLowSurrogate(next))
                    passed |= kTestIllegalUnits;
            }
        }
        else if (IsLowSurrogate(u) && (i == 0 || !IsHighSurrogate(unitAt(i - 1))))
            passed |= kTestIllegalUnits;
        if (i > 0)
        {
            unsigned prev = unitAt(i - 1);
            highVariation += std::abs(int(high) - int(prev >> 8));
            lowVariation += std::abs(int(low) - int(prev & 0xFF));
        }
    }
    if (allAscii16)
        passed |= kTestAscii16;
    // Text in one script shares the high byte of its characters (zero for
    // Latin, a narrow band for Chinese) while the low bytes spread. Text made
    // of 7-bit bytes alone is never taken for UTF-16 on statistics: "1,2,3,4"
    // read as units varies just like that.
    if (units >= kMinUnitsForStatistics && anyByteOutside7Bit && lowVariation > 0 &&
        highVariation * 4 <= lowVariation)
        passed |= kTestStatistics;
    return passed;
}

// The ANSI code page is CP936, a double-byte code page whose lead bytes are
// 0x81-0xFE.
constexpr bool kAnsiIsDoubleByte = true;
bool IsAnsiLeadByte(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

} // namespace

int CDealFunctionLib::GetFileEncode(const char* buffer, int length)
{
    if (!buffer || length < 0)
        length = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(buffer);
    if (length >= 2)
    {
        if (b[0] == 0xEF && b[1] == 0xBB)
        {
            if (length > 2 && b[2] == 0xBF)
                return 3;
        }
        else if (b[0] == 0xFF && b[1] == 0xFE)
            return 1;
        else if (b[0] == 0xFE && b[1] == 0xFF)
            return 2;
    }
    if (IsInputTextUnicode(buffer, length))
        return 1;
    if (IsTextUTF8(buffer, length) == 1)
        return 3;
    return 0;
}

int CDealFunctionLib::IsInputTextUnicode(const char* buffer, int length)
{
    if (!buffer || length < 0)
        length = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(buffer);
    unsigned passed = RunUtf16Tests(b, length);
    int r = (passed & kTestsForUnicode) && !(passed & kTestsAgainstUnicode) ? 1 : 0;
    if (r == 0 || (passed & kTestsForUnicode) != kTestStatistics)
        return r;
    // Only the statistics speak for UTF-16. Double-byte ANSI text (GBK
    // Chinese) often passes them too; a lead byte of the code page says it is
    // that rather than UTF-16.
    if (!kAnsiIsDoubleByte)
        return r;
    for (int i = 0; i < length; i++)
        if (IsAnsiLeadByte(b[i]))
            return 0;
    return r;
}

int CDealFunctionLib::IsTextUTF8(const char* buffer, int length)
{
    if (!buffer || length < 0)
        length = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(buffer);
    int need = 0;
    bool allAscii = true;
    // Examines the text up to its third byte of 0x80 or more: every byte below
    // 0x80 moves the limit on by one.
    int limit = 3;
    if (limit > length)
        limit = length;
    for (int i = 0; i < limit; i++)
    {
        unsigned char c = b[i];
        if (c < 0x80)
            limit++;
        if (limit > length)
            limit = length;
        if (c >= 0x80)
            allAscii = false;
        if (need == 0)
        {
            if (c >= 0x80)
            {
                int ones = 0;
                for (unsigned char m = 0x80; m != 0 && (c & m); m >>= 1)
                    ones++;
                if (ones == 1)
                    return 0; // a continuation byte where a character should begin
                need = ones - 1;
            }
        }
        else
        {
            if ((c & 0xC0) != 0x80)
                return 0;
            need--;
        }
    }
    if (need > 0)
        return 0;
    return allAscii ? 0 : 1;
}
