/*
 * Pins the values that a fresh CTransferRecord starts with, and checks that a copy has its own
 * strings and friend list, so that changing one record leaves the other as it was.
 */
#include "folivo/engine/TransferRecord.h"

#include <gtest/gtest.h>

TEST(TransferRecord, NewRecordHasTheSiteDefaults)
{
    CTransferRecord r;
    EXPECT_EQ(r.type, REQ_PENDING_DOWNLOAD);
    EXPECT_EQ(r.book_type, 20);
    EXPECT_EQ(r.share_type, 1);
    for (int v :
         {r.parsed, r.popup_command, r.percent, r.retries, r.last_code, r.shared, r.book_format,
          r.char_count, r.volume_count, r.in_list, r.upload_type, r.online_stage})
        EXPECT_EQ(v, 0);
    for (const std::wstring* s :
         {&r.message, &r.order_id, &r.file_name, &r.file_path, &r.file_size, &r.url, &r.user_id,
          &r.password, &r.local_file, &r.error, &r.format_comment, &r.book_name})
        EXPECT_TRUE(s->empty());
    EXPECT_TRUE(r.request_body.empty());
    EXPECT_TRUE(r.friend_list.empty());
}

TEST(TransferRecord, CopyKeepsFriendOrderAndIsIndependent)
{
    CTransferRecord a;
    a.friend_list = {L"张三", L"z@x.cn", L"李四", L"l@x.cn"};
    a.file_name = L"书";
    CTransferRecord b = a;
    EXPECT_EQ(b.friend_list, a.friend_list);
    // Only b loses its first entry; a must still hold all four.
    b.friend_list.pop_front();
    b.file_name = L"other";
    EXPECT_EQ(a.friend_list.size(), 4u);
    EXPECT_EQ(a.file_name, L"书");
    // Going through a reference makes the next line a self-assignment, which must not empty the
    // list.
    CTransferRecord& self = a;
    a = self;
    EXPECT_EQ(a.friend_list.front(), L"张三");
}
