// The main frame's handlers of the transfer thread's reports: a friend's
// share and a finished download (rows of the download list and a pop-up), an
// upload's progress and finished rows (the upload list), and the status
// pop-up's text. The transfer thread sends them; they run on the UI thread.
#pragma once

#include <functional>
#include <string>

namespace plat::ui
{
class CMsgTarget;
}
namespace folivo
{
class CFolivoAppState;
class CListSplitFrame;
} // namespace folivo

namespace folivo
{

// Shows the status pop-up with a title and a link text.
using ShowPopup = std::function<void(const std::wstring& title, const std::wstring& linkText)>;

// `lists` and `app` outlive `messages`.
void InstallTransferMessages(plat::ui::CMsgTarget& messages, CListSplitFrame& lists,
                             CFolivoAppState& app, ShowPopup popup);

} // namespace folivo
