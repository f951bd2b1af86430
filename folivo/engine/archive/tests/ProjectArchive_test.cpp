// Saving and opening project archives with the real 7za, in a private program
// folder per test (below $FOLIVO_HOME). Hostile archives are made here with 7za
// from crafted folders, or by renaming an entry inside a zip archive.
#include "folivo/engine/archive/ProjectArchive.h"
#include "folivo/engine/archive/ArchiveUnpack.h"
#include "folivo/engine/archive/ArchiverProgram.h"
#include "folivo/engine/archive/ZipPack.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/process/ConsoleRunner.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace engine::archive;

namespace
{

// Creates the folders above the file first, so a test can write a deep path in one call. An
// existing file is cut to nothing before the write, so no old tail stays behind shorter new
// content. Binary mode keeps the bytes exact, which the byte-for-byte comparisons after a reopen
// depend on.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads the whole file through its stream buffer, zero bytes and line ends included. A file that
// cannot be opened gives an empty string, just as an empty file does, so where that difference
// matters a test must also check that the file exists.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Relative path -> content ("<folder>", "<link>", "<other>" for what is no file).
using Tree = std::map<std::string, std::string>;

// Folders get an entry of their own, so an empty folder too shows up when two trees are compared;
// the root gets none. Keys use "/" and are relative to the root, so the staging folder and the
// reopened project compare equal although they lie in different places. The walk does not descend
// into linked folders, so what lies behind a link never enters the tree.
Tree Snapshot(const fs::path& root)
{
    Tree tree;
    // A missing root gives an empty tree; without this return the directory iterator would throw.
    if (!fs::exists(fs::symlink_status(root)))
        return tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it)
    {
        const std::string rel = it->path().lexically_relative(root).generic_string();
        // The link test must come first: is_directory() and is_regular_file() follow links, so a
        // link to a folder would otherwise be recorded as "<folder>" and a link to a file by the
        // content of its target.
        if (it->is_symlink())
            tree[rel] = "<link>";
        else if (it->is_directory())
            tree[rel] = "<folder>";
        else if (it->is_regular_file())
            tree[rel] = ReadFile(it->path());
        else
            tree[rel] = "<other>"; // a pipe would block a read
    }
    return tree;
}

// Looks one level deep and includes hidden names, so temporary files that begin with a dot are
// seen. The directory iterator promises no order, hence the sort; it goes by bytes, so lists to
// compare with must be in UTF-8 byte order, such as "旧 工程.fvb" before "程序 目录".
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes that 7za cannot squeeze much, so that an archive has a body to damage.
std::string Noise(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (char& c : bytes)
    {
        // Unsigned arithmetic wraps at 32 bits, so a seed gives the same bytes on every run. Byte
        // values come from bits 16 to 23, since the lowest bits of such a generator repeat after a
        // few steps. Seed 7 becomes 3429651764; shifted right by 16 that is 52332, whose low byte
        // is 108.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// Runs the real archiver to craft test archives. Relative names in `args` are resolved in
// `workDir`, and they are also the names stored in the archive. A failed ASSERT here leaves just
// this helper, not the test that called it, so a caller that goes on to use the archive must check
// HasFailure() itself.
void Run7za(const std::vector<std::string>& args, const fs::path& workDir)
{
    plat::ProcessSpec spec;
    spec.program = "7za";
    spec.args = args;
    spec.workDir = workDir;
    const plat::ConsoleResult run = plat::RunAndCollect(spec);
    ASSERT_TRUE(run.status.Succeeded()) << run.Text();
}

// Sets $PATH for the life of the object.
class CPathOverride
{
public:
    explicit CPathOverride(const std::string& value)
    {
        // The old value is copied before setenv() runs, because the pointer from getenv() may not
        // stay valid once the variable is changed.
        if (const char* old = std::getenv("PATH"))
            m_old = old;
        ::setenv("PATH", value.c_str(), 1);
    }
    // Runs on every way out of the scope, also when an ASSERT returns early, so a fake 7za does
    // not leak into the next case or test.
    ~CPathOverride() { ::setenv("PATH", m_old.c_str(), 1); }

private:
    std::string m_old;
};

// Gives each test a program folder one level below a folder named after the test. The level
// between is where tests put archives, fake programs and files that count as outside the program.
// A typical test fills current_data with MakeProject(), saves it by way of the staging folder with
// the callbacks from Steps(), then opens the archive and compares trees.
class ProjectArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* home = std::getenv("FOLIVO_HOME");
        // A fatal failure in SetUp() keeps the test body from running, so no test works with an
        // unset home folder.
        ASSERT_NE(home, nullptr);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
        {
            // Names of parameterised or typed tests hold a "/", which would add a folder level and
            // shift what m_home.parent_path() means.
            if (c == '/')
                c = '_';
        }
        // A program folder whose path has blanks and Chinese in it, too.
        m_home = fs::path(home) / name / "程序 目录";
        // The folder above the program folder goes as well, since tests leave archives, scripts
        // and crafted files there. Some of them compare the full list of names in it, so leftovers
        // of an earlier run would make them fail.
        fs::remove_all(m_home.parent_path());
        fs::create_directories(m_home);
        // The program's own style sheet, which a save must add to the styles folder of the
        // project. The first test compares the staged styles/style.css with this file.
        WriteFile(m_home / "html" / "style.css", "body { font: 12pt; } /* 程序的样式 */\n");
    }

    std::wstring Home() const { return plat::FromFsPath(m_home); }
    fs::path CurrentData() const { return m_home / "current_data"; }
    fs::path Staging() const { return m_home / "fvb"; }

    // An open project: pages, pictures, a styles folder, help-import folders at
    // two levels, and a large page so that the archive has a body.
    void MakeProject(const std::string& marker)
    {
        // Writes over what is there and removes nothing. A test that needs a project without extra
        // pages from an earlier one must delete current_data first. The marker goes into a page
        // and a picture, so a test can tell which project it is looking at after a save or an
        // open.
        const fs::path cd = CurrentData();
        WriteFile(cd / "1.htm", "<p>第一章 " + marker + "</p>");
        WriteFile(cd / "2.htm", "<p>第二章</p>" + Noise(20000, 7));
        // The length is given because the literal holds a zero byte after "PNG"; built from the
        // pointer alone, the string would end there. The seven bytes are 0x89, P, N, G, 0, CR and
        // LF.
        WriteFile(cd / "images" / "1.png", std::string("\x89PNG\0\r\n", 7) + marker);
        WriteFile(cd / "styles" / "own.css", "p { color: red; }");
        WriteFile(cd / "chm_temp2" / "sub" / "x.htm", "<p>帮助</p>");
        WriteFile(cd / "deep" / "chm_temp9" / "y.htm", "<p>深处</p>");
        WriteFile(cd / "other" / "z.htm", "not staged");
        // Kept for the callbacks of Steps(), which run later, inside SaveProject(), and put the
        // same marker into the catalogue and the cover.
        m_marker = marker;
    }

    // The steps the engine passes: the catalogue XML and the pages with the cover.
    SaveSteps Steps()
    {
        // Each callback notes its name in m_calls, so tests can check which steps ran and in what
        // order. The callbacks hold `this` and read the marker when they are called, so they must
        // not outlive the fixture, and they see the project made last.
        SaveSteps steps;
        steps.saveEditedPage = [this] { m_calls.push_back("page"); };
        steps.saveCatalogueXml = [this]
        {
            m_calls.push_back("xml");
            WriteFile(Staging() / "dic_info.xml",
                      "<?xml version=\"1.0\"?><book_info name=\"书 " + m_marker + "\"/>");
            // A default error code means success. The page step below reports in another way: an
            // empty string is success, and any text is the message of a failure.
            return std::error_code();
        };
        steps.writeProjectPages = [this]
        {
            m_calls.push_back("pages");
            for (const auto& entry : fs::directory_iterator(CurrentData()))
            {
                // copy_file() without options throws when the target exists. The step therefore
                // relies on SaveProject() having cleared the pages of the last save from the
                // staging folder, which matters in tests that save several times. Pages in
                // subfolders are not taken: this loop looks at the top level alone.
                if (entry.is_regular_file() && entry.path().extension() == ".htm")
                    fs::copy_file(entry.path(), Staging() / entry.path().filename());
            }
            fs::copy(CurrentData() / "images", Staging() / "images",
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            WriteFile(Staging() / "cover.jpg", "cover " + m_marker);
            return std::wstring();
        };
        return steps;
    }

    // A saved project archive of the current project at `destination`.
    fs::path SaveTo(const fs::path& destination)
    {
        const ArchiveResult result = SaveProject(Home(), plat::FromFsPath(destination),
                                                 plat::FromFsPath(destination.filename()), Steps());
        // A failure is recorded but does not stop the caller, which gets the path back in either
        // case.
        EXPECT_TRUE(result.ok) << plat::WideToUtf8(result.message);
        return destination;
    }

    // No temporary file or folder of ours stays behind in `folder`.
    static void ExpectNoLeftovers(const fs::path& folder)
    {
        for (const std::string& name : Names(folder))
            EXPECT_EQ(name.rfind(".folivo-", 0), std::string::npos) << name;
    }

    // Opening `archive` fails, says why, and leaves the open project as it was.
    void ExpectRefused(const fs::path& archive, const wchar_t* messagePart = L"")
    {
        // Both pictures are taken before the call. The tree of current_data must match byte for
        // byte, while of the program folder just the names are compared, which is enough to reveal
        // a work folder left there or the open project moved aside.
        const Tree before = Snapshot(CurrentData());
        const std::vector<std::string> namesBefore = Names(m_home);
        const ArchiveResult result = OpenProject(Home(), plat::FromFsPath(archive));
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.message.empty());
        // An empty `messagePart` is found in any text, so with the default argument the check
        // above, that some message exists, is the one that counts.
        EXPECT_NE(result.message.find(messagePart), std::wstring::npos)
            << plat::WideToUtf8(result.message);
        EXPECT_EQ(Snapshot(CurrentData()), before);
        EXPECT_EQ(Names(m_home), namesBefore);
    }

    fs::path m_home;
    std::string m_marker;
    // Grows over all saves of one test and is not cleared in between, so the tests that compare it
    // do so with a single save or with none that got as far as a step.
    std::vector<std::string> m_calls;
};

} // namespace

TEST(ProjectArchiveName, ExtensionAfterTheFirstCharacter)
{
    struct Case
    {
        const wchar_t* name;
        bool ok;
    };
    // A dot counts from the second character on, and nothing need follow it: "a." passes with its
    // dot at index 1, while ".fvb" fails with its dot at index 0. The kind of extension is not
    // looked at.
    const Case cases[] = {
        {L"书.fvb", true}, {L"a.b.fvb", true}, {L"a.", true}, {L"my project.fvb", true},
        {L"abc", false},   {L".fvb", false},   {L"", false},  {L"我的书", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.name));
        EXPECT_EQ(HasArchiveExtension(c.name), c.ok);
    }
}

// One round trip in three stages: save and inspect the staging folder, open over a different
// project, then open again by an awkward path. The staged tree is the yardstick for both opens, so
// a file lost in packing or unpacking shows up without being named here.
TEST_F(ProjectArchiveTest, SavedProjectReopensIdenticalUnderAChineseNameWithBlanks)
{
    MakeProject("A");
    // A link named like a help-import folder leads outside the project.
    WriteFile(m_home.parent_path() / "outside" / "secret.htm", "not ours");
    fs::create_directory_symlink(m_home.parent_path() / "outside", CurrentData() / "chm_temp_link");
    const fs::path folder = m_home.parent_path() / "保存 位置";
    fs::create_directories(folder);
    const fs::path archive = SaveTo(folder / "我的 书 籍 (1).fvb");
    // Fixes the order in which SaveProject() runs the steps. It differs from the order in which
    // Steps() assigns them, so the result comes from the save itself.
    EXPECT_EQ((std::vector<std::string>{"page", "pages", "xml"}), m_calls);
    ASSERT_TRUE(fs::is_regular_file(archive));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"我的 书 籍 (1).fvb"});
    ExpectNoLeftovers(m_home);

    // What the staging folder holds: the styles folder merged with the program's
    // style sheet, the help-import folders by their own names, the pictures that
    // the page writer put there, nothing else of current_data.
    const Tree staged = Snapshot(Staging());
    EXPECT_EQ(staged.at("styles/style.css"), ReadFile(m_home / "html" / "style.css"));
    EXPECT_EQ(staged.at("styles/own.css"), "p { color: red; }");
    EXPECT_EQ(staged.at("chm_temp2/sub/x.htm"), "<p>帮助</p>");
    // The help-import folder was made as deep/chm_temp9 and is staged without its parent, so it
    // lies at the top level. The check below that "deep" is absent belongs to this: the folder was
    // lifted out, not copied along with its parent.
    EXPECT_EQ(staged.at("chm_temp9/y.htm"), "<p>深处</p>");
    EXPECT_EQ(staged.at("cover.jpg"), "cover A");
    EXPECT_EQ(staged.at("images/1.png"), ReadFile(CurrentData() / "images" / "1.png"));
    EXPECT_EQ(staged.count("other"), 0u);
    EXPECT_EQ(staged.count("deep"), 0u);
    // The linked folder matches the help-import name but must not be followed, or a file from
    // outside the project would be packed into the user's archive.
    EXPECT_EQ(staged.count("chm_temp_link/secret.htm"), 0u);

    // Another project is open when the saved one is opened again; none of its
    // pages stays, and the saved project comes back byte for byte.
    fs::remove_all(CurrentData());
    WriteFile(CurrentData() / "99.htm", "a page the saved catalogue does not name");
    const ArchiveResult opened = OpenProject(Home(), plat::FromFsPath(archive));
    ASSERT_TRUE(opened.ok) << plat::WideToUtf8(opened.message);
    // Comparing whole trees also proves that 99.htm is gone: opening replaces the project and does
    // not merge into it.
    EXPECT_EQ(Snapshot(CurrentData()), staged);
    ExpectNoLeftovers(m_home);

    // An archive path that begins with "-" and holds wildcards is still one file.
    const fs::path odd = folder / "-[x] *?.fvb";
    fs::copy_file(archive, odd);
    fs::remove_all(CurrentData());
    const ArchiveResult reopened = OpenProject(Home(), plat::FromFsPath(odd));
    ASSERT_TRUE(reopened.ok) << plat::WideToUtf8(reopened.message);
    EXPECT_EQ(Snapshot(CurrentData()), staged);
}

// The destination lies in the same folder as the staging folder and the open project, so clearing
// or swapping those must not take the new archive along. The cases build on each other: the
// project opened at the end of one is what the next one saves.
TEST_F(ProjectArchiveTest, SavingIntoTheProgramFolderKeepsTheArchive)
{
    MakeProject("B");
    struct Case
    {
        const char* name;
        std::wstring destination;
    };
    // The relative path must be resolved against the program folder, not the working directory of
    // the test, and a backslash must count as a separator. In each case the archive is expected
    // directly in m_home under the last part of the path.
    const Case cases[] = {
        {"full path", plat::FromFsPath(m_home / "工程 一.fvb")},
        {"path relative to the program folder", L"工程 二.fvb"},
        {"backslashes", plat::FromFsPath(m_home) + L"\\工程 三.fvb"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path expected = m_home / plat::ToFsPath(plat::FileName(c.destination));
        const ArchiveResult saved =
            SaveProject(Home(), c.destination, plat::FileName(c.destination), Steps());
        ASSERT_TRUE(saved.ok) << plat::WideToUtf8(saved.message);
        ASSERT_TRUE(fs::is_regular_file(expected));
        ExpectNoLeftovers(m_home);

        fs::remove_all(CurrentData());
        const ArchiveResult opened = OpenProject(Home(), c.destination);
        ASSERT_TRUE(opened.ok) << plat::WideToUtf8(opened.message);
        EXPECT_EQ(ReadFile(CurrentData() / "1.htm"), "<p>第一章 B</p>");
    }
}

// 7za's "a" command adds to an archive that already exists, so packing straight onto the old file
// would keep 77.htm alive or fail on a file that is no archive. The result must hold the new
// project alone.
TEST_F(ProjectArchiveTest, SavingOverAnOlderArchiveReplacesIt)
{
    const fs::path destination = m_home.parent_path() / "旧 工程.fvb";
    struct Case
    {
        const char* name;
        std::function<void()> makeOlder;
    };
    const Case cases[] = {
        {"an older project",
         [&]
         {
             MakeProject("old");
             WriteFile(CurrentData() / "77.htm", "only in the old project");
             SaveTo(destination);
             // MakeProject() deletes nothing, so without this 77.htm would still lie in
             // current_data when the new project is made.
             fs::remove_all(CurrentData());
         }},
        {"a file that is no archive", [&] { WriteFile(destination, Noise(5000, 3)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.makeOlder();
        MakeProject("new");
        SaveTo(destination);
        fs::remove_all(CurrentData());
        const ArchiveResult opened = OpenProject(Home(), plat::FromFsPath(destination));
        ASSERT_TRUE(opened.ok) << plat::WideToUtf8(opened.message);
        EXPECT_EQ(ReadFile(CurrentData() / "1.htm"), "<p>第一章 new</p>");
        EXPECT_FALSE(fs::exists(CurrentData() / "77.htm"));
        // The exact list shows that neither a backup of the old archive nor a temporary file stays
        // beside it.
        EXPECT_EQ(Names(m_home.parent_path()),
                  (std::vector<std::string>{"旧 工程.fvb", "程序 目录"}));
        fs::remove_all(CurrentData());
        fs::remove(destination);
    }
}

// This refusal is silent: `ok` is false and the message is empty, unlike other failed saves, which
// must explain themselves. It has to come before the first callback and before staging is cleared,
// which the empty m_calls and the unchanged stale.htm show.
TEST_F(ProjectArchiveTest, NameWithoutExtensionRefusesBeforeAnythingIsTouched)
{
    MakeProject("C");
    WriteFile(Staging() / "stale.htm", "from the last save");
    const Tree staged = Snapshot(Staging());
    for (const wchar_t* name : {L"abc", L".fvb", L""})
    {
        SCOPED_TRACE(plat::WideToUtf8(name));
        const std::wstring destination = Home() + L"/" + name;
        const ArchiveResult result = SaveProject(Home(), destination, name, Steps());
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.empty());
        EXPECT_TRUE(m_calls.empty());
        EXPECT_EQ(Snapshot(Staging()), staged);
    }
    EXPECT_EQ(Names(m_home), (std::vector<std::string>{"current_data", "fvb", "html"}));
}

TEST_F(ProjectArchiveTest, WithoutStagingTheStagingFolderIsPackedAsItIs)
{
    MakeProject("D");
    WriteFile(Staging() / "dic_info.xml", "<book_info name=\"上次\"/>");
    WriteFile(Staging() / "stale.htm", "from the last save");
    const Tree staged = Snapshot(Staging());

    SaveSteps steps = Steps();
    // Leaves out the collecting of files. The edited page is still saved, but the page and
    // catalogue callbacks do not run, and even stale.htm goes into the archive because staging is
    // not cleared.
    steps.stage = false;
    const fs::path archive = m_home / "d.fvb";
    const ArchiveResult saved = SaveProject(Home(), plat::FromFsPath(archive), L"d.fvb", steps);
    ASSERT_TRUE(saved.ok) << plat::WideToUtf8(saved.message);
    EXPECT_EQ(m_calls, std::vector<std::string>{"page"});
    EXPECT_EQ(Snapshot(Staging()), staged);

    ASSERT_TRUE(OpenProject(Home(), plat::FromFsPath(archive)).ok);
    Tree expected = staged;
    expected["images"] = "<folder>"; // an opened project always has its picture folder
    EXPECT_EQ(Snapshot(CurrentData()), expected);
}

// Every case must fail with a message and leave the older file as it was. The set-up function runs
// after the project and the older file are made, so it can still take something away, and it
// returns both the destination and the steps for the save.
TEST_F(ProjectArchiveTest, SaveFailuresAreReportedAndLeaveTheDestinationAlone)
{
    struct Case
    {
        const char* name;
        std::function<std::pair<std::wstring, SaveSteps>()> setUp;
    };
    const fs::path destination = m_home.parent_path() / "目标.fvb";
    const Case cases[] = {
        {"the destination's folder is missing",
         [&] {
             return std::pair{plat::FromFsPath(m_home.parent_path() / "无此目录" / "a.fvb"),
                              Steps()};
         }},
        {"the destination is a folder",
         [&]
         {
             fs::create_directories(m_home.parent_path() / "是目录.fvb");
             return std::pair{plat::FromFsPath(m_home.parent_path() / "是目录.fvb"), Steps()};
         }},
        {"the catalogue was not written",
         [&]
         {
             SaveSteps steps = Steps();
             // An empty callback is skipped, so no dic_info.xml reaches the staging folder, and an
             // archive without a catalogue must not be made.
             steps.saveCatalogueXml = nullptr;
             return std::pair{plat::FromFsPath(destination), steps};
         }},
        {"a page could not be staged",
         [&]
         {
             SaveSteps steps = Steps();
             steps.writeProjectPages = [] { return std::wstring(L"页面无法写入"); };
             return std::pair{plat::FromFsPath(destination), steps};
         }},
        {"a page written over the catalogue",
         [&]
         {
             SaveSteps steps = Steps();
             steps.saveCatalogueXml = nullptr;
             // Here dic_info.xml does exist in staging, but a page put it there. The save must
             // fail all the same, so the presence of the file is not enough to show that the
             // catalogue was written.
             steps.writeProjectPages = [this]
             {
                 WriteFile(Staging() / "dic_info.xml", "a page");
                 return std::wstring();
             };
             return std::pair{plat::FromFsPath(destination), steps};
         }},
        {"nothing staged and no staging folder",
         [&]
         {
             // With staging switched off nothing would create this folder again, so there is
             // nothing to pack.
             fs::remove_all(Staging());
             SaveSteps steps = Steps();
             steps.stage = false;
             return std::pair{plat::FromFsPath(destination), steps};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeProject("E");
        WriteFile(destination, "the user's older file");
        const auto [path, steps] = c.setUp();
        const ArchiveResult result = SaveProject(Home(), path, plat::FileName(path), steps);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.message.empty());
        EXPECT_EQ(ReadFile(destination), "the user's older file");
        ExpectNoLeftovers(m_home);
        ExpectNoLeftovers(m_home.parent_path());
    }
}

// The fake programs replace 7za for both directions, saving and opening. The good archive is made
// first with the real one, so a refused open comes from the archiver and not from a bad file.
TEST_F(ProjectArchiveTest, ArchiverMissingOrFailing)
{
    MakeProject("F");
    const fs::path good = SaveTo(m_home.parent_path() / "好.fvb");
    const fs::path destination = m_home.parent_path() / "目标.fvb";
    const fs::path bin = m_home.parent_path() / "bin";

    struct Case
    {
        const char* name;
        const char* script; // nullptr: no 7za at all
        const wchar_t* says;
        const wchar_t* saysOnOpen;
    };
    // The archive path is the sixth argument of a pack ("a -y -r -sccUTF-8 -- <archive> .").
    const Case cases[] = {
        {"missing", nullptr, L"找不到压缩程序 7za", L"找不到压缩程序 7za"},
        {"ends with an error", "echo 'ERROR: disk full'; exit 2", L"disk full", L"disk full"},
        {"killed", "kill -9 $$", L"信号 9", L"信号 9"},
        {"leaves half a file", "printf '7z' > \"$6\"; exit 2", L"返回值 2", L"返回值 2"},
        {"ends well but makes nothing", "exit 0", L"没有生成", L"损坏"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(bin);
        fs::create_directories(bin);
        if (c.script)
        {
            WriteFile(bin / "7za", std::string("#!/bin/sh\n") + c.script + "\n");
            fs::permissions(bin / "7za", fs::perms::owner_all);
        }
        WriteFile(destination, "the user's older file");
        const Tree project = Snapshot(CurrentData());
        {
            // $PATH holds this one folder, so the case without a script finds no 7za at all. The
            // scripts get by with commands built into the shell, such as echo, printf and kill,
            // because /bin and /usr/bin are out of reach.
            const CPathOverride path(bin.native());
            const ArchiveResult saved =
                SaveProject(Home(), plat::FromFsPath(destination), L"目标.fvb", Steps());
            EXPECT_FALSE(saved.ok);
            EXPECT_NE(saved.message.find(c.says), std::wstring::npos)
                << plat::WideToUtf8(saved.message);
            EXPECT_EQ(ReadFile(destination), "the user's older file");
            ExpectNoLeftovers(m_home);
            ExpectNoLeftovers(m_home.parent_path());

            ExpectRefused(good, c.saysOnOpen);
        }
        EXPECT_EQ(Snapshot(CurrentData()), project);
    }
}

// A wrapper that does nothing but exec another program can be skipped by starting that program
// directly. This holds for exactly two lines, a "#!" line and an exec of an absolute path with
// "$@"; for anything else the answer is plain "7za", which runs the script as it stands.
TEST(ArchiverProgram, APlainWrapperScriptIsPassedOver)
{
    const char* home = std::getenv("FOLIVO_HOME");
    ASSERT_NE(home, nullptr);
    const fs::path bin = fs::path(home) / "ArchiverProgram" / "bin";
    fs::remove_all(bin.parent_path());
    fs::create_directories(bin);
    // The blank matters: unquoted in an exec line, the shell would split this path into two words,
    // so the script would not start this file although it exists.
    const fs::path real = bin / "real 7za";
    const fs::path plain = bin / "real7za";
    for (const fs::path& program : {real, plain})
    {
        WriteFile(program, "#!/bin/sh\nexit 0\n");
        fs::permissions(program, fs::perms::owner_all);
    }
    struct Case
    {
        const char* name;
        std::string script;
        std::string started;
    };
    const Case cases[] = {
        {"a wrapper", "#! /bin/sh\nexec " + plain.native() + " \"$@\"\n", plain.native()},
        {"no last line end", "#!/bin/sh\nexec " + plain.native() + " \"$@\"", plain.native()},
        {"a program that is not there", "#!/bin/sh\nexec /nowhere/7za \"$@\"\n", "7za"},
        {"a path the shell would split", "#!/bin/sh\nexec " + real.native() + " \"$@\"\n", "7za"},
        {"more than the exec", "#!/bin/sh\necho hi\nexec " + plain.native() + " \"$@\"\n", "7za"},
        {"other arguments", "#!/bin/sh\nexec " + plain.native() + " a \"$@\"\n", "7za"},
        {"a relative path", "#!/bin/sh\nexec real7za \"$@\"\n", "7za"},
        {"no #! line", "exec " + plain.native() + " \"$@\"\n", "7za"},
    };
    const CPathOverride path(bin.native());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile(bin / "7za", c.script);
        fs::permissions(bin / "7za", fs::perms::owner_all);
        EXPECT_EQ(ArchiverProgram(), c.started);
    }
    fs::remove(bin / "7za");
    EXPECT_EQ(ArchiverProgram(), "7za") << "none found: looked up as usual";
}

TEST(ArchiverProgram, SevenZipListsWithHugePagesAndPacksWithTheCallersEnvironment)
{
    const fs::path bin = testfolder::FreshTestDir() / "bin";
    fs::create_directories(bin);
    const fs::path seen = bin.parent_path() / "seen";
    // "${NAME-unset}" without a colon gives "unset" just for a variable that does not exist. One
    // that is set but empty gives an empty text, which lets the test tell the first two cases
    // apart.
    WriteFile(bin / "7za", "#!/bin/sh\nprintf '%s' \"${GLIBC_TUNABLES-unset}\" > '" + seen.native() +
                               "'\n");
    fs::permissions(bin / "7za", fs::perms::owner_all);
    const char* before = std::getenv("GLIBC_TUNABLES");
    // Copied because the setenv() calls below may overwrite the text behind `before`. Afterwards
    // that pointer serves merely to tell whether the variable was set at all.
    const std::string kept = before ? before : "";
    struct Case
    {
        const char* caller; // nullptr: not set
        const char* listing;
        const char* packing;
    };
    // When listing, the huge-page setting is appended after a ":" to what the caller has, as in
    // "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1", or stands alone when there is nothing. A
    // caller who already sets hugetlb keeps that value. Packing passes the variable on untouched,
    // unset included.
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1", "unset"},
        {"", "glibc.malloc.hugetlb=1", ""},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1",
         "glibc.malloc.arena_max=2"},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"}, // the caller's own choice
    };
    {
        const CPathOverride path(bin.native());
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.caller ? c.caller : "unset");
            if (c.caller)
                ::setenv("GLIBC_TUNABLES", c.caller, 1);
            else
                ::unsetenv("GLIBC_TUNABLES");
            fs::remove(seen);
            std::vector<ListedEntry> entries;
            // Neither result is looked at: the fake program lists and packs nothing, and what
            // counts is the environment it wrote down.
            ListArchive(ArchiverProgram(), bin.parent_path() / "x.7z", bin.parent_path(), &entries);
            EXPECT_EQ(ReadFile(seen), c.listing);
            fs::remove(seen);
            PackZip(bin.parent_path() / "x.zip", bin, {}, nullptr);
            EXPECT_EQ(ReadFile(seen), c.packing);
        }
    }
    if (before)
        ::setenv("GLIBC_TUNABLES", kept.c_str(), 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
}

TEST_F(ProjectArchiveTest, CorruptArchivesAreRefusedAndTheOpenProjectStays)
{
    MakeProject("G");
    const fs::path good = SaveTo(m_home.parent_path() / "好.fvb");
    const std::string bytes = ReadFile(good);
    // Makes certain that the offsets damaged below lie well inside the packed data; the 20000
    // noise bytes of 2.htm guarantee a body of that size.
    ASSERT_GT(bytes.size(), 20000u);
    std::string damaged = bytes;
    // A 7z file starts with a 32-byte header, then come the packed data, and the list of files
    // stands at the end. Flipping every bit of bytes 200 to 239 thus harms the data and leaves the
    // list readable, so the fault shows only on unpacking. Cutting off the end, even by one byte,
    // harms the list itself.
    for (size_t i = 200; i < 240; ++i)
        damaged[i] = static_cast<char>(~damaged[i]);

    struct Case
    {
        const char* name;
        std::string content;
        const wchar_t* says;
    };
    const Case cases[] = {
        {"random bytes", Noise(3000, 11), L"损坏"},
        {"empty file", "", L"损坏"},
        {"cut in half", bytes.substr(0, bytes.size() / 2), L"损坏"},
        {"without its last byte", bytes.substr(0, bytes.size() - 1), L"损坏"},
        {"damaged body (lists, does not unpack)", damaged, L"解压"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path bad = m_home.parent_path() / "坏 工程.fvb";
        WriteFile(bad, c.content);
        ExpectRefused(bad, c.says);
    }
    SCOPED_TRACE("missing file");
    ExpectRefused(m_home.parent_path() / "无此文件.fvb", L"不存在");
}

TEST_F(ProjectArchiveTest, HostileArchivesAreRefusedAndTheOpenProjectStays)
{
    MakeProject("H");
    const fs::path craft = m_home.parent_path() / "craft";
    const fs::path outside = m_home.parent_path() / "outside.txt";

    // A zip archive of `dir` whose entry `from` is renamed to `to` (same length)
    // in its local and central headers; zip keeps no checksum over names.
    auto renamedZip = [&](const fs::path& dir, const std::string& from, const std::string& to)
    {
        // The headers store the length of the name and the offsets of what follows, so a longer or
        // shorter name would break the archive and it would be refused as damaged, not for its
        // path.
        EXPECT_EQ(from.size(), to.size());
        const fs::path zip = craft / (dir.filename().native() + ".zip");
        Run7za({"a", "-tzip", "--", zip.native(), from}, dir);
        std::string data = ReadFile(zip);
        int renamed = 0;
        for (size_t at = data.find(from); at != std::string::npos; at = data.find(from, at))
        {
            data.replace(at, from.size(), to);
            ++renamed;
        }
        // Once in the local header and once in the central directory. Another count would mean
        // that the name also turned up elsewhere, or that one header still carries the harmless
        // name.
        EXPECT_EQ(renamed, 2);
        const fs::path fvb = craft / (dir.filename().native() + ".fvb");
        WriteFile(fvb, data);
        return fvb;
    };

    struct Case
    {
        const char* name;
        std::function<fs::path(const fs::path& dir)> make; // `dir` holds dic_info.xml
    };
    const Case cases[] = {
        {"symbolic link to a file outside",
         [&](const fs::path& dir)
         {
             // The target does not exist, so the link dangles. With -snl 7za stores the link
             // itself rather than trying to read what it points to.
             fs::create_symlink(outside, dir / "1.htm");
             Run7za({"a", "-snl", "--", (craft / "link.fvb").native(), "."}, dir);
             return craft / "link.fvb";
         }},
        {"symbolic link to a folder inside",
         [&](const fs::path& dir)
         {
             fs::create_directories(dir / "real");
             // Even a link that stays inside the project is refused, so the rule is about links as
             // such and not about where they lead.
             fs::create_directory_symlink("real", dir / "images");
             Run7za({"a", "-snl", "--", (craft / "dirlink.fvb").native(), "."}, dir);
             return craft / "dirlink.fvb";
         }},
        {"absolute path",
         [&](const fs::path& dir)
         {
             WriteFile(dir / "abs.htm", "absolute");
             // Without -spf 7za would drop the leading part of the path and store an ordinary
             // relative name.
             Run7za({"a", "-spf", "--", (craft / "abs.fvb").native(), (dir / "abs.htm").native(),
                     (dir / "dic_info.xml").native()},
                    dir);
             return craft / "abs.fvb";
         }},
        {"leading ..",
         [&](const fs::path& dir)
         {
             WriteFile(dir / "XX" / "outside.txt", "escaped");
             return renamedZip(dir, "XX/outside.txt", "../outside.txt");
         }},
        {".. in the middle",
         [&](const fs::path& dir)
         {
             // The new name goes down one folder and up two, so it ends one level above the target
             // although it does not begin with "..". A check of the first part alone would miss
             // it.
             WriteFile(dir / "ok" / "ab" / "cd" / "outside.txt", "escaped");
             return renamedZip(dir, "ok/ab/cd/outside.txt", "ok/../../outside.txt");
         }},
        {".. with backslashes",
         [&](const fs::path& dir)
         {
             WriteFile(dir / "ab_outside.txt", "escaped");
             return renamedZip(dir, "ab_outside.txt", "..\\outside.txt");
         }},
        {"hard link in a tar archive",
         [&](const fs::path& dir)
         {
             // Both names belong to one file, and -snh makes 7za store the second as a link to the
             // first instead of as a second copy.
             fs::create_hard_link(dir / "dic_info.xml", dir / "2.htm");
             Run7za({"a", "-ttar", "-snh", "--", (craft / "hard.fvb").native(), "dic_info.xml",
                     "2.htm"},
                    dir);
             return craft / "hard.fvb";
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The project folder has the same name in each case, and renamedZip() names its zip after
        // it. An archive left from the case before would be added to, and its links and files
        // would blur which entry causes the refusal.
        fs::remove_all(craft);
        const fs::path dir = craft / "project";
        WriteFile(dir / "dic_info.xml", "<book_info/>");
        const fs::path archive = c.make(dir);
        // The helpers report failures without ending this test. Going on with a badly made archive
        // could pass for the wrong reason.
        if (HasFailure())
            return;
        ExpectRefused(archive, L"拒绝");
        // The status of the name itself is asked, so a dangling link in that place would also
        // count as something written outside.
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
    }
}

// The archive is to appear inside the very folder that is being packed. It must reach that place
// only after packing, or the archive would hold a half-written copy of itself; the reopened
// project shows that no such entry got in.
TEST_F(ProjectArchiveTest, SavingIntoTheStagingFolderPacksNoTemporaryFile)
{
    MakeProject("I");
    const fs::path destination = Staging() / "内部.fvb";
    const ArchiveResult saved =
        SaveProject(Home(), plat::FromFsPath(destination), L"内部.fvb", Steps());
    ASSERT_TRUE(saved.ok) << plat::WideToUtf8(saved.message);
    ASSERT_TRUE(fs::is_regular_file(destination));
    ExpectNoLeftovers(m_home);
    ExpectNoLeftovers(Staging());

    fs::remove_all(CurrentData());
    ASSERT_TRUE(OpenProject(Home(), plat::FromFsPath(destination)).ok);
    EXPECT_EQ(ReadFile(CurrentData() / "1.htm"), "<p>第一章 I</p>");
    ExpectNoLeftovers(CurrentData());
    EXPECT_FALSE(fs::exists(CurrentData() / "内部.fvb"));
}

// What 7za makes is checked against the listing (here read from the 7z
// header; the fake 7za's own listing serves archives of other formats): an
// archiver that unpacks more than was listed (a format quirk, a name it
// rewrites, a header it reads otherwise) is caught afterwards.
TEST_F(ProjectArchiveTest, UnpackingMoreThanTheListingNamedIsRefused)
{
    MakeProject("J");
    const fs::path archive = SaveTo(m_home.parent_path() / "j.fvb");
    const fs::path bin = m_home.parent_path() / "bin";

    struct Case
    {
        const char* name;
        const char* extra; // shell text run after the listed file is made in "$t"
        bool refused;
    };
    // In the first case the fake makes a single one of the files that the saved project holds, and
    // the project still opens: this check is for what goes beyond the list. The last case keeps
    // the listed name and differs in size alone, 3000000 bytes against a short catalogue.
    const Case cases[] = {
        {"as listed", ":", false},
        {"a file the listing did not name", "echo x > \"$t/extra.htm\"", true},
        {"a folder the listing did not name", "mkdir \"$t/extra\"", true},
        {"a link instead of the listed file",
         "rm \"$t/dic_info.xml\"; ln -s /etc/passwd \"$t/dic_info.xml\"", true},
        {"a pipe", "mkfifo \"$t/dic_info.pipe\"", true},
        {"a file beside the target folder", "echo x > \"$t/../beside.txt\"", true},
        {"a file beside the archive", "echo x > \"$t/../../beside.txt\"", true},
        {"more bytes than were listed", "head -c 3000000 /dev/zero > \"$t/dic_info.xml\"", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(bin);
        // The fake answers "l" with a listing of one file and "x" by making that file, then
        // running the extra text of the case; other commands end with 2. The fourth argument of an
        // unpack is "-o" joined to the target folder, so "${4#-o}" strips the first two
        // characters. printf needs its "--" because the text begins with dashes.
        WriteFile(bin / "7za",
                  std::string("#!/bin/sh\n"
                              "case \"$1\" in\n"
                              "l) printf -- '----------\\nPath = dic_info.xml\\n"
                              "Attributes = A -rw-r--r--\\n\\n'; exit 0;;\n"
                              "x) t=\"${4#-o}\"; mkdir -p \"$t\"; echo '<book_info/>' > "
                              "\"$t/dic_info.xml\"; ") +
                      c.extra + "; exit 0;;\nesac\nexit 2\n");
        fs::permissions(bin / "7za", fs::perms::owner_all);
        // The ordinary folders follow the fake one because the scripts use mkdir, rm, ln, mkfifo
        // and head. The fake 7za is still found first.
        const CPathOverride path(bin.native() + ":/usr/bin:/bin");
        if (c.refused)
        {
            ExpectRefused(archive, L"清单以外");
        }
        else
        {
            const ArchiveResult opened = OpenProject(Home(), plat::FromFsPath(archive));
            ASSERT_TRUE(opened.ok) << plat::WideToUtf8(opened.message);
            // The line end comes from echo in the fake, and the pictures folder is added by the
            // opening itself.
            EXPECT_EQ(Snapshot(CurrentData()),
                      (Tree{{"dic_info.xml", "<book_info/>\n"}, {"images", "<folder>"}}));
            ExpectNoLeftovers(m_home);
        }
    }
}

TEST_F(ProjectArchiveTest, LimitsAndTheCatalogueCheckDecideBeforeTheSwap)
{
    MakeProject("L");
    const fs::path archive = SaveTo(m_home.parent_path() / "l.fvb");
    // Another marker makes the open project differ from the archive, so a swap that happened in
    // spite of the refusal would show in the comparison.
    MakeProject("now open");
    const Tree before = Snapshot(CurrentData());
    struct Case
    {
        const char* name;
        OpenSteps steps;
        const wchar_t* message;
    };
    OpenSteps fewFiles;
    fewFiles.limits.maxEntries = 3;
    OpenSteps fewBytes;
    // The page 2.htm alone holds more than 20000 bytes. The message expected below still speaks of
    // 1 MB, so a limit under one megabyte is rounded up rather than shown as 0.
    fewBytes.limits.maxBytes = 1000;
    OpenSteps noRoomLeft;
    // 2^63 - 1 bytes, more than a disk has free. Being half the 64-bit range, it leaves room to
    // add the size of the project without wrapping round to a small number.
    noRoomLeft.limits.spaceMargin = ~0ULL / 2;
    OpenSteps checked;
    // Refuses when the catalogue is present, which is the reverse of a real check. It thereby
    // proves that the callback gets the already unpacked folder; with an empty one it would return
    // nothing and the open would succeed. A returned text stops the open and becomes its message.
    checked.checkProject = [](const fs::path& folder) -> std::optional<std::wstring>
    {
        if (fs::exists(folder / "dic_info.xml"))
            return L"目录不对。";
        return std::nullopt;
    };
    const Case cases[] = {
        {"too many files", fewFiles, L"个文件，超过上限 3 个"},
        {"too many bytes", fewBytes, L"超过上限 1 MB"},
        {"the disk would keep less than its margin", noRoomLeft, L"磁盘空间不足"},
        {"the engine's check", checked, L"目录不对。"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ArchiveResult result = OpenProject(Home(), plat::FromFsPath(archive), c.steps);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find(c.message), std::wstring::npos)
            << plat::WideToUtf8(result.message);
        EXPECT_EQ(Snapshot(CurrentData()), before);
        ExpectNoLeftovers(m_home);
    }
}

// A small archive that unpacks to far more than a book's pages ever pack into
// is refused before anything is unpacked; under the floor it opens.
TEST_F(ProjectArchiveTest, AnArchiveThatUnpacksFarBeyondItsSizeIsRefused)
{
    MakeProject("bomb");
    // 8388608 zero bytes pack down to almost nothing. With the archive under 200000 bytes, as
    // asserted below, it unpacks to more than 41 times its size.
    WriteFile(CurrentData() / "3.htm", std::string(8 << 20, '\0'));
    const fs::path archive = SaveTo(m_home.parent_path() / "bomb.fvb");
    ASSERT_LT(fs::file_size(archive), 200000u);
    MakeProject("now open");
    const Tree before = Snapshot(CurrentData());
    OpenSteps steps;
    // One megabyte, well below the 8 MB page, so the ratio is judged. The second open uses the
    // default limits and succeeds, which shows that small projects are not refused for packing
    // well.
    steps.limits.ratioFloor = 1 << 20;
    const ArchiveResult refused = OpenProject(Home(), plat::FromFsPath(archive), steps);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.message.find(L"压缩比过大"), std::wstring::npos)
        << plat::WideToUtf8(refused.message);
    EXPECT_EQ(Snapshot(CurrentData()), before);
    ExpectNoLeftovers(m_home);

    const ArchiveResult opened = OpenProject(Home(), plat::FromFsPath(archive));
    EXPECT_TRUE(opened.ok) << plat::WideToUtf8(opened.message);
    EXPECT_EQ(fs::file_size(CurrentData() / "3.htm"), 8u << 20);
}

// A save killed with -9 must leave nothing beside the user's books: the
// archive is built in the program folder (7za sees no file of ours in the
// save folder while it packs), and what a save kept on another disk is named
// in its build folder, which the next start removes.
TEST_F(ProjectArchiveTest, ASaveKeepsItsWorkFilesWhereTheNextStartCleansThem)
{
    MakeProject("K");
    const fs::path books = m_home.parent_path() / "books";
    fs::create_directories(books);
    const fs::path bin = m_home.parent_path() / "bin";
    const fs::path seen = m_home.parent_path() / "seen.txt";
    // Notes what lies in the save folder at the moment of packing, hidden names included, then
    // hands over to the real 7za with the same arguments. The ls line also makes this more than a
    // plain wrapper, so ArchiverProgram() does not pass it over.
    WriteFile(bin / "7za", "#!/bin/sh\nls -A '" + books.native() + "' > '" + seen.native() +
                               "'\nexec /usr/bin/7za \"$@\"\n");
    fs::permissions(bin / "7za", fs::perms::owner_all);
    {
        const CPathOverride path(bin.native() + ":/usr/bin:/bin");
        SaveTo(books / "k.fvb");
    }
    EXPECT_EQ(ReadFile(seen), "");
    EXPECT_EQ(Names(books), std::vector<std::string>{"k.fvb"});

    // What a save killed while copying to another disk leaves.
    const fs::path build = m_home / ".folivo-save-Ab12Cd";
    const fs::path copy = books / ".folivo-save-Xy34Zw";
    const fs::path notOurs = books / "my book.fvb";
    WriteFile(copy, "half an archive");
    WriteFile(notOurs, "a book");
    WriteFile(build / "elsewhere", copy.native());
    const fs::path other = m_home / ".folivo-save-Other1";
    // This record names a file without the ".folivo-" prefix. The build folder must go, but the
    // book it points to must stay, so a wrong or altered record cannot cost the user a file.
    WriteFile(other / "elsewhere", notOurs.native());
    RecoverProjectFolder(Home());
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(build));
    EXPECT_FALSE(fs::exists(other));
    EXPECT_TRUE(fs::exists(notOurs)) << "a record names only files of our own";
    EXPECT_TRUE(fs::exists(books / "k.fvb"));
}

TEST_F(ProjectArchiveTest, TheInPlaceListNamesEveryPageALine)
{
    // A list far longer than the piece it is written in, a short one, and
    // none (no list at all).
    const fs::path list = m_home / "fvb.list";
    // The counts run downwards on purpose: two pages must replace the list of 3000 without leaving
    // its tail, and zero pages must remove the file the round before wrote. The long list has at
    // least 81000 bytes, since each line takes 27 or more even without the folder.
    for (size_t count : {size_t{3000}, size_t{2}, size_t{0}})
    {
        SCOPED_TRACE(count);
        std::vector<std::string> pages;
        std::string expected;
        for (size_t i = 0; i < count; ++i)
        {
            pages.push_back(CurrentData() / ("第" + std::to_string(i) + "页 of a long name.htm"));
            expected += pages.back() + "\n";
        }
        // The result converts to true on an error, so false means that the list was written or,
        // for no pages, taken away.
        ASSERT_FALSE(SetPagesInPlace(Home(), pages));
        EXPECT_EQ(fs::exists(list), count > 0);
        EXPECT_TRUE(count == 0 || ReadFile(list) == expected);
    }
}
