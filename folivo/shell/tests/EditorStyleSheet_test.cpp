// Which address the editor page's style link gets, and what the apply does
// to a head from what it holds.
#include "folivo/shell/EditorStyleSheet.h"

#include <gtest/gtest.h>

using namespace folivo;

TEST(EditorStyleSheet, PlacesComeFromTheProgramFolderAndTheShownPage)
{
    struct Case
    {
        const wchar_t* lastUrl;
        const wchar_t* pagePrefix;
    };
    const Case cases[] = {
        {L"file:///home/u/folivo/current_data/3.htm", L"file:///home/u/folivo/current_data/"},
        // Backslashes count as folder marks; the "/" stays.
        {L"file:///d:\\books\\x\\a.htm", L"file:///d:/books/x/"},
        // An address without a folder is put in front as it stands.
        {L"page.htm", L"page.htm"},
        {L"", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.lastUrl, c.lastUrl + wcslen(c.lastUrl)));
        const StyleSheetPlaces p = StyleSheetPlacesFor(L"/home/u/folivo", c.lastUrl);
        EXPECT_EQ(p.sheet, L"file:///home/u/folivo/html/style.css");
        EXPECT_EQ(p.rootPrefix, L"file:///home/u/folivo/current_data");
        EXPECT_EQ(p.pagePrefix, c.pagePrefix);
    }
    // A program folder with blanks gives a valid file address.
    EXPECT_EQ(StyleSheetPlacesFor(L"/opt/my books", L"").sheet, L"file:///opt/my%20books/html/style.css");
}

TEST(EditorStyleSheet, TheLastLinkKeepsAbsoluteAddressesAndGetsRelativeOnesMadeAbsolute)
{
    const StyleSheetPlaces places = StyleSheetPlacesFor(L"/app", L"file:///app/current_data/7.htm");
    struct Case
    {
        bool linkText;
        const wchar_t* lastHref; // nullptr: no LINK child
        StyleSheetChange::Kind kind;
        const wchar_t* href;
    };
    using K = StyleSheetChange::Kind;
    const Case cases[] = {
        // No "<LINK" anywhere in the head: the program's sheet goes in.
        {false, nullptr, K::InsertLink, L"file:///app/html/style.css"},
        {true, L"book.css", K::SetHref, L"file:///app/current_data/book.css"},
        {true, L"styles/a.css", K::SetHref, L"file:///app/current_data/styles/a.css"},
        {true, L"/styles/a.css", K::SetHref, L"file:///app/current_data/styles/a.css"},
        // Anything with a ":" is an address already and stays.
        {true, L"http://example.com/a.css", K::None, L""},
        {true, L"file:///app/html/style.css", K::None, L""},
        {true, L"c:x.css", K::None, L""},
        // "<LINK" in the head's text, but no LINK child (say, in a comment).
        {true, nullptr, K::None, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.lastHref ? std::string(c.lastHref, c.lastHref + wcslen(c.lastHref)) : "none"));
        std::optional<std::wstring> last;
        if (c.lastHref)
            last = c.lastHref;
        const StyleSheetChange change = DecideStyleSheetChange(c.linkText, last, places);
        EXPECT_EQ(change.kind, c.kind);
        if (c.kind != K::None)
        {
            EXPECT_EQ(change.href, c.href);
        }
    }
    // Applying twice changes nothing the second time.
    const std::wstring once = AbsoluteLinkHref(L"book.css", places);
    EXPECT_EQ(AbsoluteLinkHref(once, places), once);
}
