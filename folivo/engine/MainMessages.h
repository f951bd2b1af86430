// The numbers of the main frame's private messages: the one table. The shell
// handles them, the engine and its importers
// send them through IShellServices::SendMainMessage, and the site client's
// transfers send theirs the same way; each of those layers includes this
// header, so that no two can disagree about a number.
//
//   WM_ADD_ENTRY          wParam: const std::wstring* "title-|source"; returns the
//                      new entry's number (0 when none was made)
//   WM_IMPORT_CHM_SITEMAP  wParam: const std::wstring* path of the repaired contents
//                      file (or of the unpacked folder); lParam: int* next number
//   WM_ADD_WORD_ENTRIES    wParam: std::vector<std::wstring>* catalogue lines;
//                      lParam: int* next number
//   WM_GET_NEXT_ENTRY_ID    wParam: int* that receives the next entry number
//   WM_GET_ENTRY_COUNT     returns the number of entries in the catalogue
//   WM_ASK_CLOSE_WORD      lParam: int* that receives 1 (go on) or 0 (cancel)
//   WM_REMOVE_ENTRIES     wParam: const std::vector<int>* numbers of entries (with
//                      their pages) that a cancelled import batch takes out again
#pragma once

constexpr unsigned WM_JOB_PROGRESS = 1006;
constexpr unsigned WM_JOB_STATE = 1008;
constexpr unsigned WM_RUN_SEARCH = 1010;
constexpr unsigned WM_BROWSEDONE = 1012;
constexpr unsigned WM_STOP_ANIMATION = 1016;
constexpr unsigned WM_FRIEND_SHARE = 1017;
constexpr unsigned WM_UPLOAD_PROGRESS = 1023;
constexpr unsigned WM_ASK_CLOSE_WORD = 1024;
constexpr unsigned WM_UPLOAD_ROW_DONE = 1025;
constexpr unsigned WM_DOWNLOAD_DONE = 1026;
constexpr unsigned WM_SHOW_TRANSFER_LIST = 1027;
constexpr unsigned WM_INSERT_TEXT = 1028;
constexpr unsigned WM_AFTER_LOAD = 1029;
constexpr unsigned WM_SHOW_STATUS_POPUP = 1030;
constexpr unsigned WM_ADD_ENTRY = 1031;
constexpr unsigned WM_WEBVIEW_NAVIGATE = 1032;
constexpr unsigned WM_REFRESH_AD = 1033;
constexpr unsigned WM_IMPORT_CHM_SITEMAP = 1034;
constexpr unsigned WM_APPLY_FONT = 1035;
constexpr unsigned WM_ADD_WORD_ENTRIES = 1036;
constexpr unsigned WM_GET_NEXT_ENTRY_ID = 1037;
constexpr unsigned WM_REMOVE_ENTRIES = 1038;
constexpr unsigned WM_GET_ENTRY_COUNT = 1039;
constexpr unsigned WM_EDITOR_NOTIFY = 1040;
