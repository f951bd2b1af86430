// The main frame's handlers of the import batch's messages: WM_ADD_ENTRY (a new
// top-level entry; returns its number), WM_GET_NEXT_ENTRY_ID,
// WM_IMPORT_CHM_SITEMAP (the entries of a help book's contents file, or its
// unpacked files queued as a further batch when the file cannot be used),
// WM_ADD_WORD_ENTRIES (the Word import's catalogue lines), WM_GET_ENTRY_COUNT and
// WM_ASK_CLOSE_WORD (tip 13). The command thread sends them; they run on the
// UI thread.
#pragma once

namespace plat::ui
{
class CMsgTarget;
}
namespace folivo
{
class CFolivoAppState;
}
class CBookEngine;

void InstallImportMessages(plat::ui::CMsgTarget& messages, CBookEngine& engine,
                           folivo::CFolivoAppState& app);
