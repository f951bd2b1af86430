// CDownloadListView: the download list. One row per book that came to this
// user from the site, in this run or in earlier ones: sender, name, remark,
// size, progress, start and end time, local file and error (and, hidden, the
// book's id, the row key and the sender's id). From a row the user shows the
// file, opens the book's or the sender's page on the site, or opens the
// site's book index to pick more downloads.
//
// Thread rules: UI thread only.
#pragma once

#include "folivo/shell/TransferListsView.h"

namespace folivo
{

class CDownloadListView : public CTransferListsView
{
public:
    CDownloadListView(wxWindow* parent, CFolivoAppState& app, TransferViewHost host);

    void OnCommand(int command) override;
    // Column 4 of the row whose key reads `rowKey` shows `percent`.
    void UpdateProgress(int percent, int rowKey);

    void OnOpenFile();
    void OnBookHome();
    void OnSenderHome();
    void OnAddBookDownload();

protected:
    std::wstring PrintTitle() const override;
};

} // namespace folivo
