// Packing a file for upload with the real 7za and registering the upload:
// the size limit, the kind from the extension, the readme, one archive per
// packing, option-like names, and what is queued.
#include "folivo/site/ConsoleTransferPackage.h"

#include <gtest/gtest.h>

#include "folivo/engine/importers/tests/ImportFixture.h"
#include "folivo/site/TransferThread.h"
#include "platform/fs/Path.h"
#include "platform/process/ConsoleRunner.h"

namespace fs = std::filesystem;

namespace
{

// ImportFixture brings in dir, shell, app and engine. As a base it is built before the registrar,
// which takes engine, and the registrar stands last because it also takes lock and uploads. Moving
// it above them would hand it members that are not constructed yet.
struct PackageFixture : importtest::ImportFixture, testing::Test
{
    std::mutex lock;
    std::deque<CTransferRecord> uploads;
    std::vector<std::wstring> rows;
    int wakes = 0;
    bool allowed = true;
    std::wstring user;
    // The hooks read allowed and user through this when they are called, so a test can change
    // either between two packings. The row hook keeps the shown text and ignores the record
    // pointer.
    CUploadRegistrar registrar{engine, lock, uploads,
                               UploadHooks{[this] { return allowed; },
                                           [this](CTransferRecord*, const std::wstring& shown)
                                           { rows.push_back(shown); },
                                           [this] { wakes++; }, [] { return L"https://s/up"; },
                                           [this] { return user; }}};

    // Writes size bytes of 'x'. The stream is a temporary, so the file is flushed and closed
    // before the registrar opens it. The record's file_name is fixed and does not follow name.
    CTransferRecord Book(const std::string& name, size_t size)
    {
        fs::create_directories(dir / "books");
        std::ofstream(dir / "books" / name, std::ios::binary) << std::string(size, 'x');
        CTransferRecord r;
        r.file_name = L"书";
        r.file_path = importtest::Wide(dir / "books" / name);
        return r;
    }
    // Lists an archive with the real tool. The -ba switch leaves out the headers, so a search in
    // the result meets entries rather than the banner.
    std::string Listing(const std::wstring& zip)
    {
        plat::ProcessSpec spec;
        spec.program = "7za";
        spec.args = {"l", "-ba", plat::WideToUtf8(zip)};
        return plat::RunAndCollect(spec).Text();
    }
};

} // namespace

TEST_F(PackageFixture, PacksRegistersAndWakesTheTransferThread)
{
    // 7-Zip knows -sdel as the switch that deletes files after archiving, so a name taken for an
    // option would cost the user the book. The capitals also show that the kind, 6, does not
    // depend on case.
    CTransferRecord record = Book("-sdel.HTML", 10);
    record.format_comment = L"old";
    ASSERT_TRUE(registrar.PackageForUpload(record));
    // An option-like name is just a file: packed, and still there.
    EXPECT_TRUE(fs::exists(dir / "books" / "-sdel.HTML"));
    ASSERT_EQ(uploads.size(), 1u);
    // This reference is used again after the second packing. Appending to a std::deque leaves
    // references to its elements valid; with a vector it could dangle.
    const CTransferRecord& queued = uploads.front();
    EXPECT_EQ(queued.type, REQ_UPLOAD);
    EXPECT_EQ(queued.url, L"https://s/up");
    EXPECT_EQ(queued.book_format, 6);
    EXPECT_TRUE(queued.format_comment.empty());
    // The queued path is the archive in upload_temp, while the row shows the path of the book
    // itself.
    EXPECT_EQ(plat::ToFsPath(queued.file_path).parent_path(), dir / "upload_temp");
    EXPECT_EQ(rows, (std::vector<std::wstring>{importtest::Wide(dir / "books" / "-sdel.HTML")}));
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(shell.sentCommands, (std::vector<int>{ID_VIEW_UPLOADS}));
    const std::string listing = Listing(queued.file_path);
    EXPECT_NE(listing.find("-sdel.HTML"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Readme.txt"), std::string::npos) << listing;
    // The readme stays in upload_temp after packing, so it can be read without unpacking. The next
    // packing writes it anew, as the check for the second user's name shows.
    const std::string readme = importtest::ReadBytes(dir / "upload_temp" / "Readme.txt");
    EXPECT_NE(readme.find("Quillnest网友"), std::string::npos) << "a blank user name";

    // A second packing in the same second gets an archive of its own.
    CTransferRecord other = Book("b.rar", 5);
    other.format_comment = L" x ";
    user = L"  张三 ";
    ASSERT_TRUE(registrar.PackageForUpload(other));
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_NE(uploads[1].file_path, uploads[0].file_path);
    EXPECT_EQ(uploads[1].book_format, 20);
    // For an extension without a kind of its own, the comment becomes the extension followed by
    // the trimmed old comment: " x " on b.rar gives "rar x".
    EXPECT_EQ(uploads[1].format_comment, L"rar x");
    // 7-Zip adds to an archive that already exists, so a shared archive name would have put the
    // second book into the first upload.
    EXPECT_EQ(Listing(queued.file_path).find("b.rar"), std::string::npos);
    EXPECT_NE(importtest::ReadBytes(dir / "upload_temp" / "Readme.txt").find("张三"), std::string::npos);
}

TEST_F(PackageFixture, RefusedPackingsQueueNothing)
{
    CTransferRecord limit = Book("limit.pdf", 0);
    // Growing an empty file reaches the exact limit without building a string of that size in
    // memory.
    fs::resize_file(plat::ToFsPath(limit.file_path), kMaxUploadBytes);
    EXPECT_TRUE(registrar.PackageForUpload(limit)) << "exactly the limit is packed";
    // Only the queue is emptied, so the final check sees what the refusals left. The row of this
    // packing stays, which is why one row is expected at the end.
    uploads.clear();

    CTransferRecord big = Book("big.pdf", 0);
    fs::resize_file(plat::ToFsPath(big.file_path), kMaxUploadBytes + 1);
    EXPECT_FALSE(registrar.PackageForUpload(big));
    // The whole message list is compared, so this also shows that the file of exactly the limit
    // raised no message.
    EXPECT_EQ(shell.messages, (std::vector<std::wstring>{L"暂时不能上传大于20MB的文件"}));

    // A vanished file, a folder in its place and no file at all: each is said.
    shell.messages.clear();
    // A folder exists on disk, so a plain test for existence would let it through.
    fs::create_directories(dir / "folder.pdf");
    for (const std::wstring& path :
         {importtest::Wide(dir / "gone.pdf"), importtest::Wide(dir / "folder.pdf"), std::wstring(L" \t\n")})
    {
        CTransferRecord vanished;
        vanished.file_path = path;
        EXPECT_FALSE(registrar.PackageForUpload(vanished));
    }
    ASSERT_EQ(shell.messages.size(), 3u);
    EXPECT_NE(shell.messages[0].find(L"gone.pdf”不存在"), std::wstring::npos);
    EXPECT_NE(shell.messages[1].find(L"folder.pdf”不存在或不是普通文件"), std::wstring::npos);
    // A path of nothing but blanks, tabs and line ends counts as no choice and gets a text of its
    // own, not the one for a vanished file.
    EXPECT_EQ(shell.messages[2], L"没有选择要上传的文件，没有上传。");
    allowed = false;
    CTransferRecord fine = Book("fine.pdf", 3);
    EXPECT_FALSE(registrar.PackageForUpload(fine));
    EXPECT_TRUE(uploads.empty());
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(PackageFixture, KindsByExtension)
{
    // Known extensions set their kind and empty the comment. Another extension gives 20 and is put
    // in lower case before the comment, so a.EPUB yields "epub keep". Without an extension the
    // record keeps 9 and "keep"; the dot in the folder x.y does not count.
    struct Case
    {
        const wchar_t* path;
        int kind;
        const wchar_t* comment;
    } cases[] = {{L"a.PDF", 5, L""},       {L"a.txt", 8, L""},  {L"a.jar", 2, L""},
                 {L"a.umd", 3, L""},       {L"a.doc", 7, L""},  {L"a.chm", 4, L""},
                 {L"a.htm", 6, L""},       {L"/x.y/readme", 9, L"keep"}, {L"a.EPUB", 20, L"epub keep"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        CTransferRecord r;
        r.book_format = 9;
        r.format_comment = L"keep";
        CUploadRegistrar::SetKindFromPath(r, c.path);
        EXPECT_EQ(r.book_format, c.kind);
        EXPECT_EQ(r.format_comment, c.comment);
    }
}

TEST_F(PackageFixture, RegisteringTheOpenBookOrAListRow)
{
    app.m_book.m_strBookName = L"开放";
    app.m_book.m_strSavePath = L"/books";
    app.m_book.m_strFileName = L"k.umd";
    app.m_book.m_nBookKind = 3;
    app.m_nShareMode = 2;
    CTransferRecord none;
    none.friends = L"a@b";
    ASSERT_TRUE(registrar.RegisterUpload(none, L""));
    // The record has no path of its own, so folder and file name of the open book are joined with
    // a slash. The friends still come from the record passed in.
    EXPECT_EQ(uploads.back().file_path, L"/books/k.umd");
    EXPECT_EQ(uploads.back().kind_name, L"UMD");
    EXPECT_EQ(uploads.back().share_type, 2);
    EXPECT_EQ(uploads.back().friends, L"a@b");
    EXPECT_EQ(rows.size(), 1u);

    // With this flag the upload comes from m_currentRecord instead of the open book, and no second
    // row is added. Registering clears the flag, so it holds for one upload only.
    app.m_bShareUploadRow = true;
    app.m_currentRecord.file_path = L"/old/row.pdf";
    app.m_currentRecord.list_row_id = L"7";
    ASSERT_TRUE(registrar.RegisterUpload(none, L""));
    EXPECT_EQ(uploads.back().file_path, L"/old/row.pdf");
    EXPECT_EQ(uploads.back().list_row_id, L"7");
    EXPECT_EQ(rows.size(), 1u) << "the row exists";
    EXPECT_FALSE(app.m_bShareUploadRow);
    EXPECT_EQ(wakes, 2);
}
