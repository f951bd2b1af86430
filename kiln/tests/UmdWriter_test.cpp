// The UMD writer: the exact bytes of a small book, and the rules behind each
// part of the layout.
#include "kiln/Notify.h"
#include "kiln/tests/UmdTestFixture.h"
#include "kiln/umd/UMDFileManager.h"
#include "kiln/umd/UmdBlockPacker.h"
#include "kiln/umd/UmdEnvironment.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using namespace umdtest;


// A file as the list of its sections and additional records.
struct Item
{
    // Either '#' for a section or '$' for an additional record; the tag decides which of the next
    // fields are filled, and the others stay 0.
    char tag;
    int id;       // sections
    int flag;     // sections
    uint32_t ref; // additional records
    // The bytes behind the header only: 5 header bytes are left out for a section, 9 for a record.
    Bytes payload;
};

uint32_t Le32(const Bytes& b, size_t at)
{
    // The top byte is widened to unsigned before the shift, since a value of 0x80 or more would
    // otherwise land in the sign bit of an int. The caller must make sure that four bytes exist at
    // the offset.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Walks the file from header to header, using the length stored in each one to find the next.
// Nothing is sorted or merged, so the list shows the order in the file, which several tests check.
std::vector<Item> ParseItems(const Bytes& file)
{
    std::vector<Item> items;
    // The first four bytes are the file's magic number and carry no tag.
    size_t p = 4;
    while (p < file.size())
    {
        Item item{static_cast<char>(file[p]), 0, 0, 0, {}};
        size_t length;
        if (item.tag == '#')
        {
            item.id = file[p + 1] | (file[p + 2] << 8);
            item.flag = file[p + 3];
            // The stored length counts the header too. A section with 3 payload bytes stores 8, so
            // its payload is bytes 5 to 7 and the next tag stands at p + 8.
            length = file[p + 4];
            item.payload.assign(file.begin() + p + 5, file.begin() + p + length);
        }
        else if (item.tag == '$')
        {
            item.ref = Le32(file, p + 1);
            length = Le32(file, p + 5);
            item.payload.assign(file.begin() + p + 9, file.begin() + p + length);
        }
        else
        {
            // Without a known tag there is no length to step by, so the walk ends here. The test
            // is marked as failed and gets the items found so far.
            ADD_FAILURE() << "stray tag at " << p;
            break;
        }
        items.push_back(item);
        p += length;
    }
    return items;
}

// Returns the first match, which matters for id 135 because a book holds five of them. The pointer
// leads into the caller's list and is valid only as long as that list is.
const Item* FindSection(const std::vector<Item>& items, int id)
{
    for (const Item& item : items)
        if (item.tag == '#' && item.id == id)
            return &item;
    return nullptr;
}

// The records that follow the section `id`; records behind the licence and
// content-id sections belong to the titles section, as the blocks do.
std::vector<Item> RecordsOf(const std::vector<Item>& items, int id)
{
    std::vector<Item> records;
    int current = 0;
    for (const Item& item : items)
    {
        if (item.tag == '#')
            current = (item.id == 241 || item.id == 10) ? 132 : item.id;
        else if (current == id)
            records.push_back(item);
    }
    return records;
}

// Up to three bytes left over at the end are ignored, so tests that care about the exact size
// check the payload size themselves.
std::vector<uint32_t> Values32(const Bytes& payload)
{
    std::vector<uint32_t> values;
    for (size_t i = 0; i + 4 <= payload.size(); i += 4)
        values.push_back(Le32(payload, i));
    return values;
}

// The book text of a made file: every block inflated on its own (to at most
// 32768 bytes), in the order of the content table, as UTF-16 code units.
std::u16string BookText(const std::vector<Item>& items)
{
    const std::vector<Item> refs = RecordsOf(items, 129);
    const std::vector<Item> records = RecordsOf(items, 132);
    EXPECT_EQ(refs.size(), 1u);
    if (refs.size() != 1)
        return {};
    std::u16string text;
    // The content table, not the position in the file, gives the order of the text. A block that
    // is stored but not listed would be missing from the result.
    for (uint32_t ref : Values32(refs[0].payload))
    {
        const Item* block = nullptr;
        for (const Item& record : records)
            if (record.ref == ref)
                block = &record;
        EXPECT_NE(block, nullptr) << ref;
        if (!block)
            return {};
        // One byte more than a block may hold: a block of 32769 bytes still inflates and is then
        // caught by the size check, while a longer one makes uncompress fail.
        Bytes plain(32768 + 1);
        uLongf n = plain.size();
        EXPECT_EQ(uncompress(plain.data(), &n, block->payload.data(), block->payload.size()), Z_OK);
        EXPECT_LE(n, 32768u);
        for (size_t i = 0; i + 1 < n; i += 2)
            text += static_cast<char16_t>(plain[i] | (plain[i + 1] << 8));
    }
    return text;
}

class UmdWriter : public UmdSeamTest
{
protected:
    // Makes the book and reads the file back from disk. Each call moves the shared reference
    // counter on, so the numbers in a file depend on how many books the test made before it.
    Bytes MakeBook(CUMDFileManager& book, const std::string& name = "book.umd")
    {
        EXPECT_EQ(book.Make(PathOf(name)), 1);
        return ReadFile(m_dir / name);
    }
};

// The expected file, built by hand from the layout.
class Expected
{
public:
    void U8(int v) { m_b.push_back(static_cast<unsigned char>(v)); }
    void U16(unsigned v)
    {
        U8(v & 0xFF);
        U8(v >> 8);
    }
    void U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Text(const std::wstring& text)
    {
        for (char16_t c : plat::WideToUtf16(text))
            U16(c);
    }
    // Writes only the header; the caller must add exactly the announced number of payload bytes.
    // The length is a single byte that includes the 5 header bytes, so a section can carry at most
    // 250 bytes of payload.
    void Section(int id, int flag, int payload)
    {
        U8('#');
        U16(id);
        U8(flag);
        U8(payload + 5);
    }
    // Like Section, but with a four-byte length that includes the 9 header bytes, so large blocks
    // and covers fit.
    void Record(uint32_t ref, uint32_t payload)
    {
        U8('$');
        U32(ref);
        U32(payload + 9);
    }
    void TextSection(int id, const std::wstring& text)
    {
        // Two bytes for each UTF-16 unit: the three characters of 测试书 give a payload of 6 and a
        // stored length of 11. A character outside the BMP counts as two units.
        Section(id, 0, static_cast<int>(2 * plat::Utf16Length(text)));
        Text(text);
    }
    Bytes& Data() { return m_b; }

private:
    Bytes m_b;
};

// Kiln's generator: the classic linear congruence.
int FirstRandomAfterSeed(uint32_t seed)
{
    // The unsigned arithmetic wraps at 32 bits as the generator needs, and the result lies in 0 to
    // 32767. For kFixedTime it is 0x6F2E.
    return static_cast<int>(((seed * 214013u + 2531011u) >> 16) & 0x7FFF);
}

// Compares every byte of a one-chapter book with a file put together by hand. The clock, the
// counter and the seed are fixed, so nothing in the output may vary between runs.
TEST_F(UmdWriter, GoldenBytesOfTheSmallestBook)
{
    CUMDFileManager book;
    ASSERT_TRUE(book.setInfo(L"测试书", L"佚名", L""));
    ASSERT_TRUE(book.AddCharpter(L"第一章", L"AB"));
    const Bytes file = MakeBook(book);

    // The book text: A, B and the paragraph end that closes every chapter.
    const Bytes text{'A', 0, 'B', 0, 0x29, 0x20};
    // The blocks have to be packed at level 9 here as well, or the bytes would differ. The buffer
    // starts at the worst-case size and is cut to the real one, because that size goes into the
    // record header.
    Bytes packed(compressBound(text.size()));
    uLongf packedLength = packed.size();
    ASSERT_EQ(compress2(packed.data(), &packedLength, text.data(), text.size(), 9), Z_OK);
    packed.resize(packedLength);
    const uint32_t blockRef = 0xF9CCD4D5; // the first block of a process
    const int random = FirstRandomAfterSeed(static_cast<uint32_t>(kFixedTime));

    Expected e;
    e.U32(0xDE9A9B89);
    e.Section(1, 0, 3);
    e.U8(1);
    e.U16(0x2B1D);
    e.TextSection(2, L"测试书");
    e.TextSection(3, L"佚名");
    e.TextSection(4, L"2023");
    e.TextSection(5, L"11");
    e.TextSection(6, L"14");
    e.Section(11, 0, 4);
    // The length of the book text in bytes: three UTF-16 units, the closing paragraph end
    // included.
    e.U32(6);
    e.Section(131, 0, 4);
    e.U32(0x35F1);
    e.Record(0x35F1, 4);
    e.U32(0);
    e.Section(132, 1, 4);
    e.U32(0x4CA2);
    // One length byte and the 6 bytes of the three-character title.
    e.Record(0x4CA2, 7);
    e.U8(6);
    e.Text(L"第一章");
    e.Record(blockRef, static_cast<uint32_t>(packed.size()));
    e.Data().insert(e.Data().end(), packed.begin(), packed.end());
    e.Section(241, 0, 16);
    for (int i = 0; i < 16; i++)
        e.U8(0);
    e.Section(10, 0, 4);
    e.U32(104729131);
    e.Section(129, 1, 4);
    e.U32(0x2C8C);
    e.Record(0x2C8C, 4);
    e.U32(blockRef);
    struct Table
    {
        int platform, font, screen;
        uint32_t end;
    };
    // The book's only block took counter value 0, so the page tables go on from 1.
    uint32_t counter = 1;
    // The first four end values equal the text's length in bytes, 6; the fifth equals its number
    // of UTF-16 units, 3.
    for (const Table& t : {Table{1, 16, 208, 6}, Table{1, 16, 176, 6}, Table{1, 12, 208, 6},
                           Table{1, 12, 176, 6}, Table{5, 10, 166, 3}})
    {
        // With the random value 0x6F2E the inverted low twelve bits are 0x0D1, so the five tables
        // get 0x70D2 to 0x70D6.
        const uint32_t ref = counter++ + 0x7000 + (~static_cast<uint32_t>(random) & 0xFFF);
        e.Section(135, t.platform, 6);
        e.U8(t.font);
        e.U8(t.screen);
        e.U32(ref);
        e.Record(ref, 8);
        e.U32(0);
        e.U32(t.end);
    }
    e.Section(12, 1, 4);
    // The last section holds the size of the whole file. Its own header is already in the data at
    // this point, and the 4 added here stands for the value itself.
    e.U32(static_cast<uint32_t>(e.Data().size() + 4));

    EXPECT_EQ(file, e.Data());
    // One number for the block and five for the page tables, counted from 0.
    EXPECT_EQ(CUmdEnvironment::ReferenceCounter(), 6u);

    // The same bytes as the file kept beside the tests.
    const char* testdata = std::getenv("FOLIVO_TESTDATA");
    ASSERT_NE(testdata, nullptr);
    const fs::path golden = fs::path(testdata) / "umd" / "smallest-book.umd";
    // The comparison with the hand-built bytes above does not stop the test when it fails, so an
    // update run stores the new file in any case. Check that comparison before keeping an updated
    // golden file.
    if (std::getenv("FOLIVO_UPDATE_GOLDEN"))
        WriteFile(golden, file);
    EXPECT_EQ(file, ReadFile(golden)) << "golden file " << golden;
}

TEST_F(UmdWriter, ChapterTextsEndWithAParagraphEnd)
{
    struct Case
    {
        const wchar_t* name;
        std::wstring text;
        std::u16string stored;
    };
    // The second and third cases show that the ending is judged on the text as given. A closing
    // U+2029 leaves the whole text untouched, bars included, while a closing line feed is
    // converted and still gets another mark behind it.
    const Case cases[] = {
        {L"bars become paragraph ends", L"a|b", u"a\u2029b\u2029"},
        {L"a text that ends with one keeps its bars", L"a|b\u2029", u"a|b\u2029"},
        {L"line feeds become paragraph ends, CR stays", L"x\r\n", u"x\r\u2029\u2029"},
        {L"empty text", L"", u"\u2029"},
        {L"outside the BMP", L"\U00020000", u"\U00020000\u2029"},
        {L"past U+10FFFF", std::wstring(1, static_cast<wchar_t>(0x110000)), u"\uFFFD\u2029"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.name));
        CUMDFileManager book;
        book.setInfo(L"t", L"a", L"");
        book.AddCharpter(L"c", c.text);
        const auto items = ParseItems(MakeBook(book));
        EXPECT_EQ(BookText(items), c.stored);
        // The stored length counts UTF-16 bytes: U+20000 and its mark are three units, so 6.
        EXPECT_EQ(Values32(FindSection(items, 11)->payload)[0], 2 * c.stored.size());
        // The chapter itself is left as it was given.
        EXPECT_EQ(book.Chapters()[0].m_text, c.text);
    }
}

// Chapters are read into the blocks piece by piece: block boundaries that fall
// on a chapter's end, inside a surrogate pair or on an empty chapter, chapters
// longer than a block, and books of many blocks (packed on several threads)
// all give the same text as the chapters joined, and read back as they went in.
TEST_F(UmdWriter, BlockBoundariesAndLongBooks)
{
    const size_t units = 16384; // per block
    std::wstring varied;        // differs from block to block, so misplaced blocks show
    // Each line starts with its own number, so no two stretches of the text are alike.
    for (size_t i = 0; varied.size() < 20 * units; i++)
        varied += std::to_wstring(i) + L"春眠不觉晓|处处闻啼鸟\n";
    struct Case
    {
        const char* name;
        std::vector<std::wstring> chapters;
    };
    // The closing mark counts towards the block. A chapter of 16383 characters fills the first
    // block exactly, and one of 16384 pushes its mark into the second. In the pair case the high
    // surrogate is the last unit of the first block and the low one starts the next.
    const Case cases[] = {
        {"a chapter ends where a block does",
         {std::wstring(units - 1, L'字'), std::wstring(10, L'b')}},
        {"an empty chapter on the boundary", {std::wstring(units - 1, L'字'), L"", L"c"}},
        {"a pair split by the boundary",
         {std::wstring(units - 1, L'字') + L"\U00020001" + std::wstring(5, L'c')}},
        {"the closing mark alone in the next block", {std::wstring(units, L'字')}},
        {"chapters longer than 64 KB", {varied.substr(0, 5 * units), varied.substr(5 * units)}},
        {"many short chapters", std::vector<std::wstring>(3000, L"一二三\n")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CUMDFileManager book;
        book.setInfo(L"t", L"a", L"");
        std::u16string joined;
        std::vector<uint32_t> offsets;
        for (size_t i = 0; i < c.chapters.size(); i++)
        {
            ASSERT_TRUE(book.AddCharpter(L"c" + std::to_wstring(i), c.chapters[i]));
            // Taken before the chapter is appended, so it is the chapter's start, in bytes.
            offsets.push_back(static_cast<uint32_t>(2 * joined.size()));
            // The added bar becomes the closing mark through the replacement below. This is enough
            // because none of these chapters ends with U+2029 already.
            std::wstring stored = c.chapters[i] + L"|";
            std::replace(stored.begin(), stored.end(), L'|', L'\u2029');
            std::replace(stored.begin(), stored.end(), L'\n', L'\u2029');
            joined += plat::WideToUtf16(stored);
        }
        const auto items = ParseItems(MakeBook(book));
        EXPECT_EQ(BookText(items), joined);
        EXPECT_EQ(Values32(RecordsOf(items, 131)[0].payload), offsets);

        CUMDFileManager read;
        ASSERT_TRUE(read.Read(PathOf("book.umd")));
        ASSERT_EQ(read.Chapters().Size(), static_cast<int>(c.chapters.size()));
        for (size_t i = 0; i < c.chapters.size(); i++)
        {
            std::wstring expected = c.chapters[i];
            std::replace(expected.begin(), expected.end(), L'|', L'\n');
            // Reading turns each paragraph end into a line feed, and the closing mark is not taken
            // off. A chapter given as "一二三\n" therefore comes back with two line feeds.
            EXPECT_EQ(read.Chapters()[static_cast<int>(i)].m_text, expected + L"\n") << i;
        }
    }
}

TEST_F(UmdWriter, ChapterOffsetsCountUtf16Bytes)
{
    CUMDFileManager book;
    book.setInfo(L"t", L"a", L"");
    book.AddCharpter(L"1", L"ab");
    book.AddCharpter(L"2", L"");
    book.AddCharpter(L"3", L"中\U0001F600");
    book.AddCharpter(L"4", L"z");
    const auto items = ParseItems(MakeBook(book));
    const auto offsets = RecordsOf(items, 131);
    ASSERT_EQ(offsets.size(), 1u);
    // With their closing marks the chapters take 3, 1, 4 and 2 units, the emoji counting as two.
    // That gives starts at 0, 6, 8 and 16 and a total of 20 bytes.
    EXPECT_EQ(Values32(offsets[0].payload), (std::vector<uint32_t>{0, 6, 8, 16}));
    EXPECT_EQ(Values32(FindSection(items, 11)->payload), std::vector<uint32_t>{20});
}

TEST_F(UmdWriter, BlocksOf32768Bytes)
{
    struct Case
    {
        size_t characters; // before the closing paragraph end
        size_t blocks;
    };
    // With the mark, 32767 characters make 32768 units and fill two blocks exactly, while one more
    // character needs a third block. 100001 units fill six blocks and part of a seventh.
    for (const Case& c : {Case{32767, 2}, Case{32768, 3}, Case{16383, 1}, Case{100000, 7}})
    {
        SCOPED_TRACE(c.characters);
        CUMDFileManager book;
        book.setInfo(L"t", L"a", L"");
        book.AddCharpter(L"c", std::wstring(c.characters, L'字'));
        const auto items = ParseItems(MakeBook(book));
        const auto refs = RecordsOf(items, 129);
        ASSERT_EQ(refs.size(), 1u);
        EXPECT_EQ(refs[0].payload.size(), 4 * c.blocks);
        EXPECT_EQ(Values32(FindSection(items, 11)->payload)[0], 2 * (c.characters + 1));
        // Every block inflates on its own to at most 32768 bytes.
        const auto blocks = RecordsOf(items, 132);
        ASSERT_EQ(blocks.size(), c.blocks + 1); // the titles record first
        size_t total = 0;
        for (size_t i = 1; i < blocks.size(); i++)
        {
            // Larger than a block may be, so that a block somewhat too long is reported with its
            // size and not only as a zlib error.
            Bytes plain(40000);
            uLongf n = plain.size();
            ASSERT_EQ(
                uncompress(plain.data(), &n, blocks[i].payload.data(), blocks[i].payload.size()),
                Z_OK);
            EXPECT_LE(n, 32768u);
            // The blocks stand in the file in the order of the content table; the index is shifted
            // by one for the titles record.
            EXPECT_EQ(blocks[i].ref, Values32(refs[0].payload)[i - 1]);
            total += n;
        }
        EXPECT_EQ(total, 2 * (c.characters + 1));
    }
}

TEST_F(UmdWriter, LicenceAndContentIdGoBehindTheDrawnBlocks)
{
    struct Case
    {
        std::vector<int> randoms;
        size_t licenceAfter;
        size_t contentIdAfter;
    };
    // Four blocks: indexes are drawn as rand() & 3.
    for (const Case& c : {Case{{5, 2}, 1, 2}, Case{{3, 3}, 3, 3}, Case{{6, 4}, 2, 0}})
    {
        SCOPED_TRACE(c.licenceAfter);
        size_t next = 0;
        // Once the listed values are used up, further draws get 0. The function refers to
        // variables of this loop pass, so it is replaced in the next pass and removed in TearDown.
        CUmdEnvironment::SetRandom([&] { return next < c.randoms.size() ? c.randoms[next++] : 0; });
        CUMDFileManager book;
        book.setInfo(L"t", L"a", L"");
        // Three full blocks and a fourth of 101 units, the closing mark included.
        book.AddCharpter(L"c", std::wstring(16384 * 3 + 100, L'x'));
        const auto items = ParseItems(MakeBook(book));
        // The item sequence after the titles record, with blocks numbered.
        std::vector<std::string> seen;
        size_t block = 0;
        bool inBlocks = false;
        for (const Item& item : items)
        {
            // Collecting starts behind the titles record, which is known by its fixed reference
            // number, and ends at the first section other than 241 and 10.
            if (item.tag == '$' && item.ref == 0x4CA2)
            {
                inBlocks = true;
                continue;
            }
            if (!inBlocks)
                continue;
            if (item.tag == '$')
                seen.push_back("block" + std::to_string(block++));
            else if (item.id == 241 || item.id == 10)
                seen.push_back(std::to_string(item.id));
            else
                break;
        }
        std::vector<std::string> expected;
        for (size_t j = 0; j < 4; j++)
        {
            expected.push_back("block" + std::to_string(j));
            // When both belong behind the same block, 241 comes first, as in the {3, 3} case.
            if (j == c.licenceAfter)
                expected.push_back("241");
            if (j == c.contentIdAfter)
                expected.push_back("10");
        }
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(UmdWriter, SectionOrderWithCoverAndFixedLength)
{
    // The bytes run through all 256 values, so a cover changed by text conversion or cut at a zero
    // byte would show.
    Bytes cover(1234);
    for (size_t i = 0; i < cover.size(); i++)
        cover[i] = static_cast<unsigned char>(i * 7);
    WriteFile(m_dir / "cover.jpg", cover);
    CUMDFileManager book;
    ASSERT_TRUE(book.setInfo(L"t", L"a", PathOf("cover.jpg")));
    book.AddCharpter(L"c", L"text");
    const Bytes file = MakeBook(book);
    const auto items = ParseItems(file);
    std::vector<int> sections;
    for (const Item& item : items)
        if (item.tag == '#')
            sections.push_back(item.id);
    // With a single block both 241 and 10 must follow it, so the order is fixed whatever is drawn.
    // The cover section 130 comes after the content table and before the page tables.
    EXPECT_EQ(sections, (std::vector<int>{1, 2, 3, 4, 5, 6, 11, 131, 132, 241, 10, 129, 130, 135,
                                          135, 135, 135, 135, 12}));
    const auto covers = RecordsOf(items, 130);
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(covers[0].ref, 0x1E75u);
    EXPECT_EQ(covers[0].payload, cover);
    // A leading 1, then the cover record's reference number 0x1E75 as four bytes, lowest first.
    EXPECT_EQ(FindSection(items, 130)->payload, (Bytes{1, 0x75, 0x1E, 0, 0}));
    EXPECT_EQ(Values32(FindSection(items, 12)->payload)[0], file.size());
    // Each page table record carries the reference number of its section.
    for (size_t i = 0; i + 1 < items.size(); i++)
    {
        if (items[i].tag == '#' && items[i].id == 135)
        {
            // The number starts at offset 2, behind the one-byte font and screen values.
            EXPECT_EQ(Le32(items[i].payload, 2), items[i + 1].ref);
        }
    }
}

TEST_F(UmdWriter, CoverRules)
{
    struct Case
    {
        const char* name;
        long size; // -1: no such file
        bool accepted;
        const wchar_t* message;
    };
    // The limit itself is still accepted. The test files hold only 0xAB bytes and are no real
    // pictures, so a cover is judged here by being there and by its size.
    const Case cases[] = {
        {"80000 bytes", 80000, true, nullptr},
        {"80001 bytes", 80001, false, L"封面图片超过80000字节，请换一张较小的图片"},
        {"missing", -1, false, L"封面文件不存在，请检查"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_notices.clear();
        const fs::path path = m_dir / (std::string(c.name) + ".jpg");
        if (c.size >= 0)
            WriteFile(path, Bytes(static_cast<size_t>(c.size), 0xAB));
        CUMDFileManager book;
        EXPECT_EQ(book.setInfo(L"t", L"a", plat::FromFsPath(path)), c.accepted);
        // The title is kept even when the cover is refused and setInfo returns false.
        EXPECT_EQ(book.Title(), L"t");
        if (c.accepted)
        {
            EXPECT_TRUE(m_notices.empty());
            EXPECT_EQ(book.Cover().size(), static_cast<size_t>(c.size));
        }
        else
        {
            ASSERT_EQ(m_notices.size(), 1u);
            EXPECT_EQ(m_notices[0].text, c.message);
            EXPECT_EQ(m_notices[0].caption, L"错误");
            EXPECT_TRUE(book.Cover().empty());
        }
    }
}

TEST_F(UmdWriter, EmptyTitleAndAuthorGetDefaults)
{
    CUMDFileManager book;
    book.AddCharpter(L"c", L"x");
    // setInfo is never called, so making the book is what fills in the defaults. They stay in the
    // book object afterwards and are written to the file.
    const auto items = ParseItems(MakeBook(book));
    ASSERT_EQ(m_notices.size(), 2u);
    EXPECT_EQ(m_notices[0].text, L"书名为空，自动设置为“no name”");
    EXPECT_EQ(m_notices[0].caption, L"Folivo提示");
    EXPECT_EQ(m_notices[1].text, L"书籍作者为空，自动设置为“Quillnest网友”");
    EXPECT_EQ(m_notices[1].caption, L"Folivo提示");
    EXPECT_EQ(book.Title(), L"no name");
    EXPECT_EQ(book.Author(), L"Quillnest网友");
    // The wide string's size can stand for UTF-16 units because all its characters are in the BMP:
    // 11 characters give 22 bytes.
    EXPECT_EQ(FindSection(items, 3)->payload.size(), 2 * std::wstring(L"Quillnest网友").size());
}

// A book without chapters is refused quietly: the result is 0, with no notice and no empty file
// left behind.
TEST_F(UmdWriter, NoChapterWritesNothing)
{
    CUMDFileManager book;
    book.setInfo(L"t", L"a", L"");
    EXPECT_EQ(book.Make(PathOf("none.umd")), 0);
    EXPECT_FALSE(fs::exists(m_dir / "none.umd"));
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(UmdWriter, AFileThatCannotBeWrittenFails)
{
    CUMDFileManager book;
    book.setInfo(L"t", L"a", L"");
    book.AddCharpter(L"c", L"x");
    EXPECT_EQ(book.Make(PathOf("no-such-folder/book.umd")), 0);
    // Making a book does not create missing folders.
    EXPECT_FALSE(fs::exists(m_dir / "no-such-folder"));
    // The object stays usable: the same book made again where it can be.
    EXPECT_EQ(book.Make(PathOf("book.umd")), 1);
}

TEST_F(UmdWriter, RelativePathsAreInTheProgramFolder)
{
    const char* home = std::getenv("FOLIVO_HOME");
    ASSERT_NE(home, nullptr);
    fs::create_directories(fs::path(home) / "umd_temp");
    // A file left by an earlier run would let the last check pass even if nothing had been
    // written.
    fs::remove(fs::path(home) / "umd_temp" / "rel.umd");
    CUMDFileManager book;
    book.setInfo(L"t", L"a", L"");
    book.AddCharpter(L"c", L"x");
    // The path starts with a dot and uses backslashes, and must still resolve below FOLIVO_HOME,
    // not below the current folder.
    EXPECT_EQ(book.Make(L".\\umd_temp\\rel.umd"), 1);
    EXPECT_TRUE(fs::exists(fs::path(home) / "umd_temp" / "rel.umd"));
}

TEST_F(UmdWriter, LongTextsAreCutToTheirLengthBytes)
{
    CUMDFileManager book;
    book.setInfo(std::wstring(200, L'书'), std::wstring(63, L'\U0001F600'), L"");
    book.AddCharpter(std::wstring(200, L'章'), L"x");
    book.AddCharpter(std::wstring(64, L'\U0001F600'), L"y");
    const auto items = ParseItems(MakeBook(book));
    // The section length is one byte that includes the 5 header bytes: 125 characters give 255,
    // the largest value that fits.
    EXPECT_EQ(FindSection(items, 2)->payload.size(), 250u); // 125 characters
    // 62 pairs: a 63rd would take units 125 and 126.
    EXPECT_EQ(FindSection(items, 3)->payload.size(), 248u);
    const Bytes titles = RecordsOf(items, 132)[0].payload;
    // Here the length byte counts only the title itself, so it could reach 255, but whole UTF-16
    // units make 254 the largest usable value.
    EXPECT_EQ(titles[0], 254);   // 127 characters
    // The first title takes bytes 0 to 254, so the second one's length byte is at 255. Its 64
    // pairs would be 128 units, one over the limit, and a pair is never split.
    EXPECT_EQ(titles[255], 252); // 63 pairs
    EXPECT_EQ(titles.size(), 255u + 253u);
    // The user hears what was cut, each by its start.
    ASSERT_EQ(m_notices.size(), 1u);
    // One notice covers all the cuts, in the order title, author, chapters. Each quotes the first
    // 20 characters, and an emoji counts as one there although it takes two units.
    EXPECT_EQ(m_notices[0].text,
              L"UMD书的书名和作者最多 125 个字符，章节标题最多 127 个字符，以下文字已截短：\n书名：“" +
                  std::wstring(20, L'书') + L"…”\n作者：“" + std::wstring(20, L'\U0001F600') +
                  L"…”\n第1章的标题：“" + std::wstring(20, L'章') + L"…”\n第2章的标题：“" +
                  std::wstring(20, L'\U0001F600') + L"…”");
    EXPECT_EQ(m_notices[0].caption, L"Folivo提示");

    // Titles that fit are not told of.
    m_notices.clear();
    // Exactly at both limits, so this fails if either one is set too low.
    CUMDFileManager fits;
    fits.setInfo(std::wstring(125, L'书'), L"a", L"");
    fits.AddCharpter(std::wstring(127, L'章'), L"x");
    MakeBook(fits);
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(UmdWriter, ReferenceNumbersDifferFromFileToFile)
{
    std::vector<uint32_t> refs;
    for (int i = 0; i < 2; i++)
    {
        CUMDFileManager book;
        book.setInfo(L"t", L"a", L"");
        book.AddCharpter(L"c", L"x");
        // Index 0 is the titles record with its fixed number; index 1 is the first block.
        refs.push_back(RecordsOf(ParseItems(MakeBook(book)), 132)[1].ref);
    }
    EXPECT_EQ(refs[0], 0xF9CCD4D5u);
    EXPECT_EQ(refs[1], refs[0] + 6); // one block and five page tables
}

TEST_F(UmdWriter, ChaptersStayForTheNextVolume)
{
    CUMDFileManager book;
    book.setInfo(L"t", L"a", L"");
    book.AddCharpter(L"c", L"x|y");
    // Making a book leaves its chapters in place, so the same object can be written again until
    // ClearCharpter empties it.
    const Bytes first = MakeBook(book, "1.umd");
    const Bytes second = MakeBook(book, "2.umd");
    EXPECT_EQ(book.Chapters().Size(), 1);
    // Same book text; only the reference numbers moved on.
    EXPECT_EQ(Values32(FindSection(ParseItems(first), 11)->payload),
              Values32(FindSection(ParseItems(second), 11)->payload));
    EXPECT_EQ(book.ClearCharpter(), 1);
    EXPECT_EQ(book.Chapters().Size(), 0);
    EXPECT_EQ(book.Make(PathOf("3.umd")), 0);
}

// The packer hands out the same blocks in the same order on one thread and on
// several, shows every block's units once and in order, and stops at a write
// that fails.
TEST(UmdBlockPacker, SameBlocksOnAnyNumberOfThreads)
{
    const size_t blockCount = 37;
    const size_t units = CUmdBlockPacker::kUnitsPerBlock;
    struct Run
    {
        int result;
        std::vector<Bytes> written;
        std::u16string seen;
    };
    // Numbers its writes from 1, so a failingWrite of 0 lets them all succeed. Everything the
    // packer hands to the callbacks is collected in the Run for comparison.
    auto pack = [&](size_t threads, size_t failingWrite)
    {
        Run run{};
        size_t block = 0;
        run.result = CUmdBlockPacker::Pack(
            blockCount, threads,
            [&](char16_t* out)
            {
                // The reader is not told which block it fills and counts for itself, so it relies
                // on being called in block order. The last block holds only 100 units, to cover
                // one that is not full.
                const size_t n = block + 1 == blockCount ? 100 : units;
                for (size_t i = 0; i < n; i++)
                    out[i] = static_cast<char16_t>(0x4E00 + (block * 7919 + i * i) % 3000);
                block++;
                return n;
            },
            [&](const char16_t* in, size_t count) { run.seen.append(in, count); },
            [&](size_t index, const unsigned char* packed, size_t size)
            {
                // Writes must arrive in order without gaps, also when several threads do the
                // packing.
                EXPECT_EQ(index, run.written.size());
                run.written.emplace_back(packed, packed + size);
                return run.written.size() != failingWrite;
            });
        return run;
    };
    const Run one = pack(1, 0);
    ASSERT_EQ(one.result, Z_OK);
    ASSERT_EQ(one.written.size(), blockCount);
    ASSERT_EQ(one.seen.size(), (blockCount - 1) * units + 100);
    for (size_t b = 0; b < blockCount; b++)
    {
        Bytes plain(2 * units);
        uLongf n = plain.size();
        ASSERT_EQ(uncompress(plain.data(), &n, one.written[b].data(), one.written[b].size()), Z_OK);
        std::u16string text;
        for (size_t i = 0; i + 1 < n; i += 2)
            text += static_cast<char16_t>(plain[i] | (plain[i + 1] << 8));
        // For the last block substr stops at the end of the text and gives the 100 units that are
        // left.
        EXPECT_EQ(text, one.seen.substr(b * units, units)) << b;
    }
    for (size_t threads : {2, 4})
    {
        SCOPED_TRACE(threads);
        const Run several = pack(threads, 0);
        EXPECT_EQ(several.result, Z_OK);
        // The packed bytes must be equal, not only the text in them, so that a book does not
        // depend on the number of threads.
        EXPECT_EQ(several.written, one.written);
        EXPECT_EQ(several.seen, one.seen);
        const Run failed = pack(threads, 5);
        EXPECT_EQ(failed.result, Z_ERRNO);
        // The refused fifth write is counted because it is stored before false is returned. No
        // write may follow it, even if other threads have already packed later blocks.
        EXPECT_EQ(failed.written.size(), 5u);
    }
}

TEST(UmdStrings, ReplaceAll)
{
    std::wstring a = L"aXbXc";
    EXPECT_EQ(CUMDFileManager::replace_all(a, L"X", L"--"), L"a--b--c");
    std::wstring b = L"a\nb\n";
    EXPECT_EQ(CUMDFileManager::replace_all_distinct(b, L"\n", L"<BR>\r\n"), L"a<BR>\r\nb<BR>\r\n");
    // Searching from the start again would never end here.
    std::wstring c = L"aa";
    EXPECT_EQ(CUMDFileManager::replace_all(c, L"a", L"aa"), L"aaaa");
    std::wstring d = L"xyyx";
    EXPECT_EQ(CUMDFileManager::replace_all(d, L"yy", L"y"), L"xyx");
    std::wstring e = L"abc";
    // An empty search text matches nothing and leaves the string as it is.
    EXPECT_EQ(CUMDFileManager::replace_all(e, L"", L"z"), L"abc");
}

} // namespace
