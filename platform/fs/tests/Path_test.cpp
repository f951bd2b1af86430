/*
 * Checks the path helpers and the reading of regular files against known answers. The path
 * functions work on text and run over tables of inputs and expected results; the test of names on
 * disk and the ReadRegularFile tests also make real files, each in its own TempFolder.
 * ReadRegularFile is called in three forms: from a path into a string, from an open descriptor,
 * and into a CPageBlock with a view. The reading tests reuse one output object over several calls,
 * so bytes left from an earlier call would show up as a failure.
 */
#include "platform/fs/Path.h"
#include "platform/fs/RegularFile.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testfolder::TempFolder;

namespace fs = std::filesystem;

namespace
{

// One row for a function that turns text into text. Both fields are NUL-terminated, so a text with
// a NUL inside it cannot stand in such a table.
struct TextCase
{
    const wchar_t* input;
    const wchar_t* expected;
};

// Runs `function` over the table; each case shows its input on failure.
template <typename Function>
void ExpectEach(std::initializer_list<TextCase> cases, Function function)
{
    for (const TextCase& c : cases)
    {
        // The input is converted to UTF-8 because the trace message is narrow text.
        SCOPED_TRACE(testing::Message() << "input: \"" << plat::WideToUtf8(c.input) << "\"");
        EXPECT_EQ(function(c.input), std::wstring(c.expected));
    }
}

TEST(PathTest, NormalizePathAcceptsBothSeparators)
{
    // Empty and "." segments go, a trailing separator stays as exactly one, and ".." is kept
    // rather than resolved. So ".\\chm\\" becomes "./chm/" and then "chm/", while "../a/../b"
    // stays as it is. A path of nothing but dot segments gives "." and not an empty text, which is
    // reserved for empty input.
    ExpectEach(
        {
            {L"", L""},
            {L".", L"."},
            {L"./", L"."},
            {L".//information.ini", L"information.ini"},
            {L".\\chm\\", L"chm/"},
            {L".//chm//", L"chm/"},
            {L"current_data\\12.htm", L"current_data/12.htm"},
            {L"a\\/\\/b", L"a/b"},
            {L"/home//u/./x", L"/home/u/x"},
            {L"\\\\server\\share", L"/server/share"},
            {L"/", L"/"},
            {L"//", L"/"},
            {L"a/.", L"a/"},
            {L"../a/../b", L"../a/../b"},
            {L"书籍\\第一章.htm", L"书籍/第一章.htm"},
        },
        [](const wchar_t* in) { return plat::NormalizePath(in); });
}

TEST(PathTest, ToForwardSlashesChangesOnlySeparators)
{
    // Unlike NormalizePath, the doubled separator and the "." in front survive here: ".\\a\\\\b"
    // gives "./a//b".
    ExpectEach({{L".\\a\\\\b", L"./a//b"}, {L"", L""}, {L"a b/c", L"a b/c"}},
               [](const wchar_t* in) { return plat::ToForwardSlashes(in); });
}

TEST(PathTest, JoinPathPutsOneSeparatorBetween)
{
    struct Case
    {
        const wchar_t* base;
        const wchar_t* rest;
        const wchar_t* expected;
    };
    // A separator at the start of `rest` does not make it replace the base, as it would with
    // operator/ of std::filesystem::path: "/html/0.gif" still lands below the base. The result is
    // normalized too, and an empty side adds no separator of its own.
    const Case cases[] = {
        {L"/home/u/Folivo", L"current_data", L"/home/u/Folivo/current_data"},
        {L"/home/u/Folivo/", L"\\current_data\\", L"/home/u/Folivo/current_data/"},
        {L"/home/u/Folivo", L"/html/0.gif", L"/home/u/Folivo/html/0.gif"},
        {L"/home/u/Folivo", L".//chm//", L"/home/u/Folivo/chm/"},
        {L"", L"a\\b", L"a/b"},
        {L"a\\", L"", L"a/"},
        {L"", L"", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(std::wstring(c.base) + L" + " + c.rest));
        EXPECT_EQ(plat::JoinPath(c.base, c.rest), c.expected);
    }
}

TEST(PathTest, PartsOfAPath)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* parent;
        const wchar_t* name;
        const wchar_t* extension;
    };
    // The split is at the last separator, with trailing ones set aside for the parent but not for
    // the name: "a\\b/" has the parent "a" and an empty name, so parent and name do not always add
    // up to the path. The root is its own parent. The extension starts at the last dot of the
    // name, which makes all of ".profile" an extension, where std::filesystem would give none; a
    // dot in a folder's name, as in "a.d/b", does not count.
    const Case cases[] = {
        {L"a/b/c.htm", L"a/b", L"c.htm", L".htm"},
        {L"C:\\book\\word_temp\\3.htm", L"C:/book/word_temp", L"3.htm", L".htm"},
        {L"a\\b/", L"a", L"", L""},
        {L"/c", L"/", L"c", L""},
        {L"//c", L"/", L"c", L""},
        {L"c.htm", L"", L"c.htm", L".htm"},
        {L"", L"", L"", L""},
        {L"/", L"/", L"", L""},
        {L"a.d/b", L"a.d", L"b", L""},
        {L"x/archive.tar.gz", L"x", L"archive.tar.gz", L".gz"},
        {L"x/.profile", L"x", L".profile", L".profile"},
        {L"x/name.", L"x", L"name.", L"."},
        {L"书/封面.JPG", L"书", L"封面.JPG", L".JPG"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.path));
        EXPECT_EQ(plat::ParentFolder(c.path), c.parent);
        EXPECT_EQ(plat::FileName(c.path), c.name);
        EXPECT_EQ(plat::FileExtension(c.path), c.extension);
    }
}

TEST(PathTest, PlainFileNames)
{
    // Besides separators, "." and "..", control characters make a name not plain, also those from
    // 0x80 to 0x9F; 0xA0 is the first one accepted after them. The literals are split, as in
    // L"a\x85" L"b", because a hex escape takes all hex digits that follow and "b" is one.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"book.zip", true},     {L"我的书.umd", true}, {L"a b.txt", true},
        {L"...", true},          {L".hidden", true},    {L"c:x", true},
        {L"", false},            {L".", false},         {L"..", false},
        {L"a/b", false},         {L"a\\b", false},      {L"/", false},
        {L"a\nb", false},        {L"\tbook", false},    {L"book\r", false},
        {L"a\x7F", false},       {L"a\x85" L"b", false},    {L"a\x9F" L"b", false},
        {L"a\xA0" L"b", true},
    };
    for (const auto& [name, plain] : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(name));
        EXPECT_EQ(plat::IsPlainFileName(name), plain);
    }
    // The length is given because a plain literal would end at the NUL and test only "a", which is
    // a plain name.
    EXPECT_FALSE(plat::IsPlainFileName(std::wstring(L"a\0b", 3)));
}

TEST(PathTest, HasExtensionIgnoresCaseAndTheDot)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* extension;
        bool expected;
    };
    // An empty extension asks for a name without one: true for "a", false for "a.umd". Only the
    // last extension of the file name counts, so "a.htm.txt" is no ".htm" and the folder "dir.jar"
    // lends nothing to the file in it.
    const Case cases[] = {
        {L"a.HTM", L"htm", true},        {L"a.htm", L".HTM", true},
        {L"a.html", L".htm", false},     {L"a.htm", L".html", false},
        {L"a.htm.txt", L".htm", false},  {L"a", L"", true},
        {L"a", L".htm", false},          {L"a.umd", L"", false},
        {L"dir.jar\\a", L".jar", false}, {L"书.Jar", L"jar", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(std::wstring(c.path) + L" ~ " + c.extension));
        EXPECT_EQ(plat::HasExtension(c.path, c.extension), c.expected);
    }
}

TEST(PathTest, FilesystemPathsAreUtf8OnDisk)
{
    TempFolder temp;
    const std::wstring name = L"第一章 (草稿).htm";
    fs::path onDisk = temp / plat::ToFsPath(L"书籍\\" + name);
    // The bytes are compared, not the wide text, so that a wrong encoding on disk cannot be hidden
    // by the same mistake on the way back.
    EXPECT_EQ(onDisk.filename().string(), "\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0 (\xE8\x8D\x89"
                                          "\xE7\xA8\xBF).htm");
    // An ofstream makes no folders, so the parent has to exist before the file is written.
    fs::create_directories(onDisk.parent_path());
    std::ofstream(onDisk) << "x";
    ASSERT_TRUE(fs::exists(onDisk));

    std::wstring back = plat::FromFsPath(onDisk);
    EXPECT_EQ(plat::FileName(back), name);
    EXPECT_EQ(plat::ToFsPath(back), onDisk);

    // A name unpacked from an old archive in GBK still reads as Chinese.
    EXPECT_EQ(plat::FromFsPath(fs::path("/x/\xD6\xD0\xCE\xC4.txt")), L"/x/中文.txt");
}

TEST(PathTest, PathToFileUrlEscapesWhatMust)
{
    ExpectEach(
        {
            {L"/home/u/Folivo/current_data/12.htm", L"file:///home/u/Folivo/current_data/12.htm"},
            {L"\\home\\u\\a.htm", L"file:///home/u/a.htm"},
            {L"//home//u/./a.htm", L"file:///home/u/a.htm"},
            {L"/home/张三/书籍/封面.jpg", L"file:///home/张三/书籍/封面.jpg"},
            {L"/a b/c%d#e?f.htm", L"file:///a%20b/c%25d%23e%3Ff.htm"},
            {L"/a/[1]{2}.jpg", L"file:///a/%5B1%5D%7B2%7D.jpg"},
            {L"/a/\"q\"<x>`|^.htm", L"file:///a/%22q%22%3Cx%3E%60%7C%5E.htm"},
            {L"/a/\t.htm", L"file:///a/%09.htm"},
            {L"/a/b&c=d;e,f+g~h!'()*@$.htm", L"file:///a/b&c=d;e,f+g~h!'()*@$.htm"},
        },
        [](const wchar_t* in) { return plat::PathToFileUrl(in); });
}

TEST(PathTest, PathToFileUrlTakesRelativePathsInTheProgramFolder)
{
    // The expected address is built from ProgramDir() at run time, so the test holds wherever the
    // program lies.
    const std::wstring home = plat::FromFsPath(plat::ProgramDir());
    EXPECT_EQ(plat::PathToFileUrl(L"./current_data/12.htm"),
              plat::PathToFileUrl(home + L"/current_data/12.htm"));
    EXPECT_EQ(plat::PathToFileUrl(L"html\\0.gif"), plat::PathToFileUrl(home + L"/html/0.gif"));
}

TEST(PathTest, FileUrlToPathAcceptsEveryCommonForm)
{
    ExpectEach(
        {
            {L"file:///home/u/a.htm", L"/home/u/a.htm"},
            {L"FILE:///home/u/a.htm", L"/home/u/a.htm"},
            {L"file://home/u/a.htm", L"/home/u/a.htm"},
            {L"file:/home/u/a.htm", L"/home/u/a.htm"},
            {L"file:////home/u/a.htm", L"/home/u/a.htm"},
            {L"file://localhost/home/u/a.htm", L"/home/u/a.htm"},
            {L"file:///home\\u\\current_data\\1.htm", L"/home/u/current_data/1.htm"},
            {L"file:\\\\\\home\\u\\a.htm", L"/home/u/a.htm"},
            {L"file:///a%20b/c%25d%23e%3Ff.htm", L"/a b/c%d#e?f.htm"},
            {L"file:///home/%E5%BC%A0%E4%B8%89/a.htm", L"/home/张三/a.htm"},
            {L"file:///home/%D5%C5%C8%FD/a.htm", L"/home/张三/a.htm"},
            {L"file:///home/张三/a%20b.htm", L"/home/张三/a b.htm"},
            {L"file:///a/1.htm#chapter2", L"/a/1.htm"},
            {L"file:///a/1.htm?x=1", L"/a/1.htm"},
            {L"file:///a/bad%zz%4.htm", L"/a/bad%zz%4.htm"},
            {L"file:///a/cut%00.jpg", L"/a/cut%00.jpg"},
            {L"file:", L"/"},
            {L"/home/u/a.htm", L"/home/u/a.htm"},
            {L".\\current_data\\1.htm", L"current_data/1.htm"},
        },
        [](const wchar_t* in) { return plat::FileUrlToPath(in); });
}

TEST(PathTest, FileUrlsRoundTrip)
{
    // These paths are absolute and already normalized, since the conversion normalizes and other
    // spellings would not come back unchanged. They hold "%", "+", quotes, a tab and a character
    // beyond 16 bits.
    const wchar_t* paths[] = {
        L"/home/u/Folivo/current_data/12.htm",
        L"/home/张三/我的 书/第1章 [草稿] {v2} 100%.htm",
        L"/a/#?%&=+;@$!~'\"<>`|^\t.htm",
        L"/a/😀.htm",
    };
    for (const wchar_t* path : paths)
    {
        SCOPED_TRACE(plat::WideToUtf8(path));
        EXPECT_EQ(plat::FileUrlToPath(plat::PathToFileUrl(path)), path);
    }
}

// Paths that name no regular file: a folder, a pipe (which must not block
// the open), a device that never ends, nothing at all.
std::vector<std::filesystem::path> NoRegularFiles(const std::filesystem::path& folder)
{
    // The folder must be fresh: mkfifo fails when the name exists. The last path returned is
    // deliberately never created.
    std::filesystem::create_directory(folder / "folder.htm");
    EXPECT_EQ(mkfifo((folder / "pipe.htm").c_str(), 0600), 0);
    return {folder / "folder.htm", folder / "pipe.htm", "/dev/zero", folder / "missing.htm"};
}

} // namespace

// Only a regular file within the limit is read: a folder, a device that never
// ends and a pipe (which must not block the open) are not.
TEST(PathTest, ReadRegularFileReadsOnlyRegularFilesWithinTheLimit)
{
    TempFolder temp;
    // Text from before the call, to show that it is replaced and not added to.
    std::string bytes = "left over";
    std::ofstream(temp / "page.htm", std::ios::binary) << "0123456789";
    // The limit is inclusive: ten bytes pass with 10 and fail with 9, and a failure empties
    // `bytes`.
    EXPECT_TRUE(plat::ReadRegularFile(temp / "page.htm", 10, bytes));
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_FALSE(plat::ReadRegularFile(temp / "page.htm", 9, bytes));
    EXPECT_EQ(bytes, "");
    for (const std::filesystem::path& other : NoRegularFiles(temp.Path()))
    {
        SCOPED_TRACE(other.string());
        EXPECT_FALSE(plat::ReadRegularFile(other, 1 << 20, bytes));
        EXPECT_EQ(bytes, "");
    }
}

// An open file is read from where it stands to its end, also past the size it
// told (a file of the kernel tells none); never past the limit.
TEST(PathTest, ReadRegularFileFromAnOpenFileReadsToItsEnd)
{
    TempFolder temp;
    std::ofstream(temp / "page.htm", std::ios::binary) << "0123456789";
    std::string bytes;
    const int page = ::open((temp / "page.htm").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(page, 0);
    // Four bytes are skipped, so six of the ten remain: "456789".
    ASSERT_EQ(::lseek(page, 4, SEEK_SET), 4);
    EXPECT_TRUE(plat::ReadRegularFile(page, 10, bytes));
    EXPECT_EQ(bytes, "456789");
    ::close(page);

    struct stat info{};
    ASSERT_EQ(::stat("/proc/self/status", &info), 0);
    // Makes sure that this file really tells a size of 0, as the loop below is about reading past
    // the told size.
    ASSERT_EQ(info.st_size, 0);
    // The text is longer than 16 bytes, so the last limit must lead to a refusal, not to a
    // shortened text.
    for (const std::size_t limit : {plat::kNoSizeLimit, std::size_t{1} << 20, std::size_t{16}})
    {
        SCOPED_TRACE(limit);
        // Opened anew for each limit, because reading moves the position in the file.
        const int status = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(status, 0);
        const bool read = plat::ReadRegularFile(status, limit, bytes);
        ::close(status);
        EXPECT_EQ(read, limit != 16);
        if (read)
        {
            EXPECT_EQ(bytes.rfind("Name:", 0), 0u);
            EXPECT_NE(bytes.find("\nPid:"), std::string::npos);
            // The closing line break shows that the text was not cut off in the middle of a line.
            EXPECT_EQ(bytes.back(), '\n');
        }
        else
            EXPECT_EQ(bytes, "");
    }
}

// The same into page blocks: the bytes end with a NUL, whatever the size.
TEST(PathTest, ReadRegularFileIntoPagesEndsWithANul)
{
    TempFolder temp;
    // Declared before the view and outliving it, as the bytes lie in the block.
    plat::CPageBlock block;
    std::string_view bytes;
    // With pages of 4096 bytes, 4095 leaves just the room for the NUL, while 4096 and 8192 fill
    // their pages and need room beyond them.
    for (std::size_t size : {0, 10, 4095, 4096, 8192, 300000})
    {
        SCOPED_TRACE(size);
        std::string text(size, 'a');
        // 26 does not divide 4096, so the second page starts with "o" and not "a", and a repeated
        // or swapped page would be noticed.
        for (std::size_t i = 0; i < size; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        std::ofstream(temp / "page.htm", std::ios::binary) << text;
        ASSERT_TRUE(plat::ReadRegularFile(temp / "page.htm", size, block, bytes));
        EXPECT_EQ(bytes, text);
        // One past the end of the view; it may be read only because of the promised NUL.
        EXPECT_EQ(bytes.data()[size], '\0');
        // For size 0, `size - 1` would wrap round to the largest limit.
        if (size > 0)
        {
            EXPECT_FALSE(plat::ReadRegularFile(temp / "page.htm", size - 1, block, bytes));
            EXPECT_TRUE(block.Empty());
            EXPECT_TRUE(bytes.empty());
        }
    }
    for (const std::filesystem::path& other : NoRegularFiles(temp.Path()))
    {
        SCOPED_TRACE(other.string());
        EXPECT_FALSE(plat::ReadRegularFile(other, 1 << 20, block, bytes));
        EXPECT_TRUE(block.Empty());
        EXPECT_TRUE(bytes.empty());
    }
}
