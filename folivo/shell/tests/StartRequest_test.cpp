/*
 * Turns command lines into start requests and checks the outcome field by field. The path under
 * test has three stages: raw argv bytes become wide strings, the strings are parsed into a mode
 * plus a file name or document, and that request yields the code and text handed to a running
 * instance. The hand-over test feeds the parser's real result into the last stage, so a change in
 * parsing can fail both tables.
 */
#include "folivo/shell/Resource.h"
#include "folivo/shell/StartRequest.h"

#include <gtest/gtest.h>

using namespace folivo;

// A Word prefix counts only at the very start and with its slash, so a folder named office_folivo
// or a file office_folivo_x.fvb stays a project. One slash belongs to the prefix and one at the
// end is dropped: "office_folivo//home/u/a.doc" gives "/home/u/a.doc".
TEST(StartRequest, CommandLineForms)
{
    struct Case
    {
        std::vector<std::wstring> args;
        StartMode mode;
        const wchar_t* fileName;
        const wchar_t* document;
    } cases[] = {
        {{}, StartMode::Normal, L"", L""},
        {{L"/home/u/books/a.fvb"}, StartMode::Project, L"/home/u/books/a.fvb", L""},
        {{L"/home/u/office_folivo/b.fvb"}, StartMode::Project, L"/home/u/office_folivo/b.fvb", L""},
        {{L"office_folivo_x.fvb"}, StartMode::Project, L"office_folivo_x.fvb", L""},
        {{L"\"folivo://1234/\""}, StartMode::Link, L"folivo://1234/", L""},
        {{L"folivo://1234/"}, StartMode::Link, L"folivo://1234/", L""},
        {{L"-x", L"folivo://55"}, StartMode::Link, L"folivo://55", L""},
        {{L"office_folivo_new/C:\\docs\\user_temp.doc/"},
         StartMode::WordPrint,
         L"",
         L"C:\\docs\\user_temp.doc"},
        {{L"office_folivo/C:\\docs\\user_temp.doc/"},
         StartMode::WordPdf,
         L"",
         L"C:\\docs\\user_temp.doc"},
        {{L"office_folivo/C:\\docs\\a.doc"}, StartMode::WordPdf, L"", L"C:\\docs\\a.doc"},
        {{L"office_folivo_new//home/u/my docs/a.doc/"},
         StartMode::WordPrint,
         L"",
         L"/home/u/my docs/a.doc"},
        {{L"office_folivo//home/u/a.doc"}, StartMode::WordPdf, L"", L"/home/u/a.doc"},
        {{L"office_folivo_new/", L"/home/u/a.doc"}, StartMode::WordPrint, L"", L"/home/u/a.doc"},
    };
    for (const Case& c : cases)
    {
        // Test for empty first, since an empty vector has no args[0]. Copying wide characters into
        // a char string keeps only ASCII intact, which is enough for these rows.
        SCOPED_TRACE(c.args.empty() ? std::string("(none)")
                                    : std::string(c.args[0].begin(), c.args[0].end()));
        const StartRequest r = ParseStartRequest(c.args);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.fileName, c.fileName);
        EXPECT_EQ(r.document, c.document);
    }
}

TEST(StartRequest, HandOverChoice)
{
    struct Case
    {
        std::vector<std::wstring> args;
        const wchar_t* pdf;
        unsigned code;
        const wchar_t* text;
    } cases[] = {
        {{L"folivo://1234/"}, L"/tmp/a.pdf", HANDOVER_LINKED_BOOK, L"folivo://1234/"},
        {{L"office_folivo/C:\\a.doc"}, L"/tmp/a.pdf", HANDOVER_UPLOAD_PDF, L"/tmp/a.pdf"},
        {{L"/b/c.fvb"}, L"", HANDOVER_OPEN_PROJECT, L"/b/c.fvb"},
        {{}, L"", HANDOVER_RAISE, L""},
    };
    for (const Case& c : cases)
    {
        // Start from values that no row expects, so an output left unwritten fails. An initially
        // empty text would hide that in the last row.
        unsigned code = 99;
        std::wstring text = L"junk";
        ChooseHandOver(ParseStartRequest(c.args), c.pdf, code, text);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(text, c.text);
    }
}

// A file name that is not UTF-8 cannot be opened again from its text: it is
// left out (and the start goes on normally) instead of turning into a name
// with replacement characters that no file has.
TEST(StartRequest, ArgumentsThatAreNotUtf8AreLeftOut)
{
    // Positions count from the program name at 0. The byte FF never occurs in UTF-8, and E4 B8 is
    // a three-byte character cut after two, so 1 and 3 are skipped.
    const char* argv[] = {"Folivo", "/tmp/\xFF\xFE.fvb", "/书/a.fvb", "\xE4\xB8", nullptr};
    std::vector<int> skipped;
    const std::vector<std::wstring> args = ArgumentsAsText(4, argv, &skipped);
    EXPECT_EQ(args, std::vector<std::wstring>{L"/书/a.fvb"});
    EXPECT_EQ(skipped, (std::vector<int>{1, 3}));
    const char* bad[] = {"Folivo", "/tmp/\xFF.fvb", nullptr};
    EXPECT_EQ(ParseStartRequest(ArgumentsAsText(2, bad)).mode, StartMode::Normal);
}
