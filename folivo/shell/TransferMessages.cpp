/*
 * Connects the transfer thread's messages to the upload and download lists and to the pop-up. Each
 * handler fetches its view from `lists` when the message arrives, so none holds on to a view
 * between messages. The handlers keep references to `lists` and `app`, and the pop-up function is
 * copied into those that need it.
 */
#include "folivo/shell/TransferMessages.h"

#include "folivo/engine/MainMessages.h"
#include "folivo/shell/DownloadListView.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/UploadListView.h"
#include "platform/ui/MsgTarget.h"

namespace folivo
{

namespace
{
// An empty key matches nothing, even if a row's key cell is empty too; a missing table counts as
// having no rows.
bool HasRow(const ITransferTable* table, int keyColumn, const std::wstring& key)
{
    if (!table || key.empty())
        return false;
    for (int row = 0; row < table->GetRowCount(); ++row)
        if (table->GetItemText(row, keyColumn) == key)
            return true;
    return false;
}
} // namespace

void InstallTransferMessages(plat::ui::CMsgTarget& messages, CListSplitFrame& lists,
                             CFolivoAppState& app, ShowPopup popup)
{
    // The row key that a new row gets goes back into the sender's record.
    messages.On<FriendShareMsg>(
        [&lists, popup](FriendShareMsg& msg)
        {
            CTransferRecord& record = msg.record;
            // A download already in the list is shown running again.
            CDownloadListView* downloads = lists.DownloadView();
            // The last argument is 1 when the record's key is found in the list and 0 for a new
            // row; a record without a key always gives 0.
            UpdateDownloadRow(downloads, record,
                              HasRow(downloads, DL_ROW_KEY, record.list_row_id) ? 1 : 0);
            popup(L"你的朋友" + record.upload_user + L"分享给你一本书籍",
                  L"《" + record.file_name + L"》");
        });
    messages.On<UploadProgressMsg>(
        [&lists, &app](UploadProgressMsg& msg)
        {
            if (msg.percent != 0)
            {
                // The message names no row, so the front of the upload queue is taken as the book
                // in progress. Its key is copied out as a string, so nothing refers into the queue
                // once WithShared returns.
                const std::wstring key = app.WithShared(
                    [](const CFolivoAppState::Shared& shared)
                    {
                        return shared.UploadQueue.empty() ? std::wstring()
                                                          : shared.UploadQueue.front().list_row_id;
                    });
                if (CUploadListView* uploads = lists.UploadView(); uploads && !key.empty())
                    uploads->UpdateProgress(msg.percent, SettingToInt(key));
            }
            // Independent of the percentage, so one message can both move the bar and finish a
            // row.
            if (msg.finished)
                UpdateUploadRow(lists.UploadView(), *msg.finished, 1);
        });
    messages.On<UploadRowDoneMsg>([&lists](UploadRowDoneMsg& msg)
                                  { UpdateUploadRow(lists.UploadView(), msg.record, 1); });
    messages.On<DownloadDoneMsg>(
        [&lists, popup](DownloadDoneMsg& msg)
        {
            CTransferRecord& record = msg.record;
            UpdateDownloadRow(lists.DownloadView(), record, 1);
            // An error text takes the place of the completion message; the row is updated in both
            // cases.
            popup(L"信息提示",
                  !record.error.empty() ? record.error : L"《" + record.file_name + L"》下载完毕");
        });
    messages.On<StatusPopupMsg>([popup](const StatusPopupMsg& msg)
                                { popup(L"信息提示", msg.record.message); });
}

} // namespace folivo
