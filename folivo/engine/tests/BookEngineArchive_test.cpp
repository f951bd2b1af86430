// Saving a project as an archive and opening it again through the engine.
#include "folivo/engine/tests/CatalogueTestUtil.h"
#include "folivo/engine/tests/EngineFixture.h"
#include "platform/process/ConsoleRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>

#include <sys/resource.h>

namespace fs = std::filesystem;
using enginetest::EngineFixture;
using enginetest::ReadBytes;
using enginetest::TestData;
using enginetest::Wide;

namespace
{

void MakeProject(EngineFixture& e)
{
    cattest::Build(e.cat(), "1[2],3");
    e.cat().RenameEntry(2, L"第二章 \U00020000");
    for (int id : {1, 2, 3})
        e.WritePage(e.Data(std::to_string(id) + ".htm"),
                    L"<html><head><title>t</title></head><body><p>第" + std::to_wstring(id) +
                        L"页</p></body></html>");
    fs::copy_file(TestData("walks/picture.png"), e.Data("cover.png"));
    e.app.m_book.m_strCover = Wide(e.Data("cover.png"));
    e.app.m_book.m_strBookName = L"书名";
    e.shell.viewsOpen = true;
}

TEST(BookEngineArchive, SavedProjectReopensAsItWas)
{
    EngineFixture e;
    MakeProject(e);
    const fs::path archive = e.dir / "我的 书.fvb";
    ASSERT_TRUE(e.engine.SaveProjectArchive(Wide(archive), L"我的 书.fvb"))
        << (e.shell.messages.empty() ? "" : plat::WideToUtf8(e.shell.messages.back()));
    ASSERT_TRUE(fs::exists(archive));

    // Another project takes its place in the meantime.
    e.cat().DeleteAllEntries();
    fs::remove_all(e.dir / "current_data");
    fs::create_directories(e.dir / "current_data");
    enginetest::WriteBytes(e.Data("99.htm"), "other");

    ASSERT_TRUE(e.engine.OpenProjectArchive(Wide(archive)));
    e.engine.LoadCatalogueXml(L"current_data/dic_info.xml");
    EXPECT_EQ(cattest::Structure(e.cat()), "1[2],3");
    EXPECT_EQ(e.cat().GetEntry(2)->title, L"第二章 \U00020000");
    EXPECT_EQ(e.app.m_book.m_strBookName, L"书名");
    for (int id : {1, 2, 3})
    {
        SCOPED_TRACE(id);
        EXPECT_NE(EngineFixture::ReadPage(e.Data(std::to_string(id) + ".htm"))
                      .find(L"第" + std::to_wstring(id) + L"页"),
                  std::wstring::npos);
    }
    EXPECT_FALSE(fs::exists(e.Data("99.htm"))); // the old project is gone entirely
    EXPECT_EQ(ReadBytes(e.Data("cover.png")), ReadBytes(TestData("walks/picture.png")));
}

// A save and an open return before the last staging folder and the replaced
// project are deleted; both are gone, with the temporary folders, by the time
// the engine ends.
TEST(BookEngineArchive, WhatSavesAndOpensReplaceIsGoneOnceTheEngineEnds)
{
    fs::path dir;
    {
        EngineFixture e;
        dir = e.dir;
        MakeProject(e);
        const fs::path archive = e.dir / "p.fvb";
        ASSERT_TRUE(e.engine.SaveProjectArchive(Wide(archive), L"p.fvb"));
        enginetest::WriteBytes(e.dir / "fvb" / "stale.htm", "from the first save");
        e.WritePage(e.Data("3.htm"), L"<html><body><p>第三页又改</p></body></html>");
        ASSERT_TRUE(e.engine.SaveProjectArchive(Wide(archive), L"p.fvb"));
        EXPECT_FALSE(fs::exists(e.dir / "fvb" / "stale.htm"));
        enginetest::WriteBytes(e.Data("99.htm"), "other");
        ASSERT_TRUE(e.engine.OpenProjectArchive(Wide(archive)));
        EXPECT_FALSE(fs::exists(e.Data("99.htm")));
        EXPECT_FALSE(fs::exists(e.Data("stale.htm")));
        EXPECT_NE(EngineFixture::ReadPage(e.Data("3.htm")).find(L"第三页又改"), std::wstring::npos);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().filename().string().rfind(".folivo-", 0), 0u) << entry.path();
}

TEST(BookEngineArchive, BrokenArchiveLeavesTheOpenProject)
{
    EngineFixture e;
    MakeProject(e);
    const fs::path broken = e.dir / "broken.fvb";
    enginetest::WriteBytes(broken, "7z\xBC\xAF\x27\x1C not really an archive");
    EXPECT_FALSE(e.engine.OpenProjectArchive(Wide(broken)));
    ASSERT_FALSE(e.shell.messages.empty());
    EXPECT_TRUE(fs::exists(e.Data("1.htm")));
    EXPECT_TRUE(fs::exists(e.Data("cover.png")));
}

TEST(BookEngineArchive, AnArchiveWithoutAReadableCatalogueKeepsTheOpenProject)
{
    // folder_catalogue.tar holds a folder named dic_info.xml.
    for (const char* name : {"no_catalogue.fvb", "broken_catalogue.fvb", "folder_catalogue.tar"})
    {
        SCOPED_TRACE(name);
        EngineFixture e;
        MakeProject(e);
        const std::string before = ReadBytes(e.Data("1.htm"));
        EXPECT_FALSE(e.engine.OpenProjectArchive(Wide(TestData(std::string("archives/") + name))));
        ASSERT_EQ(e.shell.messages.size(), 1u);
        EXPECT_NE(e.shell.messages[0].find(L"dic_info.xml"), std::wstring::npos);
        EXPECT_EQ(ReadBytes(e.Data("1.htm")), before);
        // The catalogue file of the open project still names its own pages.
        EXPECT_NE(ReadBytes(e.Data("dic_info.xml")).find("第二章"), std::string::npos);
        EXPECT_EQ(e.shell.jobMessages.back(), "state 1 0");
        for (const auto& entry : fs::directory_iterator(e.dir))
            EXPECT_EQ(entry.path().filename().string().rfind(".folivo-", 0), std::string::npos)
                << entry.path();
    }
}

TEST(BookEngineArchive, ABombIsRefusedBeforeAnythingIsUnpacked)
{
    EngineFixture e;
    MakeProject(e);
    // 428 bytes whose listing claims two files of 4 GB each.
    EXPECT_FALSE(e.engine.OpenProjectArchive(Wide(TestData("archives/bomb.zip"))));
    ASSERT_EQ(e.shell.messages.size(), 1u);
    EXPECT_NE(e.shell.messages[0].find(L"超过上限"), std::wstring::npos)
        << plat::WideToUtf8(e.shell.messages[0]);
    EXPECT_TRUE(fs::exists(e.Data("1.htm")));
    // The refusal came before the unpacking step of the progress.
    EXPECT_EQ(e.shell.jobMessages,
              (std::vector<std::string>{"state 0 100", "progress 2", "state 1 0"}));
    for (const auto& entry : fs::directory_iterator(e.dir))
        EXPECT_EQ(entry.path().filename().string().rfind(".folivo-", 0), std::string::npos);
}

TEST(BookEngineArchive, ArchivesOfOrdinaryToolsOpen)
{
    // tar of "." (entries "./", "./1.htm") and a zip whose entries carry no
    // Unix file type.
    for (const char* name : {"dot.tar", "nomode.zip"})
    {
        SCOPED_TRACE(name);
        EngineFixture e;
        ASSERT_TRUE(e.engine.OpenProjectArchive(Wide(TestData(std::string("archives/") + name))))
            << plat::WideToUtf8(e.shell.messages.empty() ? L"" : e.shell.messages.back());
        e.engine.LoadCatalogueXml(L"current_data/dic_info.xml");
        EXPECT_EQ(e.app.m_book.m_strBookName, L"外来");
        ASSERT_EQ(e.cat().Count(), 1);
        EXPECT_NE(ReadBytes(e.Data("1.htm")).find("外来的页"), std::string::npos);
        EXPECT_EQ(e.shell.jobMessages.back(), "state 1 0");
        EXPECT_EQ(e.shell.jobMessages[e.shell.jobMessages.size() - 2], "progress 100");
    }
}

TEST(BookEngineArchive, AnOpenCutShortBetweenTheRenamesIsPutBackAtStart)
{
    EngineFixture e;
    MakeProject(e);
    ASSERT_TRUE(e.engine.SaveCurrentCatalogue());
    // As an open leaves it when the program dies after the first rename.
    const fs::path work = e.dir / ".folivo-open-AbC123";
    fs::create_directories(work / "unpack/project");
    fs::rename(e.dir / "current_data", work / "old");
    fs::create_directories(e.dir / ".folivo-save-XyZ789/fvb");
    // Folders left to delete: gone too, and never taken for the project,
    // however new.
    fs::create_directories(e.dir / ".folivo-gone-a1B2c3/chm");
    fs::create_directories(e.dir / ".folivo-gone-d4E5f6/old");

    EXPECT_TRUE(e.engine.RecoverProjectFolder());
    EXPECT_TRUE(fs::exists(e.Data("1.htm")));
    EXPECT_TRUE(fs::exists(e.Data("dic_info.xml")));
    EXPECT_FALSE(fs::exists(e.dir / "chm"));
    for (const auto& entry : fs::directory_iterator(e.dir))
        EXPECT_EQ(entry.path().filename().string().rfind(".folivo-", 0), std::string::npos);
    // With current_data in place, a leftover is only cleaned away.
    fs::create_directories(e.dir / ".folivo-open-Q/old");
    EXPECT_FALSE(e.engine.RecoverProjectFolder());
    EXPECT_FALSE(fs::exists(e.dir / ".folivo-open-Q"));
    EXPECT_TRUE(fs::exists(e.Data("1.htm")));
}

TEST(BookEngineArchive, APageNamedLikeTheCatalogueCannotBreakASavedProject)
{
    EngineFixture e;
    // Someone's project whose second entry claims the catalogue as its page.
    enginetest::WriteBytes(
        e.Data("dic_info.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dic_root>"
        "<book_info book_name=\"外来\" />"
        "<dic_data seq_id=\"1\" dic_name=\"一\" url=\"\" />"
        "<dic_data seq_id=\"2\" dic_name=\"二\" localurl=\"dic_info.xml\" url=\"\" />"
        "</dic_root>\n");
    e.WritePage(e.Data("1.htm"), L"<html><body><p>第一页</p></body></html>");
    e.engine.LoadCatalogueXml(L"current_data/dic_info.xml");
    ASSERT_EQ(e.cat().Count(), 2);
    EXPECT_EQ(e.cat().GetEntry(2)->localPage, L"");

    e.editor.open = false; // no edited page to write back
    const fs::path archive = e.dir / "saved.fvb";
    ASSERT_TRUE(e.engine.SaveProjectArchive(Wide(archive), L"saved.fvb"))
        << (e.shell.messages.empty() ? "" : plat::WideToUtf8(e.shell.messages.back()));
    ASSERT_TRUE(e.engine.OpenProjectArchive(Wide(archive)));
    e.engine.LoadCatalogueXml(L"current_data/dic_info.xml");
    EXPECT_EQ(cattest::Structure(e.cat()), "1,2");
    EXPECT_EQ(e.app.m_book.m_strBookName, L"外来");
    EXPECT_NE(EngineFixture::ReadPage(e.Data("1.htm")).find(L"第一页"), std::wstring::npos);
}

// What 7za lists of an archive, entry by entry in its order: name, kind,
// size and checksum.
std::vector<std::string> Listing(const fs::path& archive)
{
    plat::ProcessSpec spec;
    spec.program = "7za";
    spec.args = {"l", "-slt", "-sccUTF-8", "--", archive.native()};
    const plat::ConsoleResult listed = plat::RunAndCollect(spec);
    EXPECT_TRUE(listed.status.Succeeded());
    std::vector<std::string> entries;
    bool inEntries = false;
    for (const std::string& whole : listed.lines)
    {
        const std::string line(plat::StripLineEnd(whole));
        inEntries = inEntries || line == "----------";
        for (const char* field : {"Path = ", "Size = ", "CRC = ", "Attributes = "})
            if (inEntries && line.rfind(field, 0) == 0)
                entries.push_back(line);
    }
    return entries;
}

// Pages in their final form are packed from where they are, not put into
// fvb: the archive holds what it held when every page went into fvb first.
TEST(BookEngineArchive, PagesPackedFromWhereTheyAreMakeTheSameArchive)
{
    EngineFixture e;
    MakeProject(e);
    // 4 goes through its job (not UTF-16); 5 has a name no list file can hold.
    CTaskFile tasks;
    tasks.NewTask(L"二", tasks.NewTask(L"一", nullptr, 1), 2);
    for (int id : {3, 4})
        tasks.NewTask(std::to_wstring(id), nullptr, id);
    tasks.SetTaskLocalURL(tasks.NewTask(L"五", nullptr, 5), Wide(e.Data("a*b.htm")));
    e.cat().SetTasks(tasks);
    enginetest::WriteBytes(e.Data("4.htm"), "<html><body><p>\xE5\x9B\x9B</p></body></html>");
    e.WritePage(e.Data("a*b.htm"), L"<html><body><p>五</p></body></html>");
    fs::create_directories(e.Data("chm_temp/help"));
    enginetest::WriteBytes(e.Data("chm_temp/help/1.htm"), "help");
    e.editor.open = false;
    const fs::path archive = e.dir / "book.fvb";
    ASSERT_TRUE(e.engine.SaveProjectArchive(Wide(archive), L"book.fvb"))
        << (e.shell.messages.empty() ? "" : plat::WideToUtf8(e.shell.messages.back()));
    EXPECT_FALSE(fs::exists(e.dir / "fvb" / "1.htm"));
    EXPECT_TRUE(fs::exists(e.dir / "fvb" / "4.htm"));
    EXPECT_TRUE(fs::exists(e.dir / "fvb" / "a*b.htm"));

    // Every page into fvb, and fvb packed whole.
    ASSERT_TRUE(e.engine.WriteProjectPages());
    ASSERT_TRUE(fs::exists(e.dir / "fvb" / "1.htm"));
    plat::ProcessSpec pack;
    pack.program = "7za";
    pack.args = {"a", "-y", "-r", "-sccUTF-8", "--", (e.dir / "whole.fvb").native(), "."};
    pack.workDir = e.dir / "fvb";
    ASSERT_TRUE(plat::RunAndCollect(pack).status.Succeeded());

    const std::vector<std::string> saved = Listing(archive);
    EXPECT_EQ(saved, Listing(e.dir / "whole.fvb"));
    EXPECT_GT(saved.size(), 4 * 10u);
    for (const char* name : {"Path = 1.htm", "Path = 4.htm", "Path = a*b.htm",
                             "Path = chm_temp/help/1.htm", "Path = dic_info.xml"})
        EXPECT_NE(std::find(saved.begin(), saved.end(), name), saved.end()) << name;
}

TEST(BookEngineArchive, ASaveWithAPageThatCannotBeStagedFails)
{
    EngineFixture e;
    MakeProject(e);
    // The cover is no picture: the save says so and writes no archive.
    enginetest::WriteBytes(e.Data("cover.png"), "<html>not a picture</html>");
    const fs::path archive = e.dir / "x.fvb";
    EXPECT_FALSE(e.engine.SaveProjectArchive(Wide(archive), L"x.fvb"));
    ASSERT_EQ(e.shell.messages.size(), 1u);
    EXPECT_NE(e.shell.messages[0].find(L"封面"), std::wstring::npos);
    EXPECT_FALSE(fs::exists(archive));
}

// Files this process (and 7za, started by it) writes may not grow beyond
// `bytes` while it lives: a disk that fills up, without a mount of our own.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // A write past the limit fails with EFBIG instead of ending the tests.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

std::string Incompressible(size_t bytes, unsigned seed)
{
    std::mt19937 random(seed);
    std::string out(bytes, '\0');
    for (char& c : out)
        c = static_cast<char>(random());
    return out;
}

// A save that runs out of room names the step that failed and why, and the
// archive saved before is left as it was.
TEST(BookEngineArchive, ASaveOnAFullDiskNamesWhatFailedAndKeepsTheOldArchive)
{
    const std::wstring tooLarge =
        plat::Utf8ToWide(std::error_code(EFBIG, std::generic_category()).message());
    struct Case
    {
        const char* what;
        unsigned styleFiles;  // of 40 KB each, which nothing compresses
        size_t bookNameChars; // makes the catalogue this long
        rlim_t limit;
        std::wstring named;    // the step the message must name, and why
        std::wstring cause;
        std::wstring notNamed; // the step it must not blame
    };
    const Case cases[] = {
        // Each style file is staged, but 7za's archive of them all is larger.
        {"the archive", 4, 10, 64 * 1024, L"书籍工程打包失败", L"7za", L"dic_info.xml"},
        {"the catalogue", 0, 20000, 16 * 1024, L"目录文件 dic_info.xml 没有写成", tooLarge, L"打包"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineFixture e;
        MakeProject(e);
        e.app.m_book.m_strCover.clear();
        fs::create_directories(e.Data("styles"));
        for (unsigned i = 0; i < c.styleFiles; ++i)
            enginetest::WriteBytes(e.Data("styles/part" + std::to_string(i) + ".bin"),
                                   Incompressible(40 * 1024, i));
        const fs::path archive = e.dir / "book.fvb";
        ASSERT_TRUE(e.engine.SaveProjectArchive(Wide(archive), L"book.fvb"));
        const std::string before = ReadBytes(archive);

        e.app.m_book.m_strBookName = std::wstring(c.bookNameChars, L'书');
        e.shell.messages.clear();
        bool saved = true;
        {
            FileSizeLimit full(c.limit);
            saved = e.engine.SaveProjectArchive(Wide(archive), L"book.fvb");
        }
        EXPECT_FALSE(saved);
        ASSERT_EQ(e.shell.messages.size(), 1u);
        const std::wstring& message = e.shell.messages[0];
        for (const std::wstring& part : {c.named, c.cause})
            EXPECT_NE(message.find(part), std::wstring::npos) << plat::WideToUtf8(message);
        EXPECT_EQ(message.find(c.notNamed), std::wstring::npos) << plat::WideToUtf8(message);
        EXPECT_EQ(ReadBytes(archive), before);
    }
}

TEST(BookEngineArchive, NameWithoutExtensionIsRefusedQuietly)
{
    EngineFixture e;
    MakeProject(e);
    EXPECT_FALSE(e.engine.SaveProjectArchive(Wide(e.dir / "book"), L"book"));
    EXPECT_TRUE(e.shell.messages.empty());
    EXPECT_FALSE(fs::exists(e.dir / "fvb"));
}

} // namespace
