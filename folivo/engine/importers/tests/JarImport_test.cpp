// The JAR import: only chapter files become pages, in natural order, each
// once; unsafe or oversized archives are refused before anything is unpacked,
// and one that does not unpack whole gives no page.
#include <gtest/gtest.h>

#include "folivo/engine/importers/tests/ImportFixture.h"
#include "folivo/engine/page/tests/TestServer.h"

using namespace importtest;
namespace fs = std::filesystem;

namespace
{

// The FF FE mark goes with the little-endian bytes that false asks for, so the two must change
// together.
std::string Utf16(const std::wstring& text)
{
    return "\xFF\xFE" + plat::WideToUtf16Bytes(text, false);
}

// Packs the files below `root` into a zip archive `jar` with 7za.
bool Pack(const fs::path& root, const fs::path& jar, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args = {"7za", "a", "-tzip", jar.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(root.string() + "/*");
    return testserver::RunTool(args) == 0;
}

} // namespace

// Plain string order would put "10" before "2"; natural order compares the numbers. Pages are
// counted from next (5) and titles from the last argument (3), each on its own: four chapters fill
// pages 5 to 8, are titled 3 to 6 and leave next at 9.
TEST(JarImport, OnlyChaptersBecomePagesInNaturalOrder)
{
    ImportFixture f;
    const fs::path src = f.dir / "src";
    fs::create_directories(src / "META-INF");
    fs::create_directories(src / "com" / "reader");
    WriteBytes(src / "1", Utf16(L"第一章的内容，足够长的一段文字。"));
    WriteBytes(src / "2", Utf16(L"第二章的内容，足够长的一段文字。"));
    WriteBytes(src / "10", Utf16(L"第十章的内容，足够长的一段文字。"));
    WriteBytes(src / "extra.txt", Utf16(L"附录的内容，足够长的一段文字。"));
    // These three are UTF-16 text of 16 characters, just like the chapters, so neither length nor
    // encoding can be what keeps them out.
    WriteBytes(src / "index", Utf16(L"目录目录目录目录目录目录目录目录"));
    WriteBytes(src / "lang.txt", Utf16(L"语言语言语言语言语言语言语言语言"));
    WriteBytes(src / "README.TXT", Utf16(L"说明说明说明说明说明说明说明说明"));
    WriteBytes(src / "com" / "reader" / "Book.class", "\xCA\xFE\xBA\xBE class bytes");
    WriteBytes(src / "icon.png", "\x89PNG not really");
    WriteBytes(src / "META-INF" / "MANIFEST.MF", "Manifest-Version: 1.0\n");
    ASSERT_TRUE(Pack(src, f.dir / "book.jar"));

    std::vector<std::wstring> titles;
    int next = 5;
    EXPECT_TRUE(f.Jar().Import(titles, f.Path("book.jar"), next, 3));
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"第3章", L"第4章", L"第5章", L"第6章"}));
    ASSERT_EQ(next, 9);
    EXPECT_EQ(f.PageText(5), L"第一章的内容，足够长的一段文字。");
    EXPECT_EQ(f.PageText(6), L"第二章的内容，足够长的一段文字。");
    EXPECT_EQ(f.PageText(7), L"第十章的内容，足够长的一段文字。");
    EXPECT_EQ(f.PageText(8), L"附录的内容，足够长的一段文字。");
    EXPECT_TRUE(f.shell.messages.empty());
}

TEST(JarImport, ChaptersAreCutInto50000Characters)
{
    // The limit itself still fits: 50,000 characters give one page, and one more gives a second
    // page that holds only that last character.
    for (size_t length : {50000u, 50001u})
    {
        SCOPED_TRACE(length);
        ImportFixture f;
        fs::create_directories(f.dir / "src");
        WriteBytes(f.dir / "src" / "1", Utf16(std::wstring(length, L'章')));
        ASSERT_TRUE(Pack(f.dir / "src", f.dir / "b.jar"));
        std::vector<std::wstring> titles;
        int next = 1;
        f.Jar().Import(titles, f.Path("b.jar"), next, 1);
        ASSERT_EQ(titles.size(), length == 50000 ? 1u : 2u);
        if (length == 50001)
        {
            EXPECT_EQ(f.PageText(2), L"章");
        }
    }
}

TEST(JarImport, LinksAndBombsAreRefusedAndNothingIsWritten)
{
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> fill;
        std::vector<std::string> packOptions;
        // Spoils the packed archive after packing (none: left as it is).
        std::function<void(const fs::path& jar)> damage;
    } cases[] = {
        {"link",
         [](const fs::path& src)
         {
             WriteBytes(src / "1", Utf16(L"第一章的内容，足够长的一段文字。"));
             // Packed with -snl, which stores the link as a link; without it 7za would follow the
             // link and pack the target's bytes as an ordinary file.
             fs::create_symlink("/etc/passwd", src / "2");
         },
         {"-snl"},
         {}},
        {"not an archive", [](const fs::path& src) { WriteBytes(src / "1", "plain"); }, {"-tzip"}, {}},
        {"bomb",
         [](const fs::path& src)
         {
             WriteBytes(src / "1", Utf16(L"第一章的内容，足够长的一段文字。"));
             // 40 MiB of zeros deflate to a tiny part of that size, so the jar is small while its
             // listing announces a huge file.
             WriteBytes(src / "2", std::string(40u * 1024 * 1024, '\0'));
         },
         {},
         {}},
        // Listed fine, but 7za stops on the chapter's CRC: a partial unpack
        // must not pass for the book.
        {"bad CRC",
         [](const fs::path& src)
         { WriteBytes(src / "1", Utf16(L"第一章的内容，足够长的一段文字。")); },
         {"-mx0"},
         [](const fs::path& jar)
         {
             std::string bytes = ReadBytes(jar);
             // The chapter can be found in the jar because -mx0 stores it uncompressed.
             const size_t at = bytes.find(Utf16(L"第一章"));
             ASSERT_NE(at, std::string::npos);
             // Offset 4 skips the two mark bytes and the two of 第, and lands on the low byte of 一
             // (00 4E). It turns from 00 into 55: the sizes still agree, but the stored CRC no
             // longer does.
             bytes[at + 4] ^= 0x55;
             WriteBytes(jar, bytes);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        fs::create_directories(f.dir / "src");
        c.fill(f.dir / "src");
        // Chosen by name, so renaming that case would send it through Pack and give it a valid
        // archive.
        if (std::string(c.name) == "not an archive")
            WriteBytes(f.dir / "bad.jar", "this is no archive at all");
        else
            ASSERT_TRUE(Pack(f.dir / "src", f.dir / "bad.jar", c.packOptions));
        if (c.damage)
            c.damage(f.dir / "bad.jar");
        // With the sources gone, the jar is the only place a chapter could come from.
        fs::remove_all(f.dir / "src");
        std::vector<std::wstring> titles;
        int next = 1;
        EXPECT_FALSE(f.Jar().Import(titles, f.Path("bad.jar"), next, 1));
        EXPECT_TRUE(titles.empty());
        EXPECT_EQ(next, 1);
        EXPECT_EQ(f.PageCount(), 0);
        // fs::is_empty throws for a path that does not exist, so this needs the folder to be there
        // as well as empty.
        EXPECT_TRUE(fs::is_empty(f.dir / "jar_temp"));
        ASSERT_EQ(f.shell.messages.size(), 1u);
        EXPECT_NE(f.shell.messages[0].find(L"没有导入"), std::wstring::npos);
    }
}
