// The listing check on texts shaped like 7za's `l -slt` output, including
// entries that 7za itself will not make (devices, Windows reparse points) and
// listings bent by file names with line breaks.
#include "folivo/engine/archive/ArchiveListing.h"
#include "platform/fs/PathGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine::archive;

namespace
{

// The head 7za prints before the entries: the archive's own properties,
// including its own "Path", which is no entry.
const std::string kHead = "\n7-Zip (a) [64] 26.02\n\nListing archive: x.fvb\n\n--\n"
                          "Path = x.fvb\nType = 7z\nPhysical Size = 209\n\n----------\n";

std::string Listing(const std::string& entries)
{
    return kHead + entries;
}

} // namespace

// Feeds ParseListing a mixed listing, the same text with CR LF ends, and a listing with no
// entries. The kind of an entry may stand in Attributes, Folder or Mode, each kept in its own
// field.
TEST(ArchiveListing, ParsesEntriesOfTheKindsThatArchivesCarry)
{
    const std::string text = Listing("Path = images\nSize = 0\nModified = 2026-12-14\n"
                                     "Attributes = D drwxr-xr-x\nCRC = \n\n"
                                     "Path = 中文 页.htm\nAttributes = A -rw-r--r--\n\n"
                                     "Path = a.txt\nFolder = -\nAttributes =  -rw-r--r--\n\n"
                                     "Path = sub\nFolder = +\n\n"
                                     "Path = l\nMode = lrwxrwxrwx\nSymbolic Link = /etc/passwd\n"
                                     "Hard Link = \nDevice Major =\n\n");
    std::vector<ListedEntry> entries;
    ASSERT_TRUE(ParseListing(text, &entries));
    // The Path in the head stands before the dashes; if it counted as an entry there would be six.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].path, "images");
    EXPECT_EQ(entries[0].attributes, "D drwxr-xr-x");
    EXPECT_EQ(entries[1].path, "中文 页.htm");
    EXPECT_FALSE(entries[2].folder);
    EXPECT_TRUE(entries[3].folder);
    EXPECT_EQ(entries[4].mode, "lrwxrwxrwx");
    EXPECT_EQ(entries[4].symbolicLink, "/etc/passwd");
    // Nothing after the equals sign reads as empty, so no hard link is seen here; "Device Major ="
    // without a trailing space is still a property line.
    EXPECT_EQ(entries[4].hardLink, "");

    // CR LF line ends read the same.
    std::string crlf;
    for (char c : text)
    {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    std::vector<ListedEntry> again;
    ASSERT_TRUE(ParseListing(crlf, &again));
    ASSERT_EQ(again.size(), 5u);
    EXPECT_EQ(again[1].path, "中文 页.htm");

    // An archive without entries is a listing all the same.
    ASSERT_TRUE(ParseListing(Listing(""), &entries));
    // `entries` still held the five from the first parse, so ParseListing must also clear what it
    // is given.
    EXPECT_TRUE(entries.empty());
}

// ParseListing must fail as a whole rather than skip what it cannot place. A file name with a line
// break can put text of its own into the listing, such as a second Path line, and that must not
// pass as a property.
TEST(ArchiveListing, MalformedListingsAreUnreadable)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"no entries line (7za could not open it)", "ERROR: x.fvb : Cannot open the file\n"},
        {"a line that is no property (name with a line break)",
         Listing("Path = fine\n../../etc/evil\nSize = 1\n")},
        {"a second path in one entry", Listing("Path = fine\nPath = /etc/passwd\n")},
        {"an entry that does not begin with its path", Listing("Size = 1\nPath = a\n")},
        {"an error text after the entries", Listing("Path = a\n\nERRORS:\nHeaders Error\n")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<ListedEntry> entries;
        EXPECT_FALSE(ParseListing(c.text, &entries));
    }
}

// Both separators count, so "a\..\..\x" is refused like "a/../../x". Dots matter only as a whole
// segment: "a..b/..c/d.." passes, while "a/.." is refused although it only leads back to the
// folder itself.
TEST(ArchiveListing, UnsafePaths)
{
    struct Case
    {
        const char* path;
        bool unsafe;
    };
    const Case cases[] = {
        {"dic_info.xml", false},
        {"images/1.png", false},
        {"chm_temp2/sub/中文.htm", false},
        {"./a/./b.htm", false},
        {"a..b/..c/d..", false},
        {"...", false},
        {"", true},
        // The folder an archive was made in, as tar writes it: the root.
        {".", false},
        {"./", false},
        {".\\", false},
        {"/etc/passwd", true},
        {"//server/share", true},
        {"\\windows\\x", true},
        {"C:\\x.htm", true},
        {"c:x.htm", true},
        {"..", true},
        {"../x", true},
        {"a/../../x", true},
        {"a/..", true},
        {"..\\x", true},
        {"a\\..\\..\\x", true},
        // Leading "." segments change nothing: a root or drive behind them is one.
        {"././x", false},
        {"./\\x", true},
        {".//x", true},
        {".\\/x", true},
        {"./C:x", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(!plat::IsSafeRelativePath(std::string_view(c.path)), c.unsafe);
        // The check after unpacking follows the same rule: every form of an
        // accepted path is one the listing check accepts too.
        if (!c.unsafe)
        {
            ListedEntry entry;
            entry.path = c.path;
            for (const std::string& form : ExpectedUnpackedPaths({entry}))
                EXPECT_TRUE(plat::IsSafeRelativePath(std::string_view(form))) << form;
        }
    }
}

// EntryRefusal looks at the attributes, the mode, the link targets and the path. Each refused row
// but the last is wrong in just one of these, so a dropped check shows up under its own name.
TEST(ArchiveListing, EntriesThatMayNotBeUnpacked)
{
    struct Case
    {
        const char* name;
        ListedEntry entry;
        bool refused;
    };
    auto withAttributes = [](const char* attributes)
    {
        ListedEntry e;
        e.path = "x";
        e.attributes = attributes;
        return e;
    };
    auto withMode = [](const char* mode)
    {
        ListedEntry e;
        e.path = "x";
        e.mode = mode;
        return e;
    };
    // The mode says plain file, so only the link target can give this entry away; the hard link
    // below works the same.
    ListedEntry symbolic = withMode("-rw-r--r--");
    symbolic.symbolicLink = "target";
    ListedEntry hard = withMode("-rw-r--r--");
    hard.hardLink = "f.txt";
    ListedEntry outside = withAttributes("A -rw-r--r--");
    outside.path = "../x";
    // This and `rootFile` name the unpack folder itself: a folder entry there adds nothing, but a
    // file cannot take the folder's place.
    ListedEntry root = withMode("drwxr-xr-x");
    root.path = "./";
    root.folder = true;
    ListedEntry rootFile = withMode("-rw-r--r--");
    rootFile.path = ".";

    // The first character of the Unix part gives the kind: "-" and "d" pass, while "l", "c", "b",
    // "p" and "s" are refused. An "s" further on, as in "-rwsr-sr-t", is only a permission. Among
    // the Windows letters case counts: "D" is a folder, "d" a device.
    const std::vector<Case> cases = {
        {"7z file", withAttributes("A -rw-r--r--"), false},
        {"7z folder", withAttributes("D drwxr-xr-x"), false},
        {"zip file without Windows letters", withAttributes(" -rw-r--r--"), false},
        {"file made on Windows", withAttributes("RA"), false},
        {"setuid bits are still a plain file", withAttributes("A -rwsr-sr-t"), false},
        {"tar file", withMode("-rw-r--r--"), false},
        {"7z symbolic link", withAttributes("A lrwxrwxrwx"), true},
        {"Windows reparse point", withAttributes("AL"), true},
        {"Windows device", withAttributes("d"), true},
        {"character device", withAttributes("A crw-rw-rw-"), true},
        {"block device", withMode("brw-rw----"), true},
        {"pipe", withMode("prw-r--r--"), true},
        {"socket", withMode("srwxr-xr-x"), true},
        {"a mode we cannot read", withMode("0644"), true},
        {"tar symbolic link", symbolic, true},
        {"tar hard link", hard, true},
        {"path outside", outside, true},
        // Zip tools on Unix that store permissions without a file type.
        {"zip entry without a Unix file type", withAttributes("V 01800000 0rw-------"), false},
        {"tar root folder", root, false},
        {"root that is not a folder", rootFile, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::optional<std::wstring> refusal = EntryRefusal(c.entry);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal)
        {
            EXPECT_NE(refusal->find(L"“"), std::wstring::npos); // names the entry
        }
    }
}

// A backslash may end up as part of a file name or as a folder separator, so both outcomes are
// expected: "win\page.htm" gives itself, "win" and "win/page.htm". The leading "./" goes, and each
// parent folder is listed.
TEST(ArchiveListing, ExpectedPathsIncludeParentsAndBothSeparators)
{
    ListedEntry a;
    a.path = "./chm_temp2/sub/x.htm";
    ListedEntry b;
    b.path = "win\\page.htm";
    const std::set<std::string> expected = ExpectedUnpackedPaths({a, b});
    const std::set<std::string> want = {"chm_temp2",     "chm_temp2/sub", "chm_temp2/sub/x.htm",
                                        "win\\page.htm", "win",           "win/page.htm"};
    EXPECT_EQ(expected, want);
}

TEST(ArchiveListing, SizesAddUpWithoutWrapping)
{
    const std::string text = Listing("Path = a\nSize = 1000\n\n"
                                     "Path = b\nSize = \n\n"
                                     "Path = c\nSize = 4294967296\n\n");
    std::vector<ListedEntry> entries;
    ASSERT_TRUE(ParseListing(text, &entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].size, 0u);
    // 1000 + 0 + 4294967296: the empty Size adds nothing, and the sum needs more than 32 bits.
    EXPECT_EQ(TotalUnpackedSize(entries), 4294968296ull);

    ASSERT_TRUE(ParseListing(Listing("Path = a\nSize = 99999999999999999999999\n\n"
                                     "Path = b\nSize = 12x\n\nPath = c\nSize = 5\n\n"),
                             &entries));
    // The first Size does not fit 64 bits and "12x" is no number; both become the largest value,
    // so an unreadable size runs into the limits instead of counting as small.
    EXPECT_EQ(entries[0].size, ~0ull);
    EXPECT_EQ(entries[1].size, ~0ull);
    // The sum stops at the top; wrapped, ~0 + ~0 + 5 would come out as 3 and look tiny.
    EXPECT_EQ(TotalUnpackedSize(entries), ~0ull);
}
