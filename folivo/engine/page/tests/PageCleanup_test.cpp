/*
 * Tests the cleaning of a page before it is edited. Small pages are parsed from text, cleaned in
 * place by CleanDocument and written out as HTML again, and the result is compared with the exact
 * markup expected or searched for parts that must stay or go. CleanPageText is tried as the way
 * from text to text in one call. The helpers that rewrite image addresses and drop blank lines are
 * tested on their own, without a cleaning.
 */
#include <gtest/gtest.h>

#include <cwchar>

#include "folivo/engine/page/PageCleanup.h"

using namespace editor;

namespace
{

// The cleaned body of a page body.
std::wstring CleanBody(const std::wstring& body, const std::wstring& head = L"")
{
    // The body text is placed in a complete page, so the parser does not have to supply the
    // elements around it.
    auto doc = ParsePageText(L"<html><head>" + head + L"</head><body>" + body + L"</body></html>",
                             L"about:blank");
    CleanDocument(*doc);
    return doc->Body().InnerHtml();
}

// Takes out line breaks only, so the expected markup can be written on one line. Spaces and &nbsp;
// stay, since some cases turn on them.
std::wstring Squeeze(std::wstring s)
{
    std::wstring out;
    for (wchar_t c : s)
        if (c != L'\r' && c != L'\n')
            out += c;
    return out;
}

} // namespace

TEST(PageCleanup, CasesOnSmallBodies)
{
    // Similar inputs are paired to show where a rule ends. A span of plain blanks goes but one
    // with &nbsp; stays; an anchor without content goes although it has an address, while a
    // javascript link keeps its text and loses only the address; TD keeps its style and LI does
    // not. Tag names are expected in upper case, as the page is written out.
    const struct
    {
        const char* name;
        const wchar_t* body;
        const wchar_t* expected;
    } cases[] = {
        {"script and iframe go with their content",
         L"<DIV>a<SCRIPT>document.title='x'</SCRIPT><IFRAME src=\"http://x/\">f</IFRAME></DIV>",
         L"<DIV>a</DIV>"},
        {"noscript goes with its text", L"<DIV>a</DIV><NOSCRIPT>no js</NOSCRIPT>", L"<DIV>a</DIV>"},
        {"objects, selects, embeds", L"<DIV>a<OBJECT>o</OBJECT><SELECT><OPTION>1</OPTION></SELECT><EMBED src=x></DIV>",
         L"<DIV>a</DIV>"},
        {"center leaves its paragraph as DIV blocks", L"<CENTER><P>text</P></CENTER>",
         L"<DIV>&nbsp;</DIV><DIV>text</DIV><DIV>&nbsp;</DIV>"},
        {"blank span goes", L"<DIV>a<SPAN> \r\n </SPAN></DIV>", L"<DIV>a</DIV>"},
        {"span with nbsp stays", L"<DIV>a<SPAN>&nbsp;</SPAN></DIV>", L"<DIV>a<SPAN>&nbsp;</SPAN></DIV>"},
        {"empty anchor goes", L"<DIV><A href=\"x.htm\"></A>b</DIV>", L"<DIV>b</DIV>"},
        {"TD keeps its style, LI loses it, every onclick goes",
         L"<TABLE><TBODY><TR><TD style=\"color: red\" onclick=\"f()\">c</TD></TR></TBODY></TABLE>"
         L"<UL><LI style=\"color: red\" onmouseover=\"g()\">l</LI></UL>",
         L"<TABLE><TBODY><TR><TD style=\"color: red\">c</TD></TR></TBODY></TABLE><UL><LI>l</LI></UL>"},
        {"header row goes, other rows stay",
         L"<TABLE><TBODY><TR><TH>h1</TH><TH>h2</TH></TR><TR><TD>d</TD></TR></TBODY></TABLE>",
         L"<TABLE><TBODY><TR><TD>d</TD></TR></TBODY></TABLE>"},
        {"H2 becomes a bold FONT of size 5", L"<H2>Title</H2>",
         L"<DIV><FONT size=5><B>Title</B></FONT></DIV>"},
        {"blank body gets a DIV", L"  \r\n ", L"<DIV></DIV>"},
        {"javascript links lose their address", L"<DIV><A href=\"javascript:alert(1)\">x</A></DIV>",
         L"<DIV><A>x</A></DIV>"},
        {"every on-attribute goes", L"<DIV onfocus=\"f()\" onerror=\"g()\">x</DIV>", L"<DIV>x</DIV>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Squeeze(CleanBody(c.body)), c.expected);
    }
}

TEST(PageCleanup, MetaRefreshGoesCharsetStaysAndStyleIsUntouched)
{
    auto doc = ParsePageText(L"<html><head>"
                             L"<meta http-equiv=\"refresh\" content=\"0;url=http://x/\">"
                             L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                             L"<style>p { color: red }</style>"
                             L"</head><body onload=\"f()\"><p>x</p></body></html>",
                             L"about:blank");
    CleanDocument(*doc);
    // The whole document is written out here, because the refresh is in the head and onload is on
    // the BODY tag itself, neither of which the inner HTML of the body would show.
    const std::wstring html = DocumentHtml(*doc);
    EXPECT_EQ(html.find(L"refresh"), std::wstring::npos) << html;
    EXPECT_NE(html.find(L"charset=gb2312"), std::wstring::npos);
    // The text of the style element must come back letter for letter, its lower-case "p" included.
    EXPECT_NE(html.find(L"p { color: red }"), std::wstring::npos);
    EXPECT_EQ(html.find(L"onload"), std::wstring::npos);
}

TEST(PageCleanup, ChineseRoundTripWhateverTheCharsetSays)
{
    // The page is already wide text, so the charset it names must not be used to decode or encode
    // it. The sample holds Chinese, an emoji and an accented letter: iso-8859-1 has no Chinese and
    // gb2312 has no emoji, so a conversion through either would lose something.
    for (const wchar_t* charset : {L"gb2312", L"big5", L"iso-8859-1", L"utf-8"})
    {
        // A gtest Message turns wide text into UTF-8, so the charset can be read in the failure
        // output.
        SCOPED_TRACE(testing::Message() << charset);
        const std::wstring page =
            std::wstring(L"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
            charset + L"\"></head><body><DIV>中文页面 \U0001F600 é</DIV></body></html>";
        const std::wstring cleaned = CleanPageText(page);
        EXPECT_NE(cleaned.find(L"中文页面 \U0001F600 é"), std::wstring::npos);
    }
}

TEST(PageCleanup, ImageSourcesMadeAbsoluteExceptOnABlankPage)
{
    auto doc = ParsePageText(L"<html><body><img src=\"images/a.jpg\"></body></html>",
                             L"file:///home/u/book/current_data/3.htm");
    // The source is resolved against the folder of the page: 3.htm lies in current_data, so
    // images/a.jpg becomes current_data/images/a.jpg.
    MakeImageSourcesAbsolute(*doc);
    EXPECT_EQ(doc->Images().at(0).GetAttribute(L"src"),
              L"file:///home/u/book/current_data/images/a.jpg");

    auto blank = ParsePageText(L"<html><body><img src=\"images/a.jpg\"></body></html>", L"about:blank");
    // about:blank has no folder to resolve against, so the source must stay relative.
    MakeImageSourcesAbsolute(*blank);
    EXPECT_EQ(blank->Images().at(0).GetAttribute(L"src"), L"images/a.jpg");
}

TEST(PageCleanup, PointImagesAtAndBlankLines)
{
    // Only a source that starts with images/ or /images/ is pointed at the given folder, and that
    // folder takes the place of the prefix. In "x/images/c" the name comes later, so it is left
    // alone.
    EXPECT_EQ(PointImagesAt(L"<img src=\"images/a.jpg\"><img src=\"/images/b.png\"><img src=\"x/images/c\">",
                            L"/p/current_data/images"),
              L"<img src=\"/p/current_data/images/a.jpg\"><img src=\"/p/current_data/images/b.png\">"
              L"<img src=\"x/images/c\">");
    // The three line breaks in a row after "a" go altogether, which joins "a" and "b"; the two
    // after "b" stay.
    EXPECT_EQ(RemoveBlankLines(L"a\r\n\r\n\r\nb\r\n\r\nc"), L"ab\r\n\r\nc");
}

// A page without a body (a head alone, or a frameset whose frames go) gets
// one with an empty line to type into, under its HTML element.
TEST(PageCleanup, APageWithoutABodyGetsOne)
{
    for (const wchar_t* page : {L"<html><head><title>t</title></head></html>",
                                L"<html><head></head><frameset><frame src=\"a.htm\"></frameset></html>"})
    {
        // Copies the wide text character by character into a narrow string, which works because
        // these pages hold only ASCII.
        SCOPED_TRACE(std::string(page, page + wcslen(page)));
        auto doc = ParsePageText(page, L"about:blank");
        ASSERT_TRUE(doc);
        CleanDocument(*doc);
        // Stops the test here if there is still no body, before its parent and content are read.
        ASSERT_TRUE(doc->Body());
        EXPECT_EQ(doc->Body().Parent(), doc->DocumentElement());
        EXPECT_EQ(Squeeze(doc->Body().InnerHtml()), L"<DIV></DIV>") << Squeeze(DocumentHtml(*doc));
    }
}
