// The HTML writer: the page's pieces for small documents, text in the page's
// code page, and document text that must not become markup.
#include "scrivelTestUtil.h"
#include "bitmap/bmjpeg.h"

#include <gtest/gtest.h>
#include <regex>
#include <vector>

using namespace scriveltest;

namespace
{
// One document and the strings its page must and must not hold. They are looked for anywhere in
// the page, so their order is not checked.
struct PageCase
{
    const char* name;
    const char* rtf;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

class HtmlPageTest : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(HtmlPageTest, WritesThePieces)
{
    const PageCase& c = GetParam();
    // Class names are made from this shared number plus the attribute's own, and other tests
    // change it. At 0 the first two are t0 and t1, as the cases expect.
    textAttributeNumberOffset = 0;
    // Starts at -1 so that a result that is not written cannot pass as success.
    int res = -1;
    std::string page = rtfToHtml(c.rtf, &res);
    EXPECT_EQ(res, 0);
    for (const std::string& s : c.present)
        EXPECT_NE(page.find(s), std::string::npos) << s << "\n" << page;
    for (const std::string& s : c.absent)
        EXPECT_EQ(page.find(s), std::string::npos) << s << "\n" << page;
}

// Lengths are in twips, 20 to a point: \li720 and \fi360 give 36pt and 18pt. A label at
// \li360\fi-200 starts at 160 twips, so an 8pt spacer stands before its 10pt box; with \fi-360 it
// starts at 0 and needs none. The cell widths fit twips less the padding of both sides, divided by
// 18 and rounded: (1000 - 2 * 108) / 18 is 44, a right indent of 360 makes it 24, and a left
// padding of 200 in place of 108 makes it 38. The spanning cell without padding has 2000 / 18, or
// 111.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlPageTest,
    ::testing::Values(
        PageCase{"emptyDocument", "{\\rtf1\\margl300\\margr300\\margt300\\margb300 }",
                 {"<HTML>\n<HEAD>\n<STYLE type=\"text/css\">\n", "</STYLE>\n</HEAD>\n",
                  "<BODY BGCOLOR=\"#ffffff\" TEXT=\"#000000\">\n<DIV>&nbsp;</DIV>\n</BODY></HTML>\n"},
                 {"STYLE=\""}},
        PageCase{"leftMargin", "{\\rtf1\\margl1800\\margr0\\margt0\\margb0 x}",
                 {"<BODY BGCOLOR=\"#ffffff\" TEXT=\"#000000\" STYLE=\"margin-left: 60pt;\">"}, {}},
        PageCase{"escaping", "{\\rtf1 a<b & \"c\"}", {"a&lt;b &amp; &quot;c&quot;"}, {}},
        PageCase{"boldClass", "{\\rtf1\\b\\fs24 x}",
                 {"SPAN.t1\n  {\n  font-weight: bold;\n  font-size: 13pt;\n  }\n", "<SPAN CLASS=t1>x</SPAN>"}, {}},
        PageCase{"superscriptClass", "{\\rtf1\\super\\fs24 x}",
                 {"  vertical-align: super;\n  font-size: 7pt;\n"}, {}},
        PageCase{"fontFamilyAndColour",
                 "{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\cf1 x}",
                 {"  color: #ff0000;\n  font-family: \"Times New Roman\",\"Times\",\"Times New Roman\",serif;\n"}, {}},
        PageCase{"info", "{\\rtf1{\\info{\\title T<1>}{\\author Me}}x}",
                 {"<TITLE>T&lt;1&gt;</TITLE>\n", "<META NAME=\"author\" CONTENT=\"Me\">\n"}, {}},
        PageCase{"alignmentAndIndent", "{\\rtf1\\qc\\li720\\fi360 x\\par}",
                 {"<DIV ALIGN=\"CENTER\" STYLE=\"padding-left:36pt;text-indent:18pt;\">"}, {}},
        PageCase{"hangingLabel", "{\\rtf1\\li360\\fi-360 1.\\tab text\\par}",
                 {"<SPAN STYLE=\"float:left; width: 18pt;\" CLASS=t0>1.</SPAN>\n<DIV STYLE=\"padding-left:18pt;\">",
                  "<!-- IE --><SPAN CLASS=t0>&nbsp;</SPAN></DIV>"},
                 {"text-indent"}},
        PageCase{"hangingLabelWithSpacer", "{\\rtf1\\li360\\fi-200 1.\\tab text\\par}",
                 {"<SPAN STYLE=\"float:left; width: 8pt;\" CLASS=t0>&nbsp;</SPAN>\n"
                  "<SPAN STYLE=\"float:left; width: 10pt;\" CLASS=t0>1.</SPAN>"}, {}},
        PageCase{"twoRowsOneTable",
                 "{\\rtf1\\trowd\\trgaph108\\cellx1000\\intbl a\\cell\\row\\trowd\\trgaph108\\cellx1000\\intbl b\\cell\\row\\pard c\\par}",
                 {"<TABLE CELLSPACING=0 CELLPADDING=2><TR VALIGN=\"TOP\"><TD WIDTH=44>", "</TR>\n<TR VALIGN=\"TOP\">",
                  "</TR>\n</TABLE>\n<DIV>"}, {}},
        // A cell's width leaves out its paragraph's right indent and the
        // cell's own padding when given in twips.
        PageCase{"cellWidthLessRightIndent",
                 "{\\rtf1\\trowd\\trgaph108\\cellx1000\\intbl\\ri360 a\\cell\\row}",
                 {"<TD WIDTH=24>"}, {}},
        PageCase{"cellWidthLessPadding",
                 "{\\rtf1\\trowd\\trgaph108\\clpadl200\\clpadfl3\\cellx1000\\intbl a\\cell\\row}",
                 {"<TD WIDTH=38>"}, {}},
        PageCase{"columnSpan",
                 "{\\rtf1\\trowd\\clmgf\\clbrdrt\\brdrs\\cellx1000\\clmrg\\cellx2000\\intbl a\\cell\\cell\\row}",
                 {"BORDER=\"1\"", "<TD WIDTH=111\nCOLSPAN=2 STYLE=\"border-top: 1pt solid inherit;\">"},
                 {"<TD WIDTH=56"}},
        PageCase{"rowSpan",
                 "{\\rtf1\\trowd\\clvmgf\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row"
                 "\\trowd\\clvmrg\\cellx1000\\cellx2000\\intbl\\cell c\\cell\\row}",
                 {"ROWSPAN=2"}, {}},
        PageCase{"noteAnchors",
                 "{\\rtf1 x{\\super\\chftn}{\\*\\footnote\\pard{\\super\\chftn} note}\\par}",
                 {"<A HREF=\"#_NDEF_1\" NAME=\"_NREF_1\"><SPAN\nCLASS=t1>1</SPAN></A>",
                  "<HR><DIV><A HREF=\"#_NREF_1\" NAME=\"_NDEF_1\"><SPAN CLASS=t1>1</SPAN></A>"}, {}},
        PageCase{"hyperlink",
                 "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://a.b/?x=1&y=2\" \\\\l \"top\"}{\\fldrslt go}}}",
                 {"<A HREF=\"http://a.b/?x=1&amp;y=2#top\">", "go</SPAN></A>"}, {}},
        PageCase{"tocLinkDropsPageNumber",
                 "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \\\\l \"_Toc1\"}{\\fldrslt Heading"
                 "{\\field{\\*\\fldinst PAGEREF _Toc1 \\\\h}{\\fldrslt 7}}}}}",
                 {"HREF=\"#_Toc1\"", "Heading"}, {">7<"}},
        PageCase{"scriptLinkDropped",
                 "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"javascript:alert(1)\"}{\\fldrslt go}}"
                 "{\\field{\\*\\fldinst HYPERLINK \"http://x/\\\" onclick=\\\"evil\"}{\\fldrslt no}}}",
                 {"go"}, {"javascript", "HREF=\"http://x/\" onclick"}},
        PageCase{"fontNameCannotEndTheStyle",
                 "{\\rtf1{\\fonttbl{\\f0 x\\\"\\}</STYLE><SCRIPT>alert(1)</SCRIPT>;}}\\f0 t}",
                 {"font-family: \"x/STYLESCRIPTalert(1)/SCRIPT\""}, {"<SCRIPT>", "</STYLE><"}},
        PageCase{"bookmark", "{\\rtf1 {\\*\\bkmkstart here}x{\\*\\bkmkend here}}",
                 {"<A NAME=\"here\"><SPAN CLASS=t0>x</SPAN></A>"}, {}},
        PageCase{"lineBreak", "{\\rtf1 a\\line b}", {"a<BR>\nb</SPAN>"}, {}},
        // Hidden words, tabs and a hidden paragraph are left out; \v0 and
        // \plain show text again.
        PageCase{"hiddenText",
                 "{\\rtf1 Alpha{\\v Secret\\tab}Beta{\\v Gone\\v0 Shown}{\\v\\plain Plain}\\par"
                 "{\\v Whole secret paragraph\\par}Last\\par}",
                 {"AlphaBeta", "Shown", "Plain", "Last"},
                 {"Secret", "Gone", "<DIV>&nbsp;</DIV>"}},
        // A Chinese run made bold or italic by its double-byte words.
        PageCase{"chineseBoldAndItalic",
                 "{\\rtf1 a{\\dbch\\af1\\ab \\u31179?}b{\\dbch\\af1\\ai \\u22825?}c}",
                 {"font-weight: bold;", "font-style: italic;"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The marks of the notes as the body and the notes' texts show them, in order.
std::vector<std::string> noteMarks(const std::string& page, const char* side)
{
    std::vector<std::string> marks;
    // The white space before CLASS may be a line break, as the writer breaks lines inside tags.
    // The group takes the mark as shown, not the number in the anchor's name; the two differ for
    // an endnote's Roman numeral.
    std::regex mark(std::string("NAME=\"_") + side + "_[0-9]+\"><SPAN\\s+CLASS=t[0-9]+>([^<]*)<");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), mark); it != std::sregex_iterator(); ++it)
        marks.push_back((*it)[1].str());
    return marks;
}

// Endnotes are numbered apart from the footnotes, in the format the document
// gives them (lower-case Roman numerals unless it says otherwise).
TEST(HtmlNotes, EndnotesHaveTheirOwnNumbersAndFormat)
{
    // \ftnalt turns a note into an endnote, so footnotes and endnotes alternate here. That is why
    // the expected marks interleave: footnotes from 5 and endnotes from 3 read 5, 3, 6, 4.
    const std::string notes =
        "a{\\super\\chftn}{\\*\\footnote\\pard{\\super\\chftn} f1}"
        "b{\\super\\chftn}{\\*\\footnote\\ftnalt\\pard{\\super\\chftn} e1}"
        "c{\\super\\chftn}{\\*\\footnote\\pard{\\super\\chftn} f2}"
        "d{\\super\\chftn}{\\*\\footnote\\ftnalt\\pard{\\super\\chftn} e2}\\par}";
    const struct
    {
        const char* name;
        const char* words;
        std::vector<std::string> marks;
    } cases[] = {
        {"by default", "", {"1", "i", "2", "ii"}},
        {"Arabic endnotes", "\\aftnnar", {"1", "1", "2", "2"}},
        {"letters", "\\aftnnauc\\ftnnalc", {"a", "A", "b", "B"}},
        {"starting later", "\\ftnstart5\\aftnstart3\\aftnnar", {"5", "3", "6", "4"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The space ends the last control word; without it the text's first letter, a, would be
        // read as part of that word.
        std::string page = rtfToHtml(std::string("{\\rtf1") + c.words + " " + notes);
        EXPECT_EQ(noteMarks(page, "NREF"), c.marks) << page;
        // A note's text starts with its own mark.
        EXPECT_EQ(noteMarks(page, "NDEF"), c.marks);
    }
}

TEST(HtmlText, UnicodeInAChineseDocumentBecomesGbk)
{
    std::string page = rtfToHtml("{\\rtf1\\ansi\\ansicpg936\\uc1\\u20013?\\u-10179?\\u-8694? \\'d6\\'d0}");
    // The code point goes out as GBK; one GBK cannot hold stays a reference.
    EXPECT_NE(page.find("\xD6\xD0&#128522; \xD6\xD0"), std::string::npos) << page;
}

TEST(HtmlText, ChineseInAWesternDocumentIsWrittenAsReferences)
{
    // In the Windows-1252 of a Western page, 233 and the en dash have the bytes E9 and 96, while
    // 20013 has none and is written as a reference.
    std::string page = rtfToHtml("{\\rtf1\\ansi\\uc1\\u20013?\\u233?\\endash}");
    EXPECT_NE(page.find("&#20013;\xE9\x96"), std::string::npos) << page;
}

TEST(HtmlText, ClassNumbersCarryTheRunBase)
{
    // 5 << 16 is 327680, so the plain text's attribute 0 becomes t327680 and the bold one t327681,
    // in the style rules and the SPAN tags alike.
    textAttributeNumberOffset = 5 << 16;
    std::string page = rtfToHtml("{\\rtf1 a\\b b}");
    // Set back before the checks, since the number is shared by the pages written later in this
    // process.
    textAttributeNumberOffset = 0;
    EXPECT_NE(page.find("SPAN.t327680\n"), std::string::npos);
    EXPECT_NE(page.find("SPAN.t327681\n"), std::string::npos);
    EXPECT_NE(page.find("<SPAN CLASS=t327681>b</SPAN>"), std::string::npos);
}

std::string hex(const std::string& b)
{
    std::string h;
    char x[3];
    // The bytes are taken as unsigned: a negative char would print as ffffff89, and the three-byte
    // buffer would keep its first two digits, ff, in place of 89.
    for (unsigned char c : b)
    {
        snprintf(x, sizeof x, "%02x", c);
        h += x;
    }
    return h;
}

// A document of one picture written as a page: the first IMG tag's size, and
// the JPEG file it shows, read back (its pixel rows in `pixels`).
struct ShownJpeg
{
    // The size in the tag and the size of the file are kept apart because they can differ: a
    // bitmap of 2 x 1 pixels may be shown at 40 x 20.
    int imgWide = 0, imgHigh = 0;
    int fileWide = 0, fileHigh = 0;
    std::vector<unsigned char> pixels;
};

::testing::AssertionResult showJpeg(const std::string& pict, const std::filesystem::path& folder,
                                    ShownJpeg* out)
{
    // What is passed follows \pict directly, so it has to begin with a control word.
    DocBuffer* doc = readRtf("{\\rtf1 {\\pict" + pict + "}}");
    if (!doc)
        return ::testing::AssertionFailure() << "not read";
    int res = -1;
    const std::string page = writeHtml(doc, folder, &res);
    docDocumentFree(doc);
    if (res != 0)
        return ::testing::AssertionFailure() << "writing the page gave " << res;
    std::smatch m;
    std::regex img("<IMG\\s+SRC=\"(imgs/[0-9a-f]{8}\\.jpg)\"\\s+WIDTH=([0-9]+)\\s+HEIGHT=([0-9]+)");
    if (!std::regex_search(page, m, img))
        return ::testing::AssertionFailure() << "no JPEG picture in " << page;
    out->imgWide = std::stoi(m[2].str());
    out->imgHigh = std::stoi(m[3].str());
    BitmapLayout shown;
    bmLayoutInit(&shown);
    unsigned char* buffer = nullptr;
    int format = 0;
    // The outcome is kept so that the buffer and the layout are freed on both paths; the pixels
    // are copied out first. free accepts the null pointer that stays when a read gives no buffer.
    const bool read = bmJpegReadFile((folder / m[1].str()).c_str(), &buffer, &shown, &format) == 0;
    if (read)
    {
        out->fileWide = static_cast<int>(shown.bdPixelsWide);
        out->fileHigh = static_cast<int>(shown.bdPixelsHigh);
        out->pixels.assign(buffer, buffer + shown.bdBufferLength);
    }
    free(buffer);
    bmLayoutClean(&shown);
    if (!read)
        return ::testing::AssertionFailure() << "unreadable " << m[1].str();
    return ::testing::AssertionSuccess();
}

TEST(HtmlPictures, PngAndJpegAsStoredUnderNamesOfTheirOwn)
{
    std::string png = readFile(testData("golden/pic.png"));
    std::string jpg = readFile(testData("golden/pic.jpg"));
    std::string rtf = "{\\rtf1 {\\pict\\pngblip " + hex(png) + "}{\\pict\\jpegblip " + hex(jpg) + "}}";
    std::filesystem::path folder = testfolder::FreshTestDir("pictures");
    DocBuffer* bd = readRtf(rtf);
    ASSERT_TRUE(bd);
    int res = -1;
    std::string page = writeHtml(bd, folder, &res);
    EXPECT_EQ(res, 0);
    std::smatch m;
    std::regex img("<IMG SRC=\"(imgs/[0-9a-f]{8}\\.png)\" WIDTH=48 HEIGHT=32 ALT=\"&lt;IMG&gt;\">\n"
                   "<IMG\\s+SRC=\"(imgs/[0-9a-f]{8}\\.jpg)\"\\s+WIDTH=72\\s+HEIGHT=48\\s+ALT=\"&lt;IMG&gt;\">");
    ASSERT_TRUE(std::regex_search(page, m, img)) << page;
    // The files hold the pictures' own bytes: neither picture is encoded again on its way to the
    // page.
    EXPECT_EQ(readFile(folder / m[1].str()), png);
    EXPECT_EQ(readFile(folder / m[2].str()), jpg);

    // A second page in the same folder never overwrites the first one's files.
    std::string again = writeHtml(bd, folder, &res);
    EXPECT_EQ(again, page); // the pictures keep their names
    docDocumentFree(bd);
    // The same RTF read anew gives a document with other names, so the names do not follow from
    // the picture's bytes alone. The files of the page already written stay as they were.
    DocBuffer* other = readRtf(rtf);
    std::string otherPage = writeHtml(other, folder, &res);
    docDocumentFree(other);
    std::smatch m2;
    ASSERT_TRUE(std::regex_search(otherPage, m2, img));
    EXPECT_NE(m2[1].str(), m[1].str());
    EXPECT_NE(m2[2].str(), m[2].str());
    EXPECT_EQ(readFile(folder / m[1].str()), png);
}

// A picture shown as stored (PNG 48 x 32, JPEG 72 x 48 pixels) is shown at
// the size the document gives it: its wanted size (15 twips a pixel), its
// scale, or both.
TEST(HtmlPictures, StoredPicturesShowAtTheDocumentsSize)
{
    std::string png = hex(readFile(testData("golden/pic.png")));
    std::string jpg = hex(readFile(testData("golden/pic.jpg")));
    // Wanted sizes give 1920 / 15 = 128 by 1440 / 15 = 96 pixels. Scales are percentages of the
    // stored size, 48 x 32 at 200 and 50 being 96 x 16, or of the wanted size where there is one,
    // 128 x 96 at 50 being 64 x 48.
    struct Case
    {
        const char* what;
        std::string pict;
        const char* extension;
        int wide, high;
    } cases[] = {
        {"PNG, own size", "\\pngblip " + png, "png", 48, 32},
        {"PNG, wanted size", "\\pngblip\\picwgoal1920\\pichgoal1440 " + png, "png", 128, 96},
        {"PNG, scaled", "\\pngblip\\picscalex200\\picscaley50 " + png, "png", 96, 16},
        {"JPEG, own size", "\\jpegblip " + jpg, "jpg", 72, 48},
        {"JPEG, wanted size", "\\jpegblip\\picwgoal1920\\pichgoal1440 " + jpg, "jpg", 128, 96},
        {"JPEG, scaled", "\\jpegblip\\picscalex200\\picscaley50 " + jpg, "jpg", 144, 24},
        {"JPEG, wanted size and scale",
         "\\jpegblip\\picwgoal1920\\pichgoal1440\\picscalex50\\picscaley50 " + jpg, "jpg", 64, 48},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::path folder = testfolder::FreshTestDir("storedsize");
        DocBuffer* bd = readRtf("{\\rtf1 {\\pict" + c.pict + "}}");
        ASSERT_TRUE(bd);
        int res = -1;
        std::string page = writeHtml(bd, folder, &res);
        docDocumentFree(bd);
        EXPECT_EQ(res, 0);
        // The white space after the height keeps 48 from matching a longer number such as 480.
        std::regex img(std::string("SRC=\"imgs/[0-9a-f]{8}\\.") + c.extension +
                       "\"\\s+WIDTH=" + std::to_string(c.wide) +
                       "\\s+HEIGHT=" + std::to_string(c.high) + "\\s");
        EXPECT_TRUE(std::regex_search(page, img)) << page;
    }
}

// The page shows a JPEG as stored, so one the decoder refuses (CMYK, or
// larger than it decodes) is kept at the size its frame header gives.
TEST(HtmlPictures, JpegsTheDecoderRefusesAreKept)
{
    std::string cmyk = readFile(testData("golden/cmyk.jpg"));
    std::string huge = readFile(testData("golden/pic.jpg"));
    // FF C0 starts the baseline frame header. Two bytes of length and one of precision follow it,
    // so the height is at 5 and 6 and the width at 7 and 8, high byte first: 20000 is 0x4E20. Just
    // the header is changed; the coded data stay those of the small picture.
    size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // 20000 by 100 pixels: beyond what the decoder takes.
    huge[sof + 5] = static_cast<char>(0);
    huge[sof + 6] = static_cast<char>(100);
    huge[sof + 7] = static_cast<char>(20000 >> 8);
    huge[sof + 8] = static_cast<char>(20000 & 0xFF);
    std::string rtf = "{\\rtf1 {\\pict\\jpegblip " + hex(cmyk) + "}{\\pict\\jpegblip " + hex(huge) + "}}";
    std::filesystem::path folder = testfolder::FreshTestDir("refusedjpegs");
    DocBuffer* bd = readRtf(rtf);
    ASSERT_TRUE(bd);
    int res = -1;
    // Whatever is written to stderr about the refused files is kept out of the test's output.
    testing::internal::CaptureStderr();
    std::string page = writeHtml(bd, folder, &res);
    testing::internal::GetCapturedStderr();
    docDocumentFree(bd);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page, m, std::regex("SRC=\"(imgs/[0-9a-f]{8}\\.jpg)\"\\s+WIDTH=30\\s+HEIGHT=20")))
        << page;
    EXPECT_EQ(readFile(folder / m[1].str()), cmyk);
    ASSERT_TRUE(std::regex_search(page, m, std::regex("SRC=\"(imgs/[0-9a-f]{8}\\.jpg)\"\\s+WIDTH=20000\\s+HEIGHT=100")))
        << page;
    EXPECT_EQ(readFile(folder / m[1].str()), huge);
}

// Attribute numbers past a run's block of class numbers get no rule of their
// own: it would fall into the block of another run's page.
TEST(HtmlText, NoClassRulePastTheRunsBlock)
{
    std::string rtf = "{\\rtf1\\ansi ";
    int count = 0;
    // 3274 sizes times 32 flag sets offer up to 104768 different attributes; both loops stop at
    // ten more than the limit. \plain clears the flags of the run before, so each run has just its
    // own.
    for (int fs = 2; fs < 3276 && count < DOC_MAX_TEXT_ATTRIBUTES + 10; fs++)
        for (int flags = 0; flags < 32 && count < DOC_MAX_TEXT_ATTRIBUTES + 10; flags++, count++)
            rtf += "\\plain\\fs" + std::to_string(fs) + ((flags & 1) ? "\\b" : "") +
                   ((flags & 2) ? "\\i" : "") + ((flags & 4) ? "\\ul" : "") +
                   ((flags & 8) ? "\\caps" : "") + ((flags & 16) ? "\\strike" : "") + " x";
    rtf += "}";
    int saved = textAttributeNumberOffset;
    textAttributeNumberOffset = 5 << 16;
    std::string page = rtfToHtml(rtf);
    textAttributeNumberOffset = saved;
    size_t rules = 0;
    // The number starts six characters on, after "SPAN.t". The tags in the body say SPAN CLASS=,
    // so this search meets the style rules alone.
    for (size_t at = page.find("SPAN.t"); at != std::string::npos; at = page.find("SPAN.t", at + 1))
    {
        long n = strtol(page.c_str() + at + 6, nullptr, 10);
        EXPECT_LT(n, (5L << 16) + DOC_MAX_TEXT_ATTRIBUTES);
        // One rule past the block is enough to fail; going on would repeat the message for those
        // that follow.
        if (n >= (5L << 16) + DOC_MAX_TEXT_ATTRIBUTES)
            break;
        rules++;
    }
    // The count is exact, so a rule missing inside the block fails too.
    EXPECT_EQ(rules, static_cast<size_t>(DOC_MAX_TEXT_ATTRIBUTES));
}

TEST(HtmlPictures, MetafileBecomesAJpegOfTheGoalSize)
{
    std::string wmf = readFile(testData("golden/pic.wmf"));
    std::string h;
    char x[3];
    for (unsigned char c : wmf)
    {
        snprintf(x, sizeof x, "%02x", c);
        h += x;
    }
    std::filesystem::path folder = testfolder::FreshTestDir("metafile");
    DocBuffer* bd = readRtf("{\\rtf1 {\\pict\\wmetafile8\\picwgoal1920\\pichgoal1440 " + h + "}}");
    ASSERT_TRUE(bd);
    int res = -1;
    std::string page = writeHtml(bd, folder, &res);
    docDocumentFree(bd);
    EXPECT_EQ(res, 0);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page, m, std::regex("SRC=\"(imgs/[0-9a-f]{8}\\.jpg)\"\\s+WIDTH=128\\s+HEIGHT=96")))
        << page;
    std::string jpeg = readFile(folder / m[1].str());
    ASSERT_GT(jpeg.size(), 4u);
    // FF D8 is the marker that starts a JPEG file, so the metafile was converted and not just
    // copied.
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
}

std::string mimePage(DocBuffer* bd, const char* boundary, int* res)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    SioOutputStream* sos = sioMemoryOutputCreate(&mb);
    *res = docHtmlWriteMimeDocument(sos, bd, boundary, "page.html");
    // The stream is closed before the bytes are read, so that whatever it may still hold has
    // reached the buffer.
    sioOutputClose(sos);
    // The bytes are copied before the buffer is cleaned. The pointer may be null when nothing was
    // written, and a string cannot be built from that.
    std::string out(reinterpret_cast<char*>(mb.mbBytes ? mb.mbBytes : (unsigned char*)""), mb.mbSize);
    memoryBufferClean(&mb);
    return out;
}

TEST(HtmlMime, PageAndPicturesAreOneMultipartBody)
{
    // 30 bytes: the PNG signature and the start of a header chunk that gives 2 x 3 pixels, without
    // image data. That is enough here, because the stored bytes go out as they are and just the
    // size is needed.
    const char* png = "89504e470d0a1a0a0000000d494844520000000200000003080600000000";
    DocBuffer* bd = readRtf(std::string("{\\rtf1 a{\\pict\\pngblip ") + png + "}b\\par\\pard\\qc c\\par}");
    ASSERT_TRUE(bd);
    int res = -1;
    std::string body = mimePage(bd, "B0undary", &res);
    EXPECT_EQ(res, 0);
    // rfind with position 0 looks at the start alone, so the body has to begin with this part.
    EXPECT_EQ(body.rfind("--B0undary\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                         "<HTML>\r\n<HEAD>\r\n", 0), 0u) << body;
    // Every line of the page ends with CR LF.
    std::string page = body.substr(0, body.find("</HTML>"));
    EXPECT_EQ(count(page, "\n"), count(page, "\r\n"));
    std::smatch m;
    // The dot after the name belongs to the identifier: the page's cid: and the part's Content-Id
    // have to agree in it for a mail reader to find the picture.
    ASSERT_TRUE(std::regex_search(body, m, std::regex("SRC=\"cid:([0-9a-f]{8}\\.png)\\.\"\\s+WIDTH=2\\s+HEIGHT=3")))
        << body;
    std::string name = m[1].str();
    std::string part = "--B0undary\r\nContent-Type: image/png\r\nContent-Id: <" + name +
                       ".>\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: inline;\r\n"
                       " filename=\"" + name + "\"\r\n\r\n";
    size_t at = body.find(part);
    ASSERT_NE(at, std::string::npos) << body;
    EXPECT_GT(at, body.find("</BODY></HTML>\r\n"));
    // The part holds the stored bytes.
    std::string data = body.substr(at + part.size());
    data = data.substr(0, data.find("\r\n--"));
    EXPECT_EQ(data, "iVBORw0KGgoAAAANSUhEUgAAAAIAAAADCAYAAAAA");
    // Two dashes after the boundary close the whole body; with CR LF that makes 14 characters.
    EXPECT_EQ(body.substr(body.size() - 14), "--B0undary--\r\n");
    docDocumentFree(bd);
}

TEST(HtmlMime, RefusesABoundaryThatCouldEndAPart)
{
    DocBuffer* bd = readRtf("{\\rtf1 x}");
    ASSERT_TRUE(bd);
    // The boundary stands on lines of its own between the parts, so a line break in it would add
    // header lines. A refusal gives -1 and leaves the output empty, without a half-written body.
    for (const char* b : {"", "a\r\nX-Injected: 1", "a b", "a\"b"})
    {
        int res = 0;
        EXPECT_EQ(mimePage(bd, b, &res), "") << b;
        EXPECT_EQ(res, -1);
    }
    docDocumentFree(bd);
}
} // namespace


// A cropped picture's file holds only what the crop leaves, so any reader of
// the page shows it cropped; the IMG size shrinks with it.
TEST(HtmlPictures, CroppedPicturesShowOnlyWhatIsLeft)
{
    // 40 x 20 pixels: red on the left half, blue on the right.
    std::filesystem::path folder = testfolder::FreshTestDir("cropped");
    BitmapLayout bd;
    bmLayoutInit(&bd);
    bd.bdPixelsWide = 40;
    bd.bdPixelsHigh = 20;
    bd.bdBitsPerSample = 8;
    bd.bdColorEncoding = BMcoRGB;
    ASSERT_EQ(bmCalculateSizes(&bd), 0);
    // The vector starts as zeros, so the green samples need no setting. Rows are reached through
    // bdBytesPerRow, which need not be 3 * 40.
    std::vector<unsigned char> pixels(bd.bdBufferLength);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 40; x++)
        {
            unsigned char* p = &pixels[y * bd.bdBytesPerRow + 3 * x];
            p[0] = x < 20 ? 255 : 0;
            p[2] = x < 20 ? 0 : 255;
        }
    std::string made = (folder / "halves.jpg").string();
    ASSERT_EQ(bmJpegWriteFile(made.c_str(), pixels.data(), &bd, 0), 0);
    bmLayoutClean(&bd);
    std::string jpg = readFile(made);
    std::string png = readFile(testData("golden/pic.png")); // 48 x 32

    // A goal of 600 x 300 twips on 40 x 20 pixels is 15 twips a pixel, so 300 off one side takes
    // 20 columns and 150 off the top takes 10 rows. For the PNG, 180 and 240 take 12 columns and
    // 16 rows from 48 x 32, which leaves 36 x 16.
    const struct
    {
        std::string pict;
        int imgWide, imgHigh;
        bool red; // only the red half is left
    } cases[] = {
        // The right half cropped off, in twips of the 600 x 300 goal.
        {"\\jpegblip\\picwgoal600\\pichgoal300\\piccropr300 " + hex(jpg), 20, 20, true},
        {"\\jpegblip\\picwgoal600\\pichgoal300\\piccropl300\\piccropt150 " + hex(jpg), 20, 10, false},
        // No goal: the picture's own pixels at 15 twips each.
        {"\\pngblip\\piccropl180\\piccropb240 " + hex(png), 36, 16, false},
    };
    for (const auto& c : cases)
    {
        // The control words are enough to name the case; the hex digits would fill the trace.
        SCOPED_TRACE(c.pict.substr(0, 60));
        ShownJpeg shown;
        ASSERT_TRUE(showJpeg(c.pict, folder, &shown));
        EXPECT_EQ(shown.imgWide, c.imgWide);
        EXPECT_EQ(shown.imgHigh, c.imgHigh);
        EXPECT_EQ(shown.fileWide, c.imgWide);
        EXPECT_EQ(shown.fileHigh, c.imgHigh);
        // The colours are known for the JPEG made above, not for the PNG. The corners are the
        // first and last pixel of the top row, three bytes each; comparing with 128 leaves room
        // for what JPEG compression does to pure colours.
        if (c.pict.rfind("\\jpegblip", 0) == 0)
        {
            // The corners of what is left are all of one half.
            for (int corner : {0, shown.fileWide - 1})
            {
                const unsigned char* p = shown.pixels.data() + 3 * corner;
                EXPECT_EQ(p[0] > 128, c.red) << corner;
                EXPECT_EQ(p[2] > 128, !c.red) << corner;
            }
        }
    }
}

// Bitmaps have no form a page shows as stored: they are written as JPEG
// files, at the wanted size or else one pixel a pixel, and cropped as the
// other pictures are.
TEST(HtmlPictures, BitmapsAreWrittenAsJpegFiles)
{
    // A 2 x 1 24-bit device-independent bitmap, white then black.
    const std::string dib = "28000000" "02000000" "01000000" "0100" "1800" "00000000" "08000000"
                            "00000000000000000000000000000000"
                            "ffffff000000" "0000";
    // 4 x 2 monochrome rows, white, black, white, black on top.
    const std::string ddb = "\\wbitmap0\\wbmbitspixel1\\wbmwidthbytes2\\picw4\\pich2";
    // A goal without a crop changes just the size on the page: 600 x 300 twips show the file's 2 x
    // 1 pixels at 40 x 20. In the last case 600 twips cover 4 pixels, 150 each, so a crop of 300
    // takes 2 columns: the file is 2 x 2, and the 300 x 300 twips that remain are shown as 20 x
    // 20.
    const struct
    {
        std::string pict;
        int imgWide, imgHigh, fileWide, fileHigh;
    } cases[] = {
        {ddb + " a000a000", 4, 2, 4, 2},
        {"\\dibitmap0\\picw2\\pich1 " + dib, 2, 1, 2, 1},
        {"\\dibitmap0\\picw2\\pich1\\picwgoal600\\pichgoal300 " + dib, 40, 20, 2, 1},
        // The right half cropped off.
        {ddb + "\\picwgoal600\\pichgoal300\\piccropr300 a000a000", 20, 20, 2, 2},
    };
    std::filesystem::path folder = testfolder::FreshTestDir("bitmaps");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pict.substr(0, 60));
        ShownJpeg shown;
        ASSERT_TRUE(showJpeg(c.pict, folder, &shown));
        EXPECT_EQ(shown.imgWide, c.imgWide);
        EXPECT_EQ(shown.imgHigh, c.imgHigh);
        EXPECT_EQ(shown.fileWide, c.fileWide);
        EXPECT_EQ(shown.fileHigh, c.fileHigh);
        EXPECT_GT(shown.pixels.at(0), 128); // the white first pixel
    }
}
