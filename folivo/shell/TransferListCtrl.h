// CTransferListCtrl: the list control of the upload and download list views,
// a report list whose percentage column is drawn as progress bars. It adds
// nothing to the progress list.
//
// Thread rules: UI thread only.
#pragma once

#include "platform/ui/ProgressListCtrl.h"

namespace folivo
{

class CTransferListCtrl : public plat::ui::CProgressListCtrl
{
public:
    using plat::ui::CProgressListCtrl::CProgressListCtrl;
};

} // namespace folivo
