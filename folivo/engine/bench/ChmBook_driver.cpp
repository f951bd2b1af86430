// Bench driver: the help book of 1,000 Chinese pages made as the program makes
// it (page jobs, project, hhc and chmcmd, delivery), beside chmcmd alone on the
// same project as hhc completes it. Both sides time a run of theirs the same
// way, from here.
//
//   ChmBook_driver prepare <dir>   the pages in <dir>/ours, the project in <dir>/peer/chm
//   ChmBook_driver make|chmcmd <dir>
#include "bench/DriverReport.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/tests/FakeServices.h"
#include "folivo/tools/hhc/HelpProject.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{

constexpr int kPages = 1000;

struct Book
{
    CAppState app;
    enginetest::FakeShell shell;
    enginetest::FakeEditor editor;
    CBookEngine engine;

    // The catalogue of the book in `dir`; with `writePages` its pages too.
    Book(const fs::path& dir, bool writePages)
        : engine(app, shell, editor, plat::Utf8ToWide(dir.string()))
    {
        app.m_book.m_nBookKind = 4;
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
            book.engine.MakeChmProject(L"", L"temp_filename.chm", L"千页之书");
            const fs::path chm = dir / side / "chm";
            hhc::HelpProject project;
            if (!hhc::ReadProject(chm / "temp_filename.hhp", &project))
                return bench::Fail("no project");
            std::ofstream(chm / "run.hhp", std::ios::binary)
                << hhc::CompletedProject(project, hhc::ProjectFiles(chm));
        }
    }
    return 0;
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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return bench::Fail("usage: ChmBook_driver <mode> <dir>");
    const std::string mode = argv[1];
    const fs::path dir = argv[2];
    if (mode == "prepare")
        return Prepare(dir);
    if (mode == "chmcmd")
        return Chmcmd(dir / "peer" / "chm");
    if (mode == "make")
    {
        fs::remove(dir / "ours" / "out" / "book.chm");
        Book book(dir / "ours", false);
        bench::CTimed timed;
        const bool made = book.engine.MakeBook();
        timed.Report();
        if (!made || !fs::exists(dir / "ours" / "out" / "book.chm"))
            return bench::Fail("the make failed");
        bench::Check(std::to_string(fs::file_size(dir / "ours" / "out" / "book.chm")) +
                     " bytes of CHM");
        return 0;
    }
    return bench::Fail("unknown mode " + mode);
}
