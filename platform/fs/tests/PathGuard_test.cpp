#include "platform/fs/PathGuard.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using testfolder::TempFolder;

namespace fs = std::filesystem;

namespace
{

// Hostile and harmless forms of a relative path that outside input names (an
// archive entry, a catalogue value, a help file's contents line).
struct RelativeCase
{
    const char* what;
    std::string path; // UTF-8 bytes, as an archive lists them
    bool safe;
};

const RelativeCase kRelativeCases[] = {
    {"plain name", "a.htm", true},
    {"below a folder", "images/a.gif", true},
    {"dot segments in front", "././a.htm", true},
    {"dot alone", "./", true},
    {"Chinese name", "\xE7\xAB\xA0/1.htm", true},
    {"a percent-escape is a name until decoded", "%2e%2e/x", true},
    {"empty", "", false},
    {"parent", "..", false},
    {"parent in front", "../a.htm", false},
    {"parent in the middle", "a/../../b", false},
    {"parent at the end", "a/..", false},
    {"parent with backslashes", "a\\..\\..\\b", false},
    {"absolute", "/etc/passwd", false},
    {"absolute with a backslash", "\\etc\\passwd", false},
    {"absolute behind dot segments", "././/etc/passwd", false},
    {"drive", "c:/windows/x", false},
    {"drive behind a dot segment", ".\\C:\\x", false},
    {"a scheme names no file here", "http://example.org/a.htm", false},
    {"a help file's own address", "ms-its:book.chm::/a.htm", false},
    {"NUL cuts the name", std::string("a.htm\0/../../x", 14), false},
    {"line break", "a\nb.htm", false},
    {"DEL", "a\x7F", false},
};

TEST(PathGuard, RelativePathsFromOutside)
{
    for (const RelativeCase& c : kRelativeCases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plat::IsSafeRelativePath(std::string_view(c.path)), c.safe);
        // The same text once decoded to wide characters gets the same answer.
        EXPECT_EQ(plat::IsSafeRelativePath(plat::DecodeUtf8OrGbk(c.path)), c.safe);
    }
}

TEST(PathGuard, EncodedParentsAreRefusedOnceDecoded)
{
    // A caller decodes first, then checks: "%2e%2e" in an address is "..".
    EXPECT_FALSE(plat::IsPathInsideFolder(plat::FileUrlToPath(L"file:///book/%2e%2e/etc/passwd"),
                                          L"/book"));
    EXPECT_FALSE(plat::IsPathInsideFolder(plat::FileUrlToPath(L"file:///book/%2E%2E%5Cetc"),
                                          L"/book"));
    // An overlong UTF-8 form of "." is never read as one: not valid UTF-8, the
    // bytes are taken as GBK and give other characters.
    const std::string overlong = "\xC0\xAE\xC0\xAE/etc/passwd";
    EXPECT_FALSE(plat::HasDotDotSegment(plat::DecodeUtf8OrGbk(overlong)));
    EXPECT_TRUE(plat::IsSafeRelativePath(std::string_view(overlong)));
}

TEST(PathGuard, InsideAFolderOnTheText)
{
    const struct
    {
        const wchar_t* path;
        const wchar_t* folder;
        bool inside;
    } cases[] = {
        {L"/app/current_data/1.htm", L"/app/current_data", true},
        {L"/app/current_data/1.htm", L"/app/current_data/", true},
        {L"\\app\\current_data\\1.htm", L"/app/current_data", true},
        {L"/app//current_data/./images/a.gif", L"/app/current_data", true},
        {L"/app/current_data", L"/app/current_data", false},
        {L"/app/current_data/", L"/app/current_data", false},
        {L"/app/current_data_old/1.htm", L"/app/current_data", false},
        {L"/app/current_data/../information.ini", L"/app/current_data", false},
        {L"/app/current_data/..\\information.ini", L"/app/current_data", false},
        {L"current_data/1.htm", L"current_data", false},
        {L"/etc/passwd", L"/app/current_data", false},
        {L"/app/x/1.htm", L"/app/x/../x", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.path));
        EXPECT_EQ(plat::IsPathInsideFolder(c.path, c.folder), c.inside);
    }
}

TEST(PathGuard, SymbolicLinkOutOfTheFolder)
{
    TempFolder t;
    fs::create_directories(t / "book/images");
    fs::create_directories(t / "outside");
    fs::create_directory_symlink(t / "outside", t / "book/out");
    const std::wstring book = plat::FromFsPath(t / "book");

    // On the text the link's target looks inside; followed, it is not.
    const std::wstring viaLink = book + L"/out/secret.txt";
    EXPECT_TRUE(plat::IsPathInsideFolder(viaLink, book));
    EXPECT_FALSE(plat::IsBelowWithoutLinks(viaLink, book));
    EXPECT_FALSE(plat::IsInsideResolved(plat::ToFsPath(viaLink), t / "book"));

    const std::wstring real = book + L"/images/a.gif";
    EXPECT_TRUE(plat::IsBelowWithoutLinks(real, book));
    EXPECT_TRUE(plat::IsInsideResolved(plat::ToFsPath(real), t / "book"));
    EXPECT_FALSE(plat::IsInsideResolved(t / "book", t / "book"));
    EXPECT_FALSE(plat::IsInsideResolved(t / "outside/x", t / "book"));
}

} // namespace
