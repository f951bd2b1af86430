/*
 * Registers the handlers through which an import batch reaches the catalogue, the engine's counts
 * and the import queue. Answers go back either as the handler's return value or in the message's
 * own fields, such as next and go. The handlers hold the engine and the application state by
 * reference, so both must live as long as messages can arrive.
 */
#include "folivo/shell/ImportMessages.h"

#include <list>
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
    messages.On<GetNextEntryIdMsg>([&engine](GetNextEntryIdMsg& msg)
                                   { msg.next = engine.Catalogue().GetNextEntryId(); });
    messages.On<GetEntryCountMsg>([&engine](const GetEntryCountMsg&) -> intptr_t
                                  { return engine.GetEntryCount(); });
    messages.On<AddEntryMsg>(
        [&engine](const AddEntryMsg& msg) -> intptr_t
        {
            std::wstring name, source;
            // Text that cannot be split into name and source adds nothing and answers 0.
            if (!folivo::SplitEntryText(msg.text, name, source))
                return 0;
            return engine.Catalogue().InsertEntry(name, kPosTopLast, true, true, source);
        });
    messages.On<RemoveEntriesMsg>([&engine](const RemoveEntriesMsg& msg) -> intptr_t
                                  { return engine.Catalogue().RemoveEntriesById(msg.ids) ? 1 : 0; });
    messages.On<ImportChmSitemapMsg>(
        [&engine, &app](ImportChmSitemapMsg& msg)
        {
            const std::wstring& path = msg.path;
            importers::CSitemapImport sitemap(engine.Catalogue(), engine.PageJobs(),
                                              engine.Shell(), engine.GetAppDir());
            // The importer gets the address of msg.next to write to; only when it gives false are
            // the unpacked files queued instead.
            if (sitemap.Import(path, &msg.next))
                return;
            std::wstring folder = path;
            // The 8 is the length of "temp.hhc", which is cut only at the very end:
            // "book/temp.hhc" becomes "book/", and another path stays whole.
            const size_t name = folder.rfind(L"temp.hhc");
            if (name != std::wstring::npos && name + 8 == folder.size())
                folder.erase(name);
            const std::list<std::wstring> files = importers::ListImportableFiles(
                engine::InDir(engine.GetAppDir(), folder), false);
            if (files.empty())
                return;
            std::vector<std::wstring> pending(files.begin(), files.end());
            std::list<std::wstring> items;
            importers::AddFilesAsItems(pending, items, engine.GetEntryCount(),
                                       engine.GetAppDir());
            // Add takes the application's lock itself, so this handler must not be run from inside
            // WithShared.
            app.Imports().Add(items);
        });
    messages.On<AddWordEntriesMsg>(
        [&engine](AddWordEntriesMsg& msg)
        {
            // The object lives for this one statement, and next is written straight into the
            // message.
            importers::CWordEntries(engine.Catalogue(), engine.PageJobs(), engine.Shell(),
                                    engine.GetAppDir())
                .Add(msg.lines, &msg.next);
        });
    messages.On<AskCloseWordMsg>(
        [&engine](AskCloseWordMsg& msg)
        {
            msg.go = engine.ShowNotice(13,
                                       L"导入Word文档\r\n您正导入Word文档，Folivo会在后台调用LibreOffice"
                                       L"读取它，文档较大时需要一些时间，请耐心等待。",
                                       1, kNoLanguageId);
        });
}
