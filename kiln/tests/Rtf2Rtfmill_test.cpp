/*
 * Feeds RTF texts to CRtf2Rtfmill and checks the HTML, the result code and what was written to
 * stderr. Convert is the path that every test but the reuse one takes: it returns all three as one
 * Conversion. Output comes paragraph by paragraph, and text that no \par or \sect ends gives
 * nothing, so inputs end with one where output is wanted. Later tests cover large and deep inputs,
 * double-byte code pages, and files with their expected output beside them; those files are found
 * through FOLIVO_TESTDATA, without which these tests fail.
 */
#include "kiln/rtf/Rtf2Rtfmill.h"
#include "platform/codepage/CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct Conversion
{
    // 1 for a finished conversion, 0 for one given up because of an inconsistent table.
    int result;
    std::string html;
    std::string stderrText;
};

// Makes a new converter for each call, so no case can depend on the one before it. Calls must not
// be nested, because gtest allows only one stderr capture at a time.
Conversion Convert(const std::string& rtf)
{
    CRtf2Rtfmill converter;
    Conversion c;
    // A marker that no conversion writes: finding it afterwards proves that a failed run did not
    // touch the caller's string.
    c.html = "untouched";
    testing::internal::CaptureStderr();
    c.result = converter.RTF2Html(rtf, c.html);
    c.stderrText = testing::internal::GetCapturedStderr();
    return c;
}

// The line feed after the closing tag belongs to the converter's output, and the row test below
// counts on it. A paragraph with alignment or margins passes its own opening tag as div.
std::string Par(const std::string& inner, const std::string& div = "<DIV>")
{
    return div + inner + "</DIV>\n";
}

// Text in default formatting still gets a span, with an empty style. The cases close it
// themselves, after the "&nbsp;" that the converter writes at the end of each paragraph.
const std::string kSpan = "<span style=\"\">";

struct ConvertCase
{
    const char* name;
    std::string rtf;
    // The expected HTML, or the expected stderr line in the test of inconsistent tables.
    std::string html;
};

// Formatting changes open a span inside the current one and write only what differs, so \b0 after
// \b gives a nested font-weight:normal instead of closing the bold span. Subscript and superscript
// are the exception: their spans close when the position changes, so they stand side by side. Text
// that is cut off or has unbalanced braces is no error: what was finished before the cut is kept.
TEST(Rtf2Rtfmill, ConvertsText)
{
    // Measures divide with the fraction dropped. \fs counts half points, so \fs40 is 20pt.
    // Paragraph distances count twentieths of a point: \li720 gives 36pt, \ri-30 gives -1pt, and
    // \sa19 gives 0 and is not written. Table positions are divided by 15 to get pixels: with
    // \trleft-108 and \cellx1500 the cell is 1608 / 15 = 107 wide and the margin is -7. In the
    // merge case the first cell spans three rows, and the d of the third row is not written
    // because its cell continues the merge.
    const std::vector<ConvertCase> cases = {
        {"hello world", "{\\rtf1 Hello world\\par}", Par(kSpan + "Hello&nbsp;world&nbsp;</span>")},
        {"bold then plain nests", "\\b bold\\b0 plain\\par",
         Par("<span style=\"font-weight:bold;\">bold<span style=\"font-weight:normal;\">plain&nbsp;"
             "</span></span>")},
        {"markup characters", "a<b & c>\\par",
         Par(kSpan + "a&lt;b&nbsp;&amp;&nbsp;c&gt;&nbsp;</span>")},
        {"a bare ampersand cannot start a reference", "AT&T &lt;\\'26lt;\\par",
         Par(kSpan + "AT&amp;T&nbsp;&amp;lt;&amp;lt;&nbsp;</span>")},
        {"line ends are not text", "a\r\nb\nc\rd\\par", Par(kSpan + "abcd&nbsp;</span>")},
        {"an empty paragraph", "\\par", Par("&nbsp;")},
        {"sect ends a paragraph too", "a\\sect b\\par",
         Par(kSpan + "a&nbsp;</span>") + Par(kSpan + "b&nbsp;</span>")},
        {"escaped characters", "\\\\\\{\\}\\~\\ x\\par",
         Par(kSpan + "\\{}&nbsp;&nbsp;x&nbsp;</span>")},
        {"hex escapes", "\\'a7\\'bc\\'e9\\'41\\par",
         Par(kSpan + "&bull;&hellip;\xe9"
                     "A&nbsp;</span>")},
        {"hex escapes cannot write markup", "\\'3cb\\'3e\\par",
         Par(kSpan + "&lt;b&gt;&nbsp;</span>")},
        {"a hex escape takes two characters and writes no byte unless both are hex",
         "\\'9zy\\'zzy\\par", Par(kSpan + "yy&nbsp;</span>")},
        {"unknown control symbols and words write nothing", "\\-\\_\\|a\\rtf1\\ansi\\par",
         Par(kSpan + "a&nbsp;</span>")},
        {"special characters",
         "\\line\\softline\\tab\\emspace\\enspace\\emdash\\endash\\bullet\\lquote\\rquote"
         "\\ldblquote\\rdblquote\\par",
         Par(kSpan +
             "<br><br>&nbsp;&nbsp;&nbsp;&nbsp;&mdash;&ndash;&bull;&lsquo;&rsquo;&ldquo;&rdquo;"
             "&nbsp;</span>")},
        {"skipped destinations", "{\\*\\generator x;}text\\par", Par(kSpan + "text&nbsp;</span>")},
        {"skipped groups",
         "{\\stylesheet{\\s0 Normal;}}{\\header h}{\\headerf h}{\\footer f}{\\footerf f}"
         "{\\filetbl x}{\\pict 0102}{\\object o}{\\info{\\title T}{\\author A}}x\\par",
         Par(kSpan + "x&nbsp;</span>")},
        {"skipping honours escaped braces and binary data",
         "{\\pict\\}\\{\\bin4 }}}}}{\\info{\\title a\\}b}}x\\par", Par(kSpan + "x&nbsp;</span>")},
        {"ignored words", "\\field\\fldrslt\\title\\margl1800\\paperw11906\\red1\\fnil x\\par",
         Par(kSpan + "x&nbsp;</span>")},
        {"character formatting",
         "\\i i\\i0\\ul u\\ulnone\\sub s\\sub0\\super p\\super0\\fs40 f\\plain\\highlight6 h\\par",
         Par("<span style=\"font-style:italic;\">i<span style=\"font-style:normal;text-decoration:"
             "underline;\">u<span style=\"text-decoration:none;font-size:8pt;vertical-align:sub;"
             "\">s</span><span style=\"text-decoration:none;font-size:8pt;vertical-align:super;"
             "\">p</span><span style=\"text-decoration:none;font-size:20pt;\">f<span "
             "style=\"font-size:12pt;background-color:red;\">h&nbsp;</span></span></span></span>")},
        // A size that is no longer set is the default size, never "0pt".
        {"back to no size", "{\\fs40 big}normal\\par",
         Par("<span style=\"font-size:20pt;\">big<span style=\"font-size:12pt;\">normal&nbsp;"
             "</span></span>")},
        {"paragraph formatting",
         "\\li720\\ri-30\\sb100\\sa19\\qc a\\par\\qr b\\par\\qj c\\par\\ql d\\par\\pard e\\par",
         Par(kSpan + "a&nbsp;</span>",
             "<DIV "
             "style=\"text-align:center;margin-left:36pt;margin-right:-1pt;margin-top:5pt;\">") +
             Par(kSpan + "b&nbsp;</span>",
                 "<DIV style=\"text-align:right;margin-left:36pt;margin-right:-1pt;margin-top:"
                 "5pt;\">") +
             Par(kSpan + "c&nbsp;</span>",
                 "<DIV style=\"text-align:justify;margin-left:36pt;margin-right:-1pt;margin-top:"
                 "5pt;\">") +
             Par(kSpan + "d&nbsp;</span>",
                 "<DIV style=\"margin-left:36pt;margin-right:-1pt;margin-top:5pt;\">") +
             Par(kSpan + "e&nbsp;</span>")},
        {"groups restore the formatting", "{\\b a}b{\\i c}\\par",
         Par("<span style=\"font-weight:bold;\">a<span style=\"font-weight:normal;\">b<span "
             "style=\"font-style:italic;\">c&nbsp;</span></span></span>")},
        // The state saved at "{" comes back when a skipped or table group
        // ends, so formatting never leaks out of the group around it.
        {"a skipped group closes like any other", "{\\b{\\*\\bkmkstart x}bold}plain\\par",
         Par("<span style=\"font-weight:bold;\">bold<span style=\"font-weight:normal;\">plain&nbsp;"
             "</span></span>")},
        {"table groups close like any other",
         "{\\i{\\fonttbl{\\f0 A;}}{\\colortbl;\\red1\\green2\\blue3;}{\\info x}{\\pict y}x}y\\par",
         Par("<span style=\"font-style:italic;\">x<span style=\"font-style:normal;\">y&nbsp;"
             "</span></span>")},
        {"colour table", "{\\colortbl;\\red255\\green0\\blue0;}\\cf1 x\\cf0 y\\cb1 z\\cf9 w\\par",
         Par("<span style=\"color:#ff0000;\">x<span style=\"color:#000000;\">y<span "
             "style=\"background-color:#ff0000;\">zw&nbsp;</span></span></span>")},
        {"colours carry over between entries", "{\\colortbl;\\red255;\\green255;}\\cf2 x\\par",
         Par("<span style=\"color:#ffffff;\">x&nbsp;</span>")},
        {"font table",
         "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fswiss\\fprq2{\\*\\panose "
         "020b0604}Arial;}{\\f1 Dup;}{\\f2\\fmodern\\fcharset134 Mono;Alt}{\\f3\\fscript S;}"
         "{\\f4\\fdecor D;}{\\f5\\fnil N;}}"
         "\\f0 a\\f1 b\\f2 c\\f3 d\\f4 e\\f5 f\\f9 g\\par",
         Par("<span style=\"font-family:'Times New Roman', serif;\">a<span "
             "style=\"font-family:'Arial', sans-serif;\">b<span style=\"font-family:'Mono', "
             "monospace;\">c<span style=\"font-family:'S', cursive;\">d<span "
             "style=\"font-family:'D', fantasy;\">e<span style=\"font-family:'N';\">f<span "
             "style=\"font-family:'serif';\">g&nbsp;</span></span></span></span></span></span>"
             "</span>")},
        {"font entries without braces are not entered", "{\\fonttbl\\f0 A;}\\f0 x\\par",
         Par(kSpan + "x&nbsp;</span>")},
        {"one-row table then a paragraph",
         "\\trowd\\cellx1500\\cellx3000 a\\cell b\\cell\\row\\pard after\\par",
         "<table border=0 width=200 style=\"margin-left:0;border-collapse: collapse;\">"
         "<tr height=0><td width=100></td><td width=100></td></tr>\n<tr><td valign=top>" +
             Par(kSpan + "a&nbsp;</span>") + "</td><td valign=top>" +
             Par(kSpan + "b&nbsp;</span>") + "</td></tr></table>" +
             Par(kSpan + "after&nbsp;</span>")},
        {"paragraphs inside a cell",
         "\\trowd\\trleft-108\\clbrdrt\\clbrdrb\\brdrnone\\clvertalc\\cellx1500\\intbl a\\par "
         "b\\cell\\row\\pard after\\par",
         "<table border=0 width=107 style=\"margin-left:-7;border-collapse: collapse;\">"
         "<tr height=0><td width=107></td></tr>\n<tr><td style=\"border-top:1px solid black;\">" +
             Par(kSpan + "a&nbsp;</span>") + Par(kSpan + "b&nbsp;</span>") + "</td></tr></table>" +
             Par(kSpan + "after&nbsp;</span>")},
        // The third row has no \trowd: it reuses the second row's definitions,
        // so its first cell continues the merge as well.
        {"rows reuse the last row's edge and definitions",
         "\\trowd\\trleft-150\\trrh300\\clvmgf\\cellx1500\\cellx3000 a\\cell b\\cell\\row"
         "\\trowd\\clvmrg\\cellx1500\\clvertalb\\cellx3000 \\cell c\\cell"
         "\\row d\\cell e\\cell\\row\\pard\\par",
         "<table border=0 width=210 style=\"margin-left:-10;border-collapse: collapse;\">"
         "<tr height=0><td width=110></td><td width=100></td></tr>\n"
         "<tr><td rowspan=3 valign=top>" +
             Par(kSpan + "a&nbsp;</span>") + "</td><td valign=top>" +
             Par(kSpan + "b&nbsp;</span>") + "</td></tr><tr><td valign=bottom>" +
             Par(kSpan + "c&nbsp;</span>") + "</td></tr><tr><td valign=bottom>" +
             Par(kSpan + "e&nbsp;</span>") + "</td></tr></table>" + Par("&nbsp;")},
        {"cell definitions before any trowd", "\\cellx1500 a\\cell\\row\\pard b\\par",
         "<table border=0 width=100 style=\"margin-left:0;border-collapse: collapse;\">"
         "<tr height=0><td width=100></td></tr>\n<tr><td valign=top>" +
             Par(kSpan + "a&nbsp;</span>") + "</td></tr></table>" + Par(kSpan + "b&nbsp;</span>")},
        {"a text without a final par", "{\\rtf1 Hello}", ""},
        {"a table that no paragraph ends", "\\trowd\\cellx1500 a\\cell\\row", ""},
        {"an empty text", "", ""},
        {"unbalanced closing braces", "}}}x}\\par}", Par(kSpan + "x&nbsp;</span>")},
        {"unclosed groups", "{{{\\b x\\par",
         Par("<span style=\"font-weight:bold;\">x&nbsp;</span>")},
        {"a cut hex escape", "x\\par\\'4", Par(kSpan + "x&nbsp;</span>")},
        {"a backslash at the end", "x\\par\\", Par(kSpan + "x&nbsp;</span>")},
        {"a cut skipped group", "x\\par{\\*\\foo {{", Par(kSpan + "x&nbsp;</span>")},
        {"binary data past the end", "x\\par{\\pict\\bin999999 ab", Par(kSpan + "x&nbsp;</span>")},
        {"a cut colour table", "x\\par{\\colortbl;\\red", Par(kSpan + "x&nbsp;</span>")},
        {"a cut font table", "x\\par{\\fonttbl{\\f0 Ari", Par(kSpan + "x&nbsp;</span>")},
        {"a cut information group", "x\\par{\\info{\\title", Par(kSpan + "x&nbsp;</span>")},
        {"a brace-less border word", "\\brdrnone\\cb5\\cf-1\\f-1 x\\par",
         Par(kSpan + "x&nbsp;</span>")},
    };
    for (const ConvertCase& c : cases)
    {
        // Names the case in a failure message; the table is one test, and the line number alone
        // would be the same for all of them.
        SCOPED_TRACE(c.name);
        Conversion r = Convert(c.rtf);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.html, c.html);
        // Even damaged input must convert without a message, since stderr is kept for the failures
        // tested below.
        EXPECT_EQ(r.stderrText, "");
    }
}

// A table is checked against its cell definitions when it is written out, which the paragraph
// after it brings about. That is why these inputs end in x\par, while a table that nothing follows
// gives empty HTML and result 1.
TEST(Rtf2Rtfmill, InconsistentTablesFailWithOneLine)
{
    // The third field holds the stderr line here. Two \cellx against one \cell fail as 2 to 1. In
    // the last case \cellx3000 comes without a new \trowd, so it adds to the definitions already
    // in use, and the second row has one cell for two definitions.
    const ConvertCase cases[] = {
        {"a row end without cells", "\\row x\\par", "Error: No CellDefs!\n"},
        {"a table row without a cell", "\\trowd\\cellx1500\\pard x\\par", "Error: No CellDefs!\n"},
        {"more definitions than cells", "\\trowd\\cellx1500\\cellx3000 a\\cell\\row\\pard x\\par",
         "Error: Number of Cells and number of CellDefs are unequal!\n"},
        {"definitions added after the row was stored",
         "\\trowd\\cellx1500 a\\cell\\row\\cellx3000 b\\cell\\row\\pard x\\par",
         "Error: Number of Cells and number of CellDefs are unequal!\n"},
    };
    for (const ConvertCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Conversion r = Convert(c.rtf);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.html, "untouched");
        EXPECT_EQ(r.stderrText, c.html);
    }
}

// The first text leaves a colour table and bold behind. If either survived, \cf1 would colour the
// b or its span would be bold. The exact comparison also shows that the output string is replaced
// and not appended to.
TEST(Rtf2Rtfmill, TheConverterCanBeReused)
{
    CRtf2Rtfmill converter;
    std::string html;
    ASSERT_EQ(converter.RTF2Html("{\\colortbl;\\red255\\green0\\blue0;}\\b a\\par", html), 1);
    // Nothing of the first text's tables or formatting carries over.
    ASSERT_EQ(converter.RTF2Html("\\cf1 b\\par", html), 1);
    EXPECT_EQ(html, Par(kSpan + "b&nbsp;</span>"));
}

// Inputs built to be large or deep; they must finish and keep their shape.
TEST(Rtf2Rtfmill, PathologicalInputs)
{
    {
        // A converter that called itself for each brace could run out of stack at this depth. No
        // time is measured in these blocks, so a loss of speed shows only as a slow run.
        SCOPED_TRACE("deeply nested groups");
        Conversion r = Convert(std::string(100000, '{') + "x\\par" + std::string(100000, '}'));
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.html, Par(kSpan + "x&nbsp;</span>"));
    }
    {
        // The word is unknown and its parameter has far more digits than an int holds; both must
        // be read to the end and dropped without text leaking into the output.
        SCOPED_TRACE("a long control word and parameter");
        Conversion r =
            Convert("\\" + std::string(100000, 'a') + std::string(100000, '7') + " x\\par");
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.html, Par(kSpan + "x&nbsp;</span>"));
    }
    {
        SCOPED_TRACE("a long paragraph");
        Conversion r = Convert(std::string(200000, 'x') + "\\par");
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.html, Par(kSpan + std::string(200000, 'x') + "&nbsp;</span>"));
    }
    {
        SCOPED_TRACE("a long superscript stays in one span");
        // Superscript has a span of its own that closes when the position changes, so it must not
        // be opened anew for each character.
        const int n = 200000;
        Conversion r = Convert("\\super " + std::string(n, 'x') + "\\par");
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.html, Par("<span style=\"font-size:8pt;vertical-align:super;\">" +
                              std::string(n, 'x') + "&nbsp;</span>"));
    }
    {
        // Every size opens a span inside the one before; coming back to a
        // size closes the spans inside the one that has it.
        SCOPED_TRACE("many size changes");
        std::string rtf;
        const int n = 20000;
        for (int i = 1; i <= n; i++)
            rtf += "\\fs" + std::to_string(i) + " x";
        // Returns to the size of the outermost span: the 19999 spans inside it close before the y,
        // and the outermost closes after it. That makes 20000 closing tags in all, with one
        // directly before the y and one after its "&nbsp;".
        rtf += "\\fs1 y\\par";
        Conversion r = Convert(rtf);
        EXPECT_EQ(r.result, 1);
        size_t closed = 0;
        for (size_t at = r.html.find("</span>"); at != std::string::npos;
             at = r.html.find("</span>", at + 1))
            closed++;
        EXPECT_EQ(closed, static_cast<size_t>(n));
        EXPECT_NE(r.html.find("</span>y&nbsp;</span></DIV>"), std::string::npos);
    }
    {
        SCOPED_TRACE("a long vertical merge in many columns");
        const int rows = 1000;
        const int columns = 30;
        std::string defs;
        std::string rtf;
        for (int r = 0; r < rows; r++)
        {
            rtf += "\\trowd";
            for (int c = 1; c <= columns; c++)
                rtf += std::string(r == 0 ? "\\clvmgf" : "\\clvmrg") + "\\clbrdrl\\clbrdrr\\cellx" +
                       std::to_string(c * 300);
            rtf += " ";
            for (int c = 0; c < columns; c++)
                rtf += "a\\cell ";
            rtf += "\\row ";
        }
        rtf += "\\pard\\par";
        Conversion r = Convert(rtf);
        EXPECT_EQ(r.result, 1);
        EXPECT_NE(r.html.find("<td style=\"border-left:1px solid black;border-right:1px solid "
                              "black;\" rowspan=1000 valign=top>"),
                  std::string::npos);
    }
    {
        SCOPED_TRACE("many rows");
        // The definitions are written once; the later rows have no \trowd and reuse them.
        std::string rtf = "\\trowd\\cellx1500\\cellx3000 ";
        for (int i = 0; i < 2000; i++)
            rtf += "a\\cell b\\cell\\row ";
        rtf += "\\pard\\par";
        Conversion r = Convert(rtf);
        EXPECT_EQ(r.result, 1);
        // One line feed after the row that sets the widths, one for each of the two cell
        // paragraphs in 2000 rows, and one for the empty paragraph at the end: 4002. The table
        // rows themselves add none.
        EXPECT_EQ(std::count(r.html.begin(), r.html.end(), '\n'), 1 + 2 * 2000 + 1);
    }
}

// Reads in binary mode so that line ends and code page bytes arrive unchanged. A file that cannot
// be opened gives an empty string and no error, so a caller who needs content has to check for it.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text of a converted page as a reader sees it: bytes in the document's
// code page, tags dropped, character references resolved.
std::wstring VisibleText(const std::string& html, unsigned codePage)
{
    // Tags are removed while the text is still bytes. That works for GBK as well, because its
    // second bytes start at 0x40, above both '<' and '&', so half a character is never taken for
    // markup.
    std::string text;
    for (size_t i = 0; i < html.size(); i++)
    {
        if (html[i] == '<')
            i = html.find('>', i);
        else if (html.compare(i, 6, "&nbsp;") == 0)
        {
            text += ' ';
            // Five and not six, because the loop's own increment passes the last character.
            i += 5;
        }
        else
            text += html[i];
        // A tag without an end sets i to npos. The increment would wrap that to 0 and start the
        // text over, so the loop has to stop first.
        if (i == std::string::npos)
            break;
    }
    std::wstring wide = plat::MultiByteToWide(text, codePage);
    std::wstring out;
    for (size_t i = 0; i < wide.size(); i++)
    {
        // Only decimal references are resolved, after decoding: "&#23478;" yields the digits 23478
        // and becomes 家. Named ones such as "&amp;" stay as they are written.
        size_t end = wide.find(L';', i);
        if (wide.compare(i, 2, L"&#") == 0 && end != std::wstring::npos)
        {
            out += static_cast<wchar_t>(std::stoul(wide.substr(i + 2, end - i - 2)));
            i = end;
        }
        else
            out += wide[i];
    }
    return out;
}

// Office suites write every character outside ASCII as \uN with a
// substitute: a page written by one converts to the same Chinese text in the
// document's code page, or as character references where it has no place.
TEST(Rtf2Rtfmill, ChineseTextFromAnOfficeSuite)
{
    const char* root = std::getenv("FOLIVO_TESTDATA");
    ASSERT_NE(root, nullptr);
    const std::string rtf = ReadFile(fs::path(root) / "rtf" / "office" / "chinese.rtf");
    ASSERT_FALSE(rtf.empty());
    // Part of the document's text, looked for in both passes, so the same characters must come out
    // whether they are written as bytes or as references.
    const std::wstring first = L"家及技计间：国家技术计划期间。";
    {
        // Code page 1252 has no Chinese characters, so each one must appear as a decimal
        // reference, here 家 and 及.
        SCOPED_TRACE("no code page named: Western, Chinese as references");
        Conversion r = Convert(rtf);
        ASSERT_EQ(r.result, 1);
        EXPECT_NE(r.html.find("&#23478;&#21450;"), std::string::npos);
        const std::wstring text = VisibleText(r.html, 1252);
        EXPECT_NE(text.find(first), std::wstring::npos);
        EXPECT_NE(text.find(L"E=mc2 한글 Ünïcödé"), std::wstring::npos);
        EXPECT_NE(text.find(L"合并"), std::wstring::npos);
        EXPECT_NE(text.find(L"结束"), std::wstring::npos);
        // The substitutes are passed over.
        EXPECT_EQ(text.find(L'?'), std::wstring::npos);
    }
    {
        SCOPED_TRACE("Chinese code page: GBK bytes, references for the rest");
        std::string gbk = rtf;
        // Changes only the first \ansi, the one in the header, and adds the code page to it. The 5
        // is the length of \ansi with its backslash.
        gbk.replace(gbk.find("\\ansi"), 5, "\\ansi\\ansicpg936");
        Conversion r = Convert(gbk);
        ASSERT_EQ(r.result, 1);
        // The five characters 家及技计间. Each starts with BC, which alone would be the ellipsis of a
        // Western page, so bytes read one by one would give "&hellip;" here.
        EXPECT_NE(r.html.find("\xBC\xD2\xBC\xB0\xBC\xBC\xBC\xC6\xBC\xE4"), std::string::npos);
        EXPECT_NE(r.html.find("&#54620;"), std::string::npos); // Hangul is not in GBK
        const std::wstring text = VisibleText(r.html, 936);
        EXPECT_NE(text.find(first), std::wstring::npos);
        EXPECT_NE(text.find(L"E=mc2 한글"), std::wstring::npos);
        EXPECT_EQ(text.find(L'?'), std::wstring::npos);
    }
}

// In a double-byte page a hex escape may be half a character, so the converter has to remember a
// first byte until its second arrives, whether that comes as another escape or as a plain
// character.
TEST(Rtf2Rtfmill, HexBytesOfDoubleByteCharacters)
{
    const struct
    {
        const char* name;
        std::string rtf;
        std::string text; // between the span and the closing "&nbsp;"
    } cases[] = {
        {"bullet and ellipsis in a Western page", "\\'a7\\'bc\\'e9", "&bull;&hellip;\xE9"},
        // 家 及 技 计 间 肮 (B0 A7): BC and A7 as first and as second bytes.
        {"GBK page", "\\ansicpg936 \\'bc\\'d2\\'bc\\'b0\\'bc\\'bc\\'bc\\'c6\\'bc\\'e4\\'b0\\'a7",
         "\xBC\xD2\xBC\xB0\xBC\xBC\xBC\xC6\xBC\xE4\xB0\xA7"},
        {"a line break between the two bytes", "\\ansicpg936 \\'bc\r\n\\'bc", "\xBC\xBC"},
        // A7 opens a character in GBK: it is never a bullet there.
        {"a second byte written as it is", "\\ansicpg936 \\'bc@\\'a7", "\xBC@\xA7"},
        {"\\u in GBK with two substitutes", "\\ansicpg936\\uc2 \\u23478\\'bc\\'d2x", "\xBC\xD2x"},
        {"\\u without substitutes", "\\uc0\\u23478 x", "&#23478;x"},
        {"negative \\u and a pair of surrogates", "\\u-3913?\\u-10179?\\u-8694?",
         "&#61623;&#128522;"},
        {"\\uc is kept per group", "{\\uc0\\u20013}\\u20013?x", "&#20013;&#20013;x"},
        {"a brace ends the substitutes", "{\\uc3\\u20013?}x", "&#20013;x"},
        {"markup characters as \\u", "\\u60?\\u38?\\u62?", "&lt;&amp;&gt;"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases leave out the \par, without which the converter would write nothing.
        Conversion r = Convert(c.rtf + "\\par");
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.html, Par(kSpan + c.text + "&nbsp;</span>"));
    }
    // A font with a Chinese character set speaks for its text in a Western
    // page.
    Conversion r = Convert("{\\fonttbl{\\f1\\fcharset134 x;}}\\f1\\'bc\\'d2\\f0\\'a7\\par");
    EXPECT_EQ(r.result, 1);
    // The two bytes must stay together and come directly before a tag, because the change to \f0
    // ends their span.
    EXPECT_NE(r.html.find("\xBC\xD2<"), std::string::npos) << r.html;
    // \f0 has no entry in the font table, so \'a7 is read in the page's own Western set again and
    // becomes a bullet.
    EXPECT_NE(r.html.find("&bull;"), std::string::npos) << r.html;
}

// Golden files: each <name>.rtf has either <name>.html, the HTML that the
// conversion must give, or <name>.error, the line it must write on failure.
TEST(Rtf2Rtfmill, GoldenFiles)
{
    const char* root = std::getenv("FOLIVO_TESTDATA");
    ASSERT_NE(root, nullptr);
    const fs::path base = fs::path(root) / "rtf";
    // Counts over all groups, so that a run that compared nothing cannot pass.
    int checked = 0;
    for (const char* group : {"good", "malformed", "pathological"})
    {
        std::vector<fs::path> inputs;
        for (const auto& entry : fs::directory_iterator(base / group))
        {
            if (entry.path().extension() == ".rtf")
                inputs.push_back(entry.path());
        }
        // A directory is listed in no fixed order; sorting makes the runs and their messages
        // repeatable.
        std::sort(inputs.begin(), inputs.end());
        // An empty group fails, so data put in the wrong place does not pass unnoticed.
        EXPECT_FALSE(inputs.empty()) << group;
        for (const fs::path& input : inputs)
        {
            SCOPED_TRACE(input.string());
            fs::path html = input;
            html.replace_extension(".html");
            fs::path error = input;
            error.replace_extension(".error");
            Conversion r = Convert(ReadFile(input));
            // The HTML file decides: where it exists, success is expected and an error file beside
            // it is not read.
            if (fs::exists(html))
            {
                EXPECT_EQ(r.result, 1);
                EXPECT_EQ(r.html, ReadFile(html));
                EXPECT_EQ(r.stderrText, "");
            }
            else
            {
                // An input with neither file ends the whole test here, and the inputs after it are
                // not checked.
                ASSERT_TRUE(fs::exists(error)) << "no expected output";
                EXPECT_EQ(r.result, 0);
                EXPECT_EQ(r.html, "untouched");
                // Compared as raw bytes, so the error file needs the final line feed and no
                // carriage return.
                EXPECT_EQ(r.stderrText, ReadFile(error));
            }
            checked++;
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace
