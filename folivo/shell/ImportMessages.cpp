#include "folivo/shell/ImportMessages.h"

#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/importers/ImportItems.h"
#include "folivo/engine/importers/SitemapImport.h"
#include "folivo/engine/importers/WordImport.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/commands/CommandRules.h"
#include "platform/ui/MsgTarget.h"

void InstallImportMessages(plat::ui::CMsgTarget& messages, CBookEngine& engine,
                           folivo::CFolivoAppState& app)
{
    messages.OnMsg(WM_GET_NEXT_ENTRY_ID,
                   [&engine](uintptr_t out, intptr_t) -> intptr_t
                   {
                       if (out)
                           *reinterpret_cast<int*>(out) = engine.Catalogue().GetNextEntryId();
                       return 0;
                   });
    messages.OnMsg(WM_GET_ENTRY_COUNT,
                   [&engine](uintptr_t, intptr_t) -> intptr_t { return engine.GetEntryCount(); });
    messages.OnMsg(WM_ADD_ENTRY,
                   [&engine](uintptr_t textPtr, intptr_t) -> intptr_t
                   {
                       if (!textPtr)
                           return 0;
                       std::wstring name, source;
                       if (!folivo::SplitEntryText(*reinterpret_cast<const std::wstring*>(textPtr),
                                                   name, source))
                           return 0;
                       return engine.Catalogue().InsertEntry(name, kPosTopLast, true, true, source);
                   });
    messages.OnMsg(WM_REMOVE_ENTRIES,
                   [&engine](uintptr_t idsPtr, intptr_t) -> intptr_t
                   {
                       if (!idsPtr)
                           return 0;
                       return engine.Catalogue().RemoveEntriesById(
                                  *reinterpret_cast<const std::vector<int>*>(idsPtr))
                                  ? 1
                                  : 0;
                   });
    messages.OnMsg(WM_IMPORT_CHM_SITEMAP,
                   [&engine, &app](uintptr_t pathPtr, intptr_t nextPtr) -> intptr_t
                   {
                       if (!pathPtr)
                           return 0;
                       const std::wstring& path = *reinterpret_cast<const std::wstring*>(pathPtr);
                       int* next = reinterpret_cast<int*>(nextPtr);
                       importers::CSitemapImport sitemap(engine.Catalogue(), engine.PageJobs(),
                                                         engine.Shell(), engine.GetAppDir());
                       if (sitemap.Import(path, next))
                           return 0;
                       std::wstring folder = path;
                       const size_t name = folder.rfind(L"temp.hhc");
                       if (name != std::wstring::npos && name + 8 == folder.size())
                           folder.erase(name);
                       const std::list<std::wstring> files = importers::ListImportableFiles(
                           engine::InDir(engine.GetAppDir(), folder), false);
                       if (files.empty())
                           return 0;
                       std::vector<std::wstring> pending(files.begin(), files.end());
                       std::list<std::wstring> items;
                       importers::AddFilesAsItems(pending, items, engine.GetEntryCount(),
                                                  engine.GetAppDir());
                       app.Imports().Add(items);
                       return 0;
                   });
    messages.OnMsg(WM_ADD_WORD_ENTRIES,
                   [&engine](uintptr_t linesPtr, intptr_t nextPtr) -> intptr_t
                   {
                       if (!linesPtr)
                           return 0;
                       auto& lines = *reinterpret_cast<std::vector<std::wstring>*>(linesPtr);
                       importers::CWordEntries(engine.Catalogue(), engine.PageJobs(),
                                               engine.Shell(), engine.GetAppDir())
                           .Add(lines, reinterpret_cast<int*>(nextPtr));
                       return 0;
                   });
    messages.OnMsg(WM_ASK_CLOSE_WORD,
                   [&engine](uintptr_t, intptr_t answerPtr) -> intptr_t
                   {
                       const bool go = engine.ShowTip(
                           13,
                           L"导入Word文档\r\n您正导入Word文档，Folivo会在后台调用LibreOffice"
                           L"读取它，文档较大时需要一些时间，请耐心等待。",
                           1, kNoLanguageId);
                       if (answerPtr)
                           *reinterpret_cast<int*>(answerPtr) = go ? 1 : 0;
                       return 0;
                   });
}
