/*
 * Checks the byte streams and text conversions on data held in memory, without any files. The
 * output tests write values, then compare the position, the capacity and the copied bytes. The
 * input tests move over hand-made bytes and check both what a read returns and where it leaves the
 * position. That matters because short data shows in different ways: a short integer read gives
 * 65535 and uses up the rest, ReadBytes gives 0 and stays put, and length-prefixed reads return an
 * empty optional. The last tests turn UTF-16 bytes into wide and ANSI text.
 */
#include "kiln/umd/MByteInputStream.h"
#include "kiln/umd/MByteOutputStream.h"
#include "kiln/umd/UmdTextConvert.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

// Covers the bytes up to the write position, not the whole capacity, so a Seek changes what comes
// back.
Bytes Out(const CMByteOutputStream& s)
{
    return s.CopyOut();
}

TEST(UmdOutputStream, GrowthRoundsToMultiplesOf256)
{
    struct Case
    {
        int need;
        int capacity;
    };
    // 128 bytes fit the starting block. The other results match one and a half times the need,
    // rounded up to a multiple of 256: 1000 gives 1500, then 1536; 100001 gives 150001, then
    // 150016.
    for (const Case& c : {Case{128, 128}, Case{130, 256}, Case{1000, 1536}, Case{100001, 150016}})
    {
        SCOPED_TRACE(c.need);
        CMByteOutputStream s;
        Bytes data(c.need, 0x5A);
        s.WriteBytes(data.data(), c.need);
        EXPECT_EQ(s.Capacity(), c.capacity);
        EXPECT_EQ(s.Tell(), c.need);
        EXPECT_EQ(Out(s), data);
    }
}

TEST(UmdOutputStream, GrowthKeepsWrittenBytes)
{
    CMByteOutputStream s;
    for (int i = 0; i < 100; i++)
        s.WriteByte(i);
    // 100 bytes fit in the first 128, and 30 more force a larger block. The first 100 must be
    // carried over to it.
    Bytes more(30, 0xEE);
    s.WriteBytes(more.data(), 30);
    EXPECT_EQ(s.Capacity(), 256);
    Bytes out = Out(s);
    ASSERT_EQ(out.size(), 130u);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(out[i], i);
    EXPECT_EQ(out[129], 0xEE);
    // A requested size below 128 is raised to 128. A larger one is taken as it is, without the
    // rounding used for growth.
    EXPECT_EQ(CMByteOutputStream(50).Capacity(), 128);
    EXPECT_EQ(CMByteOutputStream(100000).Capacity(), 100000);
}

TEST(UmdOutputStream, IntegersAndTexts)
{
    CMByteOutputStream s;
    // Only the low eight bits are written, so 0x1FF goes out as FF.
    s.WriteByte(0x1FF);
    s.WriteUInt16LE(0x1234);
    s.WriteUInt16BE(0x1234);
    s.WriteUInt32LE(0xDE9A9B89);
    s.WriteUInt32BE(0x01020304);
    // A length of 0 means up to the first zero byte: "ab" is written, without the terminator and
    // without "cd". WriteCText below does write its terminator, and WriteCTextWithLength puts a
    // one-byte count in front instead.
    s.WriteBytes("ab\0cd", 0);
    s.WriteCText("xy");
    s.WriteCTextWithLength("hi");
    // A character outside the BMP goes out as a surrogate pair.
    s.WriteWideText(L"A\U0001F600");
    EXPECT_EQ(Out(s), (Bytes{0xFF, 0x34, 0x12, 0x12, 0x34, 0x89, 0x9B, 0x9A, 0xDE,
                             1,    2,    3,    4,    'a',  'b',  'x',  'y',  0,
                             2,    'h',  'i',  0x41, 0,    0x3D, 0xD8, 0x00, 0xDE}));
}

TEST(UmdOutputStream, WriteUInt32BEAtNeverShortensTheData)
{
    CMByteOutputStream s;
    Bytes ten(10, 0);
    s.WriteBytes(ten.data(), 10);
    // Returns the offset just behind the four bytes written, not a count. Writing inside the data
    // leaves the position at 10.
    EXPECT_EQ(s.WriteUInt32BEAt(0xA1B2C3D4, 0), 4);
    EXPECT_EQ(s.Tell(), 10);
    // Bytes 8 to 11 reach past the end at 10, so here the position moves on to 12.
    EXPECT_EQ(s.WriteUInt32BEAt(0x01020304, 8), 12);
    EXPECT_EQ(s.Tell(), 12);
    EXPECT_EQ(Out(s), (Bytes{0xA1, 0xB2, 0xC3, 0xD4, 0, 0, 0, 0, 1, 2, 3, 4}));
    // A negative offset is refused with -1.
    EXPECT_EQ(s.WriteUInt32BEAt(1, -1), -1);
}

TEST(UmdOutputStream, ModifiedUtf8)
{
    CMByteOutputStream s;
    // "Aé中" in the ANSI code page (GBK): é is A8 A6, 中 is D6 D0.
    EXPECT_EQ(s.WriteUtf8("A\xA8\xA6\xD6\xD0"), 6);
    EXPECT_EQ(Out(s), (Bytes{0x41, 0xC3, 0xA9, 0xE4, 0xB8, 0xAD}));

    // 65535 is the most a two-byte length can express. One byte more is refused as a whole: the
    // result is 0 and the stream stays empty, with no shortened text.
    std::string longest(65535, 'a');
    CMByteOutputStream fits;
    EXPECT_EQ(fits.WriteUtf8(longest.c_str()), 65535);
    std::string tooLong(65536, 'a');
    CMByteOutputStream refused;
    EXPECT_EQ(refused.WriteUtf8(tooLong.c_str()), 0);
    EXPECT_EQ(refused.Tell(), 0);
}

TEST(UmdOutputStream, BorrowedBlockNeverGrows)
{
    unsigned char block[4] = {9, 9, 9, 9};
    CMByteOutputStream s(block, 4);
    s.WriteUInt16LE(0x0201);
    s.WriteUInt32LE(0xFFFFFFFF); // does not fit: nothing written
    // The refused write left the position at 2, so this smaller one still fits and fills the block
    // exactly.
    s.WriteUInt16LE(0x0403);
    EXPECT_EQ(s.Tell(), 4);
    EXPECT_EQ(Bytes(block, block + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_FALSE(s.Reserve(1));
}

TEST(UmdOutputStream, ResetSeekCopyAndFree)
{
    CMByteOutputStream s;
    s.WriteCText("abcdef");
    // The block is already larger than 16, so it is kept with its old bytes. Only the position
    // goes back, which is why Seek(3) brings "abc" into view again.
    s.Reset(16);
    EXPECT_EQ(s.Tell(), 0);
    EXPECT_EQ(s.Capacity(), 128);
    s.Seek(3);
    EXPECT_EQ(Out(s), (Bytes{'a', 'b', 'c'}));
    // More than the block holds, so a new one of exactly this size takes its place. It starts
    // zeroed, without the old text.
    s.Reset(1000);
    EXPECT_EQ(s.Capacity(), 1000);
    s.Seek(2);
    EXPECT_EQ(Out(s), (Bytes{0, 0}));
    s.Free();
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_EQ(s.Tell(), 0);
    s.WriteByte(7); // a freed stream starts over
    EXPECT_EQ(Out(s), Bytes{7});
}

TEST(UmdInputStream, ReadsPastTheEndNeverFault)
{
    const Bytes data{0x89, 0x9B, 0x9A, 0xDE, 0x01, 0x02, 0x03};
    CMByteInputStream in(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(in.PeekByte(), 0x89);
    EXPECT_EQ(in.ReadUInt32LE(), 0xDE9A9B89u);
    // 65535 can also be a real value, so the result alone does not prove a short read. The three
    // bytes left are used up, and the position ends at the size.
    EXPECT_EQ(in.ReadUInt32LE(), 65535u); // three bytes left
    EXPECT_EQ(in.Position(), in.Size());
    EXPECT_EQ(in.ReadByte(), -1);
    EXPECT_EQ(in.PeekByte(), -1);

    CMByteInputStream be(data.data(), 5);
    EXPECT_EQ(be.ReadUInt32BE(), 0x899B9ADEu);
    EXPECT_EQ(be.ReadUInt16BE(), 65535u); // one byte left
    EXPECT_EQ(be.Position(), 5);
    CMByteInputStream le(data.data(), 2);
    EXPECT_EQ(le.ReadUInt16LE(), 0x9B89u);
}

TEST(UmdInputStream, ShortReadBytesLeavesThePosition)
{
    const Bytes data{1, 2, 3, 4, 5};
    CMByteInputStream in(data.data(), 5);
    Bytes block{42};
    // Replaces what the block held: the 42 is gone.
    EXPECT_EQ(in.ReadBytes(block, 2), 2);
    EXPECT_EQ(block, (Bytes{1, 2}));
    // Only three bytes are left, so nothing is read and the block is emptied. The position stays
    // at 2, and the smaller read below can still take them.
    EXPECT_EQ(in.ReadBytes(block, 4), 0);
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(in.Position(), 2);
    EXPECT_EQ(in.ReadBytes(block, 3), 3);
    EXPECT_EQ(block, (Bytes{3, 4, 5}));
}

TEST(UmdInputStream, SkipClampsToTheData)
{
    const Bytes data(10, 0);
    CMByteInputStream in(data.data(), 10);
    EXPECT_EQ(in.Skip(4), 4);
    // Returns the distance really moved: from 4 only 6 remain up to the end. Backwards it works
    // the same way, so -100 from position 7 gives -7.
    EXPECT_EQ(in.Skip(100), 6);
    EXPECT_EQ(in.Position(), 10);
    EXPECT_EQ(in.Skip(-3), -3);
    EXPECT_EQ(in.Skip(-100), -7);
    EXPECT_EQ(in.Position(), 0);
}

TEST(UmdInputStream, LengthPrefixedReads)
{
    const Bytes data{0, 2, 'h', 'i', 0, 9, 'x'};
    CMByteInputStream in(data.data(), static_cast<int>(data.size()));
    // The count is two bytes, high byte first. The block comes back with a zero byte added that is
    // not part of the count, so it can serve as a C string.
    auto block = in.ReadBytesWithLength();
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, (Bytes{'h', 'i', 0}));
    EXPECT_FALSE(in.ReadBytesWithLength()); // 9 announced, 1 left
    CMByteInputStream skip(data.data(), static_cast<int>(data.size()));
    // Returns the payload size alone, while the position also moves past the two count bytes, to
    // 4.
    EXPECT_EQ(skip.SkipWithLength(), 2);
    EXPECT_EQ(skip.Position(), 4);
}

TEST(UmdInputStream, ModifiedUtf8Table)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        // Empty optional for bad input, which keeps it apart from a valid empty text.
        std::optional<std::string> text;
    };
    // Each character is cut to its low byte and not converted to the code page: E4 B8 AD is U+4E2D
    // and becomes 2D. One bad sequence rejects the whole text, with no partial result.
    const Case cases[] = {
        {"ascii", {0, 2, 'o', 'k'}, "ok"},
        {"zero as C0 80", {0, 2, 0xC0, 0x80}, std::string(1, '\0')},
        {"two bytes", {0, 2, 0xC3, 0xA9}, "\xE9"},
        {"three bytes keep the low byte", {0, 3, 0xE4, 0xB8, 0xAD}, "\x2D"},
        {"empty", {0, 0}, ""},
        {"stray continuation", {0, 1, 0x80}, std::nullopt},
        {"zero byte", {0, 1, 0x00}, std::nullopt},
        {"four-byte lead", {0, 4, 0xF0, 0x9F, 0x98, 0x80}, std::nullopt},
        {"cut sequence", {0, 2, 0xE4, 0xB8}, std::nullopt},
        {"count past the data", {0, 5, 'a'}, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMByteInputStream in(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(in.ReadUtf8WithLength(), c.text);
    }
}

TEST(UmdInputStream, OwnedBytes)
{
    // The stream takes over a temporary vector here, so no caller has to keep the bytes alive.
    // After Free it acts like an empty stream.
    CMByteInputStream in(Bytes{7, 8});
    EXPECT_EQ(in.ReadByte(), 7);
    in.Free();
    EXPECT_EQ(in.Size(), 0);
    EXPECT_EQ(in.ReadByte(), -1);
}

TEST(UmdTextConvert, Utf16LeToText)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::wstring text;
    };
    // 29 20 is U+2029, the paragraph end. The lone surrogate's text is split into two literals
    // because the hex escape would otherwise take the A as another digit.
    const Case cases[] = {
        {"paragraph end becomes a line feed", {0x29, 0x20, 0x41, 0x00}, L"\nA"},
        {"surrogate pair is one character", {0x3D, 0xD8, 0x00, 0xDE}, L"\U0001F600"},
        {"lone surrogate",
         {0x00, 0xDC, 0x41, 0x00},
         L"\xFFFD"
         L"A"},
        {"odd trailing byte", {0x2D, 0x4E, 0x41}, L"中"},
        {"carriage return stays", {0x0D, 0x00, 0x29, 0x20}, L"\r\n"},
        {"nothing", {}, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UmdBytesToWideText(c.bytes.data(), static_cast<int>(c.bytes.size())), c.text);
        // Starts non-empty to show that the text is replaced and not appended to.
        std::wstring s = L"old";
        UmdBytesToWideString(c.bytes.data(), static_cast<int>(c.bytes.size()), s);
        EXPECT_EQ(s, c.text);
    }
    // Long section texts are kept whole.
    Bytes many;
    for (int i = 0; i < 150; i++)
        many.insert(many.end(), {'x', 0});
    std::wstring s;
    UmdBytesToWideString(many.data(), static_cast<int>(many.size()), s);
    EXPECT_EQ(s.size(), 150u);
}

TEST(UmdTextConvert, BigEndianToAnsi)
{
    const Bytes zhongA{0x4E, 0x2D, 0x00, 0x41};
    std::string ansi;
    // Returns the bytes produced: two for 中 and one for A in GBK.
    EXPECT_EQ(BigEndianUtf16ToAnsi(zhongA.data(), 4, ansi), 3);
    EXPECT_EQ(ansi, "\xD6\xD0"
                    "A");
    // 100 ideographs would take 200 bytes: cut at 160, whole characters only.
    Bytes many;
    for (int i = 0; i < 100; i++)
        many.insert(many.end(), {0x4E, 0x2D});
    // 80 ideographs of two bytes fill the 160 exactly.
    EXPECT_EQ(BigEndianUtf16ToAnsi(many.data(), static_cast<int>(many.size()), ansi), 160);
    Bytes odd{0x00, 0x41};
    for (int i = 0; i < 100; i++)
        odd.insert(odd.end(), {0x4E, 0x2D});
    // The A takes one byte and 79 ideographs take 158, which makes 159. The next one would end at
    // 161, so it is left out whole instead of being split.
    EXPECT_EQ(BigEndianUtf16ToAnsi(odd.data(), static_cast<int>(odd.size()), ansi), 159);
}

} // namespace
