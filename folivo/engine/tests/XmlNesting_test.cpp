#include "folivo/engine/XmlNesting.h"

#include <gtest/gtest.h>

#include <string>

TEST(XmlNesting, CountsStartTagsOutsideQuotesCommentsAndDeclarations)
{
    struct Case
    {
        const char* name;
        std::string text;
        int deepest; // the smallest limit the text is within
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"text only", "no tags > here", 0},
        {"one", "<a></a>", 1},
        {"empty element", "<a/>", 0},
        {"empty element with blanks", "<a x=\"1\" />", 0},
        {"nested", "<a><b><c/></b></a>", 2},
        {"siblings", "<a><b></b><b></b></a>", 2},
        {"'>' in a double-quoted value", "<a x=\"1>2\"><b x=\">\"/></a>", 1},
        {"'>' in a single-quoted value", "<a x='>' y=\"'\"><b/></a>", 1},
        {"the other quote inside a value", "<a x='\"'><b y=\"'\"></b></a>", 2},
        {"'/' closing a value is no empty element", "<a x=\"/\"><b></b></a>", 2},
        {"unclosed quote runs to the end", "<a x=\"<b><c><d>", 1},
        {"unclosed tag", "<a><b", 2},
        {"comment", "<a><!-- <b><c> --></a>", 1},
        {"cdata", "<a><![CDATA[<b><c>]]></a>", 1},
        {"declaration and instruction", "<?xml version=\"1.0\"?><!DOCTYPE x><a/>", 0},
        {"end tags lower the depth", "<a></a><b><c></c></b>", 2},
        {"quotes outside tags are text", "\"<a>\"'<b>'", 2},
        {"a NUL inside a tag", std::string("<a x\0y><b\0/>", 12), 1},
        {"a NUL ending a tag", std::string("<a><b\0", 6), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(NestingWithin(c.text, c.deepest));
        if (c.deepest > 0)
        {
            EXPECT_FALSE(NestingWithin(c.text, c.deepest - 1));
        }
    }
}

TEST(XmlNesting, DeepFilesAreRefusedAtTheLimit)
{
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += "<e x=\"" + std::to_string(i) + ">\">";
    EXPECT_TRUE(NestingWithin(deep, 1000));
    EXPECT_FALSE(NestingWithin(deep, 999));
}

TEST(XmlNesting, APartOfALargerTextIsReadToItsOwnEnd)
{
    // What follows the part (the rest of a start tag, then end tags) is not
    // the part's: "<a><b c" ends inside b's start tag, which counts.
    const std::string whole = "<a><b c=\"1\"/></a>";
    const std::string_view part(whole.data(), 7);
    EXPECT_TRUE(NestingWithin(part, 2));
    EXPECT_FALSE(NestingWithin(part, 1));
    EXPECT_TRUE(NestingWithin(whole, 1));
}

TEST(XmlNesting, ANodeScanEndsWithItsNode)
{
    struct Case
    {
        const char* name;
        std::string text;
        int deepest; // for the first node only
    };
    const Case cases[] = {
        {"what follows the node is not read", "<a><b/></a><c><d><e/></d></c>", 1},
        {"an empty element", "<a/><b><c></c></b>", 0},
        {"a comment", "<!-- <a> --><b><c></c></b>", 0},
        {"an unclosed node runs to the end", "<a><b></b><c><d>", 3},
        {"nested", "<a><b><c></c></b></a><d><e><f><g></g></f></e></d>", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(NodeNestingWithin(c.text, c.deepest));
        if (c.deepest > 0)
        {
            EXPECT_FALSE(NodeNestingWithin(c.text, c.deepest - 1));
        }
    }
}
