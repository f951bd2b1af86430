// Bench driver: the help book of 1,000 Chinese pages made as the program makes
// it (page jobs, project, hhc and chmcmd, delivery), beside chmcmd alone on the
// same project as hhc completes it. Both sides time a run of theirs the same
// way, from here.
//
// The make is the whole make command (MakeBook), as long as the user waits
// for it: the book delivered at its target and the online-read package of
// the publish offer (BlogBook.cpp, made while the compiler runs); what the
// command still does after the delivery is shown as a check. After
// each make, untimed, the project is written again and compared with the
// peer's, so that chmcmd alone compiles exactly what ours hands it.
//
// Both sides run chmcmd on the processor the driver started on. Left to the
// scheduler, chmcmd alone stays on the harness's processor while the make's
// goes wherever its threads leave room, and on a machine whose processors are
// not equally fast (a shared virtual machine: twice as slow on some, which
// ones changing by the minute) the pair would time two processors, not two
// ways of making the book.
//
//   ChmBook_driver prepare <dir>   the pages in <dir>/ours, the project in <dir>/peer/chm
//   ChmBook_driver make|chmcmd <dir>
#include "bench/DriverReport.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/makers/ChmBook.h"
#include "folivo/engine/tests/FakeServices.h"
#include "folivo/tools/hhc/HelpProject.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "platform/process/ProgramLookup.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr int kPages = 1000;

// The shell of the make: tells when the make asks for the catalogue pane,
// which the publish step does first.
struct Shell : enginetest::FakeShell
{
    std::function<void()> onCataloguePane;
    ICataloguePane* FindCataloguePane() override
    {
        if (onCataloguePane)
            onCataloguePane();
        return FakeShell::FindCataloguePane();
    }
};

struct Book
{
    CAppState app;
    Shell shell;
    enginetest::FakeEditor editor;
    CBookEngine engine;

    // The catalogue of the book in `dir`; with `writePages` its pages too.
    Book(const fs::path& dir, bool writePages)
        : engine(app, shell, editor, plat::Utf8ToWide(dir.string()))
    {
        app.m_book.m_nBookKind = BOOK_CHM;
        app.m_book.m_strBookName = L"千页之书";
        app.m_book.m_strFileName = L"book.chm";
        app.m_book.m_strSavePath = plat::Utf8ToWide((dir / "out").string());
        app.m_nTipMask = 1 << 9;
        std::wstring paragraph;
        for (int i = 0; i < 40; ++i)
            paragraph += L"春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。";
        int chapter = 0;
        for (int n = 0; n < kPages; ++n)
        {
            const bool top = n % 10 == 0;
            const int id = engine.Catalogue().CreateEntry(
                (top ? L"第" : L"第一节之") + std::to_wstring(n + 1) + L"章 春晓",
                top ? 0 : chapter, kInsertLast, false, false, nullptr);
            if (top)
                chapter = id;
            if (!writePages)
                continue;
            const std::wstring html = L"<html><head><title>章</title></head><body><p>" +
                                      paragraph + L"</p><p>" + paragraph + L"</p></body></html>";
            std::ofstream(dir / "current_data" / (std::to_string(id) + ".htm"), std::ios::binary)
                << "\xFF\xFE" << plat::WideToUtf16Bytes(html, false);
        }
    }

    // The help project as the CHM make writes it (nobody logged in).
    bool MakeChmProject()
    {
        const makers::ChmBookInfo info{app.m_book.m_strBookName, app.m_book.m_strAuthor,
                                       app.m_book.m_strRemark, app.m_book.m_strCover, L""};
        return makers::CChmBook(engine.GetAppDir(), engine.Catalogue(), engine.PageJobs(), shell)
            .MakeProject(L"temp_filename.chm", info, FetchOptions{});
    }
};

void PrepareFolder(const fs::path& dir)
{
    fs::remove_all(dir);
    fs::create_directories(dir / "current_data");
    fs::create_directories(dir / "out");
    fs::create_directory_symlink(plat::InstallDir() / "data" / "html", dir / "html");
}

int Prepare(const fs::path& dir)
{
    for (const char* side : {"ours", "peer"})
    {
        PrepareFolder(dir / side);
        Book book(dir / side, true);
        if (std::string(side) == "peer")
        {
            book.MakeChmProject();
            const fs::path chm = dir / side / "chm";
            // The make puts the program's style sheet beside the pages.
            fs::create_directories(chm / "styles");
            fs::copy_file(dir / side / "html" / "style.css", chm / "styles" / "style.css",
                          fs::copy_options::overwrite_existing);
            hhc::HelpProject project;
            if (!hhc::ReadProject(chm / "temp_filename.hhp", &project))
                return bench::Fail("no project");
            std::ofstream(chm / "run.hhp", std::ios::binary)
                << hhc::CompletedProject(project, hhc::ProjectFiles(chm));
        }
    }
    return 0;
}

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first file that `ours` and `peer` do not hold alike, or "": the compiled
// files and the peer's run.hhp aside (hhc makes that from the rest, leaving
// the compiled files out of it).
std::string Differs(const fs::path& ours, const fs::path& peer)
{
    auto files = [](const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file() && e.path().filename() != "run.hhp" &&
                e.path().extension() != ".chm")
                names.push_back(e.path().lexically_relative(folder).string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> a = files(ours), b = files(peer);
    if (a != b)
        return "the file lists";
    for (const std::string& name : a)
        if (ReadBytes(ours / name) != ReadBytes(peer / name))
            return name;
    return {};
}

int Chmcmd(const fs::path& chm)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, chm.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("chmcmd"), const_cast<char*>("--no-html-scan"),
                    const_cast<char*>("run.hhp"), nullptr};
    bench::CTimed timed;
    pid_t pid = 0;
    if (posix_spawnp(&pid, "chmcmd", &actions, nullptr, argv, environ) != 0)
        return bench::Fail("cannot start chmcmd");
    int status = 0;
    waitpid(pid, &status, 0);
    timed.Report();
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : bench::Fail("chmcmd failed");
}

// Puts a chmcmd of the driver's folder `pin` first on the PATH, which starts
// the real one on the processor this driver runs on.
bool PinChmcmdHere(const fs::path& dir)
{
    const fs::path pin = dir / "pin";
    const fs::path real = plat::FindProgram("chmcmd");
    const int cpu = sched_getcpu();
    if (real.empty() || cpu < 0 || real.string().find('\'') != std::string::npos)
        return false;
    std::error_code ec;
    fs::create_directories(pin, ec);
    {
        std::ofstream script(pin / "chmcmd", std::ios::binary | std::ios::trunc);
        script << "#!/bin/sh\nexec taskset -c " << cpu << " '" << real.string() << "' \"$@\"\n";
        if (!script)
            return false;
    }
    fs::permissions(pin / "chmcmd", fs::perms::owner_all, ec);
    const char* path = std::getenv("PATH");
    return !ec && setenv("PATH", (pin.string() + ":" + (path ? path : "")).c_str(), 1) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return bench::Fail("usage: ChmBook_driver <mode> <dir>");
    const std::string mode = argv[1];
    const fs::path dir = argv[2];
    if (mode == "prepare")
        return Prepare(dir);
    if ((mode == "chmcmd" || mode == "make") && !PinChmcmdHere(dir))
        return bench::Fail("cannot put chmcmd on this driver's processor");
    if (mode == "chmcmd")
        return Chmcmd(dir / "peer" / "chm");
    if (mode == "make")
    {
        const fs::path made = dir / "ours" / "out" / "book.chm";
        fs::remove(made);
        Book book(dir / "ours", false);
        bench::CTimed timed;
        const auto start = std::chrono::steady_clock::now();
        std::optional<std::chrono::steady_clock::time_point> delivered;
        book.shell.onCataloguePane = [&]
        {
            std::error_code ec;
            if (!delivered && fs::exists(made, ec))
                delivered = std::chrono::steady_clock::now();
        };
        const bool ok = book.engine.MakeBook();
        timed.Report();
        const auto end = std::chrono::steady_clock::now();
        // A make with nothing left after the delivery asks for no pane after it.
        std::error_code ec;
        if (!delivered && fs::exists(made, ec))
            delivered = end;
        if (!ok || !delivered)
            return bench::Fail("the make failed");
        auto ms = [](auto span)
        { return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()); };
        bench::Check(std::to_string(fs::file_size(made)) + " bytes of CHM; after its delivery " +
                     ms(end - *delivered) + " ms (whole command " + ms(end - start) + " ms)");
        // The project as ours hands it to hhc, against the peer's.
        if (!book.MakeChmProject())
            return bench::Fail("no project to compare");
        const std::string differs = Differs(dir / "ours" / "chm", dir / "peer" / "chm");
        if (!differs.empty())
            return bench::Fail("the peer's project is not ours: " + differs +
                               " (delete the bench's chm folder to prepare it again)");
        return 0;
    }
    return bench::Fail("unknown mode " + mode);
}
