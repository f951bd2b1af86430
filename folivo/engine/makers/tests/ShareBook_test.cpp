// Sharing the current record: what follows the share wizard for each share
// mode, and the friends request that fails.
#include <gtest/gtest.h>

#include "folivo/engine/makers/tests/MakersFixture.h"

using namespace makertest;

TEST(ShareBook, WhatFollowsEachShareMode)
{
    // One row is one run of ShareBook. The order of the rows matters to none of them, because the
    // loop builds a new fixture for each.
    struct Case
    {
        const char* name;
        // 2 means the user cancelled: the first two rows share mode 1, and the package follows
        // only when this is 1.
        int wizard;
        int shareMode;
        bool friends;
        // The calls the fake site notes, in order, each name followed by a space. Comparing the
        // whole string also catches an extra call or a changed order.
        const char* log;
        // A cancelled wizard and an unknown mode still give 1; only the failed friends request
        // gives 0.
        int result;
        const wchar_t* message;
    } cases[] = {
        {"cancelled", 2, 1, true, "wizard ", 1, nullptr},
        {"share later", 1, 1, true, "wizard package ", 1, nullptr},
        {"shelf only", 1, 2, true, "wizard package ", 1, nullptr},
        {"with friends", 1, 0, true, "wizard friends share ", 1, nullptr},
        {"friends fail", 1, 0, false, "wizard friends ", 0, L"网络异常，不能获取好友列表！"},
        {"unknown mode", 1, 5, true, "wizard ", 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakersFixture f;
        f.site.wizardResult = c.wizard;
        f.site.friendsAnswer = c.friends;
        f.app.m_nShareMode = c.shareMode;
        f.app.m_currentRecord.file_path = L"/some/book.txt";
        f.app.m_currentRecord.parsed = 7;
        // Starts at 1 so that the 0 checked at the end can only have been written during
        // ShareBook.
        f.app.m_currentRecord.share_type = 1;

        EXPECT_EQ(f.engine.ShareBook(f.app.m_currentRecord), c.result);
        EXPECT_EQ(f.site.log, c.log);
        if (c.message)
        {
            ASSERT_EQ(f.shell.messages.size(), 1u);
            EXPECT_EQ(f.shell.messages[0], c.message);
        }
        else
        {
            EXPECT_TRUE(f.shell.messages.empty());
        }
        if (!f.site.packages.empty())
        {
            EXPECT_EQ(f.site.packages[0].file_path, L"/some/book.txt");
        }
        // The friends are asked for afresh and the dialog shares with them.
        if (c.shareMode == 0 && c.wizard != 2 && c.friends)
        {
            EXPECT_EQ(f.app.m_currentRecord.share_type, 0);
        }
    }
}
