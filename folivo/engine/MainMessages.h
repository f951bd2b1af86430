// The numbers of the main frame's private messages: the one table. The shell
// handles them (Resource.h names them WM_...), the engine and its importers
// send them through IShellServices::SendMainMessage, and the site client's
// transfers send theirs the same way; each of those layers includes this
// header, so that no two can disagree about a number.
//
//   kAddEntry          wParam: const std::wstring* "title-|source"; returns the
//                      new entry's number (0 when none was made)
//   kImportChmSitemap  wParam: const std::wstring* path of the repaired contents
//                      file (or of the unpacked folder); lParam: int* next number
//   kAddWordEntries    wParam: std::vector<std::wstring>* catalogue lines;
//                      lParam: int* next number
//   kGetNextEntryId    wParam: int* that receives the next entry number
//   kAskCloseWord      lParam: int* that receives 1 (go on) or 0 (cancel)
//   kRemoveEntries     wParam: const std::vector<int>* numbers of entries (with
//                      their pages) that a cancelled import batch takes out again
#pragma once

namespace mainmsg
{

constexpr unsigned kJobProgress = 1006;
constexpr unsigned kJobState = 1008;
constexpr unsigned kRunSearch = 1010;
constexpr unsigned kBrowseDone = 1012;
constexpr unsigned kStopAnimation = 1016;
constexpr unsigned kFriendShare = 1017;
constexpr unsigned kUploadProgress = 1023;
constexpr unsigned kAskCloseWord = 1024;
constexpr unsigned kUploadRowDone = 1025;
constexpr unsigned kDownloadDone = 1026;
constexpr unsigned kShowTransferList = 1027;
constexpr unsigned kInsertText = 1028;
constexpr unsigned kAfterLoad = 1029;
constexpr unsigned kStatusPopup = 1030;
constexpr unsigned kAddEntry = 1031;
constexpr unsigned kWebViewNavigate = 1032;
constexpr unsigned kRefreshAd = 1033;
constexpr unsigned kImportChmSitemap = 1034;
constexpr unsigned kApplyFont = 1035;
constexpr unsigned kAddWordEntries = 1036;
constexpr unsigned kGetNextEntryId = 1037;
constexpr unsigned kRemoveEntries = 1038;
constexpr unsigned kEditorNotify = 1040;

} // namespace mainmsg
