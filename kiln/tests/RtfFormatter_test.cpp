/*
 * Checks how RTF formatting state is turned into HTML, by comparing whole strings of markup. A
 * formatter keeps a stack of open spans and returns the tags that lead from the innermost one to
 * the requested options, so the result of a call depends on the calls before it. html_text puts
 * that markup in front of the text it collects and reads the options through a binding to the
 * caller's object. Character fields end up in spans, while alignment, indents and spacing go into
 * the paragraph tag.
 */
#include "kiln/rtf/formatter.h"
#include "kiln/rtf/formatting_options.h"
#include "kiln/rtf/html_text.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Starts from the defaults and applies the change, so a table row names just the fields that
// differ and still fits in an initializer list as one expression.
formatting_options With(std::function<void(formatting_options&)> change)
{
    formatting_options o;
    change(o);
    return o;
}

// The defaults are also the baseline for an empty stack: a first write with them has nothing to
// change, yet still opens a span, with an empty style.
const formatting_options kPlain;
const formatting_options kBold = With([](formatting_options& o) { o.bold = true; });
const formatting_options kBoldItalic = With(
    [](formatting_options& o)
    {
        o.bold = true;
        o.italic = true;
    });
const formatting_options kSuper =
    With([](formatting_options& o) { o.vertical_pos = formatting_options::va_sup; });

// Passes the components on without a range check, so a row can hand over odd values. In the markup
// 272 (0x110) keeps its low byte and becomes 10, while -1 and 511 both become ff.
rtf_color Color(int r, int g, int b)
{
    rtf_color c;
    c.r = r;
    c.g = g;
    c.b = b;
    return c;
}

// One call of format: the options handed in and the exact string it must return, closing tags
// included.
struct FormatStep
{
    formatting_options opt;
    std::string markup;
};

// The steps run in order on one formatter. The markup expected from a step holds only after the
// steps before it, so inserting or moving one can change all that follow.
struct FormatCase
{
    const char* name;
    std::vector<FormatStep> steps;
};

TEST(RtfFormatter, EmitsOnlyTheMarkupAChangeNeeds)
{
    // An open span with the same character options is reused by closing what lies above it;
    // otherwise a new span states the differences. After plain, bold and bold-italic, plain
    // matches the bottom span and gives two closing tags. If bold came first, plain matches
    // nothing and has to be written as font-weight:normal inside it.
    const std::vector<FormatCase> cases = {
        {"first write opens an empty span, same formatting adds nothing",
         {{kPlain, "<span style=\"\">"}, {kPlain, ""}}},
        {"bold on, then back to the outer span",
         {{kPlain, "<span style=\"\">"},
          {kBold, "<span style=\"font-weight:bold;\">"},
          {kPlain, "</span>"}}},
        {"no outer span matches: the change nests",
         {{kBold, "<span style=\"font-weight:bold;\">"},
          {kPlain, "<span style=\"font-weight:normal;\">"},
          {kBold, "</span>"}}},
        {"a deeper match closes every span inside it",
         {{kPlain, "<span style=\"\">"},
          {kBold, "<span style=\"font-weight:bold;\">"},
          {kBoldItalic, "<span style=\"font-style:italic;\">"},
          {kPlain, "</span></span>"}}},
        {"paragraph fields never open a span",
         {{kPlain, "<span style=\"\">"},
          {With(
               [](formatting_options& o)
               {
                   o.left_indent = 36;
                   o.alignment = formatting_options::align_center;
                   o.in_table = true;
               }),
           ""}}},
        // The options are compared at the reduced size the span was opened
        // with: a run of superscript stays in one span.
        {"superscript at an unset size",
         {{kSuper, "<span style=\"font-size:8pt;vertical-align:super;\">"},
          {kSuper, ""},
          {kSuper, ""},
          {kPlain, "</span><span style=\"\">"}}},
        {"subscript at 10pt",
         {{With(
               [](formatting_options& o)
               {
                   o.vertical_pos = formatting_options::va_sub;
                   // Font sizes are in half-points: 20 means 10pt, which a subscript shrinks to
                   // 7pt. The superscript rows set no size, so they start from 12pt and give 8pt.
                   o.font_size = 20;
               }),
           "<span style=\"font-size:7pt;vertical-align:sub;\">"}}},
        {"leaving a superscript closes only the sub/superscript spans",
         {{kBold, "<span style=\"font-weight:bold;\">"},
          {With(
               [](formatting_options& o)
               {
                   // Bold stays on, so just size and position are written. The next step matches
                   // no open span; the superscript span is closed first and italic is then worked
                   // out against the bold span. Without that close, the new span would also have
                   // to undo size and position.
                   o.bold = true;
                   o.vertical_pos = formatting_options::va_sup;
               }),
           "<span style=\"font-size:8pt;vertical-align:super;\">"},
          {kBoldItalic, "</span><span style=\"font-style:italic;\">"}}},
        {"character fields in their fixed order",
         {{With(
               [](formatting_options& o)
               {
                   o.bold = o.italic = o.underline = true;
                   // 25 half-points are 12.5pt; the markup carries whole points, so the half is
                   // dropped and 12pt is expected.
                   o.font_size = 25;
                   o.fg_color = Color(1, 2, 3);
                   o.bg_color = Color(255, 255, 255);
                   // Background and highlight both become background-color. The highlight is
                   // written second, and in CSS the later declaration wins, so yellow covers the
                   // white.
                   o.highlight = 7;
                   o.font.name = "Arial";
                   o.font.family = rtf_font::ff_sans_serif;
               }),
           "<span style=\"font-weight:bold;font-style:italic;text-decoration:underline;"
           "font-size:12pt;color:#010203;background-color:#ffffff;background-color:yellow;"
           "font-family:'Arial', sans-serif;\">"}}},
        {"switching things off writes normal and none",
         {{kBoldItalic, "<span style=\"font-weight:bold;font-style:italic;\">"},
          {With([](formatting_options& o) { o.underline = true; }),
           "<span style=\"font-weight:normal;font-style:normal;text-decoration:underline;\">"},
          {With([](formatting_options& o) { o.highlight = 3; }),
           "<span style=\"text-decoration:none;background-color:aqua;\">"},
          {kPlain, "<span style=\"background-color:Window;\">"}}},
        // Not set means the default size of 12pt, never "0pt".
        {"a size, then no size",
         {{With([](formatting_options& o) { o.font_size = 40; }),
           "<span style=\"font-size:20pt;\">"},
          {With([](formatting_options& o) { o.italic = true; }),
           "<span style=\"font-style:italic;font-size:12pt;\">"}}},
        {"red, then a colour not set",
         {{With([](formatting_options& o) { o.fg_color = Color(255, 0, 0); }),
           "<span style=\"color:#ff0000;\">"},
          {kPlain, "<span style=\"color:#000000;\">"}}},
        {"black",
         {{With([](formatting_options& o) { o.fg_color = Color(0, 0, 0); }),
           "<span style=\"color:#000000;\">"}}},
        {"components outside 0..255 stay two digits",
         {{With([](formatting_options& o) { o.fg_color = Color(272, -1, 511); }),
           "<span style=\"color:#10ffff;\">"}}},
        {"a black background is the window colour",
         {{With([](formatting_options& o) { o.bg_color = Color(0, 0, 0); }),
           "<span style=\"background-color:Window;\">"}}},
        {"highlight 8 has no name",
         {{With([](formatting_options& o) { o.highlight = 8; }),
           "<span style=\"background-color:;\">"}}},
        {"highlight 16",
         {{With([](formatting_options& o) { o.highlight = 16; }),
           "<span style=\"background-color:silver;\">"}}},
        {"a font without a name",
         {{With([](formatting_options& o) { o.font.family = rtf_font::ff_sans_serif; }),
           "<span style=\"font-family:'serif', sans-serif;\">"}}},
        {"font families",
         {{With(
               [](formatting_options& o)
               {
                   o.font.name = "Courier";
                   o.font.family = rtf_font::ff_monospace;
               }),
           "<span style=\"font-family:'Courier', monospace;\">"},
          {With(
               [](formatting_options& o)
               {
                   o.font.name = "Courier";
                   // This number maps to no generic family, so the list ends after the quoted
                   // name. The name is unchanged from the step before, which shows that the family
                   // alone is enough to open a span.
                   o.font.family = 9;
               }),
           "<span style=\"font-family:'Courier';\">"}}},
        {"pitch and character set do not make another font",
         {{With([](formatting_options& o) { o.font.name = "SimSun"; }),
           "<span style=\"font-family:'SimSun';\">"},
          {With(
               [](formatting_options& o)
               {
                   o.font.name = "SimSun";
                   // Neither value appears in the style, so counting them as a change would open a
                   // span that looks just like the one around it.
                   o.font.charset = 134;
                   o.font.pitch = 2;
               }),
           ""}}},
        {"a font name cannot leave the style attribute",
         {{With([](formatting_options& o) { o.font.name = "x\"><script>&"; }),
           "<span style=\"font-family:'x&quot;&gt;&lt;script&gt;&amp;';\">"}}},
    };
    for (const FormatCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs an empty stack; a span left open by the case before would alter the
        // first markup expected here.
        formatter f;
        for (size_t i = 0; i < c.steps.size(); i++)
        {
            SCOPED_TRACE("step " + std::to_string(i));
            // A mismatch does not end the loop, so one wrong step can bring further failures in
            // the same case. Look at the first one reported.
            EXPECT_EQ(f.format(c.steps[i].opt), c.steps[i].markup);
        }
    }
}

TEST(RtfFormatter, CloseLeavesTheStackAndClearEmptiesIt)
{
    formatter f;
    f.format(kPlain);
    f.format(kBold);
    // None of the three options equals one already open, so the stack is now three deep with plain
    // at the bottom.
    f.format(kBoldItalic);
    EXPECT_EQ(f.close(), "</span></span></span>");
    EXPECT_EQ(f.close(), "</span></span></span>");
    EXPECT_EQ(f.format(kBoldItalic), ""); // the innermost span still applies

    // Copied before the clear, to show that the two stacks are separate: the original is emptied
    // while the copy still has three spans to close.
    formatter copy(f);
    f.clear();
    EXPECT_EQ(f.close(), "");
    EXPECT_EQ(copy.close(), "</span></span></span>");
    f = copy;
    // The assignment brought back all three spans. Plain matches the bottom one, so the two above
    // it are closed and nothing is opened.
    EXPECT_EQ(f.format(kPlain), "</span></span>");
}

TEST(RtfHtmlText, WritesThroughTheBoundOptions)
{
    formatting_options opt;
    // The text refers to opt instead of keeping its values, so opt must outlive the writes made
    // through it.
    html_text text(opt);
    text.write('a');
    text.write('b');
    EXPECT_EQ(text.str(), "<span style=\"\">ab");
    opt.bold = true; // the text sees the options as they are when it writes
    text.write("&nbsp;");
    opt.bold = false;
    text.write('c');
    EXPECT_EQ(text.str(), "<span style=\"\">ab<span style=\"font-weight:bold;\">&nbsp;</span>c");
    // Going back to non-bold has already closed the inner span, so one is left. The closing tag is
    // returned, not appended to str(), so a caller who wants complete HTML has to add it.
    EXPECT_EQ(text.close(), "</span>");

    html_text copy(text);
    text.clear();
    EXPECT_EQ(text.str(), "");
    EXPECT_EQ(text.close(), "");
    // The clear dropped the open spans along with the text. Had the stack survived, this write
    // would add a bare "d" with no span around it.
    text.write('d');
    EXPECT_EQ(text.str(), "<span style=\"\">d");
    EXPECT_EQ(copy.close(), "</span>");
    EXPECT_EQ(copy.str(), "<span style=\"\">ab<span style=\"font-weight:bold;\">&nbsp;</span>c");
}

// Fields left at zero write nothing, and with no declarations at all the style attribute is
// omitted too. Left alignment counts as the default, and bold has no influence on this tag.
TEST(RtfFormattingOptions, ParagraphTag)
{
    struct Case
    {
        formatting_options opt;
        const char* tag;
    };
    const Case cases[] = {
        {kPlain, "<DIV>"},
        {kBold, "<DIV>"},
        {With(
             [](formatting_options& o)
             {
                 o.left_indent = 36;
                 o.space_after = 6;
                 o.alignment = formatting_options::align_center;
             }),
         "<DIV style=\"text-align:center;margin-left:36pt;margin-bottom:6pt;\">"},
        {With(
             [](formatting_options& o)
             {
                 o.alignment = formatting_options::align_right;
                 // Indents and spacing are whole points, unlike the font size, and a negative
                 // value passes through with its sign. The declarations have a fixed order:
                 // alignment, left, right, top, bottom.
                 o.left_indent = -5;
                 o.right_indent = 7;
                 o.space_before = 12;
                 o.space_after = 3;
             }),
         "<DIV style=\"text-align:right;margin-left:-5pt;margin-right:7pt;margin-top:12pt;"
         "margin-bottom:3pt;\">"},
        {With([](formatting_options& o) { o.alignment = formatting_options::align_justify; }),
         "<DIV style=\"text-align:justify;\">"},
        {With([](formatting_options& o) { o.alignment = formatting_options::align_left; }),
         "<DIV>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(c.opt.paragraph_tag(), c.tag);
    }
}

TEST(RtfFormattingOptions, CharacterEqualityIgnoresParagraphFields)
{
    formatting_options a;
    formatting_options b;
    // The values must differ from the defaults held by a; with equal ones the check would pass
    // without proving that these fields are ignored.
    b.left_indent = b.right_indent = b.space_before = b.space_after = 10;
    b.alignment = formatting_options::align_justify;
    b.in_table = true;
    EXPECT_TRUE(a.char_equal(b));
    b.font.pitch = 2;
    b.font.charset = 134;
    EXPECT_TRUE(a.char_equal(b));
    // The counterpart to the checks above: one real character field is enough to make the options
    // unequal, so char_equal cannot simply return true.
    b.highlight = 1;
    EXPECT_FALSE(a.char_equal(b));
}

} // namespace
