// Bench driver: a project of 1,000 Chinese pages saved as a ".fvb" and opened
// again through the engine, beside 7za alone packing the same files from one
// folder and unpacking the same archive. Both sides time a run of theirs from here.
//
//   ProjectArchive_driver prepare <dir>
//   ProjectArchive_driver save|open|pack|unpack <dir>
#include "bench/DriverReport.h"
#include "folivo/engine/bench/BenchEngine.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/CatalogueXml.h"
#include "folivo/engine/tests/FakeServices.h"
#include "platform/codepage/CodePage.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr int kPages = 1000;

// The program folder <dir>/home with a project of kPages pages in current_data.
int Prepare(const fs::path& dir)
{
    // Starts from nothing, so no page, archive or staged file of an earlier prepare mixes with the
    // new ones.
    fs::remove_all(dir);
    const fs::path home = dir / "home";
    fs::create_directories(home / "current_data");
    fs::create_directories(home / "fvb");
    bench::Engine e(home);
    std::wstring paragraph;
    for (int i = 0; i < 30; ++i)
        paragraph += L"床前明月光，疑是地上霜。举头望明月，低头思故乡。";
    int chapter = 0;
    for (int n = 0; n < kPages; ++n)
    {
        // Every twentieth page is a chapter, which gives 50 chapters with 19 pages beneath each.
        const bool top = n % 20 == 0;
        const int id = e.engine.Catalogue().CreateEntry(
            L"第" + std::to_wstring(n + 1) + L"章 静夜思", top ? 0 : chapter, kInsertLast, false,
            false, nullptr);
        if (top)
            chapter = id;
        std::wstring html = L"<html><head><title>第" + std::to_wstring(n + 1) +
                            L"章</title></head><body>";
        // The number before each paragraph differs across the whole book: page n = 0 uses 0 to 5,
        // n = 1 uses 7 to 12. So no two pages have the same text, though the verse repeats.
        for (int p = 0; p < 6; ++p)
            html += L"<p>" + std::to_wstring(n * 7 + p) + paragraph + L"</p>";
        html += L"</body></html>";
        std::ofstream(home / "current_data" / (std::to_string(id) + ".htm"), std::ios::binary)
            << "\xFF\xFE" << plat::WideToUtf16Bytes(html, false);
    }
    if (e.engine.SaveCatalogueXml(L"") != kXmlWritten)
        return bench::Fail("no catalogue");
    // The save mode loads its catalogue from this copy in current_data.
    fs::copy_file(home / "fvb" / "dic_info.xml", home / "current_data" / "dic_info.xml",
                  fs::copy_options::overwrite_existing);
    // This save serves twice: open and unpack read project.fvb, and the files it leaves in home,
    // the "fvb" folder and fvb.list, supply the staged folder below. It must therefore come before
    // the copying.
    if (!e.engine.SaveProjectArchive(plat::Utf8ToWide((dir / "project.fvb").string()),
                                     L"project.fvb"))
        return bench::Fail("the first save failed");
    // The files the save packs, for 7za alone: what it staged, and the pages
    // it packed from where they are.
    fs::copy(home / "fvb", dir / "staged", fs::copy_options::recursive);
    // The list holds one path per line. The pages land side by side under their bare file names,
    // and copy_file throws if a name is already taken, so a clash stops the prepare instead of
    // losing a file.
    std::ifstream list(home / "fvb.list");
    for (std::string page; std::getline(list, page);)
        fs::copy_file(page, dir / "staged" / fs::path(page).filename());
    return 0;
}

// Runs 7za in cwd and times it from start to exit. The arguments are taken by value because argv
// points into these strings; "7za" is inserted before any pointer is taken, since the insertion
// moves them.
int Archiver(std::vector<std::string> args, const fs::path& cwd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), "7za");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    bench::CTimed timed;
    pid_t pid = 0;
    if (posix_spawnp(&pid, "7za", &actions, nullptr, argv.data(), environ) != 0)
        return bench::Fail("cannot start 7za");
    int status = 0;
    waitpid(pid, &status, 0);
    timed.Report();
    posix_spawn_file_actions_destroy(&actions);
    // Only a normal exit with status 0 counts as success; a 7za ended by a signal is a failure
    // too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : bench::Fail("7za failed");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return bench::Fail("usage: ProjectArchive_driver <mode> <dir>");
    const std::string mode = argv[1];
    const fs::path dir = argv[2];
    if (mode == "prepare")
        return Prepare(dir);
    if (mode == "pack")
    {
        // The "a" command updates an archive that exists, so a leftover one would change the work
        // being timed.
        fs::remove(dir / "packed.fvb");
        return Archiver({"a", "-y", "-r", "-sccUTF-8", "--", (dir / "packed.fvb").string(), "."},
                        dir / "staged");
    }
    if (mode == "unpack")
    {
        // Without the old output, each run creates its files anew and never overwrites.
        fs::remove_all(dir / "unpacked");
        return Archiver({"x", "-y", "-sccUTF-8", "-o" + (dir / "unpacked").string(), "--",
                         (dir / "project.fvb").string()},
                        dir);
    }
    const fs::path home = dir / "home";
    // Pack and unpack have returned by now, so they run without building an engine.
    bench::Engine e(home);
    if (mode == "save")
    {
        // A new process must first load the catalogue that prepare wrote; this happens before the
        // timer starts, so only the save is measured.
        e.engine.LoadCatalogueXml(plat::Utf8ToWide((home / "current_data" / "dic_info.xml").string()));
        bench::CTimed timed;
        const bool saved = e.engine.SaveProjectArchive(
            plat::Utf8ToWide((dir / "saved.fvb").string()), L"saved.fvb");
        timed.Report();
        return saved ? 0 : bench::Fail("not saved");
    }
    if (mode == "open")
    {
        // Opens the archive from prepare, not saved.fvb, so this mode does not depend on a save
        // run and reads the same file as unpack.
        bench::CTimed timed;
        const bool opened =
            e.engine.OpenProjectArchive(plat::Utf8ToWide((dir / "project.fvb").string()));
        timed.Report();
        return opened ? 0 : bench::Fail("not opened");
    }
    return bench::Fail("unknown mode " + mode);
}
