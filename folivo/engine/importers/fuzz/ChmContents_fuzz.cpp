// The contents file of someone else's help book, as the CHM import takes it
// from the unpacked file: read as ANSI, repaired into XML, written as UTF-8
// and made into entries. Every page an entry gets must lie inside the
// unpacked folder once links are followed; the folder holds a page, a
// subfolder and a link that leads out of it, for names to reach.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "folivo/engine/Catalogue.h"
#include "folivo/engine/PageJobs.h"
#include "folivo/engine/TextFiles.h"
#include "folivo/engine/importers/ChmSitemapRepair.h"
#include "folivo/engine/importers/SitemapImport.h"
#include "folivo/engine/importers/fuzz/ScratchFolder.h"
#include "folivo/engine/tests/FakeServices.h"
#include "platform/fs/Path.h"
#include "platform/fs/PathGuard.h"

namespace fs = std::filesystem;

namespace
{

// The pages the entries ask for, checked as they come.
class CheckedPageJobs : public IPageJobs
{
public:
    fs::path folder;

    PageJobResult RunPageJob(const AnyPageJob&) override { return {}; }
    bool ClosePageProcessor() override { return true; }
    void FetchPageDownloads(const std::vector<DownloadItem>&, const std::wstring&) override {}
    void ProcessAllPages(std::list<std::wstring>&, const std::wstring&, LocalPages) override {}
    void ProcessEntryPages(const std::vector<EntryPageJob>& jobs) override
    {
        for (const EntryPageJob& job : jobs)
            if (!plat::IsInsideResolved(plat::ToFsPath(job.page), folder))
                __builtin_trap();
    }

protected:
    void BeginFetchWalk() override {}
    void EndFetchWalk() override {}
};

// A program folder with the unpacked help file's folder.
struct HelpProgramFolder : ScratchFolder
{
    HelpProgramFolder() : ScratchFolder("chm-contents-fuzz")
    {
        const fs::path work = dir / "chm_temp";
        fs::create_directories(work / "sub");
        std::ofstream(work / "a.htm") << "<html><body>a</body></html>";
        std::ofstream(work / "sub" / "b.htm") << "<html><body>b</body></html>";
        std::error_code ec;
        fs::create_directory_symlink(dir, work / "out", ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const HelpProgramFolder folder;
    const fs::path& program = folder.dir;
    const fs::path work = program / "chm_temp";
    const fs::path contents = work / "temp.hhc";
    std::ofstream(contents, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    enginetest::FakeShell shell;
    std::wstring text;
    engine::ReadPageText(&text, contents, kEncodingAnsi, 0, 0, &shell);
    engine::WriteTextFile(contents, importers::RepairSitemap(text), kEncodingUtf8);

    CCatalogue catalogue;
    CheckedPageJobs jobs;
    jobs.folder = work;
    importers::CSitemapImport sitemap(catalogue, jobs, shell, plat::FromFsPath(program));
    int next = 0;
    sitemap.Import(plat::FromFsPath(contents), &next);
    return 0;
}
