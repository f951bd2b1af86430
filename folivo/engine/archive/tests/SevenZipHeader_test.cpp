// The 7z header read in-process must give what 7za's own listing gives, for
// every form of archive 7za makes, and must leave to 7za what it does not read.
#include "folivo/engine/archive/ArchiveUnpack.h"
#include "folivo/engine/archive/SevenZipHeader.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

using namespace engine::archive;
namespace fs = std::filesystem;

namespace
{

using testfolder::WriteFile;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What the entry says of its type: 7za tells a 7z folder by its "D"
// attribute, and the Unix mode follows the attribute letters.
std::pair<bool, std::string> Kind(const ListedEntry& entry)
{
    const std::string& text = entry.attributes;
    const size_t blank = text.find(' ');
    const std::string letters = text.substr(0, blank);
    const bool unixOnly = letters.size() == 10 && blank == std::string::npos;
    return {entry.folder || (!unixOnly && letters.find('D') != std::string::npos),
            blank == std::string::npos ? (unixOnly ? text : "") : text.substr(blank + 1)};
}

uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = ~0u;
    for (unsigned char c : bytes)
    {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string Le(uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

// A whole 7z archive around a plain header (entries without data need no
// packed streams).
std::string ArchiveWithHeader(const std::string& header)
{
    const std::string next = Le(0, 8) + Le(header.size(), 8) + Le(Crc32(header), 4);
    return std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8) + Le(Crc32(next), 4) + next + header;
}

bool ReadFromMemory(const std::string& bytes, std::vector<ListedEntry>* entries)
{
    const ArchiveBytes read = [&](uint64_t offset, size_t size, std::string* out)
    {
        if (offset > bytes.size() || size > bytes.size() - offset)
            return false;
        *out = bytes.substr(offset, size);
        return true;
    };
    return ReadSevenZipEntries(read, bytes.size(), entries, 1000);
}

class SevenZipHeaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = testfolder::FreshTestDir();
        const fs::path in = m_dir / "in";
        WriteFile(in / "dic_info.xml", "<book_info/>");
        WriteFile(in / "第一章.htm", std::string(3000, 'a'));
        WriteFile(in / "images" / "封面 1.jpg", std::string(70000, '\x7f'));
        WriteFile(in / "empty.htm", "");
        fs::create_directories(in / "styles" / "空");
        std::string program;
        for (int i = 0; i < 4000; ++i)
            program += "\xE8\x10\x20\x30\x40\x55\x89\xE5"; // x86 calls, for the BCJ filters
        WriteFile(in / "tool.exe", program);
        for (int i = 0; i < 150; ++i)
            WriteFile(in / "pages" / (std::to_string(i) + ".htm"), std::string(i * 13, 'p'));
        fs::create_symlink("dic_info.xml", in / "link.htm");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Make(const std::string& name, std::vector<std::string> options)
    {
        const fs::path archive = m_dir / name;
        plat::ProcessSpec make;
        make.program = "7za";
        make.args = {"a", "-y", "-sccUTF-8"};
        make.args.insert(make.args.end(), options.begin(), options.end());
        make.args.insert(make.args.end(), {"--", archive.native(), "."});
        make.workDir = m_dir / "in";
        EXPECT_TRUE(plat::RunAndCollect(make).status.Succeeded()) << name;
        return archive;
    }

    fs::path m_dir;
};

// Each form as 7za lists it: the same entries, in the same order, with the
// same paths, sizes, types and modes, and the same judgement.
TEST_F(SevenZipHeaderTest, ReadsWhat7zaListsForEveryFormItMakes)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> forms = {
        {"default.7z", {}},
        {"plain-header.7z", {"-mhc=off"}},
        {"not-solid.7z", {"-ms=off"}},
        {"lzma.7z", {"-m0=LZMA", "-mf=BCJ"}},
        {"bcj2.7z", {"-mf=BCJ2"}},
        {"stored.7z", {"-mx=0"}},
        {"ppmd-links.7z", {"-m0=PPMd", "-snl"}},
    };
    for (const auto& [name, options] : forms)
    {
        SCOPED_TRACE(name);
        const fs::path archive = Make(name, options);
        std::vector<ListedEntry> ours;
        ASSERT_TRUE(ReadSevenZipEntries(archive, &ours, 1000));
        std::vector<ListedEntry> listed;
        ASSERT_TRUE(ListArchive("7za", archive, m_dir, &listed));
        ASSERT_EQ(ours.size(), listed.size());
        for (size_t i = 0; i < ours.size(); ++i)
        {
            SCOPED_TRACE(listed[i].path);
            EXPECT_EQ(ours[i].path, listed[i].path);
            EXPECT_EQ(ours[i].size, listed[i].size);
            EXPECT_EQ(Kind(ours[i]), Kind(listed[i]));
            EXPECT_EQ(EntryRefusal(ours[i]), EntryRefusal(listed[i]));
        }
        EXPECT_EQ(TotalUnpackedSize(ours), TotalUnpackedSize(listed));
    }
}

// Anything that is not a whole, plain 7z archive is left to 7za: other
// formats, damage anywhere in the header, a cut file, an encrypted header.
TEST_F(SevenZipHeaderTest, LeavesEverythingElseTo7za)
{
    const fs::path good = Make("good.7z", {"-snl"});
    const std::string bytes = ReadFile(good);
    const fs::path plain = Make("plain.7z", {"-mhc=off"});
    const std::string plainBytes = ReadFile(plain);
    std::vector<std::pair<std::string, std::string>> cases = {
        {"zip", ReadFile(Make("a.zip", {"-tzip"}))},
        {"tar", ReadFile(Make("a.tar", {"-ttar"}))},
        {"encrypted header", ReadFile(Make("secret.7z", {"-psecret", "-mhe=on"}))},
        {"empty", ""},
        {"signature alone", bytes.substr(0, 6)},
        {"cut", bytes.substr(0, bytes.size() - 1)},
        {"half", bytes.substr(0, bytes.size() / 2)},
    };
    // One damaged byte in the start header, the packed header or the plain header.
    for (size_t at : {size_t(8), size_t(12), size_t(20), bytes.size() - 40, bytes.size() - 3})
    {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x40);
        cases.push_back({"damaged at " + std::to_string(at), damaged});
    }
    for (size_t at : {plainBytes.size() - 300, plainBytes.size() - 30})
    {
        std::string damaged = plainBytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
        cases.push_back({"plain header damaged at " + std::to_string(at), damaged});
    }
    for (const auto& [name, content] : cases)
    {
        SCOPED_TRACE(name);
        const fs::path file = m_dir / "case.7z";
        WriteFile(file, content);
        std::vector<ListedEntry> entries = {ListedEntry{}};
        EXPECT_FALSE(ReadSevenZipEntries(file, &entries, 1000));
        EXPECT_TRUE(entries.empty());
    }
    std::vector<ListedEntry> entries;
    EXPECT_FALSE(ReadSevenZipEntries(m_dir / "no such file.7z", &entries, 1000));
    EXPECT_FALSE(ReadSevenZipEntries(m_dir, &entries, 1000));
}

// Headers made by hand: a property given twice could make one entry read as
// another (two name lists joined into one name), so it is left to 7za.
TEST(SevenZipHeader, PropertiesTwiceAreLeftTo7za)
{
    const std::string files = std::string("\x01\x05\x01", 3);   // header, files info, one file
    const std::string noData = std::string("\x0E\x01\x80", 3);  // it has no data: a folder
    const std::string name = std::string("\x11\x05\x00" "a\0\0\0", 7); // named "a"
    const std::string padding = std::string("\x19\x02\x00\x00", 4);
    const std::string end = std::string("\x00\x00", 2);
    std::vector<ListedEntry> entries;
    ASSERT_TRUE(ReadFromMemory(ArchiveWithHeader(files + noData + padding + name + padding + end),
                               &entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, "a");
    EXPECT_TRUE(entries[0].folder);
    for (const std::string& twice : {files + noData + name + name + end,
                                     files + noData + noData + name + end})
    {
        EXPECT_FALSE(ReadFromMemory(ArchiveWithHeader(twice), &entries));
        EXPECT_TRUE(entries.empty());
    }
}

} // namespace
