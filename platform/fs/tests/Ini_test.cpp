/*
 * Tests reading and writing single values in INI files, mostly by comparing exact bytes on disk
 * after a write. Lookups go through Get, whose default text tells a missing key from an empty one.
 * Tests that change a file do so in a TempFolder, with fixtures copied there first; the exception
 * is the one on relative names, which has to use the real program folder and cleans up by hand.
 * Besides lookup rules and encodings, the tests cover what a write must leave alone: other lines,
 * permissions, links, and the work of other threads.
 */
#include "platform/fs/Ini.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WithoutFileOverride.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using testfolder::TempFolder;

namespace fs = std::filesystem;

namespace
{

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    // The unnamed stream closes at the end of the statement, so the bytes are on file before the
    // code under test opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

fs::path TestData(const char* name)
{
    const char* dir = std::getenv("FOLIVO_TESTDATA");
    // Without the variable the path is relative, so the tests must then be started from the folder
    // that holds platform/.
    return fs::path(dir ? dir : "platform/fs/tests/testdata") / "ini" / name;
}

// The default is a text that no test file holds as a value, so getting it back means that the key
// was not found. An empty result means the key is there without a value.
std::wstring Get(const fs::path& file, const wchar_t* section, const wchar_t* key,
                 const wchar_t* defaultValue = L"<default>", size_t cap = 2000)
{
    return plat::GetProfileString(section, key, defaultValue, cap, file);
}

TEST(IniTest, ReadsEveryEncodingWeMeet)
{
    // The same settings in different encodings; the last file mixes two of them, so one guess for
    // the whole file would not decode it.
    const char* files[] = {"utf8.ini", "utf8-bom-crlf.ini", "utf16le-bom.ini", "gbk.ini",
                           "mixed-gbk-utf8.ini"};
    for (const char* name : files)
    {
        SCOPED_TRACE(name);
        fs::path file = TestData(name);
        // A missing fixture would otherwise look like a decoding fault, because reading a file
        // that is not there just gives the default.
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_EQ(Get(file, L"setting", L"Lang"), L"cn-gb");
        EXPECT_EQ(Get(file, L"setting", L"savepath"), L"/home/张三/书籍");
        EXPECT_EQ(Get(file, L"setting", L"blog_name"), L"我的博客");
        EXPECT_EQ(Get(file, L"setting", L"email"), L"<default>");
    }
}

TEST(IniTest, LookupRules)
{
    TempFolder temp;
    const fs::path file = temp / "rules.ini";
    // Each line sets up one rule: a key before any section, comments, blanks around names and
    // values, a value with more equals signs, a repeated key, a line without an equals sign, and a
    // section name that comes back later in another case.
    WriteFile(file, "orphan=before any section\n"
                    "; comment=not a key\n"
                    "[Setting]\n"
                    "Lang=cn-gb\n"
                    "  spaced key  =  spaced value  \n"
                    "empty=\n"
                    "equals=a=b=c\n"
                    "dup=first\n"
                    "dup=second\n"
                    "no equals sign\n"
                    ";commented=1\n"
                    "[ other ]\n"
                    "Lang=en\n"
                    "[setting]\n"
                    "late=in a second section of the same name\n");
    struct Case
    {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* expected;
    };
    // Names match whatever their case or outer blanks, and a line is split at its first equals
    // sign, so "equals=a=b=c" gives "a=b=c". The first match wins for keys and for sections: "dup"
    // gives "first", and "late" is not found because the search does not go on into the second
    // [setting].
    const Case cases[] = {
        {L"setting", L"Lang", L"cn-gb"},
        {L"SETTING", L"lang", L"cn-gb"},
        {L" setting ", L" LANG ", L"cn-gb"},
        {L"setting", L"spaced key", L"spaced value"},
        {L"setting", L"empty", L""},
        {L"setting", L"equals", L"a=b=c"},
        {L"setting", L"dup", L"first"},
        {L"setting", L"no equals sign", L"<default>"},
        {L"setting", L";commented", L"<default>"},
        {L"setting", L"commented", L"<default>"},
        {L"setting", L"late", L"<default>"},
        {L"setting", L"orphan", L"<default>"},
        {L"setting", L"missing", L"<default>"},
        {L"other", L"Lang", L"en"},
        {L"missing", L"Lang", L"<default>"},
        {L"", L"orphan", L"<default>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(std::wstring(c.section) + L"/" + c.key));
        EXPECT_EQ(Get(file, c.section, c.key), c.expected);
    }
}

TEST(IniTest, MissingOrUnusableFilesGiveTheDefault)
{
    TempFolder temp;
    fs::create_directories(temp / "a-folder.ini");
    WriteFile(temp / "empty.ini", "");
    // The length is given because the text starts with a NUL: built from the pointer alone, the
    // string would be empty and the case would repeat empty.ini. The 16 bytes run up to and
    // including the last line break.
    WriteFile(temp / "binary.ini", std::string("\0\xFF\x01[setting\0]\n=\n", 16));
    for (const char* name : {"no-such.ini", "a-folder.ini", "empty.ini", "binary.ini"})
    {
        SCOPED_TRACE(name);
        // Two different defaults show that the caller's own text comes back, not some fixed value.
        EXPECT_EQ(Get(temp / name, L"setting", L"Lang", L""), L"");
        EXPECT_EQ(Get(temp / name, L"setting", L"Lang", L"cn-gb"), L"cn-gb");
    }
}

TEST(IniTest, TheCapCutsValueAndDefaultToOneLessThanIt)
{
    TempFolder temp;
    const fs::path file = temp / "cap.ini";
    // The character takes three bytes in UTF-8, so the value is 7500 bytes on disk. Getting 1999
    // characters for a cap of 2000 shows that the cap counts wide characters, not bytes.
    const std::wstring longValue(2500, L'书');
    WriteFile(file, "[setting]\nshort=abcdef\nlong=" + plat::WideToUtf8(longValue) + "\n");
    struct Case
    {
        const wchar_t* key;
        size_t cap;
        std::wstring expected;
    };
    // The cap counts a terminator as a C buffer would: "abcdef" has six characters, so a cap of 6
    // gives "abcde" and only 7 gives it whole. Caps of 0 and 1 both give an empty text; 0 must not
    // wrap round when one is taken off.
    const Case cases[] = {
        {L"short", 0, L""},
        {L"short", 1, L""},
        {L"short", 4, L"abc"},
        {L"short", 6, L"abcde"},
        {L"short", 7, L"abcdef"},
        {L"short", 100, L"abcdef"},
        {L"long", 2000, std::wstring(1999, L'书')},
        {L"missing", 3, L"xy"}, // the default "xyz" is cut too
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << plat::WideToUtf8(c.key) << " cap " << c.cap);
        EXPECT_EQ(plat::GetProfileString(L"setting", c.key, L"xyz", c.cap, file), c.expected);
    }
}

TEST(IniTest, WriteCreatesTheFileAndReadsBack)
{
    TempFolder temp;
    const fs::path file = temp / "information.ini";
    ASSERT_TRUE(plat::WriteProfileString(L"setting", L"savepath", L"/home/张三/书籍", file));
    ASSERT_TRUE(plat::WriteProfileString(L"setting", L"Lang", L"cn-gb", file));
    // Compared byte for byte: the text is UTF-8 without a mark, lines end in a bare line feed, and
    // the second write joins the section made by the first instead of starting another.
    EXPECT_EQ(ReadFile(file), "[setting]\nsavepath=/home/\xE5\xBC\xA0\xE4\xB8\x89/"
                              "\xE4\xB9\xA6\xE7\xB1\x8D\nLang=cn-gb\n");
    EXPECT_EQ(Get(file, L"setting", L"savepath"), L"/home/张三/书籍");
    EXPECT_EQ(Get(file, L"setting", L"Lang"), L"cn-gb");
}

TEST(IniTest, WriteChangesOnlyItsKey)
{
    struct Case
    {
        const char* name;
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
        std::string expected;
    };
    // The blanks in "Lang = cn-gb" and the blank line and comment before [OPTIONS] are there to
    // show whether a write tidies up lines that it was not asked to change.
    const std::string original = "; my settings\n"
                                 "[setting]\n"
                                 "Lang = cn-gb\n"
                                 "email=a@b.c\n"
                                 "\n"
                                 "; next part\n"
                                 "[OPTIONS]\n"
                                 "Title=old\n";
    // A replaced line is written anew in the caller's spelling, so "Lang = cn-gb" becomes
    // "lang=en", while a section keeps the spelling it has in the file. A new key goes right after
    // the last line with content, ahead of the blank line. Each line break character in a value
    // becomes one blank: the CR LF after "x" gives two, the later LF one.
    const Case cases[] = {
        {"replace a value, other spelling of the key", L"SETTING", L"lang", L"en",
         "; my settings\n[setting]\nlang=en\nemail=a@b.c\n\n; next part\n[OPTIONS]\nTitle=old\n"},
        {"empty a value", L"setting", L"email", L"",
         "; my settings\n[setting]\nLang = cn-gb\nemail=\n\n; next part\n[OPTIONS]\nTitle=old\n"},
        {"new key after the section's last line", L"setting", L"rm_ad", L"1",
         "; my settings\n[setting]\nLang = cn-gb\nemail=a@b.c\nrm_ad=1\n\n; next part\n"
         "[OPTIONS]\nTitle=old\n"},
        {"new key in the last section", L"OPTIONS", L"Auto Index", L"Yes",
         "; my settings\n[setting]\nLang = cn-gb\nemail=a@b.c\n\n; next part\n[OPTIONS]\n"
         "Title=old\nAuto Index=Yes\n"},
        {"new section at the end", L"other", L"k", L"v",
         "; my settings\n[setting]\nLang = cn-gb\nemail=a@b.c\n\n; next part\n[OPTIONS]\n"
         "Title=old\n[other]\nk=v\n"},
        {"a line break in the value cannot start a section", L"setting", L"email",
         L"x\r\n[setting]\npassword=1",
         "; my settings\n[setting]\nLang = cn-gb\n"
         "email=x  [setting] password=1\n\n; next part\n"
         "[OPTIONS]\nTitle=old\n"},
    };
    TempFolder temp;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path file = temp / "settings.ini";
        // Every case starts from the original text, so none sees another's change. The check after
        // the loop reads what the last case left, so the line break case has to stay last.
        WriteFile(file, original);
        ASSERT_TRUE(plat::WriteProfileString(c.section, c.key, c.value, file));
        EXPECT_EQ(ReadFile(file), c.expected);
    }
    // And the injected text did not become a key.
    EXPECT_EQ(Get(temp / "settings.ini", L"setting", L"password"), L"<default>");
}

TEST(IniTest, WriteKeepsMarkAndLineEndsAndRewritesOtherEncodingsAsUtf8)
{
    struct Case
    {
        const char* fixture;
        std::string expectedStart; // what the rewritten file begins with
        const char* lineEnd;
    };
    // The UTF-8 mark is kept where there was one, but the UTF-16 file comes out as UTF-8 without a
    // mark. Its CR LF line ends stay.
    const Case cases[] = {
        {"utf8.ini", "; settings", "\n"},
        {"utf8-bom-crlf.ini", "\xEF\xBB\xBF; settings", "\r\n"},
        {"utf16le-bom.ini", "; settings", "\r\n"},
        {"gbk.ini", "; settings", "\n"},
        {"mixed-gbk-utf8.ini", "; settings", "\n"},
    };
    TempFolder temp;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        const fs::path file = temp / c.fixture;
        fs::copy_file(TestData(c.fixture), file);
        ASSERT_TRUE(plat::WriteProfileString(L"setting", L"email", L"用户@例子.cn", file));

        const std::string bytes = ReadFile(file);
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(bytes.rfind(c.expectedStart, 0), 0u);
        // The line end directly follows the value, so a file expected to use a bare LF fails if
        // its lines now end in CR LF.
        EXPECT_NE(bytes.find(std::string("Lang=cn-gb") + c.lineEnd), std::string::npos);
        EXPECT_NE(bytes.find("savepath=/home/\xE5\xBC\xA0\xE4\xB8\x89/\xE4\xB9\xA6\xE7\xB1\x8D"),
                  std::string::npos)
            << "other lines are kept, now in UTF-8";
        EXPECT_EQ(Get(file, L"setting", L"savepath"), L"/home/张三/书籍");
        EXPECT_EQ(Get(file, L"setting", L"blog_name"), L"我的博客");
        EXPECT_EQ(Get(file, L"setting", L"email"), L"用户@例子.cn");
    }
}

TEST(IniTest, WriteRefusesNamesTheFormatCannotCarry)
{
    TempFolder temp;
    const fs::path file = temp / "settings.ini";
    const std::string original = "[setting]\nLang=cn-gb\n";
    WriteFile(file, original);
    struct Case
    {
        const wchar_t* section;
        const wchar_t* key;
    };
    // Each name would be read back as something else: a "]" ends the section header early, a "="
    // ends the key, a leading "[" or ";" makes the line a header or a comment, and a line break
    // splits it. Names that are blank once trimmed are refused too.
    const Case cases[] = {
        {L"", L"k"},         {L"  ", L"k"},       {L"setting", L""},    {L"setting", L" "},
        {L"a]b", L"k"},      {L"a\nb", L"k"},     {L"setting", L"a=b"}, {L"setting", L"a\rb"},
        {L"setting", L"[x"}, {L"setting", L";x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(std::wstring(c.section) + L"/" + c.key));
        EXPECT_FALSE(plat::WriteProfileString(c.section, c.key, L"v", file));
    }
    // Compares the whole file, so a refusal that came only after a partial write would show.
    EXPECT_EQ(ReadFile(file), original);
    EXPECT_FALSE(plat::WriteProfileString(L"setting", L"k", L"v", temp / "no-folder/x.ini"));
}

TEST(IniTest, WriteReplacesTheFileInOneStep)
{
    TempFolder temp;
    const fs::path file = temp / "settings.ini";
    WriteFile(file, "[setting]\nLang=cn-gb\n");
    // Set explicitly so that the result doesn't depend on the umask, and without access for
    // others, so that a file made anew with the common 0644 would be noticed.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);

    ASSERT_TRUE(plat::WriteProfileString(L"setting", L"Lang", L"en", file));

    struct stat st
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the file keeps its permissions";
    std::vector<fs::path> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp.Path()))
        left.push_back(entry.path().filename());
    // The folder held just this one file, so any other name is a leftover of the replacement.
    EXPECT_EQ(left, std::vector<fs::path>{"settings.ini"}) << "no temporary file stays behind";
}

TEST(IniTest, WriteGoesThroughALinkToItsFile)
{
    TempFolder temp;
    fs::create_directories(temp / "real");
    WriteFile(temp / "real/settings.ini", "[setting]\n");
    fs::create_symlink(temp / "real/settings.ini", temp / "link.ini");

    ASSERT_TRUE(plat::WriteProfileString(L"setting", L"Lang", L"en", temp / "link.ini"));

    // Renaming a new file onto the link's own name would turn the link into a plain file and leave
    // the real one with its old text.
    EXPECT_TRUE(fs::is_symlink(temp / "link.ini"));
    EXPECT_EQ(ReadFile(temp / "real/settings.ini"), "[setting]\nLang=en\n");
}

TEST(IniTest, WriteLeavesAnUnreadableFileAlone)
{
    // Run as a user bound by file modes (root reads every file).
    TempFolder temp;
    const fs::path file = temp / "settings.ini";
    WriteFile(file, "[setting]\nLang=cn-gb\n");
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    // The write has to read the old text first to keep the other lines. If it took the failed read
    // for an empty file, the Lang line would be lost.
    EXPECT_TRUE(testsupport::HoldsWithoutFileOverride(
        [&] { return !plat::WriteProfileString(L"setting", L"Lang", L"en", file); }))
        << "the unreadable file was written";
    // Access has to come back before ReadFile can compare the content.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(ReadFile(file), "[setting]\nLang=cn-gb\n");
}

TEST(IniTest, RelativeFilesLiveInTheProgramFolder)
{
    const fs::path relative = "ini-test-relative.ini";
    const fs::path inHome = plat::ProgramDir() / relative;
    // This file is in the real program folder, not in a TempFolder, so one left by an earlier run
    // could make the check below pass without a write.
    fs::remove(inHome);
    ASSERT_TRUE(plat::WriteProfileString(L"setting", L"Lang", L"en", "./" / relative));
    EXPECT_TRUE(fs::exists(inHome));
    // The file was written with a leading "./" and is read back without it, then through
    // InProgramDir; all three spellings must reach the same file.
    EXPECT_EQ(plat::GetProfileString(L"setting", L"Lang", L"", 2000, relative), L"en");
    EXPECT_EQ(plat::GetProfileString(L"setting", L"Lang", L"", 2000,
                                     plat::InProgramDir(L".//ini-test-relative.ini")),
              L"en");
    fs::remove(inHome);
}

TEST(IniTest, ConcurrentWritersAllLand)
{
    TempFolder temp;
    const fs::path file = temp / "settings.ini";
    constexpr int kThreads = 8;
    constexpr int kKeysEach = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The thread number is captured by value, since the loop goes on changing t while the
        // threads run.
        threads.emplace_back(
            [t, &file]
            {
                for (int k = 0; k < kKeysEach; ++k)
                {
                    std::wstring key = L"key" + std::to_wstring(t) + L"_" + std::to_wstring(k);
                    // Each write changes one line of a file that all threads share. If two of them
                    // started from the same old text, the later one would drop the other's key,
                    // which the loop after the joins would find missing. Values are unique because
                    // k stays below 100: key3_7 holds 307.
                    plat::WriteProfileString(L"setting", key, std::to_wstring(t * 100 + k), file);
                }
            });
    }
    // All writers must be done before the 160 keys are checked, or a key still on its way would
    // count as lost.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        for (int k = 0; k < kKeysEach; ++k)
        {
            std::wstring key = L"key" + std::to_wstring(t) + L"_" + std::to_wstring(k);
            EXPECT_EQ(Get(file, L"setting", key.c_str()), std::to_wstring(t * 100 + k));
        }
    }
}

} // namespace
