// The UMD reader: books written by the writer read back whole; damaged files
// fail cleanly; the HTML export.
#include "kiln/Notify.h"
#include "kiln/tests/UmdTestFixture.h"
#include "kiln/umd/UMDFileManager.h"
#include "kiln/umd/UmdEnvironment.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using namespace umdtest;

// Shifts the bytes together with the lowest first, so 04 03 02 01 reads as 0x01020304. The top
// byte is cast to unsigned before its shift because a promoted int shifted by 24 could run into
// the sign bit. There is no bounds check: `at + 3` must lie inside `b`.
uint32_t Le32(const Bytes& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void PutLe32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A file as its sections and records, to be damaged and put back together.
struct Item
{
    // The tag decides which fields count: a '#' section uses `id` and `flag`, while anything else
    // is treated as a record and uses `ref`.
    explicit Item(char t) : tag(t) {}
    char tag;
    int id = 0;
    int flag = 0;
    uint32_t ref = 0;
    Bytes payload;
    // Wider than the 32-bit field on purpose: a forged 0xFFFFFFF0 stays positive here and cannot
    // be mistaken for the -1 marker.
    long long length = -1; // the length field as written; -1: the true one
};

// The damage cases use it in three steps: Parse a good file, change items in place, Serialize the
// result. Lengths are worked out again on the way out, so a changed payload stays correctly framed
// unless a case forges `length` as well.
struct Book
{
    // The first four bytes, kept apart from the items so that a case can spoil them alone.
    Bytes magic;
    std::vector<Item> items;
    // Raw bytes put behind the last item. Parse never fills it; only a damage case does.
    Bytes tail;

    // Takes each length at face value, so it needs a well-formed file such as the writer's own
    // output. Damaged bytes belong in the reader under test, not here.
    static Book Parse(const Bytes& file)
    {
        Book book;
        book.magic.assign(file.begin(), file.begin() + 4);
        size_t p = 4;
        while (p < file.size())
        {
            Item item(static_cast<char>(file[p]));
            size_t length;
            if (item.tag == '#')
            {
                // A section header is 5 bytes: tag, two-byte id with the low byte first, flag, and
                // a one-byte length that counts the header too. A section payload can therefore
                // hold at most 250 bytes.
                item.id = file[p + 1] | (file[p + 2] << 8);
                item.flag = file[p + 3];
                length = file[p + 4];
                item.payload.assign(file.begin() + p + 5, file.begin() + p + length);
            }
            else
            {
                // A record header is 9 bytes: tag, four-byte `ref`, and a four-byte length that
                // again includes the header.
                item.ref = Le32(file, p + 1);
                length = Le32(file, p + 5);
                item.payload.assign(file.begin() + p + 9, file.begin() + p + length);
            }
            book.items.push_back(item);
            // Because the length covers the header, adding it to the start of the item lands on
            // the next tag.
            p += length;
        }
        return book;
    }

    // Gives back the parsed bytes when nothing was changed. Otherwise each length follows the
    // present payload size, unless the item carries a forged one.
    Bytes Serialize() const
    {
        Bytes out = magic;
        for (const Item& item : items)
        {
            out.push_back(static_cast<unsigned char>(item.tag));
            if (item.tag == '#')
            {
                out.push_back(static_cast<unsigned char>(item.id & 0xFF));
                out.push_back(static_cast<unsigned char>(item.id >> 8));
                out.push_back(static_cast<unsigned char>(item.flag));
                // Only one byte is written, so 255 is the largest length that can be forged for a
                // section.
                out.push_back(static_cast<unsigned char>(
                    item.length >= 0 ? item.length
                                     : static_cast<long long>(item.payload.size() + 5)));
            }
            else
            {
                PutLe32(out, item.ref);
                PutLe32(out, static_cast<uint32_t>(item.length >= 0 ? item.length
                                                                    : item.payload.size() + 9));
            }
            out.insert(out.end(), item.payload.begin(), item.payload.end());
        }
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    }

    // The reference points into `items` and dies with the next insert or erase. An unknown id
    // throws, so a case cannot pass by quietly damaging nothing.
    Item& Section(int id)
    {
        for (Item& item : items)
            if (item.tag == '#' && item.id == id)
                return item;
        throw std::runtime_error("no section");
    }
    // The first record behind section `id`.
    Item& RecordOf(int id)
    {
        // Testing `i + 1` keeps the last section from reaching past the end, and avoids the wrap
        // that `size() - 1` would give on an empty list.
        for (size_t i = 0; i + 1 < items.size(); i++)
            if (items[i].tag == '#' && items[i].id == id)
                return items[i + 1];
        throw std::runtime_error("no record");
    }
    // The n-th content block (0 first).
    Item& Block(size_t n)
    {
        // Records ahead of the titles, such as those of a cover, must not be counted as content,
        // so counting starts only behind the record with ref 0x4CA2.
        bool titlesSeen = false;
        for (Item& item : items)
        {
            if (item.tag != '$')
                continue;
            // `n--` stands last in the condition below, so it runs only for records that count.
            // With n = 1 the first block lowers it to 0 and the second one is returned. Records
            // with ref 0x2C8C are passed over without counting.
            if (item.ref == 0x4CA2)
                titlesSeen = true;
            else if (titlesSeen && item.ref != 0x2C8C && n-- == 0)
                return item;
        }
        throw std::runtime_error("no block");
    }
};

// Builds an offsets payload: Values({0, 8}) gives eight bytes, four for each number.
Bytes Values(std::initializer_list<uint32_t> values)
{
    Bytes out;
    for (uint32_t v : values)
        PutLe32(out, v);
    return out;
}

Bytes Deflate(const Bytes& plain)
{
    // compressBound gives the worst-case size, so the packed data fits even when the input does
    // not shrink.
    Bytes packed(compressBound(plain.size()));
    // In and out: the room available before the call, the bytes really used after it. The resize
    // below depends on the second meaning.
    uLongf n = packed.size();
    compress2(packed.data(), &n, plain.data(), plain.size(), 9);
    packed.resize(n);
    return packed;
}

// A plain copy of one chapter, so expected and actual chapters can be compared as whole vectors.
struct ChapterText
{
    std::wstring title;
    std::wstring text;
};

// Copies the texts out, so the result stays usable after the manager is read into again or
// exported.
std::vector<ChapterText> ChaptersOf(const CUMDFileManager& book)
{
    std::vector<ChapterText> out;
    for (int i = 0; i < book.Chapters().Size(); i++)
        out.push_back({book.Chapters()[i].m_title, book.Chapters()[i].m_text});
    return out;
}

// The == of std::vector finds this by argument-dependent lookup, so it has to stay in the same
// namespace as ChapterText.
bool operator==(const ChapterText& a, const ChapterText& b)
{
    return a.title == b.title && a.text == b.text;
}

// Chinese text with line feeds, the same for every run.
std::wstring ChineseText(size_t length, unsigned seed)
{
    std::wstring text;
    // The sequence depends only on the seed and on unsigned 32-bit wrap-around, not on a library
    // generator that could differ between platforms.
    uint32_t state = seed;
    while (text.size() < length)
    {
        state = state * 1103515245u + 12345u;
        // Every 61st character is a line feed (indexes 60, 121 and so on). The others fall in
        // 0x4E00 to 0x9DFF, below the surrogates, so each takes exactly two bytes in UTF-16: 40000
        // characters make 80000 bytes.
        if (text.size() % 61 == 60)
            text += L'\n';
        else
            text += static_cast<wchar_t>(0x4E00 + (state >> 8) % 0x5000);
    }
    return text;
}

// Adds the two halves of a round trip to the shared fixture: Make writes a book and hands back its
// bytes, and ReadBytes feeds any bytes to the reader through a real file.
class UmdReader : public UmdSeamTest
{
protected:

    // Title and author are fixed so that tests can check for them. Failures are recorded with
    // EXPECT, so the caller carries on and still gets whatever bytes the file holds.
    Bytes Make(const std::vector<ChapterText>& chapters, const std::wstring& cover = L"",
               const std::string& name = "book.umd")
    {
        CUMDFileManager book;
        EXPECT_TRUE(book.setInfo(L"书名", L"作者", cover));
        for (const ChapterText& c : chapters)
            book.AddCharpter(c.title, c.text);
        EXPECT_EQ(book.Make(PathOf(name)), 1);
        return ReadFile(m_dir / name);
    }
    // Reads `bytes` as a file into `book`.
    bool ReadBytes(const Bytes& bytes, CUMDFileManager& book)
    {
        // A fresh file each time: truncating one makes ext4 flush it to disk.
        fs::remove(m_dir / "in.umd");
        WriteFile(m_dir / "in.umd", bytes);
        return book.Read(PathOf("in.umd"));
    }
};

TEST_F(UmdReader, WrittenBooksReadBack)
{
    struct Case
    {
        const char* name;
        std::vector<ChapterText> chapters;
        std::vector<int> randoms; // where the licence and content-id sections go
        // 0 means the book is made without a cover.
        size_t coverBytes;
    };
    const Case cases[] = {
        {"one chapter", {{L"第一章", L"第一段\n第二段"}}, {}, 0},
        {"several 32 KB blocks, sections between them",
         {{L"上", ChineseText(40000, 1)}, {L"中", ChineseText(25000, 2)}, {L"下", L"完"}},
         {0, 3},
         0},
        {"licence and content id behind the last block",
         {{L"一", ChineseText(50000, 3)}},
         {7, 7},
         0},
        {"with a cover", {{L"封面书", L"正文"}}, {}, 80000},
        {"outside the BMP",
         {{L"𠀀章", L"\U00020000\U0001F600中文\n𠮷野家"}, {L"二", L"中\U0002A6D6"}},
         {},
         0},
        {"many short chapters", {{L"a", L"1"}, {L"b", L""}, {L"c", L"\n"}, {L"d", L"3"}}, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        size_t next = 0;
        // The modulo starts the list over if the writer asks for more numbers than it has. The
        // lambda holds `next` and `c` by reference, so it must be replaced before this round of
        // the loop ends.
        if (!c.randoms.empty())
            CUmdEnvironment::SetRandom([&] { return c.randoms[next++ % c.randoms.size()]; });
        Bytes cover;
        std::wstring coverPath;
        if (c.coverBytes)
        {
            // Not a real picture, only a pattern (7, 38, 69, ...) that wraps at 256. The cover is
            // compared byte for byte, so its content does not matter.
            for (size_t i = 0; i < c.coverBytes; i++)
                cover.push_back(static_cast<unsigned char>(i * 31 + 7));
            WriteFile(m_dir / "cover.gif", cover);
            coverPath = PathOf("cover.gif");
        }
        Make(c.chapters, coverPath);
        CUmdEnvironment::SetRandom(nullptr);

        CUMDFileManager book;
        ASSERT_TRUE(book.Read(PathOf("book.umd")));
        EXPECT_EQ(book.Title(), L"书名");
        EXPECT_EQ(book.Author(), L"作者");
        EXPECT_EQ(book.Year().size(), 4u);
        EXPECT_EQ(book.Seed(), 0x2B1D);
        EXPECT_EQ(book.ContentId(), 104729131u);
        EXPECT_EQ(book.Cover(), cover);
        // A text read back has one line feed more than what was written, from its closing
        // paragraph end. Even the empty chapter "b" comes back as "\n".
        std::vector<ChapterText> expected;
        for (const ChapterText& chapter : c.chapters)
            expected.push_back({chapter.title, chapter.text + L"\n"});
        const auto got = ChaptersOf(book);
        // Stops here on a wrong count, as the loop below indexes both vectors.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); i++)
        {
            EXPECT_EQ(got[i].title, expected[i].title) << i;
            // Compared inside EXPECT_TRUE so that a mismatch names the chapter instead of printing
            // up to 50000 characters.
            EXPECT_TRUE(got[i].text == expected[i].text) << "chapter " << i;
        }
    }
}

TEST_F(UmdReader, ParagraphMarksReadBackAsLineFeeds)
{
    // The second text has neither a line feed nor U+2029, and its bar becomes a break. The third
    // already holds U+2029: its bar stays, and no second closing line feed is added.
    Make({{L"t", L"x\r\ny"}, {L"u", L"a|b"}, {L"v", L"keep|bars\u2029"}});
    CUMDFileManager book;
    ASSERT_TRUE(book.Read(PathOf("book.umd")));
    const auto got = ChaptersOf(book);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text, L"x\r\ny\n"); // the CR stays in front
    EXPECT_EQ(got[1].text, L"a\nb\n");
    EXPECT_EQ(got[2].text, L"keep|bars\n");
}

TEST_F(UmdReader, DamagedFilesFailCleanly)
{
    // A constant in place of random numbers keeps the section order the same in every run, so that
    // the cases damage the same file each time.
    CUmdEnvironment::SetRandom([] { return 0; });
    const std::vector<ChapterText> chapters = {{L"一", L"甲乙丙"}, {L"二", L"丁戊"}};
    const Bytes good = Make(chapters);
    CUmdEnvironment::SetRandom(nullptr);
    struct Case
    {
        const char* name;
        std::function<void(Book&)> damage;
        // The expected result of Read. Where it is false, `chapters` is left empty, which also
        // demands that a failed read leaves no chapters behind.
        bool ok;
        std::vector<ChapterText> chapters; // when ok
    };
    // As UTF-16 the first chapter takes 4 characters or 8 bytes, the second 3 characters or 6
    // bytes. So the true offsets are 0 and 8, and the whole text has 14 bytes.
    const std::vector<ChapterText> original = {{L"一", L"甲乙丙\n"}, {L"二", L"丁戊\n"}};
    const Case cases[] = {
        {"untouched", [](Book&) {}, true, original},
        {"bad magic", [](Book& b) { b.magic[0] ^= 0xFF; }, false, {}},
        {"offsets past the end are clamped",
         [](Book& b) {
             // 1000 is cut back to the end of the text at byte 14. The first chapter then runs
             // from 0 to 14 and swallows the second, which is left empty.
             b.RecordOf(131).payload = Values({0, 1000});
         },
         true,
         {{L"一", L"甲乙丙\n丁戊\n"}, {L"二", L""}}},
        {"offsets out of order",
         [](Book& b) {
             // The first chapter would run backwards from 8 to 0. Unlike an offset past the end,
             // this is refused and not repaired.
             b.RecordOf(131).payload = Values({8, 0});
         },
         false,
         {}},
        {"more offsets than titles are ignored",
         [](Book& b) {
             // The third offset, 2, lies before the second. The book still reads whole, so offsets
             // beyond the title count are not even checked for order.
             b.RecordOf(131).payload = Values({0, 8, 2});
         },
         true, original},
        {"fewer offsets than titles",
         [](Book& b) { b.RecordOf(131).payload = Values({0}); },
         true,
         {{L"一", L"甲乙丙\n丁戊\n"}, {L"二", L""}}},
        {"bad zlib block", [](Book& b) { b.Block(0).payload[4] ^= 0x55; }, false, {}},
        {"block cut short",
         [](Book& b) { b.Block(0).payload.resize(b.Block(0).payload.size() / 2); },
         false,
         {}},
        {"block inflating past 32868 bytes",
         [](Book& b) { b.Block(0).payload = Deflate(Bytes(32869, 'a')); },
         false,
         {}},
        {"block with a preset dictionary",
         [](Book& b) { b.Block(0).payload = {0x78, 0xBB, 0, 0, 0, 1, 3, 0, 0, 0, 0, 1}; },
         false,
         {}},
        {"record longer than the file", [](Book& b) { b.Block(0).length = 0xFFFFFFF0; }, false, {}},
        {"record length below its header", [](Book& b) { b.Block(0).length = 3; }, false, {}},
        {"section length below its header", [](Book& b) { b.Section(2).length = 2; }, false, {}},
        {"file length section too short",
         [](Book& b) { b.Section(11).payload.resize(2); },
         false,
         {}},
        {"more text declared than stored",
         [](Book& b) { b.Section(11).payload = Values({1000}); },
         false,
         {}},
        {"title count past its record",
         [](Book& b) { b.RecordOf(132).payload[0] = 200; },
         false,
         {}},
        {"unknown sections are skipped",
         [](Book& b)
         {
             Item extra('#');
             extra.id = 0x99;
             extra.payload = {1, 2, 3};
             // The length is left at -1, so Serialize writes the true 3 + 5 = 8 and the reader can
             // step over the section correctly.
             b.items.insert(b.items.begin() + 3, extra);
         },
         true, original},
        {"page tables are skipped whatever they hold",
         [](Book& b)
         {
             // Only the contents are nonsense. Both lengths are worked out afresh on writing, so
             // the items behind still line up.
             b.Section(135).payload = {0xFF, 0xFF};
             b.RecordOf(135).payload = {1, 2, 3, 4, 5, 6, 7};
         },
         true, original},
        {"last block padded past the declared length",
         [](Book& b)
         {
             // The 14 bytes of text fill a single block, so block 0 is also the last one.
             Item& last = b.Block(0);
             Bytes plain(32868);
             uLongf n = plain.size();
             // A failing ASSERT returns from this lambda only; the test itself goes on with the
             // block unpadded.
             ASSERT_EQ(uncompress(plain.data(), &n, last.payload.data(), last.payload.size()),
                       Z_OK);
             // `n` is now the real size, 14, so the block grows to 4014 bytes. That stays under
             // the limit of 32868, and the declared length is not touched, so the zeros must not
             // turn up in the text.
             plain.resize(n + 4000, 0);
             last.payload = Deflate(plain);
         },
         true, original},
        {"trailer cut short",
         [](Book& b)
         {
             // Either kind of item may come last, and the width of its length field decides the
             // forged value. Both announce more bytes than the file has left; by then the text has
             // been read, so the book must survive.
             Item& last = b.items.back();
             if (last.tag == '#')
                 last.length = 255;
             else
                 last.length = 0xFFFFFFF0;
         },
         true, original},
        {"page table missing",
         [](Book& b)
         {
             for (size_t i = 0; i < b.items.size(); i++)
                 if (b.items[i].tag == '#' && b.items[i].id == 135)
                 {
                     // Removes the section together with the record behind it. The break is needed
                     // because the items after `i` have moved.
                     b.items.erase(b.items.begin() + i, b.items.begin() + i + 2);
                     break;
                 }
         },
         true, original},
        {"page table record cut", [](Book& b) { b.RecordOf(135).length = 0xFFFFFFF0; }, true,
         original},
        {"trailing bytes end the walk",
         [](Book& b) {
             // 0x00 is neither of the two tags, and the '#' behind it begins a section too short
             // to hold its header. Neither may spoil the book already read.
             b.tail = {0x00, '#', 0xFF};
         },
         true, original},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Parsed anew for each case, so one case's damage never reaches the next.
        Book damaged = Book::Parse(good);
        c.damage(damaged);
        CUMDFileManager book;
        EXPECT_EQ(ReadBytes(damaged.Serialize(), book), c.ok);
        EXPECT_TRUE(ChaptersOf(book) == c.chapters);
    }

    // One manager goes through a missing file, an empty one and one shorter than the four magic
    // bytes, and must have no chapters at the end.
    CUMDFileManager book;
    EXPECT_FALSE(book.Read(PathOf("missing.umd")));
    EXPECT_FALSE(ReadBytes({}, book));
    EXPECT_FALSE(ReadBytes({0x89, 0x9B, 0x9A}, book));
    EXPECT_TRUE(book.Chapters().IsEmpty());
}

TEST_F(UmdReader, AFileCutAnywhereGivesTheWholeBookOrNothing)
{
    // Fixes the layout, so the same cut positions mean the same thing in every run.
    CUmdEnvironment::SetRandom([] { return 1; });
    // Two blocks (the first compresses well, to keep the file small).
    const std::vector<ChapterText> chapters = {{L"一", std::wstring(17000, L'字')},
                                               {L"二", ChineseText(300, 6)}};
    // 17001 and 301 characters with their line feeds make 34604 bytes, just over 32 KB, hence the
    // second block.
    const Bytes good = Make(chapters);
    CUmdEnvironment::SetRandom(nullptr);
    std::vector<ChapterText> expected;
    for (const ChapterText& c : chapters)
        expected.push_back({c.title, c.text + L"\n"});
    int whole = 0;
    for (size_t cut = 0; cut < good.size(); cut++)
    {
        CUMDFileManager book;
        const bool ok = ReadBytes(Bytes(good.begin(), good.begin() + cut), book);
        const auto got = ChaptersOf(book);
        // A read that succeeds without chapters counts as nothing, the same as a refused one. What
        // must never appear is a book with part of its text.
        if (!ok || got.empty())
        {
            ASSERT_TRUE(got.empty()) << "cut at " << cut;
            continue;
        }
        ASSERT_TRUE(got == expected) << "cut at " << cut;
        // Without this count the loop would also pass if every cut were refused.
        whole++;
    }
    // Cut anywhere behind the last block, the book is all there.
    EXPECT_GT(whole, 0);
}

TEST_F(UmdReader, ExportCutsChaptersIntoPagesOf70000Characters)
{
    Make({{L"一", std::wstring(10, L'字')}, {L"二", std::wstring(79999, L'文')}});
    CUMDFileManager book;
    ASSERT_TRUE(book.Read(PathOf("book.umd")));
    // The export does not create its folder; ExportReportsAPageItCannotWrite shows what happens
    // without one.
    fs::create_directories(m_dir / "current_data");
    // In and out: the number of the first page going in, the next free number coming out. Pages 7,
    // 8 and 9 leave it at 10.
    int number = 7;
    std::wstring titles;
    EXPECT_EQ(book.SaveAsHtmlFile(PathOf("current_data"), number, titles, 50000), 1);
    EXPECT_EQ(number, 10);
    // One entry per page, each closed by a bar. Further pages of a chapter repeat its title with
    // the page count behind it.
    EXPECT_EQ(titles, L"一|二|二 2|");
    // 79999 characters and the closing line feed: 70000, then 10000.
    const Bytes page9 = ReadFile(m_dir / "current_data" / "9.htm");
    // Must hold before the subtraction below, where a size under 2 would wrap to a huge length.
    ASSERT_GE(page9.size(), 2u);
    // FF FE is the byte order mark of UTF-16LE. It is skipped before decoding.
    EXPECT_EQ(page9[0], 0xFF);
    EXPECT_EQ(page9[1], 0xFE);
    const std::wstring text9 = plat::Utf16BytesToWide(
        std::string_view(reinterpret_cast<const char*>(page9.data()) + 2, page9.size() - 2));
    // The 10000 characters left over are 9999 ideographs and the line feed, which is written as
    // <BR> and CR LF.
    EXPECT_EQ(text9, std::wstring(9999, L'文') + L"<BR>\r\n");
    // Two bytes of byte order mark and two for each of the 70000 characters, 140002 in all.
    EXPECT_EQ(ReadFile(m_dir / "current_data" / "8.htm").size(), 2u + 2 * 70000);
    EXPECT_TRUE(fs::exists(m_dir / "current_data" / "7.htm"));
    EXPECT_FALSE(fs::exists(m_dir / "current_data" / "10.htm"));
    // The export consumes the chapters; the title stays.
    EXPECT_TRUE(book.Chapters().IsEmpty());
    EXPECT_EQ(book.Title(), L"书名");
}

TEST_F(UmdReader, ExportPieceBoundariesAndBudget)
{
    struct Case
    {
        const char* name;
        std::vector<size_t> lengths; // chapter texts as read back
        // Limits the characters added to the titles, not the pages written.
        int budget;
        std::wstring titles;
        int pages;
    };
    // In the last case each "ab|" costs 3 of the budget of 4. After the first, 1 is left, so the
    // second still goes in whole; the third finds nothing left. The "old" already there is not
    // counted, and all three pages are written.
    const Case cases[] = {
        {"exactly 70000", {70000}, 100, L"ab|", 1},
        {"70001 gives a second page", {70001}, 100, L"ab|ab 2|", 2},
        {"empty text gives an empty page", {0, 1}, 100, L"ab|ab|", 2},
        {"budget 0 leaves the titles alone", {5, 5}, 0, L"old", 2},
        {"budget counts title and bar per page", {5, 5, 5}, 4, L"oldab|ab|", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The reader's chapters, made through a file: every text as read back
        // ends with the line feed of its closing paragraph end, so build texts
        // one character shorter.
        std::vector<ChapterText> chapters;
        for (size_t n : c.lengths)
            chapters.push_back({L"ab", n == 0 ? L"" : std::wstring(n - 1, L'x')});
        Make(chapters);
        CUMDFileManager book;
        ASSERT_TRUE(book.Read(PathOf("book.umd")));
        if (c.lengths[0] == 0)
        {
            // An empty text cannot come from the writer; clear the first
            // chapter's text by cutting it out with its offset.
            Book b = Book::Parse(ReadFile(m_dir / "book.umd"));
            // With both offsets at 0 the first chapter is empty and the second gets the whole
            // text, two line feeds, which still makes one page.
            b.RecordOf(131).payload = Values({0, 0});
            // Reads into the same manager again. The new chapters must replace the old ones, or
            // the page count would exceed 2.
            ASSERT_TRUE(ReadBytes(b.Serialize(), book));
        }
        // A folder for each case, so pages left by an earlier one cannot satisfy the checks below.
        const fs::path folder = m_dir / c.name;
        fs::create_directories(folder);
        int number = 1;
        // Starting from "old" shows that titles are appended to and not overwritten.
        std::wstring titles = c.budget == 100 ? L"" : L"old";
        EXPECT_EQ(book.SaveAsHtmlFile(plat::FromFsPath(folder), number, titles, c.budget), 1);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(number, 1 + c.pages);
        for (int i = 1; i <= c.pages; i++)
            EXPECT_TRUE(fs::exists(folder / (std::to_string(i) + ".htm"))) << i;
    }
}

TEST_F(UmdReader, ExportReportsAPageItCannotWrite)
{
    Make({{L"一", L"a"}, {L"二", L"b"}});
    CUMDFileManager book;
    ASSERT_TRUE(book.Read(PathOf("book.umd")));
    int number = 3;
    std::wstring titles;
    const std::wstring folder = PathOf("no-such-folder");
    // On failure the number and the titles stay as they were, so the caller can use both again.
    // Two chapters but a single notice: the export stops at the first page it cannot write.
    EXPECT_EQ(book.SaveAsHtmlFile(folder, number, titles, 50000), 0);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(titles, L"");
    // Guards the index below. The path in the notice is joined with a backslash whatever the host
    // system.
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].text, L"无法写入页面文件：" + folder + L"\\3.htm");
    EXPECT_EQ(m_notices[0].caption, L"错误");
}

TEST_F(UmdReader, ExportWritesSurrogatePairs)
{
    Make({{L"一", L"\U0001F600"}});
    CUMDFileManager book;
    ASSERT_TRUE(book.Read(PathOf("book.umd")));
    int number = 1;
    std::wstring titles;
    ASSERT_EQ(book.SaveAsHtmlFile(plat::FromFsPath(m_dir), number, titles, 10), 1);
    // After the byte order mark, U+1F600 goes out as the pair D83D DE00, low byte first in each
    // half. The rest is the closing line feed as <BR> and CR LF.
    EXPECT_EQ(ReadFile(m_dir / "1.htm"), (Bytes{0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, '<', 0, 'B', 0,
                                                'R', 0, '>', 0, '\r', 0, '\n', 0}));
}

} // namespace
