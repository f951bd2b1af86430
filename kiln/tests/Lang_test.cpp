/*
 * Runs texts and files through the language-file parser and checks the pairs that come out, then
 * the look-ups over them. ParseLangFile demands a signature line, reads entries of a hex id and a
 * quoted text, and leaves them sorted by id, which the search behind FindItem depends on; a
 * failure leaves the list empty. CLang holds such a list and fills it from disk with Open.
 * GetTextConfig reads a similar grammar with free names, but keeps the text order and the pairs
 * read before an error.
 */
#include "kiln/Lang.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// A std::string rather than a literal, so that the cases can append to it with +, including a zero
// byte.
const std::string kSig = ";!@Lang@!UTF-8!";

using Pairs = std::vector<std::pair<uint32_t, std::wstring>>;

// Copies into standard containers, which compare with == as a whole. The order is kept, so a list
// with the right pairs in the wrong order still fails.
Pairs PairsOf(const CObjectVector<CLangPair>& v)
{
    Pairs out;
    for (int i = 0; i < v.Size(); i++)
        out.emplace_back(v[i].m_id, v[i].m_text.Std());
    return out;
}

// Without the variable the path is relative, so the tests then find their data only when the
// working directory is the one that holds kiln.
fs::path TestData()
{
    const char* dir = std::getenv("FOLIVO_TESTDATA");
    return dir ? fs::path(dir) : fs::path("kiln/tests/testdata");
}

struct LangCase
{
    const char* name;
    std::string bytes;
    bool ok;
    // Expected list after the call, empty for the failing cases because a failure must leave
    // nothing behind.
    Pairs pairs;
};

TEST(Lang, FileGrammar)
{
    // Ids are hex and keep their low 32 bits: 1000000FF becomes 0x000000FF, which is 255. The sort
    // is unsigned, so 80000000 comes last; as a signed number it would be negative and come first.
    // The literal after \x1A is split off because a C++ hex escape takes in every hex digit that
    // follows, and the 2 would become part of it. The zero byte is added as a std::string because
    // a plain literal would end there.
    const LangCase cases[] = {
        {"signature and line end only", kSig + "\n", true, {}},
        {"signature without line end", kSig, false, {}},
        {"signature, then an entry on its own line",
         kSig + " any text\n1=\"a\"",
         true,
         {{1, L"a"}}},
        {"entry on the signature line is ignored", kSig + " 1=\"a\"\n", true, {}},
        {"byte-order mark before the signature",
         "\xEF\xBB\xBF" + kSig + "\n2 = \"b\"",
         true,
         {{2, L"b"}}},
        {"blank before the signature", " " + kSig + "\n", false, {}},
        {"signature in another letter case", ";!@lang@!utf-8!\n", false, {}},
        {"UTF-16 mark is not recognised", "\xFF\xFE" + kSig + "\n", false, {}},
        {"empty text", "", false, {}},
        {"escaped quote", kSig + "\n1F = \"a\\\"b\"", true, {{0x1F, L"a\"b"}}},
        {"escaped backslash, line feed, tab",
         kSig + "\n1 = \"a\\\\b\\nc\\td\"",
         true,
         {{1, L"a\\b\nc\td"}}},
        {"backslash before another byte keeps both", kSig + "\n1 = \"\\q\"", true, {{1, L"\\q"}}},
        {"value over several lines", kSig + "\n1 = \"one\ntwo\n\"", true, {{1, L"one\ntwo\n"}}},
        {"UTF-8 value", kSig + "\n1 = \"\xE7\xA1\xAE\xE5\xAE\x9A\"", true, {{1, L"确定"}}},
        {"comment between name and =", kSig + "\n1 ; note\n = \"x\"", true, {{1, L"x"}}},
        {"comment between = and quote", kSig + "\n1 = ; note\n\"x\"", true, {{1, L"x"}}},
        {"comment at the end without line end", kSig + "\n1 = \"x\" ; last", true, {{1, L"x"}}},
        {"comment to the end inside an entry", kSig + "\n1 = ; never closed", false, {}},
        {"entries on one line, zero bytes and tabs as separators",
         kSig + "\n1=\"a\"\t2=\"b\"" + std::string(1, '\0') + "3=\"c\"",
         true,
         {{1, L"a"}, {2, L"b"}, {3, L"c"}}},
        {"missing closing quote", kSig + "\n1 = \"one\"\n2 = \"two\n", false, {}},
        {"backslash at the very end", kSig + "\n1 = \"one\\", false, {}},
        {"missing =", kSig + "\n1 \"x\"", false, {}},
        {"missing opening quote", kSig + "\n1 = x", false, {}},
        {"= without a name", kSig + "\n= \"x\"", false, {}},
        {"value that is not UTF-8", kSig + "\n1 = \"\xC3\x28\"", false, {}},
        {"hex letters in both cases", kSig + "\naBc = \"x\"", true, {{0xABC, L"x"}}},
        {"nine digits drop the leading one", kSig + "\n1000000FF = \"x\"", true, {{255, L"x"}}},
        // A bad name fails the file and leaves no pairs, so look-ups fall back on
        // the built-in texts instead of missing in an unsorted list.
        {"name with a prefix", kSig + "\n5 = \"five\"\n1 = \"one\"\n0x1F = \"x\"", false, {}},
        {"name with a sign", kSig + "\n5 = \"five\"\n-1 = \"x\"", false, {}},
        {"name swallowing ; and quote", kSig + "\n1;\"=\"x\"", false, {}},
        {"pairs are sorted by id as unsigned numbers",
         kSig + "\n80000000 = \"high\"\nC = \"c\"\n1 = \"one\"",
         true,
         {{1, L"one"}, {0xC, L"c"}, {0x80000000u, L"high"}}},
        {"CR LF reads as LF, a lone CR stays",
         kSig + "\r\n1 = \"a\r\nb\rc\"\r\n",
         true,
         {{1, L"a\nb\rc"}}},
        {"0x1A ends the text", kSig + "\n1 = \"a\"\x1A" + "2 = \"unclosed", true, {{1, L"a"}}},
        {"0x1A inside a value cuts it", kSig + "\n1 = \"a\x1A\"", false, {}},
    };
    for (const LangCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CObjectVector<CLangPair> pairs;
        // A leftover pair shows that the parser replaces the list. If it only appended, or
        // returned early on an error without clearing, id 99 would still be there.
        pairs.Add(CLangPair(99, L"stale"));
        EXPECT_EQ(ParseLangFile(CStringBase<char>(c.bytes), pairs), c.ok);
        EXPECT_EQ(PairsOf(pairs), c.pairs);
    }
}

// This grammar needs no signature, and an empty text is valid. Duplicate names stay as separate
// pairs, since nothing is sorted or merged.
TEST(Lang, TextConfigKeepsOrderAndStopsAtTheFirstError)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool ok;
        std::vector<std::pair<std::wstring, std::wstring>> pairs;
    };
    // A semicolon opens a comment only where a name could start; inside a name it is an ordinary
    // character, so the name a;"b is read whole. In the error case the text ends after c= with no
    // value, which gives false but leaves a and b in the list.
    const Case cases[] = {
        {"empty", "", true, {}},
        {"only separators and a comment", " \n\t;c\n;d", true, {}},
        {"text order kept",
         "b=\"2\" a=\"1\" b=\"3\"",
         true,
         {{L"b", L"2"}, {L"a", L"1"}, {L"b", L"3"}}},
        {"; and quote inside a name", "a;\"b = \"v\"", true, {{L"a;\"b", L"v"}}},
        {"earlier pairs stay after an error",
         "a=\"1\" b=\"2\" c=",
         false,
         {{L"a", L"1"}, {L"b", L"2"}}},
        {"name that is not UTF-8", "\xFF=\"1\"", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CObjectVector<CTextConfigPair> pairs;
        EXPECT_EQ(GetTextConfig(CStringBase<char>(c.text), pairs), c.ok);
        std::vector<std::pair<std::wstring, std::wstring>> got;
        for (int i = 0; i < pairs.Size(); i++)
            got.emplace_back(pairs[i].m_name.Std(), pairs[i].m_value.Std());
        EXPECT_EQ(got, c.pairs);
    }

    CObjectVector<CTextConfigPair> pairs;
    ASSERT_TRUE(GetTextConfig("b=\"2\" a=\"1\" b=\"3\"", pairs));
    // The name b stands at 0 and 2, and the first one wins, which also makes the value below 2 and
    // not 3.
    EXPECT_EQ(FindTextConfigItem(pairs, L"b"), 0);
    EXPECT_EQ(FindTextConfigItem(pairs, L"a"), 1);
    EXPECT_EQ(FindTextConfigItem(pairs, L"B"), -1); // case-sensitive
    EXPECT_EQ(GetTextConfigValue(pairs, L"b"), L"2");
    // An absent name gives an empty string, not an error; the -1 of FindTextConfigItem is what
    // tells that a name is absent.
    EXPECT_TRUE(GetTextConfigValue(pairs, L"missing").IsEmpty());
}

TEST(Lang, LookUpsByIndex)
{
    CLang lang;
    // After the sort the ids are 0, 3, 7, 7, at indexes 0 to 3.
    ASSERT_TRUE(ParseLangFile(kSig + "\n0 = \"zero\"\n7 = \"seven\"\n7 = \"again\"\n3 = \"three\"",
                              lang.m_pairs));
    UString text = L"untouched";
    // Id 0 has been sorted to index 0, and that index is the result, while the text argument keeps
    // its value. An unknown id gives -1 and leaves the text alone too.
    EXPECT_EQ(lang.GetMessageW(0, text), 0);
    EXPECT_EQ(text, L"untouched");
    EXPECT_EQ(lang.GetMessageW(5, text), -1);
    EXPECT_EQ(text, L"untouched");

    // Which of the two pairs with id 7 is found is left open, index 2 or 3, so only the id is
    // checked.
    int seven = lang.FindItem(7);
    ASSERT_GE(seven, 0);
    EXPECT_EQ(lang.m_pairs[seven].m_id, 7u);
    EXPECT_EQ(lang.m_pairs.Size(), 4); // both pairs of id 7 stay

    EXPECT_TRUE(lang.GetMessage_error(3, text));
    EXPECT_EQ(text, L"three");
    // A miss returns false and keeps the text of the earlier hit, so a caller can preset a
    // default.
    EXPECT_FALSE(lang.GetMessage_error(4, text));
    EXPECT_EQ(text, L"three");

    // The copy must own its pairs: it outlives the Clear of its source, and after the assignment
    // back a change in one list must not show in the other.
    CLang copy(lang);
    lang.Clear();
    EXPECT_EQ(lang.FindItem(3), -1);
    EXPECT_EQ(copy.m_pairs.Size(), 4);
    lang = copy;
    copy.m_pairs[0].m_text = L"changed";
    EXPECT_EQ(lang.m_pairs[0].m_text, L"zero");
}

TEST(Lang, FindsEveryIdOfALargeFile)
{
    // Ids in scrambled order, wrapping past 2^32, so the sort and the binary
    // search both see unsigned comparisons.
    std::string text = kSig + "\n";
    // The step is odd, so its multiples do not repeat modulo 2^32 and the 1000 ids are distinct.
    // The first addition already wraps: 0xFFFFFFF0 + 0x01000193 gives 0x01000183.
    const uint32_t step = 0x01000193;
    for (uint32_t i = 0, id = 0xFFFFFFF0u; i < 1000; i++, id += step)
    {
        // The longest line, eight hex digits and a three-digit number, takes 17 characters and the
        // final zero.
        char line[32];
        std::snprintf(line, sizeof(line), "%X = \"%u\"\n", id, i);
        text += line;
    }
    CLang lang;
    ASSERT_TRUE(ParseLangFile(text, lang.m_pairs));
    ASSERT_EQ(lang.m_pairs.Size(), 1000);
    // Strictly less, so this proves both the order and that no id occurs twice.
    for (int i = 1; i < lang.m_pairs.Size(); i++)
        ASSERT_LT(lang.m_pairs[i - 1].m_id, lang.m_pairs[i].m_id);
    for (uint32_t i = 0, id = 0xFFFFFFF0u; i < 1000; i++, id += step)
    {
        int index = lang.FindItem(id);
        ASSERT_GE(index, 0) << std::hex << id;
        EXPECT_EQ(lang.m_pairs[index].m_text, UString(std::to_wstring(i)));
    }
    // One above an id that exists: the search must report a miss and not the nearest pair.
    EXPECT_EQ(lang.FindItem(0xFFFFFFF1u), -1);
}

TEST(Lang, OpensFilesAsTheirHomePlatformReadsThem)
{
    const fs::path data = TestData() / "lang";
    CLang lang;
    ASSERT_TRUE(lang.Open((data / "good" / "cn-gb.txt").wstring().c_str()));
    EXPECT_EQ(PairsOf(lang.m_pairs), (Pairs{{0, L"确定"},
                                            {1, L"取消"},
                                            {0x01000000, L"文件(&F)"},
                                            {0x0C00000F, L"tab\there \"quoted\""},
                                            {0x0C000010, L"line one\nline two"}}));
    // Line ends inside values must have become plain line feeds, whichever kind the file uses.
    for (int i = 0; i < lang.m_pairs.Size(); i++)
        EXPECT_EQ(lang.m_pairs[i].m_text.Find(L'\r'), -1);

    ASSERT_TRUE(lang.Open((data / "good" / "ctrl-z.txt").wstring().c_str()));
    EXPECT_EQ(PairsOf(lang.m_pairs), (Pairs{{1, L"one"}}));

    const char* broken[] = {"unclosed.txt", "bad-id.txt", "no-line-end.txt", "missing.txt"};
    for (const char* name : broken)
    {
        SCOPED_TRACE(name);
        // Fills the list before each failing Open, so that the empty list afterwards is the work
        // of that failure and not left over from the pass before.
        ASSERT_TRUE(lang.Open((data / "good" / "cn-gb.txt").wstring().c_str()));
        EXPECT_FALSE(lang.Open((data / "malformed" / name).wstring().c_str()));
        EXPECT_EQ(lang.m_pairs.Size(), 0);
        EXPECT_EQ(lang.FindItem(0), -1);
    }
    EXPECT_FALSE(lang.Open(data.wstring().c_str())); // a folder reads as an error
    // A null path is answered with false.
    EXPECT_FALSE(lang.Open(nullptr));
}

TEST(Lang, RelativePathsAreTakenAgainstTheProgramFolder)
{
    const char* home = std::getenv("FOLIVO_HOME");
    // The test has to know the program folder to put a file there, so it stops here when the
    // variable is not set.
    ASSERT_NE(home, nullptr);
    // A folder of the test's own: the program folder's "Lang" may be a link
    // into the install folder.
    fs::create_directories(fs::path(home) / "lang-test");
    // Without overwrite_existing the copy would throw on a second run, because the file stays
    // behind.
    fs::copy_file(TestData() / "lang" / "good" / "cn-gb.txt",
                  fs::path(home) / "lang-test" / "t.txt", fs::copy_options::overwrite_existing);
    CLang lang;
    // The path is written with a backslash, so Open must take it as a separator on platforms where
    // it is not one.
    EXPECT_TRUE(lang.Open(L"lang-test\\t.txt"));
    EXPECT_EQ(lang.m_pairs.Size(), 5);
}

} // namespace
