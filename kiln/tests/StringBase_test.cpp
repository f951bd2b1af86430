/*
 * Pins down the exact results of the string classes and of the conversions between UTF-8, GBK and
 * wide text, including buffer capacities, return values and what is left in the output after a
 * failure. The tests up to the last one work on local strings alone. The last one installs a
 * global string table, which CStdStr reads when it is given an id, and has to remove it again
 * before the table's object goes away.
 */
#include "kiln/Lang.h"
#include "kiln/StdStr.h"
#include "kiln/StringTable.h"
#include "kiln/StringBase.h"
#include "kiln/StringConvert.h"

#include <gtest/gtest.h>

namespace
{

TEST(StringBase, GrowthFollowsTheBufferRules)
{
    UString s;
    EXPECT_EQ(s.Length(), 0);
    // Capacity counts the terminator. When text and terminator no longer fit, the new capacity is
    // the old one plus a step plus one, so the 16th character below gives 16 + 16 + 1 = 33.
    EXPECT_EQ(s.Capacity(), 16);
    for (int i = 0; i < 15; i++)
        s += L'x';
    EXPECT_EQ(s.Capacity(), 16); // 15 characters and the terminator still fit
    s += L'x';
    EXPECT_EQ(s.Capacity(), 33); // above 8: grows by 16
    s += UString(std::wstring(18, L'y'));
    EXPECT_EQ(s.Capacity(), 50); // grows by 16 and one more for the terminator
    // The first 15 bring the length from 34 to 49 and fill the 50 slots; the 16th forces the
    // growth to 50 + 16 + 1 = 67.
    for (int i = 0; i < 20; i++)
        s += L'z';
    EXPECT_EQ(s.Length(), 54);
    EXPECT_EQ(s.Capacity(), 67);
    // 54 + 13 = 67 characters need 68 slots. Half of 67 is 33, hence 67 + 33 + 1 = 101.
    s += UString(std::wstring(13, L'w'));
    EXPECT_EQ(s.Capacity(), 101); // above 64: grows by half

    s = L"abc"; // assignment sizes exactly, also downwards
    EXPECT_EQ(s.Capacity(), 4);
    EXPECT_EQ(s, L"abc");

    AString small;
    small.GetBuffer(1);
    EXPECT_EQ(small.Capacity(), 16);
    small = "";
    EXPECT_EQ(small.Capacity(), 1);
    small += 'a';
    EXPECT_EQ(small.Capacity(), 6); // capacity 1: grows by 4, plus the terminator
}

TEST(StringBase, FindReverseFindMidDeleteInsert)
{
    UString s(L"abcdef");
    EXPECT_EQ(s.Find(L'c'), 2);
    EXPECT_EQ(s.Find(L'c', 3), -1);
    EXPECT_EQ(s.Find(UString(L"de")), 3);
    EXPECT_EQ(s.Find(UString(L""), 4), 4);
    EXPECT_EQ(s.Find(UString(L"efg")), -1);
    EXPECT_EQ(UString(L"").ReverseFind(L'a'), -1);
    EXPECT_EQ(UString(L"abca").ReverseFind(L'a'), 3);

    EXPECT_EQ(s.Mid(2, 100), L"cdef");
    EXPECT_EQ(s.Mid(0, 6), L"abcdef");
    EXPECT_EQ(s.Mid(4), L"ef");

    UString d(L"abcdef");
    // The count is cut to the two characters left from position 4 on. Delete returns the new
    // length, not the number removed.
    EXPECT_EQ(d.Delete(4, 100), 4);
    EXPECT_EQ(d, L"abcd");
    EXPECT_EQ(d.Delete(1, 0), 4);
    EXPECT_EQ(d.Delete(1, 2), 2);
    EXPECT_EQ(d, L"ad");

    UString ins(L"ab");
    ins.Insert(100, UString(L"cd"));
    EXPECT_EQ(ins, L"abcd");
    ins.Insert(0, UString(L""));
    EXPECT_EQ(ins, L"abcd");
    ins.Insert(1, UString(L"XY"));
    EXPECT_EQ(ins, L"aXYbcd");
    // The inserted text is the string itself, so it has to be taken as it was before the tail
    // moves: "aX" + "aXYbcd" + "Ybcd".
    ins.Insert(2, ins);
    EXPECT_EQ(ins, L"aXaXYbcdYbcd");

    // Searches stop at an embedded zero; the substring search does not.
    UString z(L"ab");
    z += L'\0';
    z += L"cd";
    EXPECT_EQ(z.Length(), 5);
    EXPECT_EQ(z.Find(L'c'), -1);
    EXPECT_EQ(z.Find(UString(L"cd")), 3);
}

TEST(StringBase, ReplaceCountsAndNeverRescansInsertedText)
{
    // The count is of replacements made, and the scan goes on behind the inserted text: "aaaa"
    // becomes "aa" with 2 and is not reduced again. An empty pattern, or one equal to its
    // replacement, changes nothing and counts 0.
    struct Case
    {
        const wchar_t* text;
        const wchar_t* from;
        const wchar_t* to;
        const wchar_t* result;
        int count;
    } cases[] = {
        {L"aaaa", L"aa", L"a", L"aa", 2},
        {L"abc", L"b", L"b", L"abc", 0},
        {L"abc", L"", L"x", L"abc", 0},
        {L"", L"a", L"b", L"", 0},
        {L"a.b.c", L".", L"..", L"a..b..c", 2},
        {L"xyx", L"x", L"", L"y", 2},
        {L"中文中", L"中", L"文", L"文文文", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text #" << (&c - cases));
        UString s(c.text);
        EXPECT_EQ(s.Replace(UString(c.from), UString(c.to)), c.count);
        EXPECT_EQ(s, c.result);
    }
}

TEST(StringBase, TrimsUseSpaceLineFeedAndTabOnly)
{
    UString s(L" \tabc\n");
    s.Trim();
    EXPECT_EQ(s, L"abc");
    UString cr(L"abc\r\n");
    // Only the line feed goes: the carriage return is not in the set and stops the trim.
    cr.Trim();
    EXPECT_EQ(cr, L"abc\r");
    UString inner(L"a b  ");
    inner.TrimRight();
    EXPECT_EQ(inner, L"a b");
    UString custom(L"xxaxbxx");
    custom.TrimLeft(UString(L"x"));
    custom.TrimRight(UString(L"x"));
    EXPECT_EQ(custom, L"axb");
    UString all(L"   ");
    all.Trim();
    EXPECT_TRUE(all.IsEmpty());
}

TEST(StringBase, CompareIsOrdinalOnUnsignedUnits)
{
    EXPECT_EQ(UString(L"abc").Compare(L"abd"), -1);
    EXPECT_EQ(UString(L"abd").Compare(L"abc"), 1);
    EXPECT_EQ(UString(L"ab").Compare(L"abc"), -1);
    EXPECT_EQ(UString(L"abc").Compare(L"abc"), 0);
    // As an unsigned byte E4 is 228, above the 97 of 'a'; as a signed char it would be -28 and the
    // result -1.
    EXPECT_EQ(AString("\xE4").Compare("a"), 1); // bytes compare unsigned
    EXPECT_TRUE(UString(L"x") + L"y" == UString(L"xy"));
    EXPECT_TRUE(L"x" + UString(L"y") != UString(L"xz"));
}

TEST(StringBase, CompareNoCase)
{
    // An ordinal comparison would give 1 here, as 'a' (97) is above 'A' (65); with case ignored, c
    // against d decides.
    EXPECT_EQ(MyStringCompareNoCase(L"abc", L"ABD"), -1);
    EXPECT_EQ(MyStringCompareNoCase(L"Abc", L"aBC"), 0);
    EXPECT_EQ(MyStringCompareNoCase(L"b", L"A"), 1);
    EXPECT_EQ(MyStringCompareNoCase(L"ab", L"abc"), -1);
    EXPECT_EQ(MyStringCompareNoCase("Hello", "hELLO"), 0);
}

TEST(StringConvert, Utf8Decoding)
{
    struct Case
    {
        std::string bytes;
        bool ok;
        std::wstring text;
    } cases[] = {
        {"abc", true, L"abc"},
        {"\xC3\xA9", true, L"\u00E9"},
        {"\xE4\xB8\xAD", true, L"中"},
        {"\xF0\x9F\x98\x80", true, std::wstring(1, wchar_t(0x1F600))},
        {"\xC3", false, L""},
        {"\x80", false, L""},
        {"a\xC3(", false, L"a"},
        {"\xC0\xAF", true, L"/"}, // overlong forms decode as they are
        {"\xF4\x90\x80\x80", false, L""}, // above U+10FFFF
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        // The old content makes sure that a failed conversion leaves only what was decoded before
        // the bad byte, as "a" for "a\xC3(", and none of the former text.
        UString out(L"junk");
        EXPECT_EQ(ConvertUTF8ToUnicode(AString(c.bytes), out), c.ok);
        EXPECT_EQ(out.Std(), c.text);
    }
}

TEST(StringConvert, Utf8Encoding)
{
    AString out;
    EXPECT_TRUE(ConvertUnicodeToUTF8(UString(std::wstring(1, wchar_t(0x1F600))), out));
    EXPECT_EQ(out.Std(), "\xF0\x9F\x98\x80");
    // The pair is joined to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, so it gives the same four
    // bytes as the single character above.
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_TRUE(ConvertUnicodeToUTF8(UString(pair), out));
    EXPECT_EQ(out.Std(), "\xF0\x9F\x98\x80");
    const wchar_t lone[] = {L'a', 0xDE00, 0};
    EXPECT_FALSE(ConvertUnicodeToUTF8(UString(lone), out));
    EXPECT_EQ(out.Std(), "a");
    const wchar_t high[] = {0xD83D, L'a', 0};
    EXPECT_FALSE(ConvertUnicodeToUTF8(UString(high), out));
    EXPECT_TRUE(ConvertUnicodeToUTF8(UString(L"中文 é"), out));
    EXPECT_EQ(out.Std(), "\xE4\xB8\xAD\xE6\x96\x87 \xC3\xA9");
}

TEST(StringConvert, AnsiIsGbkAndSubstitutes)
{
    UString chinese(L"中文abc");
    AString gbk = ConvertUnicodeToMultiByte(chinese);
    // The literal is split because the hex escape would otherwise take in the following a, b and c
    // as digits.
    EXPECT_EQ(gbk.Std(), "\xD6\xD0\xCE\xC4" "abc");
    EXPECT_EQ(ConvertMultiByteToUnicode(gbk), chinese);
    // A character GBK cannot hold becomes '?', never an exception.
    UString emoji(std::wstring(L"a") + wchar_t(0x1F600) + L"b");
    EXPECT_EQ(ConvertUnicodeToMultiByte(emoji).Std(), "a?b");
    // A broken GBK sequence becomes U+FFFD.
    UString broken = ConvertMultiByteToUnicode(AString("a\xD6"));
    EXPECT_EQ(broken.Std(), std::wstring(L"a\uFFFD"));
    EXPECT_TRUE(ConvertMultiByteToUnicode(AString("")).IsEmpty());
    EXPECT_EQ(ConvertUnicodeToOem(chinese).Std(), gbk.Std());
    // The OEM text ends at the first zero.
    const wchar_t withZero[] = {L'中', L'a', 0, L'b', L'c'};
    const AString cut = ConvertUnicodeToOem(UString(withZero, 5));
    EXPECT_EQ(cut.Length(), 3);
    EXPECT_EQ(cut.Std(), std::string("\xD6\xD0" "a"));
}

TEST(StdStr, MidLeftFindAndBuffers)
{
    CStdStr<char> s("hello world");
    EXPECT_EQ(s.Find("world"), 6);
    EXPECT_EQ(s.Find("xyz"), -1);
    EXPECT_EQ(s.Left(5), "hello");
    EXPECT_EQ(s.Mid(6), "world");
    EXPECT_EQ(s.Mid(-3, 2), "he");
    EXPECT_EQ(s.Mid(8, 100), "rld");
    EXPECT_EQ(s.Mid(50, 2), "");
    // The source lies in the string's own buffer, so it must not be overwritten or released before
    // it has been read. The append below has the same need: from "world" it takes "ld".
    s = s.c_str() + 6; // a text inside the string itself
    EXPECT_EQ(s, "world");
    s += s.c_str() + 3;
    EXPECT_EQ(s, "worldld");
    char* buf = s.GetBuffer(20);
    std::strcpy(buf, "ok");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "ok");
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.empty());
}

// A narrow string made from a string id (a "text" at an address up to
// 0xFFFF) reads the language texts, in the ANSI code page; an id without a
// text, id 0 and no table give an empty string. LoadString takes any id.
TEST(StdStr, AnIdGivesItsLanguageText)
{
    auto fromId = [](unsigned id) { return CStdStr<char>(reinterpret_cast<const char*>(uintptr_t(id))); };
    EXPECT_EQ(fromId(1), "") << "no language loaded";
    CLang lang;
    ASSERT_TRUE(ParseLangFile(CStringBase<char>(";!@Lang@!UTF-8!\n0C000063 = \"入口URL\"\nFFFF = \"last\"\n"
                                                "1 = \"one\"\n"),
                              lang.m_pairs));
    SetStringTable(&lang);
    struct Case
    {
        unsigned id;
        std::string text;
        bool loaded;
    };
    // Masking 0x0C000063 gives 0x63, which has no text of its own.
    const Case cases[] = {
        {0x0C000063 & 0xFFFF, "", false}, // ids are looked up whole
        {0xFFFF, "last", true},
        {1, "one", true},
        {2, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(fromId(c.id), c.text);
        // The old value shows that a load without a text leaves the string alone.
        CStdStr<char> s("kept");
        EXPECT_EQ(s.LoadString(c.id), c.loaded);
        EXPECT_EQ(s, c.loaded ? c.text : std::string("kept"));
    }
    CStdStr<char> wide;
    EXPECT_TRUE(wide.LoadString(0x0C000063));
    EXPECT_EQ(wide, std::string("\xC8\xEB\xBF\xDA" "URL")) << "GBK bytes";
    EXPECT_EQ(fromId(0), "");
    // lang is a local object, so the table has to be unset before the test returns; otherwise
    // later strings made from ids could read a destroyed object.
    SetStringTable(nullptr);
    EXPECT_EQ(fromId(1), "");
}

} // namespace
