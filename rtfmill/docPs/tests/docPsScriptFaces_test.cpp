// Which face prints which characters, and how tall the lines of each face
// are, through "Rtfmill getps", ps2pdf, pdffonts and pdftotext: Chinese
// punctuation from the Chinese face, a CJK family's own bold face, symbol
// fonts' signs, and lines as tall as the faces on them.
#include "docPsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <vector>

using namespace pstest;

namespace
{
struct Printed
{
    std::string fonts; // pdffonts
    std::string text;  // pdftotext
    std::vector<double> lineTops; // the top of each line of Chinese, in order
};

Printed printed(const std::string& rtf)
{
    Printed p;
    std::filesystem::path folder = testfolder::FreshTestDir("scriptfaces");
    std::ofstream(folder / "html_doc.rtf") << rtf;
    ShellRun r = shell(std::string("'") + RTFMILL_PROGRAM + "' getps 2>/dev/null", folder);
    EXPECT_EQ(r.status, 0) << r.out;
    ShellRun pdf = shell("ps2pdf ps.ps ps.pdf", folder);
    EXPECT_EQ(pdf.status, 0) << pdf.out;
    p.fonts = shell("pdffonts ps.pdf", folder).out;
    p.text = shell("pdftotext -enc UTF-8 ps.pdf -", folder).out;
    // The lines by the tops of their Chinese words: Latin words on a line
    // have tops of their own.
    std::string boxes = shell("pdftotext -bbox ps.pdf -", folder).out;
    std::regex word("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    std::set<double> tops;
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
         it != std::sregex_iterator(); ++it)
        if (static_cast<unsigned char>((*it)[2].str()[0]) >= 0xE0)
            tops.insert(std::stod((*it)[1].str()));
    p.lineTops.assign(tops.begin(), tops.end());
    std::filesystem::remove_all(folder);
    return p;
}

// Text as RTF \u words.
std::string u(const std::string& utf8)
{
    std::string out;
    int pos = 0;
    while (pos < static_cast<int>(utf8.size()))
    {
        unsigned c = docUtf8Next(utf8.data(), static_cast<int>(utf8.size()), &pos);
        int value = c > 0x7FFF ? static_cast<int>(c) - 0x10000 : static_cast<int>(c);
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "\\u" + std::to_string(value) + "?";
    }
    return out;
}

const std::string head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Liberation Serif;}"
                         "{\\f1\\fnil\\fcharset134 AR PL SungtiL GB;}"
                         "{\\f2\\fnil\\fcharset134 Noto Serif CJK SC;}"
                         "{\\f3\\ftech\\fcharset2 Symbol;}{\\f4\\fdecor ZapfDingbats;}}"
                         "\\paperw11906\\paperh16838\\margl1440\\margr1440\\margt1440\\margb1440\\f0 ";

bool holds(const std::string& fonts, const char* face)
{
    return fonts.find(face) != std::string::npos;
}
} // namespace

// The punctuation Chinese text shares with Latin text (curved quotes, the
// ellipsis, the dash) is set from the Chinese face after Chinese, also in a
// double-byte run whose font the table does not define (as LibreOffice
// writes every Chinese document); Latin text keeps its own.
TEST(DocPsScriptFaces, ChinesePunctuationComesFromTheChineseFace)
{
    const std::string chinese = u("他说：“天下……天——天”。");
    struct Case
    {
        const char* what;
        std::string body;
        bool latinFace; // the Latin face prints something
    } cases[] = {
        {"a double-byte run of an undefined font", "{\\dbch\\af9 " + chinese + "}", false},
        {"a double-byte run of a Chinese font", "{\\dbch\\af1 " + chinese + "}", false},
        {"Chinese in the Latin font", chinese, false},
        {"Latin quotes in the Latin font", u("“Quoted” text… and a dash — here."), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Printed p = printed(head + c.body + "\\par}");
        EXPECT_EQ(holds(p.fonts, "LiberationSerif"), c.latinFace) << p.fonts;
        EXPECT_NE(p.text.find(c.latinFace ? "“Quoted”" : "“天下……天——天”"), std::string::npos)
            << p.text;
    }
}

// Bold Chinese prints in the family's bold face where it is installed;
// a family without one prints its regular face emboldened.
TEST(DocPsScriptFaces, BoldChineseTakesTheBoldFace)
{
    const std::string chinese = u("粗体中文");
    struct Case
    {
        const char* what;
        std::string body;
        const char* face;
        const char* notFace;
    } cases[] = {
        {"bold Noto Serif CJK", "{\\f2\\b " + chinese + "}", "NotoSerifCJKsc-Bold", "Regular"},
        {"regular Noto Serif CJK", "{\\f2 " + chinese + "}", "NotoSerifCJKsc-Regular", "Bold"},
        {"bold in a family without a bold face", "{\\f1\\b " + chinese + "}", "BousungEG-Light-GB",
         "Bold"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Printed p = printed(head + c.body + "\\par}");
        EXPECT_TRUE(holds(p.fonts, c.face)) << p.fonts;
        EXPECT_FALSE(holds(p.fonts, c.notFace)) << p.fonts;
        EXPECT_NE(p.text.find("粗体中文"), std::string::npos) << p.text;
    }
}

// The codes of the Symbol font and the dingbats print as the signs they
// stand for, in URW's faces of those fonts, and the HTML gives the signs.
TEST(DocPsScriptFaces, SymbolFontsPrintTheirSigns)
{
    Printed p = printed(head + "Greek {\\f3 a b g} signs {\\f4 l 4} end.\\par}");
    EXPECT_NE(p.text.find("Greek α β γ signs ● ✔ end."), std::string::npos) << p.text;
    EXPECT_TRUE(holds(p.fonts, "StandardSymbolsPS")) << p.fonts;
    EXPECT_TRUE(holds(p.fonts, "D050000L")) << p.fonts;

    std::filesystem::path folder = testfolder::FreshTestDir("symbolhtml");
    std::ofstream(folder / "html_doc.rtf") << head << "Greek {\\f3 a b g} signs {\\f4 l 4}\\par}";
    ShellRun html = shell(std::string("'") + RTFMILL_PROGRAM + "' 2>/dev/null", folder);
    EXPECT_EQ(html.status, 0);
    for (const char* sign : {"&#945;", "&#946;", "&#947;", "&#9679;", "&#10004;"})
        EXPECT_NE(html.out.find(sign), std::string::npos) << sign << "\n" << html.out;
    std::filesystem::remove_all(folder);
}

// 11 pt text at 1.5 lines: a line of Chinese in AR PL SungtiL GB is as tall
// as that face's box (879 and -121 in 1000: 16.5 points); a line that mixes
// it with Latin words as the Latin face makes it (Liberation Serif: 19
// points); Chinese in a font the table does not define is set in the
// system's Chinese font and as tall as LibreOffice makes that (Noto Sans CJK:
// 23.9 points). LibreOffice sets them 16.6, 19.0 and 23.9 points apart.
TEST(DocPsScriptFaces, LinesAreAsTallAsTheirFaces)
{
    std::string chinese;
    for (int i = 0; i < 8; i++)
        chinese += u("这是一个测试的句子，用来看行距是多少。");
    std::string mixed;
    for (int i = 0; i < 10; i++)
        mixed += u("Latin words 混合 and 中文 text here ");
    struct Case
    {
        const char* what;
        std::string body;
        double pitch;
    } cases[] = {
        {"Chinese in its own face", "{\\dbch\\af1 " + chinese + "}", 16.5},
        {"Latin words and Chinese", "{\\dbch\\af1 " + mixed + "}", 19.0},
        {"Chinese in an undefined font", "{\\dbch\\af9 " + chinese + "}", 23.9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Printed p = printed(head + "\\pard\\sl360\\slmult1\\fs22\\afs22 " + c.body + "\\par}");
        // The lines of the paragraph but its first, whose top the words on
        // it move a little.
        ASSERT_GE(p.lineTops.size(), 4u) << p.text;
        for (size_t i = 2; i < p.lineTops.size(); i++)
            EXPECT_NEAR(p.lineTops[i] - p.lineTops[i - 1], c.pitch, 0.3) << "line " << i;
    }
}
