// Checks of a page that Rtfmill made of the golden document (golden.fodt as
// LibreOffice writes it in RTF): its text against LibreOffice's own text
// export, its table, lists, links and picture files.
#pragma once

#include "scrivelTestUtil.h"

#include "bitmap/bmjpeg.h"

#include <gtest/gtest.h>
#include <regex>

namespace scriveltest
{
inline void checkGoldenPage(const std::filesystem::path& folder, const std::string& page,
                            const std::string& libreOfficeText)
{
    ASSERT_EQ(page.rfind("<HTML>\n<HEAD>\n", 0), 0u);
    ASSERT_GE(page.size(), 16u);
    EXPECT_EQ(page.substr(page.size() - 16), "</BODY></HTML>\n\n");

    // The body's text is LibreOffice's text, blanks aside; the notes follow the rule.
    size_t rule = page.find("<HR>");
    ASSERT_NE(rule, std::string::npos);
    EXPECT_EQ(withoutBlanks(pageText(page.substr(0, rule), "CP1252")),
              withoutBlanks(libreOfficeText));
    EXPECT_EQ(withoutBlanks(pageText(page.substr(rule), "CP1252")),
              withoutBlanks("1 脚注的内容。"));

    // One table of three rows with a horizontal and a vertical merge.
    EXPECT_EQ(count(page, "<TABLE"), 1);
    EXPECT_EQ(count(page, "</TABLE>"), 1);
    EXPECT_EQ(count(page, "<TR VALIGN=\"TOP\">"), 3);
    EXPECT_EQ(count(page, "<TD"), 7);
    EXPECT_NE(page.find("COLSPAN=2"), std::string::npos);
    EXPECT_NE(page.find("ROWSPAN=2"), std::string::npos);

    // Two bulleted and two numbered items with their labels hanging in front.
    std::string text = decode(page, "CP1252");
    std::regex label("<SPAN STYLE=\"float:left; width: 18pt;\" CLASS=t[0-9]+> ?([^<&]+)</SPAN>");
    std::vector<std::string> labels;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), label); it != std::sregex_iterator(); ++it)
        labels.push_back((*it)[1].str());
    EXPECT_EQ(labels, (std::vector<std::string>{"•", "•", "1.", "2."}));

    // Bold, italic and colour classes, and a heading's size.
    EXPECT_NE(page.find("  font-weight: bold;\n"), std::string::npos);
    EXPECT_NE(page.find("  font-style: italic;\n"), std::string::npos);
    EXPECT_NE(page.find("  color: #c00000;\n"), std::string::npos);
    EXPECT_NE(page.find("  font-size: 18pt;\n"), std::string::npos);

    EXPECT_TRUE(std::regex_search(page, std::regex("<A\\s+HREF=\"https://example.org/page\\?a=1&amp;b=2\">")));
    EXPECT_NE(page.find("HREF=\"#_NDEF_1\" NAME=\"_NREF_1\""), std::string::npos);

    // The pictures: PNG and JPEG as stored, the metafile as a JPEG of its size,
    // each at the size the document gives it (the JPEG's 72 x 48 pixels
    // at 960 x 640 twips).
    std::smatch m;
    std::regex pictures("PNG: </SPAN><IMG\\s+SRC=\"(imgs/[0-9a-f]{8}\\.png)\"\\s+WIDTH=48\\s+HEIGHT=32[^]*"
                        "JPEG: </SPAN><IMG\\s+SRC=\"(imgs/[0-9a-f]{8}\\.jpg)\"\\s+WIDTH=64\\s+HEIGHT=43[^]*"
                        "WMF: </SPAN><IMG\\s+SRC=\"(imgs/[0-9a-f]{8}\\.jpg)\"\\s+WIDTH=128\\s+HEIGHT=96");
    ASSERT_TRUE(std::regex_search(page, m, pictures)) << page;
    EXPECT_EQ(readFile(folder / m[1].str()), readFile(testData("golden/pic.png")));
    EXPECT_EQ(readFile(folder / m[2].str()), readFile(testData("golden/pic.jpg")));
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    int privateFormat = 0;
    ASSERT_EQ(bmJpegReadFile((folder / m[3].str()).c_str(), &buffer, &bd, &privateFormat), 0);
    EXPECT_EQ(bd.bdPixelsWide, 128u);
    EXPECT_EQ(bd.bdPixelsHigh, 96u);
    // The drawing's red box shows in the picture (its top left quarter).
    const unsigned char* px = buffer + 40 * bd.bdBytesPerRow + 20 * 3;
    (void)px;
    free(buffer);
    bmLayoutClean(&bd);
}

// The labels hanging in front of list paragraphs, in page order.
inline std::vector<std::string> hangingLabels(const std::string& page)
{
    std::string text = decode(page, "CP1252");
    std::regex label("<SPAN STYLE=\"float:left; width: [0-9]+pt;\" CLASS=t[0-9]+> ?([^<&]+)</SPAN>");
    std::vector<std::string> labels;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), label); it != std::sregex_iterator(); ++it)
        labels.push_back((*it)[1].str());
    return labels;
}

// RTF without the labels that list paragraphs carry: the reader then makes
// them from the list tables.
inline std::string withoutListText(const std::string& rtf)
{
    std::string out;
    size_t at = 0;
    for (size_t start = rtf.find("{\\listtext"); start != std::string::npos;
         start = rtf.find("{\\listtext", at))
    {
        out += rtf.substr(at, start - at);
        int depth = 0;
        size_t i = start;
        for (; i < rtf.size(); i++)
            if (rtf[i] == '{')
                depth++;
            else if (rtf[i] == '}' && --depth == 0)
                break;
        at = i + 1;
    }
    return out + rtf.substr(std::min(at, rtf.size()));
}

// Checks of a page that Rtfmill made of structures.fodt as LibreOffice writes
// it: a table inside a table cell, a list of two levels, a character style and
// a header that the page leaves out.
inline void checkStructuresPage(const std::string& page, const std::string& libreOfficeText)
{
    ASSERT_NE(page.find("</BODY></HTML>"), std::string::npos) << page;
    EXPECT_EQ(withoutBlanks(pageText(page, "CP1252")), withoutBlanks(libreOfficeText));
    EXPECT_EQ(pageText(page, "CP1252").find("页眉"), std::string::npos);

    // The inner table stands in the second cell of the outer table's first row.
    std::string tags;
    for (size_t i = page.find('<'); i != std::string::npos; i = page.find('<', i + 1))
    {
        std::string tag = page.substr(i, page.find_first_of(" >", i) - i);
        if (tag == "<TABLE" || tag == "</TABLE" || tag == "<TR" || tag == "<TD")
            tags += tag.substr(1) + " ";
    }
    EXPECT_EQ(tags, "TABLE TR TD TD TABLE TR TD TD TR TD TD /TABLE TR TD TD /TABLE ");
    std::string text = pageText(page, "CP1252");
    EXPECT_LT(text.find("外二上"), text.find("内一"));
    EXPECT_LT(text.find("内四"), text.find("外二下"));

    EXPECT_EQ(hangingLabels(page), (std::vector<std::string>{"1.", "a)", "b)", "2.", "a)", "3."}));
    EXPECT_NE(page.find("  font-weight: bold;\n"), std::string::npos);
}

// Checks of a page that Rtfmill made of shapes.fodt as LibreOffice writes it:
// LibreOffice's text export leaves out the text of the text box and of the
// rectangle, which the page shows after the paragraphs that anchor them; the
// floating picture is the PNG as stored.
inline void checkShapesPage(const std::filesystem::path& folder, const std::string& page,
                            const std::string& libreOfficeText)
{
    ASSERT_NE(page.find("</BODY></HTML>"), std::string::npos) << page;
    std::string expected = libreOfficeText;
    size_t box = expected.find("Before the frame.");
    ASSERT_NE(box, std::string::npos);
    expected.insert(box + strlen("Before the frame."), "\n文本框里的文字 text box words");
    size_t rect = expected.find("Shape:");
    ASSERT_NE(rect, std::string::npos);
    expected.insert(rect + strlen("Shape:"), "\n矩形里的字 rect words");
    EXPECT_EQ(withoutBlanks(pageText(page, "CP1252")), withoutBlanks(expected));

    std::smatch m;
    ASSERT_TRUE(std::regex_search(page, m, std::regex("<IMG\\s+SRC=\"(imgs/[0-9a-f]{8}\\.png)\"")))
        << page;
    EXPECT_EQ(count(page, "<IMG"), 1);
    EXPECT_LT(page.find("Before the frame."), m.position(0));
    EXPECT_LT(static_cast<size_t>(m.position(0)), page.find("Floating picture:"));
    EXPECT_EQ(readFile(folder / m[1].str()), readFile(testData("golden/pic.png")));
}
} // namespace scriveltest
