// The CJK font that layout measures with may be one font of a TrueType
// collection: here fontconfig knows no other Chinese font than those of
// WenQuanYi Zen Hei's collection.
#include "appUtil/psTtf.h"
#include "appUtil/sioFileio.h"
#include "docLayout/docLayoutMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
// Set before fontconfig starts, which is when the first text is measured.
const bool configured = []
{
    const char* data = getenv("FOLIVO_TESTDATA");
    std::string conf = std::string(data ? data : ".") + "/fontconfig-collection-only.conf";
    return setenv("FONTCONFIG_FILE", conf.c_str(), 1) == 0;
}();
} // namespace

TEST(DocLayoutCjkCollection, MeasuresWithTheChosenFontOfTheCollection)
{
    ASSERT_TRUE(configured);
    const char* file = docLayoutCjkFontFile();
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file, "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
    int index = docLayoutCjkFontIndex();
    ASSERT_GE(index, 0);

    TrueTypeFont ttf;
    psTtfInit(&ttf);
    SioInputStream* sis = sioFileInputCreate(file);
    ASSERT_TRUE(sis);
    ASSERT_EQ(psTtfReadFontIndex(&ttf, sis, index), 0);
    sioInputClose(sis);
    const TrueTypeCmapSubtable* cmap = psTtfUnicodeCmap(&ttf);
    struct Case
    {
        const char* text;
        unsigned long code;
    } cases[] = {{"A", 'A'}, {"i", 'i'}, {"\xE5\xB1\xB1", 0x5c71}, {"\xEF\xBC\x8C", 0xff0c}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        unsigned g = psTtfCmapGlyph(&ttf, cmap, c.code);
        ASSERT_NE(g, 0u);
        long advance =
            std::lround(1000.0 * ttf.ttfHorizontalMetrics[g].tthmAdvanceWidth / ttf.tthtUnitsPerEm);
        // Without a face every character is measured with the CJK font.
        EXPECT_EQ(
            docLayoutMeasureText(nullptr, c.text, static_cast<int>(strlen(c.text)), 1000, nullptr),
            advance);
    }
    psTtfClean(&ttf);
}
