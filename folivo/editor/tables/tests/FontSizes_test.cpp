/*
 * Checks how FONT size attributes become pixel styles, how a new size is applied to a whole page
 * text, and which size counts as the one at the caret. The tests parse small pieces of HTML, pick
 * elements out by their id and read the results back through GetStyleProperty or the attributes.
 * The size at the caret is tested along two routes, from a parsed document and from a text probe,
 * and both fall back to 16 pixels when nothing usable is found.
 */
#include <gtest/gtest.h>

#include "folivo/engine/page/PageCleanup.h"
#include "folivo/editor/tables/FontSizes.h"
#include "folivo/editor/tables/TableEdit.h"
#include "folivo/editor/tables/TableProperties.h"

using namespace editor;
using namespace editor::tables;

namespace
{

// Gives the first match in the document's order, or an empty Element when no element has the id,
// so ids must be unique within a test page.
plat::html::Element ById(plat::html::Document& doc, const std::wstring& id)
{
    for (plat::html::Element& e : doc.All())
        if (e.GetAttribute(L"id") == id)
            return e;
    return {};
}

} // namespace

TEST(FontSizes, ConvertingSizeAttributesToPixels)
{
    auto doc = ParsePageText(L"<div id=d><font size=7 id=a>x</font> y <b><font size=2 id=b>z</font></b>"
                             L"<font face=Arial id=c>w</font></div>",
                             L"about:blank");
    // Works on everything below the DIV: font a is its direct child, while font b sits deeper,
    // inside a B.
    ConvertFontSizes(ById(*doc, L"d"), PixelSizeText(14));
    for (const wchar_t* id : {L"a", L"b"})
    {
        plat::html::Element font = ById(*doc, id);
        EXPECT_FALSE(font.HasAttribute(L"size"));
        EXPECT_EQ(GetStyleProperty(font.StyleCssText(), L"font-size"), L"14px");
    }
    // A FONT without a size attribute must not gain a style.
    EXPECT_EQ(ById(*doc, L"c").StyleCssText(), L"");

    plat::html::Element i;
    auto nested = ParsePageText(L"<font id=f><b><i id=i>x</i></b></font><div id=d>y</div>", L"about:blank");
    // I, B and FONT are all passed over, and the result is the outermost of them, not the first
    // element beyond. The DIV is not in the list, so it comes back itself.
    EXPECT_EQ(SkipAncestorsInList(ById(*nested, L"i"), kInlineTagList), ById(*nested, L"f"));
    EXPECT_EQ(SkipAncestorsInList(ById(*nested, L"d"), kInlineTagList), ById(*nested, L"d"));
}

// Only the FONT elements the size command made (and tagged) change; a sized
// FONT elsewhere in the same block keeps its size.
TEST(FontSizes, ApplyingToTheTaggedFontsOnly)
{
    const std::wstring page =
        L"<html><body><div><font size=2 id=old>keep</font> <font size=7 data-folivo-font=1 id=new>"
        L"new <font size=3 id=inner>in</font></font></div></body></html>";
    // The inner FONT has no tag of its own but lies inside the tagged one, so it changes too; the
    // old one beside them keeps size 2.
    std::optional<std::wstring> after = ApplyFontSizeOnPage(page, 20);
    ASSERT_TRUE(after.has_value());
    auto doc = ParsePageText(*after, L"about:blank");
    EXPECT_EQ(ById(*doc, L"old").GetAttribute(L"size"), L"2");
    for (const wchar_t* id : {L"new", L"inner"})
        EXPECT_EQ(GetStyleProperty(ById(*doc, id).StyleCssText(), L"font-size"), L"20px");
    EXPECT_EQ(ById(*doc, L"new").GetAttribute(kCaretMark), L"select");
    // The tag is only a temporary marker and must be gone from the resulting page text.
    EXPECT_EQ(after->find(kNewFontMark), std::wstring::npos);

    // Without a tagged FONT there is nothing to apply, and the result is empty.
    EXPECT_FALSE(ApplyFontSizeOnPage(L"<html><body><font size=7>x</font></body></html>", 20));
}

TEST(FontSizes, SizeAtTheCaret)
{
    // Each row is one page: `head` goes into HEAD, `body` into BODY. The rows show size 1 as 10
    // pixels, 2 as 14, 5 as 24 and 6 as 32. A CSS size beats the attribute on the same element:
    // 12pt is 12 * 96 / 72 = 16 pixels, not the 24 of size 5.
    const struct
    {
        const char* name;
        const wchar_t* head;
        const wchar_t* body; // the caret's element has id=c
        int expected;
    } cases[] = {
        {"a SPAN is not looked through", L"", L"<font size=5><span id=c>x</span></font>", 16},
        {"FONT size 5", L"", L"<font size=5 id=c>x</font>", 24},
        {"CSS size in points", L"", L"<font size=5 style=\"font-size:12pt\" id=c>x</font>", 16},
        {"inline wrappers are looked through", L"", L"<font size=2><b id=c>x</b></font>", 14},
        {"a bad size goes on to the parent", L"",
         L"<font size=3><font size=9><i id=c>x</i></font></font>", 16},
        {"a size among the wrappers' parents", L"", L"<font size=1><u><a><i id=c>x</i></a></u></font>", 10},
        {"BODY rule in pixels", L"<style>p{color:red} body { font-size: 13px }</style>",
         L"<div id=c>x</div>", 13},
        {"no BODY rule", L"<style>p{font-size:20px}</style>", L"<div id=c>x</div>", 16},
        {"a BODY rule below 4 pixels", L"<style>BODY{font-size:3px}</style>", L"<div id=c>x</div>", 16},
        {"no style sheet", L"", L"<div id=c>x</div>", 16},
        {"a sized FONT beats the default", L"<style>body{font-size:13px}</style>",
         L"<font size=6 id=c>x</font>", 32},
    };
    // The trace puts the row's name into a failure message, as all rows share one expectation.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto doc = ParsePageText(std::wstring(L"<html><head>") + c.head + L"</head><body>" + c.body +
                                     L"</body></html>",
                                 L"about:blank");
        EXPECT_EQ(QueryFontSizePx(*doc, ById(*doc, L"c")), c.expected);
    }
    // With no element at the caret, the page default.
    auto doc = ParsePageText(L"<html><head><style>body{font-size:15px}</style></head><body></body></html>",
                             L"about:blank");
    EXPECT_EQ(QueryFontSizePx(*doc, plat::html::Element()), 15);
}

TEST(FontSizes, ReadingTheEditorsProbe)
{
    // The probe's first line is the BODY font size. Each further line is one element, innermost
    // first, with tag, CSS size and size attribute separated by tabs.
    std::wstring body;
    std::vector<FontProbe> chain =
        ParseFontProbe(L"13px\nI\t\t\nFONT\t\t5\nFONT\t12pt\t\nBODY\t\t", body);
    EXPECT_EQ(body, L"13px");
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[1].sizeAttribute, L"5");
    EXPECT_EQ(chain[2].cssFontSize, L"12pt");
    EXPECT_EQ(FontSizeFromChain(chain, DefaultFontSizeFromCss(body)), 24);
    // An empty probe (no page) and a default that is not in pixels.
    for (const wchar_t* probe : {L"", L"2em\nDIV\t\t"})
    {
        chain = ParseFontProbe(probe, body);
        EXPECT_EQ(FontSizeFromChain(chain, DefaultFontSizeFromCss(body)), 16);
    }
}
