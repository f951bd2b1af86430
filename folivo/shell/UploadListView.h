// CUploadListView: the upload list. One row per book registered for upload in
// this run or in earlier ones: whether the site has it, name, remark, kind,
// start time, progress, local file and author (and, hidden, the site's id,
// the row key and the online-read package). From a row the user shares the
// book again, follows its sharing on the site, opens its page on the site or
// shows the file.
//
// Thread rules: UI thread only; the workers reach the rows through the main
// frame's messages.
#pragma once

#include "folivo/shell/TransferListsView.h"

namespace folivo
{

class CUploadListView : public CTransferListsView
{
public:
    CUploadListView(wxWindow* parent, CFolivoAppState& app, TransferViewHost host);

    void OnCommand(int command) override;
    // Column 5 of the row whose key reads `rowKey` shows `percent`.
    void UpdateProgress(int percent, int rowKey);

    // The share wizard for a row that is not on the site yet; the program
    // installs it once it has the share pages (false: the wizard was cancelled).
    std::function<bool()> m_runShareWizard;

    void OnShareUpload();
    void OnMonitorSharing();
    void OnOpenLocalFile();
    void OnBookHome();
};

} // namespace folivo
