// Numbers a document gives, at the edge of what the reader takes: products
// of two of them are computed wide, so the layout keeps their sense (a line
// many times its height is tall, not negative), and room taller than a page
// is laid out rather than looked for on the next page.
#include "docLayoutRecorder.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace
{
TEST(DocumentNumbers, ProductsOfTheDocumentsNumbersKeepTheirSense)
{
    const struct
    {
        const char* name;
        const char* rtf;
    } cases[] = {
        // 416 times the single spacing of 1,500-point text.
        {"lineSpacingMultiple", "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\pard\\sl100000\\slmult1\\fs3000 x\\par}"},
        // A picture ten times its size and cropped to three times its width.
        {"pictureScaledAndCropped", "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}{\\pict\\pngblip\\picwgoal1000000"
                                    "\\pichgoal1000000\\piccropl-1000000\\piccropr-1000000\\picscalex1000"
                                    "\\picscaley1000 00}\\par}"},
        // A cell's top padding, under a top border, taller than the page.
        {"cellPaddingPastThePage", "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\trowd\\trpaddt100000\\trpaddft3"
                                   "\\clbrdrt\\brdrs\\cellx3000\\pard\\intbl a\\cell\\row\\pard b\\par}"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LaidDocument ld;
        ld.bd = readRtf(c.rtf);
        ASSERT_TRUE(ld.bd);
        ASSERT_EQ(layOutAndDraw(&ld.r, ld.bd, &ld.dd), 0);
        for (DocTreeItem* para : allParagraphs(&ld.bd->bdItem))
            for (const TextLine& tl : para->biParaLines)
            {
                EXPECT_GT(tl.tlLineHeightTwips, 0);
                EXPECT_GE(tl.tlLineStride, tl.tlLineHeightTwips);
            }
    }
}
} // namespace
