/*
 * Checks the questions a user can switch off with a tick box. A replacement prompter, installed
 * through a global setter, records each question and returns a fixed answer, so no dialog opens.
 * Each call then shows its effect in three places: the returned choice, the tip mask in the app
 * state, and the recorded count.
 */
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "platform/ui/Prompt.h"

#include <gtest/gtest.h>

using folivo::CFolivoAppState;

namespace
{
struct Asked
{
    int count = 0;
    std::wstring text;
    int mode = -1;
};

// Answers every tip prompt with `answer` and the box ticked or not.
void Answer(Asked& asked, int answer, int tick)
{
    // The lambda keeps a reference to the record, so the record must outlive the prompter. Answer
    // and tick are copies; changing them takes another call.
    folivo::SetTipPrompter(
        [&asked, answer, tick](wxWindow*, const std::wstring& text, int mode, int& noRemind)
        {
            ++asked.count;
            asked.text = text;
            asked.mode = mode;
            noRemind = tick;
            return answer;
        });
}

struct TipsFixture : ::testing::Test
{
    CFolivoAppState app;
    Asked asked;
    // The destructor's body runs before the members are destroyed, so the prompter is gone before
    // its record is.
    ~TipsFixture() override { folivo::SetTipPrompter(nullptr); }
};
} // namespace

TEST_F(TipsFixture, TickedBoxSetsOnlyItsOwnBitEvenOnNo)
{
    Answer(asked, plat::ui::IDCANCEL, 1);
    EXPECT_FALSE(folivo::ShowTip(app, nullptr, 13, L"您关闭Word了吗？", -1, 4));
    // Only bit 13 is set, although the answer was No: the tick decides the mask, the answer is
    // remembered separately for each tip.
    EXPECT_EQ(app.m_nTipMask, 1 << 13);
    EXPECT_EQ(asked.mode, 4);
    EXPECT_EQ(asked.text, L"您关闭Word了吗？");
    // Switched off: no further question, and the answer given stands.
    EXPECT_FALSE(folivo::ShowTip(app, nullptr, 13, L"x", -1, 4));
    EXPECT_EQ(asked.count, 1);
    Answer(asked, plat::ui::IDOK, 1);
    EXPECT_TRUE(folivo::ShowTip(app, nullptr, 8, L"发布吗？", -1, 4));
    EXPECT_TRUE(folivo::ShowTip(app, nullptr, 8, L"x", -1, 4));
    EXPECT_EQ(asked.count, 2);
    EXPECT_FALSE(folivo::ShowTip(app, nullptr, 13, L"x", -1, 4));
}

TEST_F(TipsFixture, UntickedBoxLeavesTheMask)
{
    // 5 sets bits 0 and 2. Setting the bit of tip 7 would add 128 and give 133.
    app.m_nTipMask = 5;
    Answer(asked, plat::ui::IDOK, 0);
    EXPECT_TRUE(folivo::ShowTip(app, nullptr, 7, L"删除全部目录？", -1, 0));
    EXPECT_EQ(app.m_nTipMask, 5);
}

TEST_F(TipsFixture, TextOfAUiIdAndTheFallback)
{
    // No language file can be found there, so the texts come from the program itself. An id other
    // than -1 replaces the given text, and an id without a text yields the fallback sentence.
    folivo::LoadLanguage(L"-", "/nonexistent");
    Answer(asked, plat::ui::IDOK, 0);
    folivo::ShowTip(app, nullptr, 2, L"ignored", 0x0C000008, 4);
    EXPECT_EQ(asked.text, L"要先保存目前内容进书籍工程(*.fvb文件)吗？");
    folivo::ShowTip(app, nullptr, 2, L"ignored", 0x0C0000E5, 4);
    EXPECT_EQ(asked.text, L"没有信息提示您，嘻嘻 ;) ");
}

TEST_F(TipsFixture, SaveQuestionClearsConfirmSaveAndHonoursItsTip)
{
    Answer(asked, plat::ui::IDCANCEL, 1);
    app.m_bConfirmSave = true;
    EXPECT_FALSE(folivo::AskSaveProject(app, nullptr, 4));
    EXPECT_FALSE(app.m_bConfirmSave);
    EXPECT_TRUE(app.IsTipOff(4));
    EXPECT_EQ(asked.mode, 4);
    // Switched off with No: no question, and No stands (nothing is saved).
    app.m_bConfirmSave = true;
    // The flag is cleared even though no question is asked, so it cannot remain set once the tip
    // is off.
    EXPECT_FALSE(folivo::AskSaveProject(app, nullptr, 4));
    EXPECT_FALSE(app.m_bConfirmSave);
    EXPECT_EQ(asked.count, 1);
}
