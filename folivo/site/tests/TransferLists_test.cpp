// The rows of the transfer lists and their files: row keys, updates, the
// round trip through uploadata.xml / downloadata.xml, odd and hostile files.
#include "folivo/site/TransferLists.h"

#include "platform/codepage/CodePage.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// A list as plain rows of cells.
struct Table : ITransferTable
{
    // The outer index is the row and the inner one the column, so rows[0] is the top of the list.
    // A whole table can be compared with == to show that nothing moved or changed.
    std::vector<std::vector<std::wstring>> rows;
    int GetRowCount() const override { return static_cast<int>(rows.size()); }
    // A position outside the table reads as empty text. The row is checked before rows[row] is
    // touched, so an index from an empty table is harmless and the test fails on its comparison
    // instead of crashing.
    std::wstring GetItemText(int row, int column) const override
    {
        if (row < 0 || row >= GetRowCount() || column < 0 ||
            column >= static_cast<int>(rows[row].size()))
            return L"";
        return rows[row][column];
    }
    void InsertRow(int row) override
    {
        // A new row gets 12 empty cells at once, because SetItemText only overwrites cells. The
        // given row may be anything from 0 to the current count; the rows from there on move down
        // by one.
        rows.insert(rows.begin() + row, std::vector<std::wstring>(12));
    }
    void SetItemText(int row, int column, const std::wstring& text) override
    {
        // Unlike GetItemText this throws std::out_of_range for a missing row or a column above 11,
        // so a write to a wrong place ends the test instead of going unseen.
        rows.at(row).at(column) = text;
    }
};

// Fills a record as a running upload would have it. seq_id is not set, which is why its row shows
// NO as shared, and list_row_id is not set either, since adding the row hands out the key.
CTransferRecord Upload(const std::wstring& name, const std::wstring& remark = L"r")
{
    CTransferRecord r;
    r.file_name = name;
    r.file_remark = remark;
    r.kind_name = L"TXT";
    r.start_time = L"2026-01-02 03:04:05";
    r.percent = 40;
    r.file_path = L"/books/" + name + L".txt";
    r.author = L"作者";
    r.online_name = L"online.zip";
    return r;
}

std::string ReadBytes(const fs::path& file)
{
    // Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
    // string, the same as an empty file.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes)
{
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before the caller reads the file. An existing file is replaced, not appended to.
    std::ofstream(file, std::ios::binary) << bytes;
}

struct TransferListFiles : ::testing::Test
{
    fs::path dir;
    void SetUp() override
    {
        dir = testfolder::FreshTestDir();
    }
    void TearDown() override
    {
        std::error_code ec;
        // A test may end with the folder still closed to writing, and then its entries could not
        // be removed. The error_code forms keep a failed cleanup from throwing out of the
        // teardown.
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
};

} // namespace

TEST(TransferRows, NewRowsGoOnTopWithGrowingKeysAndUpdatesFindTheirRow)
{
    Table t;
    CTransferRecord a = Upload(L"甲"), b = Upload(L"乙");
    // A last argument of 0 adds a row at the top and writes its new key back into the record; 1
    // looks for the row with the record's key. After both calls b is row 0 with key 2 and a is row
    // 1 with key 1.
    UpdateUploadRow(&t, a, 0);
    UpdateUploadRow(&t, b, 0);
    EXPECT_EQ(a.list_row_id, L"1");
    EXPECT_EQ(b.list_row_id, L"2");
    ASSERT_EQ(t.GetRowCount(), 2);
    EXPECT_EQ(t.GetItemText(0, UL_BOOK_NAME), L"乙");
    EXPECT_EQ(t.GetItemText(0, UL_SHARED), L"NO");
    EXPECT_EQ(t.GetItemText(0, UL_PERCENT), L"40%");

    // The end of the upload: shared, percent and the site's id.
    a.seq_id = L"777";
    a.percent = 100;
    // Key 1 leads to row 1, where b's insertion has pushed this record, so the update must go by
    // key and not by position.
    UpdateUploadRow(&t, a, 1);
    EXPECT_EQ(t.GetItemText(1, UL_SHARED), L"YES");
    EXPECT_EQ(t.GetItemText(1, UL_PERCENT), L"100%");
    EXPECT_EQ(t.GetItemText(1, UL_SEQ_ID), L"777");
    // A later update without an id leaves the row shared.
    a.seq_id.clear();
    UpdateUploadRow(&t, a, 1);
    EXPECT_EQ(t.GetItemText(1, UL_SHARED), L"YES");

    // Unknown keys change nothing; progress finds the row by key.
    const auto before = t.rows;
    CTransferRecord stray = Upload(L"x");
    // Only keys 1 and 2 have been handed out, so 9 matches no row.
    stray.list_row_id = L"9";
    UpdateUploadRow(&t, stray, 1);
    EXPECT_FALSE(UpdateRowProgress(t, LIST_UPLOAD, 55, 9));
    EXPECT_EQ(t.rows, before);
    // The arguments are the percent and then the key: 55 % for key 2, which is b in row 0.
    EXPECT_TRUE(UpdateRowProgress(t, LIST_UPLOAD, 55, 2));
    EXPECT_EQ(t.GetItemText(0, UL_PERCENT), L"55%");
    // Without a table there is nothing to update, and the call must return 1 instead of reaching
    // through the null pointer.
    EXPECT_EQ(UpdateUploadRow(nullptr, a, 0), 1);
}

TEST(TransferRows, DownloadEndShowsFileErrorAndEndTime)
{
    Table t;
    CTransferRecord d;
    d.upload_user = L"朋友";
    d.file_name = L"书";
    d.user_id = L"42";
    UpdateDownloadRow(&t, d, 0);
    EXPECT_EQ(d.list_row_id, L"1");
    EXPECT_EQ(t.GetItemText(0, DL_SENDER), L"朋友");
    EXPECT_EQ(t.GetItemText(0, DL_PERCENT), L"0%");
    EXPECT_EQ(t.GetItemText(0, DL_SENDER_ID), L"42");
    d.error = L"下载失败";
    d.end_time = L"2026-01-02 10:00:00";
    d.file_path = L"书.txt";
    // A failed download keeps the percent it got to. The row must show 37%, neither 0% nor 100%,
    // next to the error.
    d.percent = 37;
    UpdateDownloadRow(&t, d, 1);
    EXPECT_EQ(t.GetItemText(0, DL_ERROR), L"下载失败");
    EXPECT_EQ(t.GetItemText(0, DL_END_TIME), L"2026-01-02 10:00:00");
    EXPECT_EQ(t.GetItemText(0, DL_FILE_PATH), L"书.txt");
    EXPECT_EQ(t.GetItemText(0, DL_PERCENT), L"37%");
    EXPECT_TRUE(UpdateRowProgress(t, LIST_DOWNLOAD, 12, 1));
    EXPECT_EQ(t.GetItemText(0, DL_PERCENT), L"12%");
}

TEST(TransferRows, KindNames)
{
    // Names match exactly, including case: Word is kind 7 but word is 0, the answer for a name
    // that is not known.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"Blog", 1}, {L"JAR", 2}, {L"Word", 7}, {L"TXT", 8}, {L"直接上传", 9}, {L"word", 0}, {L"", 0}};
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(BookKindOfName(name), kind) << plat::WideToUtf8(name);
}

TEST_F(TransferListFiles, TopHundredRowsComeBackInTheirOrder)
{
    Table t;
    // Each row is added on top, so book150 ends in row 0, book51 in row 99 and book50 in row 100,
    // the first one a save of a hundred rows leaves out.
    for (int i = 1; i <= 150; ++i)
    {
        CTransferRecord r = Upload(L"book" + std::to_wstring(i));
        UpdateUploadRow(&t, r, 0);
    }
    const fs::path file = dir / "uploadata.xml";
    ASSERT_EQ(SaveTransferList(&t, LIST_UPLOAD, file), TransferListSave::Written);
    const std::string bytes = ReadBytes(file);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the file begins with this declaration.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u);
    // Written bottom row first, four blanks of indentation a level.
    EXPECT_LT(bytes.find("<book_name>book51</book_name>"), bytes.find("<book_name>book150<"));
    EXPECT_NE(bytes.find("\n    <upload_data>\n        <shared>NO</shared>"), std::string::npos);
    EXPECT_EQ(bytes.find("book50<"), std::string::npos);

    Table back;
    ASSERT_EQ(LoadTransferList(file, LIST_UPLOAD, &back), 1);
    ASSERT_EQ(back.GetRowCount(), 100);
    for (int row = 0; row < 100; ++row)
    {
        SCOPED_TRACE(row);
        // Same cells, except the keys, which count up from the bottom again.
        for (int column = 0; column < UL_COLUMN_COUNT; ++column)
        {
            if (column != UL_ROW_KEY)
            {
                EXPECT_EQ(back.GetItemText(row, column), t.GetItemText(row, column));
            }
        }
        // The load puts each row it reads on top. book51 comes first in the file, gets key 1 and
        // sinks to row 99; book150 comes last and is row 0 with key 100.
        EXPECT_EQ(back.GetItemText(row, UL_ROW_KEY), std::to_wstring(100 - row));
    }
}

// A file with more rows than a save keeps gives only the kept ones: the last
// hundred, which a save wrote last (the top rows). A file far bigger than any
// save writes is not read.
TEST_F(TransferListFiles, OnlyTheKeptRowsAreRead)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><download_root>";
    for (int i = 1; i <= 400; ++i)
        text += "<download_data><book_name>b" + std::to_string(i) + "</book_name></download_data>";
    text += "</download_root>";
    const fs::path file = dir / "downloadata.xml";
    WriteBytes(file, text);
    Table t;
    ASSERT_EQ(LoadTransferList(file, LIST_DOWNLOAD, &t), 1);
    ASSERT_EQ(t.GetRowCount(), 100);
    // Of b1 to b400 the last hundred, b301 to b400, are kept. b301 is added first and is pushed
    // down to row 99 by the 99 after it.
    EXPECT_EQ(t.GetItemText(0, DL_BOOK_NAME), L"b400");
    EXPECT_EQ(t.GetItemText(99, DL_BOOK_NAME), L"b301");

    // 17 MB of blanks after the same rows.
    WriteBytes(file, text + std::string(17u << 20, ' '));
    Table big;
    // Blanks after the root element are legal XML and the rows are the ones that loaded before, so
    // the refusal comes from the file's size alone.
    EXPECT_EQ(LoadTransferList(file, LIST_DOWNLOAD, &big), 0);
    EXPECT_EQ(big.GetRowCount(), 0);
    // A folder of that name is no list either.
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(LoadTransferList(file, LIST_DOWNLOAD, &big), 0);
}

TEST_F(TransferListFiles, CellValuesThroughTheFile)
{
    struct Case
    {
        const char* what;
        std::wstring cell;  // the remark as the list shows it
        std::wstring back;  // the remark after a save and a load
    };
    const Case cases[] = {
        {"markup characters", L"a<b & \"c\" 'd'>", L"a<b & \"c\" 'd'>"},
        // Line breaks and tabs travel as character references and survive;
        // literal blanks are condensed by the reader.
        {"white space runs", L"  one\n\ntwo   three\t", L"one\n\ntwo three\t"},
        {"control characters", L"x\x01y\x1Fz", L"xyz"},
        {"outside the ANSI code page", L"日本語かな 😀 Ελληνικά", L"日本語かな 😀 Ελληνικά"},
        {"empty", L"", L""},
        {"markup that looks like a row", L"</remark></upload_data><upload_data>",
         L"</remark></upload_data><upload_data>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Table t;
        // The cell under test goes into the remark while the other fields stay the same, so a
        // difference after the load comes from how that one value was written or read.
        CTransferRecord r = Upload(L"书", c.cell);
        UpdateUploadRow(&t, r, 0);
        const fs::path file = dir / "uploadata.xml";
        ASSERT_EQ(SaveTransferList(&t, LIST_UPLOAD, file), TransferListSave::Written);
        Table back;
        ASSERT_EQ(LoadTransferList(file, LIST_UPLOAD, &back), 1);
        // The last case holds the end of a row and the start of another as text. A count of 1
        // shows that it was escaped and did not split the row.
        ASSERT_EQ(back.GetRowCount(), 1);
        EXPECT_EQ(back.GetItemText(0, UL_REMARK), c.back);
        EXPECT_EQ(back.GetItemText(0, UL_BOOK_NAME), L"书");
    }
}

TEST_F(TransferListFiles, PercentSharedAndErrorCellsAsRead)
{
    struct Case
    {
        const char* percent;
        const wchar_t* shown;
    };
    // A leading number is used and the rest ignored, with blanks before it skipped: " 7 %" gives
    // 7. Text without a number gives 0, a minus sign is kept, and a number too big for an int
    // stops at 2147483647.
    const Case percents[] = {{"100%", L"100%"}, {"", L"0%"},        {"abc", L"0%"},
                             {" 7 %", L"7%"},   {"-3%", L"-3%"},    {"99999999999999", L"2147483647%"}};
    for (const Case& c : percents)
    {
        SCOPED_TRACE(c.percent);
        Table t;
        ASSERT_EQ(LoadTransferListText(std::string("<download_root><download_data><percent>") +
                                           c.percent + "</percent></download_data></download_root>",
                                       LIST_DOWNLOAD, &t),
                  1);
        ASSERT_EQ(t.GetRowCount(), 1);
        EXPECT_EQ(t.GetItemText(0, DL_PERCENT), c.shown);
    }
    // The whole word yes counts in any case; anything else, even a lone y or nothing, reads as NO.
    const std::pair<const char*, const wchar_t*> shared[] = {
        {"YES", L"YES"}, {"Yes", L"YES"}, {"yes", L"YES"}, {"no", L"NO"}, {"y", L"NO"}, {"", L"NO"}};
    for (const auto& [text, shown] : shared)
    {
        SCOPED_TRACE(text);
        Table t;
        LoadTransferListText(std::string("<upload_root><upload_data><shared>") + text +
                                 "</shared></upload_data></upload_root>",
                             LIST_UPLOAD, &t);
        ASSERT_EQ(t.GetRowCount(), 1);
        EXPECT_EQ(t.GetItemText(0, UL_SHARED), shown);
    }

    // A failed download keeps its error text through a restart.
    Table t;
    CTransferRecord d;
    d.file_name = L"书";
    d.error = L"网络异常";
    UpdateDownloadRow(&t, d, 0);
    const fs::path file = dir / "downloadata.xml";
    ASSERT_EQ(SaveTransferList(&t, LIST_DOWNLOAD, file), TransferListSave::Written);
    Table back;
    ASSERT_EQ(LoadTransferList(file, LIST_DOWNLOAD, &back), 1);
    EXPECT_EQ(back.GetItemText(0, DL_ERROR), L"网络异常");
}

TEST_F(TransferListFiles, OddFilesAddNothingOrWhatTheyHold)
{
    struct Case
    {
        const char* what;
        std::string text;
        // 1 means that the text was read as a document, even when it adds no rows, as with another
        // root element. 0 means that it could not be read, and then no row is added, not even from
        // the part before a cut.
        int result;
        int rows;
    };
    // 100000 open tags, none of them closed. A reader that called itself for each level could run
    // out of stack here; this one has to give up with 0.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    const Case cases[] = {
        {"empty file", "", 0, 0},
        {"not XML", "hello", 0, 0},
        {"cut off", "<upload_root><upload_data><book_name>x", 0, 0},
        {"another root", "<download_root><upload_data/></download_root>", 1, 0},
        {"empty root", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><upload_root/>", 1, 0},
        {"nested thousands deep", "<upload_root>" + deep, 0, 0},
        {"other elements between rows",
         "<upload_root><x/><upload_data/><!-- c --><upload_data><book_name>b</book_name>"
         "</upload_data></upload_root>",
         1, 2},
        {"stray byte in a name",
         "<upload_root><upload_data><book_name>a\xFF" "b</book_name></upload_data></upload_root>", 1,
         1},
        {"row of the other list's elements",
         "<upload_root><upload_data><sender>s</sender><error>e</error></upload_data></upload_root>",
         1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Table t;
        EXPECT_EQ(LoadTransferListText(c.text, LIST_UPLOAD, &t), c.result);
        EXPECT_EQ(t.GetRowCount(), c.rows);
    }
    Table t;
    EXPECT_EQ(LoadTransferList(dir / "missing.xml", LIST_UPLOAD, &t), 0);

    Table stray;
    LoadTransferListText(
        "<upload_root><upload_data><book_name>a\xFF" "b</book_name></upload_data></upload_root>",
        LIST_UPLOAD, &stray);
    // The byte FF is not valid UTF-8 and becomes the replacement character U+FFFD, while the
    // letters around it stay. The literal is split because b is a hex digit and would otherwise be
    // taken into the escape.
    EXPECT_EQ(stray.GetItemText(0, UL_BOOK_NAME), L"a\xFFFD" L"b");
}

TEST_F(TransferListFiles, LongValuesAreCutAndFileKeysAreNotKept)
{
    const std::string longName(5000, 'n');
    Table t;
    // A row already in the list stays below the loaded ones.
    CTransferRecord existing = Upload(L"old");
    // This row takes key 1, so the loaded row must get 2 whatever its list_seq_id says. Keeping
    // 99999 from the file would let keys of different origin collide or jump.
    UpdateUploadRow(&t, existing, 0);
    ASSERT_EQ(LoadTransferListText("<upload_root><upload_data><book_name>" + longName +
                                       "</book_name><list_seq_id>99999</list_seq_id></upload_data>"
                                       "</upload_root>",
                                   LIST_UPLOAD, &t),
              1);
    ASSERT_EQ(t.GetRowCount(), 2);
    EXPECT_EQ(t.GetItemText(0, UL_BOOK_NAME).size(), kTransferListMaxValue);
    EXPECT_EQ(t.GetItemText(0, UL_ROW_KEY), L"2");
    EXPECT_EQ(t.GetItemText(1, UL_BOOK_NAME), L"old");
}

TEST_F(TransferListFiles, ATooLongListOrAFailedWriteKeepsTheOldFile)
{
    const fs::path file = dir / "uploadata.xml";
    WriteBytes(file, "<upload_root/>");
    Table big;
    for (int i = 0; i < 100; ++i)
    {
        // 3500 characters of three UTF-8 bytes each in 100 rows come to 1,050,000 bytes for the
        // remarks alone. The number of rows is still within what a save keeps, so it is the length
        // that is refused.
        CTransferRecord r = Upload(L"b", std::wstring(3500, L'长'));
        UpdateUploadRow(&big, r, 0);
    }
    EXPECT_EQ(SaveTransferList(&big, LIST_UPLOAD, file), TransferListSave::TooLong);
    EXPECT_EQ(ReadBytes(file), "<upload_root/>");

    // No view: an empty list is written all the same.
    ASSERT_EQ(SaveTransferList(nullptr, LIST_UPLOAD, file), TransferListSave::Written);
    Table none;
    // The result 1 with no rows tells a written empty list from a missing or unreadable file,
    // which would give 0.
    EXPECT_EQ(LoadTransferList(file, LIST_UPLOAD, &none), 1);
    EXPECT_EQ(none.GetRowCount(), 0);

    // Root may write to a folder whatever its permission bits say, so the failure could not be
    // brought about and this part is skipped.
    if (::geteuid() != 0)
    {
        // A folder that takes no new file: the old list stays and no temp file is left.
        Table one;
        CTransferRecord r = Upload(L"x");
        UpdateUploadRow(&one, r, 0);
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(SaveTransferList(&one, LIST_UPLOAD, file), TransferListSave::NotWritten);
        // Write permission has to come back before the next step, which creates folders in here.
        fs::permissions(dir, fs::perms::owner_all);
        // The single entry left is uploadata.xml; a second one would be a temporary file left
        // behind by the failed save.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
    // A path that is a folder cannot be replaced: nothing is written there.
    fs::create_directories(dir / "folder.xml" / "inside");
    Table one;
    CTransferRecord r = Upload(L"x");
    UpdateUploadRow(&one, r, 0);
    EXPECT_EQ(SaveTransferList(&one, LIST_UPLOAD, dir / "folder.xml"), TransferListSave::NotWritten);
    EXPECT_TRUE(fs::is_directory(dir / "folder.xml" / "inside"));
}
