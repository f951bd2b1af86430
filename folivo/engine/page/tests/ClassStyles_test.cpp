/*
 * Tests how the look of style sheet classes is moved onto the elements that use them. A sheet is
 * first split into rules of tag, class name and declarations, then a parsed document gets those
 * declarations in its style attributes, and last a whole converter page goes through the paste
 * function and must keep its look without class names. The expected strings are exact, so the
 * order, the spacing and the closing semicolon of the declarations count.
 */
#include <gtest/gtest.h>

#include <map>

#include "folivo/engine/page/ClassStyles.h"
#include "folivo/engine/page/PageCleanup.h"
#include "folivo/engine/page/RtfPasteHtml.h"
#include "platform/codepage/CodePage.h"
#include "platform/html/HtmlDocument.h"

using namespace editor;

TEST(ClassStyles, TheClassRulesOfASheet)
{
    // The sheet mixes selectors that give a rule with ones that give none. A selector list gives
    // one rule per selector, so ".note, P.n2" makes two. BODY has no class, "DIV SPAN.x" depends
    // on a parent, SPAN.p sits inside @media and span.empty declares nothing, so these four are
    // left out: 1 + 2 + 1 = 4 rules.
    const std::vector<ClassRule> rules = ParseClassRules(
        L"<!--\nSPAN.t533463042\n  {\n  font-weight: bold;\n  font-size: 20pt;\n  }\n"
        L"/* a comment { x: y } */ .note, P.n2 { color: #ff0000 }\n"
        L"BODY { margin: 0 } DIV SPAN.x { color: red } @media print { SPAN.p { color: blue } }\n"
        L"span.empty { }\nSPAN.last { font-style: italic }-->");
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[0].tag, L"SPAN");
    EXPECT_EQ(rules[0].className, L"t533463042");
    EXPECT_EQ(rules[0].declarations, L"font-weight: bold; font-size: 20pt;");
    EXPECT_EQ(rules[1].tag, L"");
    EXPECT_EQ(rules[1].className, L"note");
    EXPECT_EQ(rules[2].tag, L"P");
    // The sheet has no semicolon after this colour; the parser adds it so that the declarations of
    // several rules can be joined in one style attribute.
    EXPECT_EQ(rules[2].declarations, L"color: #ff0000;");
    EXPECT_EQ(rules[3].className, L"last");
    EXPECT_TRUE(ParseClassRules(L"SPAN.t1 { color: red").empty()) << "an unclosed block is no rule";
}

TEST(ClassStyles, EachElementCarriesItsClassesLook)
{
    auto doc = plat::html::Document::FromBytes(
        "<html><head><style type=\"text/css\">SPAN.t1 { font-weight: bold; font-size: 20pt; }\n"
        "SPAN.t2 { font-style: italic; }\nSPAN.t3 { color: #ff0000; }\n.any { text-decoration: underline; }</style></head>"
        "<body><div><span class=\"t1\">Heading</span></div><div><span class=t2>italic</span> "
        "<span class=\"t3\" style=\"color: #00ff00\">own colour wins</span> <div class=\"t1\">no span</div>"
        "<span class=\"t2 other any\">two</span></div></body></html>",
        L"about:blank", "utf-8");
    ASSERT_TRUE(doc);
    InlineClassStyles(*doc);
    const std::vector<plat::html::Element> spans = doc->ByTagName(L"SPAN");
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(spans[0].GetAttribute(L"style"), L"font-weight: bold; font-size: 20pt;");
    // The only class name had a rule and was used up, so the whole attribute goes.
    EXPECT_FALSE(spans[0].HasAttribute(L"class"));
    EXPECT_EQ(spans[1].GetAttribute(L"style"), L"font-style: italic;");
    // The class's declarations are put before the element's own, because in CSS the later of two
    // equal properties wins: the span stays #00ff00.
    EXPECT_EQ(spans[2].GetAttribute(L"style"), L"color: #ff0000; color: #00ff00");
    EXPECT_EQ(spans[3].GetAttribute(L"style"), L"font-style: italic; text-decoration: underline;");
    // Of "t2 other any" two names had rules and were taken out; a name without a rule stays.
    EXPECT_EQ(spans[3].GetAttribute(L"class"), L"other");
    // A rule for SPAN is no rule for a DIV of the same class.
    const std::vector<plat::html::Element> divs = doc->ByTagName(L"DIV");
    ASSERT_EQ(divs.size(), 3u);
    // This is the inner DIV of class t1, third in document order after the two outer ones.
    EXPECT_FALSE(divs[2].HasAttribute(L"style"));
    EXPECT_EQ(divs[2].GetAttribute(L"class"), L"t1");
}

// Rtfmill's page of a heading, italic and red words: the fragment for the
// page carries the look in its elements.
TEST(ClassStyles, APastedConverterPageKeepsItsLook)
{
    const std::wstring page =
        L"<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        L"<STYLE type=\"text/css\">\nSPAN.t533463042\n  {\n  font-weight: bold;\n  font-size: 20pt;\n  }\n"
        L"SPAN.t1021706242\n  {\n  font-size: 11pt;\n  }\nSPAN.t77\n  {\n  font-style: italic;\n  font-size: 11pt;\n  }\n"
        L"SPAN.t78\n  {\n  color: #ff0000;\n  font-size: 11pt;\n  }\n</STYLE>\n</HEAD>\n"
        L"<BODY BGCOLOR=\"#ffffff\" TEXT=\"#000000\">\n<DIV><SPAN CLASS=t533463042>标题 Heading</SPAN></DIV>\n"
        L"<DIV><SPAN CLASS=t1021706242>plain </SPAN><SPAN CLASS=t77>italic</SPAN><SPAN CLASS=t1021706242> and </SPAN>"
        L"<SPAN CLASS=t78>red</SPAN></DIV>\n</BODY></HTML>\n";
    const std::wstring fragment = PastedRtfFragment(page, L"/p");
    // The fragment is parsed again inside a bare page, so the styles are read from the elements
    // alone with no sheet to help.
    auto doc = ParsePageText(L"<html><body>" + fragment + L"</body></html>", L"about:blank");
    ASSERT_TRUE(doc);
    // Keyed by the text of the span. A span that got lost reads as an empty style here, so the
    // comparisons below fail instead of reading past a list.
    std::map<std::wstring, std::wstring> look;
    for (const plat::html::Element& span : doc->ByTagName(L"SPAN"))
    {
        EXPECT_FALSE(span.HasAttribute(L"class")) << plat::WideToUtf8(fragment);
        look[span.InnerText()] = span.GetAttribute(L"style");
    }
    EXPECT_EQ(look[L"标题 Heading"], L"font-weight: bold; font-size: 20pt;") << plat::WideToUtf8(fragment);
    EXPECT_EQ(look[L"italic"], L"font-style: italic; font-size: 11pt;");
    EXPECT_EQ(look[L"red"], L"color: #ff0000; font-size: 11pt;");
}
