/*
 * Pins down the code page conversions by exact expected strings and round trips between wide text
 * and UTF-16, UTF-8, GBK, GB18030, Big5 and Windows-1252 bytes. Small tables of cases cover the
 * edges of each encoding and what bad input turns into: U+FFFD when bytes are read, '?' when a
 * code page cannot hold a character. Longer texts come from the held-out corpus and are compared
 * by the first place they differ. Decoding a piece at a time is held to the result and loss count
 * of decoding the whole text at once.
 */
#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// One wide character beyond U+FFFF, which needs a 32-bit wchar_t. It takes two units in UTF-16 and
// four bytes in UTF-8, so lengths counted in the wrong unit show up.
const std::wstring kEmoji(1, wchar_t(0x1F600));

TEST(CodePage, Utf16WithSurrogatePairs)
{
    // The byte strings holding zeros are given a length, since a bare literal would end at the
    // first zero. The emoji traced: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D give
    // D83D and lower ten 0x200 give DE00, stored low byte first as 3D D8 00 DE.
    struct Case
    {
        std::wstring text;
        std::string le;
    } cases[] = {
        {L"A", std::string("A\0", 2)},
        {L"中", std::string("\x2D\x4E", 2)},
        {kEmoji, std::string("\x3D\xD8\x00\xDE", 4)},
        {L"", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.text));
        EXPECT_EQ(plat::WideToUtf16Bytes(c.text), c.le);
        EXPECT_EQ(plat::Utf16BytesToWide(c.le), c.text);
        std::string be = c.le;
        // Big-endian bytes are the same units with each pair swapped; testing i + 1 keeps the
        // empty case from reading anything.
        for (size_t i = 0; i + 1 < be.size(); i += 2)
            std::swap(be[i], be[i + 1]);
        EXPECT_EQ(plat::WideToUtf16Bytes(c.text, true), be);
        EXPECT_EQ(plat::Utf16BytesToWide(be, true), c.text);
        EXPECT_EQ(plat::MultiByteToWide(be, plat::kCodePageUtf16Be), c.text);
    }
    // Counts UTF-16 units, not wide characters: one for the letter and two for the surrogate pair.
    EXPECT_EQ(plat::Utf16Length(L"a" + kEmoji), 3u);
    // A lone surrogate and an odd trailing byte never throw.
    EXPECT_EQ(plat::Utf16BytesToWide(std::string("\x00\xDC" "a", 3)), L"\uFFFD");
}

TEST(CodePage, GbkRoundTripAndSubstitution)
{
    std::wstring text = L"中文，标点ABC";
    std::string gbk = plat::WideToMultiByte(text, plat::kCodePageAnsi);
    EXPECT_EQ(plat::MultiByteToWide(gbk, plat::kCodePageAnsi), text);

    bool substituted = false;
    // The one emoji gives one '?', not one for each of its surrogates. The ANSI code page is
    // therefore written as GBK, as GB18030 could hold the character.
    EXPECT_EQ(plat::WideToMultiByte(L"a" + kEmoji + L"b", plat::kCodePageAnsi, &substituted), "a?b");
    EXPECT_TRUE(substituted);
    // The flag is still true from the call before, so reading false afterwards shows that the
    // converter clears it itself.
    plat::WideToMultiByte(L"纯中文", plat::kCodePageGbk, &substituted);
    EXPECT_FALSE(substituted);
    // Characters the converter drops without an error (the tag characters of
    // a flag, a plane's first code points) are substituted as well, wherever
    // they stand in a long text; the text around them comes back.
    for (const wchar_t lost : {L'\U000E0067', L'\U000E007F', L'\U00010005', L'\U0003001F'})
        for (const size_t at : {size_t(0), size_t(255), size_t(256), size_t(999)})
        {
            // The places are both ends of the text and the two sides of index 256.
            SCOPED_TRACE(testing::Message() << std::hex << unsigned(lost) << " at " << std::dec << at);
            std::wstring text(1000, L'中');
            text[at] = lost;
            std::wstring expected = text;
            expected[at] = L'?';
            // Cleared on each round so that a true left by the round before cannot pass for this
            // one's.
            substituted = false;
            const std::string bytes = plat::WideToMultiByte(text, plat::kCodePageGbk, &substituted);
            EXPECT_TRUE(substituted);
            // Compared inside EXPECT_TRUE, so a failure does not print two texts of a thousand
            // characters.
            EXPECT_TRUE(plat::MultiByteToWide(bytes, plat::kCodePageGbk) == expected);
        }

    // A lead byte at the end and an invalid pair each become one U+FFFD.
    EXPECT_EQ(plat::MultiByteToWide("x\xD6", plat::kCodePageAnsi), L"x\uFFFD");
    // 0xFF starts no pair, so the letter after it must survive. The literal is split because a hex
    // escape would otherwise take the 'a' as another digit.
    EXPECT_EQ(plat::MultiByteToWide("\xFF" "a", plat::kCodePageAnsi), L"\uFFFDa");
}

TEST(CodePage, Utf8SubstitutesBadSequences)
{
    // How many U+FFFD come out matters as much as that they do: the overlong pair gives one for
    // each byte, the encoded surrogate one for all three. With 253 letters the three-byte
    // character ends at byte 256, with 254 at byte 257.
    struct Case
    {
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"ok", L"ok"},
        {"\xE4\xB8\xAD", L"中"},
        {"\xF0\x9F\x98\x80", kEmoji},
        {"\xC0\xAF", L"\uFFFD\uFFFD"},       // overlong
        {"\xED\xA0\x80", L"\uFFFD"},          // encoded surrogate
        {"a\xE4\xB8", L"a\uFFFD"},            // cut off
        {"\x80z", L"\uFFFDz"},
        {"", L""},
        // Short texts are decoded on the stack, long ones in place; both after
        // an ASCII start of any length.
        {std::string(253, 'a') + "\xE4\xB8\xAD", std::wstring(253, L'a') + L"中"},
        {std::string(254, 'a') + "\xE4\xB8\xAD", std::wstring(254, L'a') + L"中"},
        {std::string(300, 'a') + "\xE4\xB8", std::wstring(300, L'a') + L"\uFFFD"},
        {std::string(300, 'a'), std::wstring(300, L'a')},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(plat::Utf8ToWide(c.bytes), c.text);
    }
    // Lengths 0 to 20 put the first high byte at each offset within an eight-byte word at least
    // twice. ASCII after that byte must not be counted.
    for (size_t at = 0; at <= 20; ++at)
    {
        SCOPED_TRACE(at);
        EXPECT_EQ(plat::AsciiPrefixLength(std::string(at, 'a')), at);
        EXPECT_EQ(plat::AsciiPrefixLength(std::string(at, 'a') + "\x80" + std::string(10, 'b')), at);
        EXPECT_EQ(plat::AsciiPrefixLength(std::string(at, 'a') + "\xFF\x7F"), at);
    }
    std::string chinese;
    for (int i = 0; i < 100; ++i)
        chinese += "\xE4\xB8\xAD";
    EXPECT_EQ(plat::Utf8ToWide(chinese), std::wstring(100, L'中'));
    EXPECT_EQ(plat::WideToUtf8(kEmoji), "\xF0\x9F\x98\x80");
    EXPECT_EQ(plat::WideToUtf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(CodePage, WideToUtf8WritesEveryLengthAndReplacesWhatUnicodeCannotHold)
{
    const std::string fffd = "\xEF\xBF\xBD";
    // The third row holds the last character of one byte, the first and last of two, and the first
    // and last of three (7F, 80, 7FF, 800, FFFF). Surrogates and values above 10FFFF are built by
    // casts, as no universal character name may denote them.
    struct Case
    {
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {L"", ""},
        {L"plain ascii http://e.org/1.htm", "plain ascii http://e.org/1.htm"},
        {std::wstring(1, wchar_t(0x7F)) + L"\u0080\u07FF\u0800\uFFFF",
         "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {L"第2节 \U00020000山", "\xE7\xAC\xAC" "2" "\xE8\x8A\x82 \xF0\xA0\x80\x80\xE5\xB1\xB1"},
        {std::wstring(1, wchar_t(0x10FFFF)), "\xF4\x8F\xBF\xBF"},
        {std::wstring(1, wchar_t(0xDFFF)) + L"a", fffd + "a"},
        {std::wstring(1, wchar_t(0x110000)), fffd},
        {std::wstring(1, wchar_t(-1)) + L"z", fffd + "z"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(plat::WideToUtf8(c.text), c.bytes);
        // The length found without writing must include the three bytes of each replacement: a
        // lone surrogate and 'a' make 4.
        EXPECT_EQ(plat::Utf8Length(c.text), c.bytes.size());
        // Starts with a byte of its own, so that overwriting instead of appending would be
        // noticed.
        std::string appended = "x";
        plat::AppendUtf8(appended, c.text);
        EXPECT_EQ(appended, "x" + c.bytes);
    }
}

} // namespace

TEST(CodePage, DocumentCodePagesAndLeadBytes)
{
    EXPECT_EQ(plat::WideToMultiByte(L"caf\u00e9", 1252), "caf\xE9");
    EXPECT_EQ(plat::MultiByteToWide("\xA4\xA4", 950), L"\u4E2D");
    bool substituted = false;
    EXPECT_EQ(plat::WideToMultiByte(L"\u4E2D", 1252, &substituted), "?");
    EXPECT_TRUE(substituted);
    // The same byte can differ by code page: 0xBC starts a pair in 936 and is a whole character in
    // 1252. In 936, 0x80 stands alone and 0xFF starts nothing.
    struct
    {
        unsigned char byte;
        unsigned codePage;
        bool lead;
    } cases[] = {{0xBC, 936, true}, {0x80, 936, false}, {0xFF, 936, false}, {0x41, 936, false},
                 {0xA4, 950, true}, {0xA0, 932, false}, {0xE0, 932, true}, {0xBC, 1252, false}};
    for (const auto& c : cases)
    {
        // Cast to int, since an unsigned char would be printed as a character.
        SCOPED_TRACE(testing::Message() << int(c.byte) << " in " << c.codePage);
        EXPECT_EQ(plat::IsLeadByte(c.byte, c.codePage), c.lead);
    }
}

#include "platform/codepage/tests/HeldOutCorpus.h"

namespace
{

TEST(CodePage, AnsiReadsAsGb18030AndGbkTextReadsAsBefore)
{
    const std::wstring all = corpus::AllLines();
    const std::string gb18030 = plat::WideToMultiByte(all, plat::kCodePageGb18030);
    for (unsigned codePage : {plat::kCodePageAnsi, plat::kCodePageOem, plat::kCodePageGbk,
                              plat::kCodePageGb18030})
    {
        SCOPED_TRACE(codePage);
        // Starts at a wrong value, so that the zero expected below must have been written by the
        // call.
        size_t undecodable = 99;
        const std::wstring back = plat::MultiByteToWide(gb18030, codePage, &undecodable);
        EXPECT_EQ(corpus::FirstDifference(all, back), std::wstring::npos);
        EXPECT_EQ(undecodable, 0u);
    }
    // Written as GBK, what GBK cannot hold is counted; the rest reads back.
    bool lost = false;
    const std::string gbk = plat::WideToMultiByte(all, plat::kCodePageAnsi, &lost);
    EXPECT_TRUE(lost);
    const std::wstring back = plat::MultiByteToWide(gbk, plat::kCodePageAnsi);
    size_t questions = 0;
    // Comparing by index works because each lost character becomes exactly one '?', which keeps
    // both texts in step. Question marks already in the corpus are left out of the count.
    for (size_t i = 0; i < all.size() && i < back.size(); ++i)
        questions += back[i] == L'?' && all[i] != L'?';
    EXPECT_EQ(questions, corpus::kOutsideGbk);
    // CP936's euro sign at 0x80 still reads as the euro sign.
    EXPECT_EQ(plat::MultiByteToWide("\x80" "1", plat::kCodePageAnsi), L"\u20AC1");
    size_t undecodable = 0;
    EXPECT_EQ(plat::MultiByteToWide("a\xFF" "b", plat::kCodePageAnsi, &undecodable), L"a\uFFFDb");
    EXPECT_EQ(undecodable, 1u);
}

} // namespace

namespace
{

// A long text decoded a piece at a time is the text MultiByteToWide gives,
// with its count, wherever the pieces end: broken and cut-off sequences
// included, and whatever the room each piece gets.
TEST(CodePage, PiecesPutTogetherAreTheWholeDecoding)
{
    std::wstring all;
    for (int i = 0; i < 40; ++i)
        all += corpus::AllLines() + L"\U0001F600€";
    std::string gb18030 = plat::WideToMultiByte(all, plat::kCodePageGb18030);
    // Put right after a line feed, so that no lead byte before them can take the bad bytes as its
    // trail.
    gb18030.insert(gb18030.find('\n', gb18030.size() / 2) + 1, "\xFF\x80");
    // The last sequence is a properly encoded U+FFFD: a count that took it for a loss would
    // disagree with one that did not.
    std::string utf8Broken;
    for (const char* bytes :
         {"a\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\x80\x80\x80\x80\x80\x80",
          "\xE4\xB8"
          "b",
          "\xC0\xAF", "\xED\xA0\x80", "\xF5\x80\x80\x80", "\xC3\xA9", "\xEF\xBF\xBD"})
        utf8Broken += bytes;
    struct Case
    {
        const char* name;
        std::string bytes;
        unsigned codePage;
    } cases[] = {
        {"UTF-8 with broken sequences", utf8Broken + utf8Broken + "z" + utf8Broken + "\xE4",
         plat::kCodePageUtf8},
        {"GB18030 with four-byte characters, bad bytes, the euro and a cut-off end",
         gb18030 + "\x81", plat::kCodePageAnsi},
        {"Big5 with a bad byte",
         plat::WideToMultiByte(corpus::Traditional(), plat::kCodePageBig5) + "\xFF"
                                                                             "x",
         plat::kCodePageBig5},
        {"a code page iconv does not know",
         "ab\xC1\xC2"
         "cd",
         12345},
    };
    std::vector<size_t> rooms = {4096};
    // Growing the room by one from the smallest allowed moves the ends of the pieces across the
    // multi-byte and broken sequences.
    for (size_t room = plat::PieceDecoder::kLeastPieceCapacity; room < 48; ++room)
        rooms.push_back(room);
    for (const Case& c : cases)
        for (size_t room : rooms)
        {
            SCOPED_TRACE(std::string(c.name) + ", room " + std::to_string(room));
            size_t wholeLost = 0;
            const std::wstring whole = plat::MultiByteToWide(c.bytes, c.codePage, &wholeLost);
            plat::PieceDecoder decoder(c.bytes, c.codePage);
            std::wstring pieces, piece(room, L'\0');
            // A return of zero ends the text, so a piece may not come back empty while bytes
            // remain.
            while (const size_t got = decoder.Next(piece.data(), room))
            {
                // Asserted, not just expected: a larger count would mean the buffer was overrun,
                // and nothing after it could be relied on.
                ASSERT_LE(got, room);
                pieces.append(piece, 0, got);
            }
            EXPECT_EQ(corpus::FirstDifference(whole, pieces), std::wstring::npos);
            // Each case must really lose bytes, or the equal counts below could be zeros that
            // prove nothing.
            EXPECT_GT(wholeLost, 0u);
            EXPECT_EQ(decoder.Undecodable(), wholeLost);
            EXPECT_EQ(plat::UndecodableBytes(c.bytes, c.codePage), wholeLost);
        }
}

TEST(CodePage, Utf8Validation)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool valid;
    };
    // Both overlong forms spell 0x2F, the slash, in more bytes than it needs. F4 8F BF BF is
    // U+10FFFF, and F4 90 80 80 would be the next value, 0x110000. ED A0 80 would be the surrogate
    // D800.
    const Case cases[] = {
        {"empty", "", true},
        {"ascii", "abc", true},
        {"chinese", "\xE4\xB8\xAD\xE6\x96\x87", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"largest", "\xF4\x8F\xBF\xBF", true},
        {"gbk", "\xD6\xD0\xCE\xC4", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above the last code point", "\xF4\x90\x80\x80", false},
        {"cut short", "\xE4\xB8", false},
        {"stray continuation", "a\x80", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plat::IsValidUtf8(c.bytes), c.valid);
    }
    // Long ASCII runs are checked a word at a time: a fault or a character at
    // any place around the words' edges.
    for (size_t at = 0; at <= 20; ++at)
    {
        SCOPED_TRACE(at);
        const std::string ascii(24, 'a');
        // Here the fault has ASCII on both sides; the next two checks put it at the very end,
        // where a check that runs past the last whole word must still find it.
        EXPECT_FALSE(plat::IsValidUtf8(ascii.substr(0, at) + "\x80" + ascii));
        EXPECT_FALSE(plat::IsValidUtf8(ascii.substr(0, at) + "\xD6\xD0"));
        EXPECT_FALSE(plat::IsValidUtf8(ascii.substr(0, at) + "\xE4\xB8"));
        EXPECT_TRUE(plat::IsValidUtf8(ascii.substr(0, at) + "\xE4\xB8\xAD" + ascii));
        EXPECT_TRUE(plat::IsValidUtf8(ascii.substr(0, at)));
    }
    // The same two characters in both encodings: the GBK bytes are not valid UTF-8, as 0xD0 cannot
    // continue 0xD6, so they are read as GBK.
    EXPECT_EQ(plat::DecodeUtf8OrGbk("\xD6\xD0\xCE\xC4"), L"中文");
    EXPECT_EQ(plat::DecodeUtf8OrGbk("\xE4\xB8\xAD\xE6\x96\x87"), L"中文");
}

} // namespace
