// The main frame's messages that the import batch and the importers send
// (through IShellServices::SendMainMessage); what they carry is told in
// folivo/engine/MainMessages.h, which holds the numbers.
#pragma once

#include "folivo/engine/MainMessages.h"

namespace importmsg
{

constexpr unsigned kMsgJobProgress = mainmsg::kJobProgress;
constexpr unsigned kMsgJobState = mainmsg::kJobState;
constexpr unsigned kMsgAskCloseWord = mainmsg::kAskCloseWord;
constexpr unsigned kMsgAddEntry = mainmsg::kAddEntry;
constexpr unsigned kMsgImportChmSitemap = mainmsg::kImportChmSitemap;
constexpr unsigned kMsgAddWordEntries = mainmsg::kAddWordEntries;
constexpr unsigned kMsgGetNextEntryId = mainmsg::kGetNextEntryId;
constexpr unsigned kMsgRemoveEntries = mainmsg::kRemoveEntries;

} // namespace importmsg
