/*
 * Checks the reader that takes one RTF keyword or control symbol from a text, starting just after
 * the backslash. Its constructor moves the caller's iterator past what it consumed, so the tests
 * look at the parsed fields and at the position left behind. A word may carry a number and is
 * ended by an optional blank, while a symbol is a single character. Words are looked up in a
 * shared table, and one that is not in it keeps its text and number but is typed as unknown.
 */
#include "kiln/rtf/rtf_keyword.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{

// One input and what must come out of it. For a control symbol the word, param and type columns
// are filled in but not compared.
struct KeywordCase
{
    const char* text; // what follows the backslash
    bool isControl;
    char controlChar;
    const char* word;
    // -1 when no number follows the word. A lone minus does count as a number and gives 0.
    int param;
    rtf_keyword::keyword_type type;
    const char* rest; // what the reader leaves
};

TEST(RtfKeyword, ReadsWordsAndSymbols)
{
    // In "fs12-3x" the reader gathers "12-3"; atoi stops at the second minus and yields 12, but
    // all four characters are consumed and "x" is left. For "'e4" just the quote is taken, and the
    // two hex digits stay for the caller. The smallest int is written as -2147483647 - 1 because
    // 2147483648 does not fit in an int.
    const KeywordCase cases[] = {
        {"b0 x", false, 0, "b", 0, rtf_keyword::rkw_b, "x"},
        {"par\\par", false, 0, "par", -1, rtf_keyword::rkw_par, "\\par"},
        {"li-720 ", false, 0, "li", -720, rtf_keyword::rkw_li, ""},
        {"fs", false, 0, "fs", -1, rtf_keyword::rkw_fs, ""},
        {"fs;", false, 0, "fs", -1, rtf_keyword::rkw_fs, ";"},
        {"'e4", true, '\'', "", -1, rtf_keyword::rkw_unknown, "e4"},
        {"{x", true, '{', "", -1, rtf_keyword::rkw_unknown, "x"},
        {"\\x", true, '\\', "", -1, rtf_keyword::rkw_unknown, "x"},
        {"*\\generator", true, '*', "", -1, rtf_keyword::rkw_unknown, "\\generator"},
        {"rtf1\\ansi", false, 0, "rtf", 1, rtf_keyword::rkw_unknown, "\\ansi"},
        {"u8212?", false, 0, "u", 8212, rtf_keyword::rkw_unknown, "?"},
        // Digits and minus signs are gathered in any order; the number is
        // what atoi makes of them.
        {"fs12-3x", false, 0, "fs", 12, rtf_keyword::rkw_fs, "x"},
        {"fs5- y", false, 0, "fs", 5, rtf_keyword::rkw_fs, "y"},
        {"fs-", false, 0, "fs", 0, rtf_keyword::rkw_fs, ""},
        {"fs--5", false, 0, "fs", 0, rtf_keyword::rkw_fs, ""},
        // Only one blank is consumed.
        {"b  x", false, 0, "b", -1, rtf_keyword::rkw_b, " x"},
        // Case matters.
        {"B", false, 0, "B", -1, rtf_keyword::rkw_unknown, ""},
        {"Par", false, 0, "Par", -1, rtf_keyword::rkw_unknown, ""},
        // Too large for an int: clamped, never undefined.
        {"fs99999999999999999999", false, 0, "fs", 2147483647, rtf_keyword::rkw_fs, ""},
        {"li-99999999999999999999", false, 0, "li", -2147483647 - 1, rtf_keyword::rkw_li, ""},
        // A blank after a backslash is a control symbol, not a delimiter.
        {" x", true, ' ', "", -1, rtf_keyword::rkw_unknown, "x"},
        // At the very end of the text nothing is read.
        {"", true, '\0', "", -1, rtf_keyword::rkw_unknown, ""},
    };
    for (const KeywordCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The iterators point into this string, so it has to stay alive and unchanged until the
        // rest has been compared.
        const std::string text = c.text;
        std::string::const_iterator p = text.begin();
        rtf_keyword kw(p, text.end());
        EXPECT_EQ(kw.is_control_char(), c.isControl);
        if (c.isControl)
            EXPECT_EQ(kw.control_char(), c.controlChar);
        else
        {
            EXPECT_EQ(kw.word(), c.word);
            EXPECT_EQ(kw.parameter(), c.param);
            EXPECT_EQ(kw.keyword(), c.type);
        }
        // The constructor advanced p itself, so what remains from here on shows exactly how much
        // was consumed, including a swallowed blank.
        EXPECT_EQ(std::string(p, text.end()), c.rest);
    }
}

TEST(RtfKeyword, StopsAtTheEndOfAShortenedText)
{
    // The reader gets the end of a substring and must not look past it.
    const std::string text = "cellx1500par";
    std::string::const_iterator p = text.begin();
    // The first seven characters are "cellx15". The number must come out as 15 even though more
    // digits follow in memory.
    rtf_keyword kw(p, text.begin() + 7);
    EXPECT_EQ(kw.keyword(), rtf_keyword::rkw_cellx);
    EXPECT_EQ(kw.parameter(), 15);
    EXPECT_EQ(p - text.begin(), 7);
}

// The checks work together: the size rules out extra entries, the lookups rule out missing ones,
// and the set rules out two words sharing a type. A new keyword therefore needs a new entry in the
// list and both counts raised.
TEST(RtfKeyword, TableHoldsTheKnownWords)
{
    EXPECT_EQ(rtf_keyword::keymap.size(), 82u);
    const char* words[] = {
        "b",         "bin",       "blue",       "brdrnone", "bullet",   "cb",      "cell",
        "cellx",     "cf",        "clbrdrb",    "clbrdrl",  "clbrdrr",  "clbrdrt", "clvertalb",
        "clvertalc", "clvertalt", "clvmgf",     "clvmrg",   "colortbl", "emdash",  "emspace",
        "endash",    "enspace",   "f",          "fprq",     "fcharset", "fnil",    "froman",
        "fswiss",    "fmodern",   "fscript",    "fdecor",   "ftech",    "fbidi",   "field",
        "filetbl",   "fldrslt",   "fonttbl",    "footer",   "footerf",  "fs",      "green",
        "header",    "headerf",   "highlight",  "i",        "info",     "intbl",   "ldblquote",
        "li",        "line",      "lquote",     "margl",    "object",   "paperw",  "par",
        "pard",      "pict",      "plain",      "qc",       "qj",       "ql",      "qr",
        "rdblquote", "red",       "ri",         "row",      "rquote",   "sa",      "sb",
        "sect",      "softline",  "stylesheet", "sub",      "super",    "tab",     "title",
        "trleft",    "trowd",     "trrh",       "ul",       "ulnone"};
    std::set<int> types;
    for (const char* w : words)
    {
        SCOPED_TRACE(w);
        auto found = rtf_keyword::keymap.find(w);
        // Has to be an ASSERT, as the lines below dereference found, which is not allowed for the
        // end iterator.
        ASSERT_NE(found, rtf_keyword::keymap.end());
        EXPECT_NE(found->second, rtf_keyword::rkw_unknown);
        types.insert(found->second);
    }
    EXPECT_EQ(types.size(), 82u); // each word has an enumerator of its own
}

TEST(RtfKeyword, CopiesCarryAllFields)
{
    const std::string a = "li-720 ";
    const std::string b = "'e4";
    std::string::const_iterator pa = a.begin();
    std::string::const_iterator pb = b.begin();
    rtf_keyword word(pa, a.end());
    rtf_keyword symbol(pb, b.end());
    rtf_keyword copy(word);
    EXPECT_EQ(copy.word(), "li");
    EXPECT_EQ(copy.parameter(), -720);
    EXPECT_EQ(copy.keyword(), rtf_keyword::rkw_li);
    EXPECT_FALSE(copy.is_control_char());
    // Assigns a symbol over a word, so that each kind of field has to change. A leftover "li" or
    // an unset control flag would show up below.
    copy = symbol;
    EXPECT_TRUE(copy.is_control_char());
    EXPECT_EQ(copy.control_char(), '\'');
    EXPECT_EQ(copy.word(), "");
}

} // namespace
