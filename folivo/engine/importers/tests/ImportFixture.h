// An engine over a fresh program folder whose shell answers the import
// messages the way the main frame does (entries into the engine's catalogue),
// for the importer tests.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/MainMessages.h"
#include "folivo/engine/importers/ChapterPages.h"
#include "folivo/engine/importers/ChmImport.h"
#include "folivo/engine/importers/JarImport.h"
#include "folivo/engine/importers/SitemapImport.h"
#include "folivo/engine/importers/TextImport.h"
#include "folivo/engine/importers/WordImport.h"
#include "folivo/engine/tests/EngineTestUtil.h"
#include "folivo/engine/tests/FakeServices.h"
#include "platform/codepage/CodePage.h"

namespace importtest
{

using enginetest::ReadBytes;
using enginetest::Wide;
using enginetest::WriteBytes;

class ImportShell : public enginetest::FakeShell
{
public:
    CBookEngine* engine = nullptr;
    std::vector<std::wstring> sitemaps;

    intptr_t SendMainMessage(plat::MessageRef msg) override
    {
        CCatalogue& cat = engine->Catalogue();
        if (msg.As<GetEntryCountMsg>())
            return cat.Count();
        if (auto* next = msg.As<GetNextEntryIdMsg>())
            next->next = cat.GetNextEntryId();
        if (auto* add = msg.As<AddEntryMsg>())
        {
            const size_t mark = add->text.find(L"-|");
            return cat.InsertEntry(add->text.substr(0, mark), kPosTopLast, true, false,
                                   add->text.substr(mark + 2));
        }
        if (auto* sitemap = msg.As<ImportChmSitemapMsg>())
        {
            sitemaps.push_back(sitemap->path);
            return Sitemap().Import(sitemap->path, &sitemap->next);
        }
        if (auto* ask = msg.As<AskCloseWordMsg>())
        {
            ++wordQuestions;
            ask->go = wordAnswer != 0;
        }
        return 0;
    }
    // The importers of the UI thread, over the engine's catalogue and page jobs.
    importers::CSitemapImport Sitemap()
    {
        return importers::CSitemapImport(engine->Catalogue(), engine->PageJobs(), *this,
                                         engine->GetAppDir());
    }
    importers::CWordEntries WordEntries()
    {
        return importers::CWordEntries(engine->Catalogue(), engine->PageJobs(), *this,
                                       engine->GetAppDir());
    }
    // The answer to the Word question (1 go on, 0 cancel) and how often it came.
    int wordAnswer = 1;
    int wordQuestions = 0;
};

struct ImportFixture
{
    CAppState app;
    ImportShell shell;
    enginetest::FakeEditor editor;
    std::filesystem::path dir;
    CBookEngine engine;

    ImportFixture() : dir(testfolder::FreshTestDir()), engine(app, shell, editor, Wide(dir))
    {
        shell.engine = &engine;
        std::filesystem::create_directories(dir / "current_data" / "images");
    }
    std::wstring Path(const std::string& name) const { return Wide(dir / name); }
    // The importers of the command thread, over this program folder.
    importers::CTxtImport Txt() { return importers::CTxtImport(Wide(dir), shell); }
    importers::CJarImport Jar() { return importers::CJarImport(Wide(dir), shell); }
    importers::CChmImport Chm() { return importers::CChmImport(Wide(dir), shell); }
    importers::ChapterPageWriter Chapters() const
    {
        return importers::ChapterPageWriter(dir / "current_data");
    }
    std::filesystem::path Page(int number) const
    {
        return dir / "current_data" / (std::to_string(number) + ".htm");
    }
    // A page file's text (UTF-16LE after its mark).
    std::wstring PageText(int number) const
    {
        const std::string bytes = ReadBytes(Page(number));
        if (bytes.rfind("\xFF\xFE", 0) != 0)
            return plat::Utf8ToWide(bytes);
        return plat::Utf16BytesToWide(bytes.substr(2), false);
    }
    int PageCount() const
    {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir / "current_data"))
            n += e.path().extension() == ".htm";
        return n;
    }
};

} // namespace importtest
