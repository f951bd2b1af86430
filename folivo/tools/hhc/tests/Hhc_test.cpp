// The hhc program end to end over the real chmcmd: what it prints and how it
// ends for a good project, a project with a missing page, and no project.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/fs/AppDir.h"
#include "testsupport/TempFolder.h"

namespace
{

namespace fs = std::filesystem;

struct HhcRun
{
    std::string output;
    // Stays -1 when the shell cannot be started, and is set to -1 when it did not exit normally,
    // so neither passes for success.
    int code = -1;
};

// Runs the program through the shell, with error output merged into the captured text. The single
// quotes keep the shell from eating the backslashes of an argument such as ".\chm\t.hhp"; the
// paths and `arg` must therefore contain no single quote.
HhcRun Hhc(const fs::path& workDir, const std::string& arg)
{
    const std::string cmd = "cd '" + workDir.string() + "' && '" +
                            (plat::InstallDir() / "hhc").string() + "' '" + arg + "' 2>&1";
    HhcRun run;
    if (FILE* p = popen(cmd.c_str(), "r"))
    {
        char buf[4096];
        size_t n;
        // The output is read to its end before pclose, so the program can finish writing and its
        // last lines are not lost.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            run.output.append(buf, n);
        const int status = pclose(p);
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the program under test starts.
    std::ofstream(file, std::ios::binary) << text;
}

// Builds a project folder whose contents file names 0.htm and 1.htm in either case; without the
// second page, 1.htm is a dangling entry. The project text has neither a language nor a [FILES]
// section, so hhc must supply both.
fs::path Project(const char* name, bool withSecondPage)
{
    const fs::path dir = testfolder::FreshTestDir(name);
    Write(dir / "chm/0.htm", "<html><body>start</body></html>");
    if (withSecondPage)
        Write(dir / "chm/1.htm", "<html><body><img src=\"/images/p.gif\"></body></html>");
    Write(dir / "chm/images/p.gif", "GIF89a");
    Write(dir / "chm/t.hhc",
          "<html><body><UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"a\" />"
          "<param name=\"Local\" value=\"0.htm\" /></OBJECT><LI><OBJECT type=\"text/sitemap\">"
          "<param name=\"Name\" value=\"b\" /><param name=\"Local\" value=\"1.htm\" />"
          "</OBJECT></UL></body></html>");
    Write(dir / "chm/t.hhp", "[OPTIONS]\r\nCompiled file=t.chm\r\nContents file=t.hhc\r\n"
                             "Default topic=0.htm\r\n");
    return dir;
}

TEST(Hhc, CompilesAGoodProject)
{
    const fs::path dir = Project("good", true);
    // The backslashes check that hhc turns them into "/" before it opens the project.
    const HhcRun run = Hhc(dir, ".\\chm\\t.hhp");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("Created " + (dir / "chm/t.chm").string()), std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::is_regular_file(dir / "chm/t.chm"));
    // The project as written stays as it was; no helper file is left.
    std::ifstream in(dir / "chm/t.hhp");
    // hhc adds the language to its temporary copy only; finding it here would mean the user's
    // project had been overwritten.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).find("Language"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "chm/t.hhc-run.hhp"));
}

TEST(Hhc, ListsMissingPagesAndFails)
{
    const fs::path dir = Project("missing", false);
    const HhcRun run = Hhc(dir, "chm/t.hhp");
    EXPECT_NE(run.code, 0);
    // The page name must follow the heading directly, which also shows that the existing 0.htm is
    // not listed.
    EXPECT_NE(run.output.find("The following files were not compiled:\n1.htm\n"), std::string::npos)
        << run.output;
    // Even if chmcmd produced a file from the remaining page, success must not be reported.
    EXPECT_EQ(run.output.find("Created"), std::string::npos);
}

// A page with a Chinese name: the contents file names it in GBK, the disk
// and the compiled file in UTF-8.
TEST(Hhc, PagesWithChineseNames)
{
    const fs::path dir = Project("chinese", true);
    Write(dir / "chm/chm_temp/章节.htm", "<html><body>x</body></html>");
    // Replaces the contents file written by Project. The escapes are the GBK bytes of the name
    // created above in UTF-8, so an exit code of 0 needs the conversion to work for both the disk
    // and the compiled file.
    Write(dir / "chm/t.hhc",
          "<html><body><UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"a\" />"
          "<param name=\"Local\" value=\"chm_temp/\xD5\xC2\xBD\xDA.htm\" /></OBJECT></UL>"
          "</body></html>");
    const HhcRun run = Hhc(dir, "chm/t.hhp");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("Created"), std::string::npos) << run.output;
}

TEST(Hhc, NoProjectIsAnError)
{
    const fs::path dir = Project("none", true);
    const HhcRun run = Hhc(dir, "chm/other.hhp");
    // Exactly 1, since 2 stands for wrong arguments.
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.output.find("Cannot open"), std::string::npos);
    EXPECT_EQ(run.output.find("Created"), std::string::npos);
}

} // namespace
