// What a progress cell's text means for its bar (no display needed).
#include "platform/ui/ProgressListCtrl.h"

#include <gtest/gtest.h>

using plat::ui::ProgressFillWidth;
using plat::ui::ProgressOfText;

TEST(ProgressOfText, LeadingNumberHeldToAPercentage)
{
    // A fraction is dropped, so "12.5%" gives 12, and text without a leading number gives 0. The
    // twenty-digit number is beyond 64 bits and must still end at 100 rather than wrap round.
    const struct
    {
        const wchar_t* text;
        int percent;
    } cases[] = {
        {L"37%", 37},   {L"0%", 0},     {L"100%", 100}, {L"  5%", 5},
        {L"250%", 100}, {L"", 0},       {L"%", 0},      {L"abc", 0},
        {L"-20%", 0},   {L"12.5%", 12}, {L"99", 99},    {L"99999999999999999999%", 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text: " << c.text);
        EXPECT_EQ(ProgressOfText(c.text), c.percent);
    }
}

TEST(ProgressFillWidth, ProportionalAndNeverOutsideTheBar)
{
    // The result is rounded down: 3 pixels at 50% is 1.5, so 1 is filled. Percentages beyond
    // either end are held to 0 and 100, and a negative width fills nothing.
    const struct
    {
        int width, percent, filled;
    } cases[] = {
        {200, 0, 0},  {200, 37, 74}, {200, 100, 200}, {200, 150, 200},
        {200, -5, 0}, {3, 50, 1},    {0, 50, 0},      {-4, 50, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " px at " << c.percent << "%");
        EXPECT_EQ(ProgressFillWidth(c.width, c.percent), c.filled);
    }
}
