// The numbers of the main frame's private messages that the import batch and
// the importers send (through IShellServices::SendMainMessage), for code that
// does not see the shell's Resource.h. The shell's table uses the same numbers.
//
//   kMsgAddEntry        wParam: const std::wstring* "title-|source"; returns the
//                       new entry's number (0 when none was made)
//   kMsgImportChmSitemap wParam: const std::wstring* path of the repaired contents
//                       file (or of the unpacked folder); lParam: int* next number
//   kMsgAddWordEntries  wParam: std::vector<std::wstring>* catalogue lines;
//                       lParam: int* next number
//   kMsgGetNextEntryId  wParam: int* that receives the next entry number
//   kMsgAskCloseWord    lParam: int* that receives 1 (go on) or 0 (cancel)
//   kMsgRemoveEntries   wParam: const std::vector<int>* numbers of entries
//                       (with their pages) to take out again: a cancelled batch's
#pragma once

namespace importmsg
{

constexpr unsigned kMsgJobProgress = 1006;
constexpr unsigned kMsgJobState = 1008;
constexpr unsigned kMsgAskCloseWord = 1024;
constexpr unsigned kMsgAddEntry = 1031;
constexpr unsigned kMsgImportChmSitemap = 1034;
constexpr unsigned kMsgAddWordEntries = 1036;
constexpr unsigned kMsgGetNextEntryId = 1037;
constexpr unsigned kMsgRemoveEntries = 1038;

} // namespace importmsg
