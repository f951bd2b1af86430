// Saving a project as an archive and opening it again through the engine.
#include "folivo/engine/tests/CatalogueTestUtil.h"
#include "folivo/engine/tests/EngineFixture.h"

#include <gtest/gtest.h>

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

TEST(BookEngineArchive, NameWithoutExtensionIsRefusedQuietly)
{
    EngineFixture e;
    MakeProject(e);
    EXPECT_FALSE(e.engine.SaveProjectArchive(Wide(e.dir / "book"), L"book"));
    EXPECT_TRUE(e.shell.messages.empty());
    EXPECT_FALSE(fs::exists(e.dir / "fvb"));
}

} // namespace
