// The attribute cap: tags over it lose their extra attributes and nothing
// else; a page of one element with a flood of attributes parses to an element
// with the capped number.
#include "platform/html/AttributeCap.h"
#include "platform/html/HtmlDocument.h"

#include <gtest/gtest.h>

#include <string>

using plat::html::CapAttributes;

TEST(AttributeCap, OnlyTagsOverTheCapChange)
{
    // All cases run with a cap of 3. The fourth attribute is cut but the blank before it stays,
    // hence "c=3 >". A self-closing slash right after a dropped name goes with it, and a ">"
    // inside quotes doesn't end the tag.
    const struct
    {
        const char* what;
        std::string in;
        std::string out; // empty: unchanged
    } cases[] = {
        {"within the cap", "<p a=1 b='2' c>x</p>", ""},
        {"one too many", "<p a=1 b=\"2 > 3\" c=3 d=4>x</p>", "<p a=1 b=\"2 > 3\" c=3 >x</p>"},
        {"names only, self-closing", "<br a b c d/><i a b c d>", "<br a b c ><i a b c >"},
        {"a comment is passed over", "<!-- <p a b c d> --><p a b c d>", "<!-- <p a b c d> --><p a b c >"},
        {"an unclosed quote runs to the end", "<p a b c d='>", "<p a b c "},
        {"not a tag", "a < b and c <= d <3 </p a b c d>", ""},
        {"blanks around =", "<p a = 1 b= '2' c =\"3\" d=4>", "<p a = 1 b= '2' c =\"3\" >"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A marker value shows that a false return leaves the output string alone; clearing it or
        // copying the input into it would fail the check below.
        std::string out = "untouched";
        if (c.out.empty())
        {
            EXPECT_FALSE(CapAttributes(c.in, 3, out));
            EXPECT_EQ(out, "untouched");
        }
        else
        {
            EXPECT_TRUE(CapAttributes(c.in, 3, out));
            EXPECT_EQ(out, c.out);
        }
    }
}

TEST(AttributeCap, AFloodOfAttributesIsCappedWhenAPageIsParsed)
{
    // The id counts as the first attribute, so a0 is the second, a510 the 512th and a511 the
    // 513th, the first one dropped.
    std::string page = "<html><body><p id=\"flood\"";
    for (int i = 0; i < 140000; ++i)
        page += " a" + std::to_string(i) + "=\"v\"";
    page += ">text</p><p id=\"after\">after</p></body></html>";
    const auto doc = plat::html::Document::FromBytes(page, L"http://example.com/page.htm");
    ASSERT_TRUE(doc);
    const auto paragraphs = doc->ByTagName(L"P");
    // Two paragraphs show that cutting the flood didn't swallow the tag's end or the element after
    // it.
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_TRUE(paragraphs[0].HasAttribute(L"a510"));
    EXPECT_FALSE(paragraphs[0].HasAttribute(L"a511")) << "512 attributes, the id first";
    EXPECT_EQ(paragraphs[1].GetAttribute(L"id"), L"after");
}
