// Docpilot's inputs: the command line, the exchange files and the book items.
#include "docpilot/BookItem.h"
#include "docpilot/CommandArgs.h"
#include "docpilot/ExchangeFile.h"

#include <gtest/gtest.h>

#include <sodium.h>

namespace docpilot
{
namespace
{

// Checks the parsers that turn outside text into a job, with no office and no file involved. The
// arguments pick the kind of job; an exchange text is decoded from base64 and then parsed into
// numbers, a title and item lines, and ParseBookItem takes lines of that kind apart into title,
// path and level. Most tests walk a table of cases and name the current one in a trace.
TEST(CommandArgs, PicksTheJobFromTheArgumentsOnly)
{
    // The keyword is matched in any case while the path keeps its own. Arguments are joined by one
    // blank, so "printdoc=/a/My" and "File.doc" give "/a/My File.doc". No argument and an unknown
    // word both mean a book.
    struct Case
    {
        std::vector<std::string> args;
        JobKind kind;
        std::string document;
    } cases[] = {
        {{}, JobKind::Book, ""},
        {{"fromword"}, JobKind::Import, ""},
        {{"FromWord"}, JobKind::Import, ""},
        {{"printdoc=/home/u/My Books/A.DOC"}, JobKind::Print, "/home/u/My Books/A.DOC"},
        {{"PRINTDOC=/x/Y.doc"}, JobKind::Print, "/x/Y.doc"},
        // printdoc wins; the rest of the line, blanks and later words included, is the path
        {{"printdoc=/a/b.doc", "fromword"}, JobKind::Print, "/a/b.doc fromword"},
        {{"printdoc=/a/My", "File.doc"}, JobKind::Print, "/a/My File.doc"},
        {{"printdoc="}, JobKind::Print, ""},
        {{"other"}, JobKind::Book, ""},
    };
    for (const Case& c : cases)
    {
        // An empty argument list has no element 0 to name the case by.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        Command command = ParseCommandArgs(c.args);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.document, c.document);
    }
}

TEST(ExchangeFile, ReadsTheNumbersTitleAndItemsByLineNumber)
{
    struct Case
    {
        const wchar_t* name;
        std::wstring text;
        int jobMode, second;
        std::wstring title;
        std::vector<std::wstring> items;
    } cases[] = {
        {L"two numbers", L"0 2\nBook\n/a|b|1.", 0, 2, L"Book", {L"/a|b|1."}},
        {L"blanks around", L"  2   7 \nT\nx", 2, 7, L"T", {L"x"}},
        {L"one number", L"5\nT\nx", 1, 1, L"T", {L"x"}},
        {L"not numbers", L"a b\nT\nx", 0, 0, L"T", {L"x"}},
        {L"empty line 1 keeps numbering", L"\nT\nx\ny", 1, 1, L"T", {L"x", L"y"}},
        {L"empty item skipped, blank item counted", L"1 1\nT\n\n  \nz", 1, 1, L"T", {L"  ", L"z"}},
        {L"no items", L"1 1\nT", 1, 1, L"T", {}},
        {L"empty", L"", 1, 1, L"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        ExchangeData data = ParseExchangeText(c.text, 1);
        EXPECT_EQ(data.jobMode, c.jobMode);
        EXPECT_EQ(data.second, c.second);
        EXPECT_EQ(data.title, c.title);
        EXPECT_EQ(data.items, c.items);
    }
}

TEST(ExchangeFile, DecodesBase64WithLineBreaksAndRefusesOtherText)
{
    // The line breaks fall between and after the groups "MCAy" ("0 2") and "CkE=" (a line feed and
    // "A") and must be skipped.
    EXPECT_EQ(DecodeBase64Text("MCAy\r\nCkE=\n"), std::optional<std::string>("0 2\nA"));
    // Empty input is a valid empty text, not a failure, and the optional keeps the two apart.
    EXPECT_EQ(DecodeBase64Text(""), std::optional<std::string>(""));
    EXPECT_FALSE(DecodeBase64Text("not base64!"));
    EXPECT_FALSE(DecodeBase64Text("MCAy$"));
}

TEST(ExchangeFile, AFileOverThreeHundredKilobytesIsReadWhole)
{
    std::string text = "0 2\nTitle";
    // Base64 turns 3 bytes into 4 characters, so 400,000 bytes give over 533,000.
    while (text.size() < 400000)
        text += "\nChapter|/tmp/x.htm|1.";
    text += "\nLast|/tmp/last.htm|2.";
    // The length counts a closing NUL, which the resize below takes off again; it would not be
    // valid base64.
    std::string base64(sodium_base64_encoded_len(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(base64.data(), base64.size(), reinterpret_cast<const unsigned char*>(text.data()),
                      text.size(), sodium_base64_VARIANT_ORIGINAL);
    base64.resize(base64.size() - 1);
    ASSERT_GT(base64.size(), 300000u);
    auto decoded = DecodeBase64Text(base64);
    ASSERT_TRUE(decoded);
    // Widening byte by byte is right only because this text is pure ASCII.
    ExchangeData data = ParseExchangeText(std::wstring(decoded->begin(), decoded->end()), 1);
    ASSERT_FALSE(data.items.empty());
    // The last item stands at the very end, so a read cut short anywhere would lose it.
    EXPECT_EQ(data.items.back(), L"Last|/tmp/last.htm|2.");
}

TEST(BookItem, OutlineLabelsGiveHeadingLevels)
{
    // The level is the count of numbers in the label, and a closing dot adds none: "1.2" and
    // "1.2." are both 2. An empty label gives 1, and ten numbers are held to 9.
    struct Case
    {
        const wchar_t* label;
        int level;
    } cases[] = {
        {L"1.", 1},   {L"1.2", 2},       {L"1.2.", 2},    {L"1.2.3.", 3},
        {L"3", 1},    {L"", 1},          {L"1.2.3.4.5.6.7.8.9.", 9},
        {L"1.2.3.4.5.6.7.8.9.10.", 9},   {L"1.2.3.4.5.6.7.8.9.10", 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.label)));
        EXPECT_EQ(LevelOfLabel(c.label), c.level);
    }
}

TEST(BookItem, FieldsAreTakenFromTheEndSoTitlesMayHoldBars)
{
    // In "A|B|/b/3.htm|1.2" the label and the path are taken off the end and "A|B" remains as
    // title. With a single bar the last field is the path and the level falls back to 1; an empty
    // path makes the line no item.
    struct Case
    {
        std::wstring line;
        bool ok;
        std::wstring title, path;
        int level;
    } cases[] = {
        {L"Intro|/b/1.htm|1.", true, L"Intro", L"/b/1.htm", 1},
        {L"Part|/b/2.htm|1.2.", true, L"Part", L"/b/2.htm", 2},
        {L"Intro|/b/1.htm", true, L"Intro", L"/b/1.htm", 1},
        {L"A|B|/b/3.htm|1.2", true, L"A|B", L"/b/3.htm", 2},
        {L"|/b/4.htm|1.", true, L"", L"/b/4.htm", 1},
        {L"  Spaced|/b/5.htm|3  ", true, L"Spaced", L"/b/5.htm", 1},
        {L"Untitled|/b/6.htm|", true, L"Untitled", L"/b/6.htm", 1},
        {L"only a heading", false, L"", L"", 0},
        {L"title|", false, L"", L"", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.line));
        auto item = ParseBookItem(c.line);
        ASSERT_EQ(item.has_value(), c.ok);
        // A refused line leaves an empty optional, which must not be dereferenced.
        if (!c.ok)
            continue;
        EXPECT_EQ(item->title, c.title);
        EXPECT_EQ(item->path, c.path);
        EXPECT_EQ(item->level, c.level);
    }
}

} // namespace
} // namespace docpilot
