// The UMD maker: one file, or volumes cut with carry markers and packed with a
// readme into one zip, read back with Kiln's UMD reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>

#include "folivo/engine/makers/UmdHelper.h"
#include "folivo/engine/makers/tests/UmdJarTestUtil.h"
#include "kiln/umd/UMDFileManager.h"
#include "kiln/umd/UmdEnvironment.h"

using namespace enginetest;
using namespace makertest;
namespace fs = std::filesystem;

namespace
{

// Sets up an engine whose book settings point at an "out" folder inside the fixture's own folder.
// A test adds its chapters and volume settings first and then calls Make, which reads the
// catalogue afresh.
struct UmdFixture : EngineFixture
{
    fs::path out;
    fs::path oldWidths;

    UmdFixture() : out(dir / "out")
    {
        fs::create_directories(out);
        fs::create_directories(dir / "nowidths");
        // The width folder is a setting of the whole process, and the setter returns the former
        // one. The destructor puts it back, otherwise later tests would go on using a folder of
        // this fixture.
        oldWidths = CUmdEnvironment::SetWidthDataFolder(dir / "nowidths");
        app.m_book.m_strFileName = L"novel.umd";
        app.m_book.m_strSavePath = Wide(out);
        app.m_book.m_strRemark = L"备注";
    }
    ~UmdFixture() { CUmdEnvironment::SetWidthDataFolder(oldWidths); }

    // The page list of the catalogue, as the make dispatcher hands it over.
    std::list<std::wstring> Pages()
    {
        std::list<std::wstring> pages;
        engine.ProcessAllPages(pages, engine.GetAppDir() + L"/current_data/",
                               LocalPages::AsTheyAre);
        return pages;
    }
    bool Make()
    {
        // The path is built at call time from the current file name, so a test may change
        // m_strFileName up to this point.
        std::wstring made = Wide(out / app.m_book.m_strFileName);
        std::list<std::wstring> pages = Pages();
        CUmdHelper helper(engine.GetAppDir(), app, engine.PageJobs(), shell);
        return helper.PackUmdVolumes(made, L"Novel", L"作者", pages, nullptr);
    }
};

// Kiln's reader over a made file.
CUMDFileManager ReadUmd(const fs::path& file)
{
    CUMDFileManager book;
    // EXPECT is needed because ASSERT cannot be used in a function that returns a value. After a
    // failed read the caller still gets a book, so callers check the chapter count before
    // indexing.
    EXPECT_TRUE(book.Read(Wide(file))) << file;
    return book;
}

// A chapter's text as it went in: the writer ends every chapter with a
// paragraph end, which reads back as a line feed.
std::wstring TextOf(const CUMDChapter& chapter)
{
    std::wstring text = chapter.m_text;
    // Only one line feed is removed, so further ones that belong to the text still count in the
    // comparison.
    if (!text.empty() && text.back() == L'\n')
        text.pop_back();
    return text;
}

} // namespace

TEST(UmdHelper, OneVolumeGoesStraightToTheMadeFile)
{
    UmdFixture e;
    // The last character of the first chapter lies outside the Basic Multilingual Plane and takes
    // two units in UTF-16, so it shows whether such a pair survives the trip.
    AddChapters(e, {{L"第一章", L"春眠不觉晓\U00020BB7"}, {L"第二章", L"处处闻啼鸟"}});
    ASSERT_TRUE(e.Make());
    const CUMDFileManager book = ReadUmd(e.out / "novel.umd");
    EXPECT_EQ(book.Title(), L"Novel");
    EXPECT_EQ(book.Author(), L"作者");
    ASSERT_EQ(book.Chapters().Size(), 2);
    EXPECT_EQ(book.Chapters()[0].m_title, L"第一章");
    EXPECT_EQ(TextOf(book.Chapters()[0]), L"春眠不觉晓\U00020BB7");
    EXPECT_EQ(TextOf(book.Chapters()[1]), L"处处闻啼鸟");
    // Neither the volume folder nor the temporary file may remain after a single-volume make.
    EXPECT_FALSE(fs::exists(e.dir / "umd_temp"));
    EXPECT_FALSE(fs::exists(e.dir / "temp.umd"));
}

TEST(UmdHelper, ThreeVolumesAreCutWithMarkersAndZipped)
{
    UmdFixture e;
    e.app.m_nVolumeCount = 3;
    e.app.m_nCharCount = 3000; // 1000 characters per volume
    std::wstring all;
    std::vector<std::pair<std::wstring, std::wstring>> chapters;
    for (int i = 0; i < 3; ++i)
    {
        // Each chapter repeats a character of its own, 900 times, so text that lands in the wrong
        // chapter changes the joined result, and lost or doubled text changes its length.
        const std::wstring text(900, static_cast<wchar_t>(L'甲' + i));
        all += text;
        chapters.push_back({L"第" + std::to_wstring(i + 1) + L"章", text});
    }
    AddChapters(e, chapters);
    // Volumes of another book that a failed make left behind.
    fs::create_directories(e.dir / "umd_temp");
    WriteBytes(e.dir / "umd_temp" / "other_1.umd", "stale");

    ASSERT_TRUE(e.Make()) << (e.shell.messages.empty() ? "" : plat::WideToUtf8(e.shell.messages[0]));
    const fs::path zip = e.out / "novel.zip";
    // The list is exact: it would show the stale other_1.umd if the leftover folder were packed
    // along. The archive takes the book's name with .zip in place of .umd.
    EXPECT_EQ(ArchiveNames(zip), (std::vector<std::string>{"Readme.txt", "novel_1.umd",
                                                           "novel_2.umd", "novel_3.umd"}));
    EXPECT_FALSE(fs::exists(e.dir / "umd_temp"));
    EXPECT_FALSE(fs::exists(e.dir / "temp.zip"));

    Unpack(zip, e.dir / "unpacked");
    // Collects the text of all volumes with the carry markers removed; it must equal the original
    // chapters joined together.
    std::wstring joined;
    for (int v = 1; v <= 3; ++v)
    {
        SCOPED_TRACE(v);
        const CUMDFileManager book =
            ReadUmd(e.dir / "unpacked" / ("novel_" + std::to_string(v) + ".umd"));
        EXPECT_EQ(book.Title(), L"Novel_" + std::to_wstring(v));
        const auto& chapterList = book.Chapters();
        ASSERT_GE(chapterList.Size(), 1);
        for (int i = 0; i < chapterList.Size(); ++i)
        {
            std::wstring text = TextOf(chapterList[i]);
            // Volumes 2 and 3 open with a carry chapter that has its own title, and its text
            // begins with a marker line.
            if (v > 1 && i == 0)
            {
                EXPECT_EQ(chapterList[i].m_title, L"+-->接上一册");
                ASSERT_EQ(text.rfind(L"+-->[接上一册]\n", 0), 0u);
                // The marker has 11 characters: "+-->" is 4, the bracketed words are 6 and the
                // line feed is 1.
                text.erase(0, 11);
            }
            // Stands at the end of the last chapter of volumes 1 and 2; the last volume has
            // nothing to continue and gets none.
            const std::wstring cut = L"\n  [继续下一册]-->";
            if (v < 3 && i == chapterList.Size() - 1)
            {
                // Without this check a shorter text would make the unsigned subtraction wrap
                // round, and substr would throw.
                ASSERT_GE(text.size(), cut.size());
                EXPECT_EQ(text.substr(text.size() - cut.size()), cut);
                text.erase(text.size() - cut.size());
            }
            joined += text;
        }
    }
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 2700 characters.
    EXPECT_TRUE(joined == all) << "the volumes lose or double text";
    // The first volume holds exactly its share.
    const CUMDFileManager first = ReadUmd(e.dir / "unpacked" / "novel_1.umd");
    // The share is 3000 / 3 = 1000 characters: all 900 of the first chapter and 100 of the second.
    // The 13 characters of the marker come on top, so the second chapter reads back with 113.
    ASSERT_EQ(first.Chapters().Size(), 2);
    EXPECT_EQ(TextOf(first.Chapters()[1]).size(), 100 + std::wstring(L"\n  [继续下一册]-->").size());
}

TEST(UmdHelper, FileNameWithoutExtensionStillNamesTheVolumes)
{
    UmdFixture e;
    e.app.m_nVolumeCount = 2;
    e.app.m_nCharCount = 40;
    // Without an extension the make still succeeds, but it leaves the volumes in umd_temp instead
    // of a zip; with "novel.umd" that folder is removed.
    e.app.m_book.m_strFileName = L"novel";
    AddChapters(e, {{L"A", std::wstring(10, L'a')}, {L"B", std::wstring(10, L'b')}});
    ASSERT_TRUE(e.Make());
    // Not packed: the volumes stay in umd_temp under usable names.
    EXPECT_EQ(FilesInFolder(e.dir / "umd_temp"),
              (std::vector<std::string>{"novel_1.umd", "novel_2.umd"}));
    EXPECT_EQ(ReadUmd(e.dir / "umd_temp" / "novel_2.umd").Title(), L"Novel_2");
}

TEST(UmdHelper, FailedVolumeOrTargetKeepsTheOldBook)
{
    struct Case
    {
        const char* name;
        int volumeCount;
        int charCount;
        bool targetIsFile;
    };
    // In the first row each volume may hold 30000 / 3 = 10000 characters, while both chapters
    // together have 20. The first volume takes everything, a later one is left without chapters
    // and the make fails.
    for (const Case c : {Case{"a volume without chapters", 3, 30000, false},
                         Case{"one volume, unwritable target", 1, 0, true},
                         Case{"volumes, unwritable target", 2, 40, true}})
    {
        SCOPED_TRACE(c.name);
        UmdFixture e;
        e.app.m_nVolumeCount = c.volumeCount;
        e.app.m_nCharCount = c.charCount;
        AddChapters(e, {{L"A", std::wstring(10, L'a')}, {L"B", std::wstring(10, L'b')}});
        // Both old files are laid down because a single volume goes to the .umd and several go to
        // the .zip; a failure may damage neither.
        WriteBytes(e.out / "novel.zip", "old zip");
        WriteBytes(e.out / "novel.umd", "old umd");
        if (c.targetIsFile)
        {
            // A plain file in place of the save folder makes it impossible to create anything
            // below it, whatever rights the test runs with.
            fs::remove_all(e.out);
            WriteBytes(e.out, "a file");
        }
        EXPECT_FALSE(e.Make());
        EXPECT_FALSE(e.shell.messages.empty());
        if (c.targetIsFile)
            EXPECT_EQ(ReadBytes(e.out), "a file");
        else
        {
            EXPECT_EQ(ReadBytes(e.out / "novel.zip"), "old zip");
            EXPECT_EQ(ReadBytes(e.out / "novel.umd"), "old umd");
        }
        // A failed make must also clear away the archive it was building in the program folder.
        EXPECT_FALSE(fs::exists(e.dir / "temp.zip"));
    }
}
