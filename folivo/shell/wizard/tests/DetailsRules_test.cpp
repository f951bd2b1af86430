/*
 * Tests the rules behind the book details and make pages: which input is refused and with what
 * text, how file names and sizes are worked out, and what is stored in the application state. Two
 * fixtures set up a fresh folder with small files and offer a Valid() input that passes; a table
 * row then changes what it is about, so the expected refusal can be put down to that change.
 * Acceptance is mostly written as an empty message.
 */
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/tests/TestDir.h"
#include "folivo/shell/wizard/DetailsRules.h"
#include "platform/fs/Path.h"
#include "testsupport/WithoutFileOverride.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace folivo;
namespace fs = std::filesystem;

namespace
{

class DetailsRulesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        dir = FreshTestDir("details");
        // The eight bytes are the PNG signature, so this file is a picture by its content as well
        // as its name. The text file beside it is a picture by neither.
        WriteFile(dir / "cover.png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
        WriteFile(dir / "cover.png.txt", "not a picture");
        WriteFile(dir / "book.zip", std::string(1000, 'x'));
    }

    // Fills what a plain text book needs and leaves the remark, cover and upload fields at their
    // defaults, so a test sets those itself.
    DetailsInput Valid() const
    {
        DetailsInput in;
        in.name = L"红楼梦";
        in.author = L"曹雪芹";
        in.kind = BOOK_TXT;
        in.categoryIndex = 0;
        in.savePath = dir.wstring();
        return in;
    }

    fs::path dir;
};

// An empty text stands for no refusal, so comparing with L"" means that the input was accepted.
std::wstring Message(const std::optional<Refusal>& r)
{
    return r ? r->message : L"";
}

} // namespace

TEST_F(DetailsRulesTest, RefusesBadInputWithItsMessageAndFocus)
{
    struct Row
    {
        const char* what;
        std::function<void(DetailsInput&)> change;
        std::wstring message;
        Field focus;
    };
    // A file that exists, so the format note row gets past the upload file check and is refused
    // for its note.
    const std::wstring upload = (dir / "book.zip").wstring();
    const Row rows[] = {
        {"blank name", [](DetailsInput& in) { in.name = L" \t "; }, L"请设置书名", Field::Name},
        {"remark 201", [](DetailsInput& in) { in.remark = std::wstring(201, L'字'); }, L"书籍备注不能超200字",
         Field::Remark},
        {"no category", [](DetailsInput& in) { in.categoryIndex = -1; }, L"请选定书籍分类", Field::Category},
        {"missing folder", [&](DetailsInput& in) { in.savePath = (dir / "none").wstring(); },
         L"文件保存路径不存在，请重新选择", Field::SaveFolder},
        {"cover not a picture", [&](DetailsInput& in) { in.cover = (dir / "cover.png.txt").wstring(); },
         L"封面必须是图片文件(png、jpg、gif、bmp)", Field::Cover},
        {"upload empty", [](DetailsInput& in) { in.kind = BOOK_DIRECT_UPLOAD; },
         L"上传文件名不能为空，请选择你要上传的文件", Field::UploadFile},
        {"upload missing",
         [&](DetailsInput& in) {
             in.kind = BOOK_DIRECT_UPLOAD;
             in.uploadFile = (dir / "gone.zip").wstring();
         },
         L"你要上传的文件不存在，请检查!", Field::UploadFile},
        {"format note 11",
         [&](DetailsInput& in) {
             in.kind = BOOK_DIRECT_UPLOAD;
             in.uploadFile = upload;
             // Eleven characters, one more than the limit; AcceptsTheLimits uses ten.
             in.formatNote = L"一二三四五六七八九十一";
         },
         L"格式说明不可超过10个文字", Field::FormatNote},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A fresh input for each row, so that one row's change does not carry over to the next.
        DetailsInput in = Valid();
        row.change(in);
        const auto refusal = CheckDetails(in);
        // ASSERT and not EXPECT: the lines below read through the optional, which must not be
        // empty.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->message, row.message);
        EXPECT_EQ(refusal->focus, row.focus);
    }
}

TEST_F(DetailsRulesTest, AcceptsTheLimits)
{
    DetailsInput in = Valid();
    // The largest remark that passes; the refusal table has the same text with 201 characters.
    in.remark = std::wstring(200, L'字');
    in.cover = (dir / "cover.png").wstring();
    EXPECT_EQ(Message(CheckDetails(in)), L"");
    in.kind = BOOK_DIRECT_UPLOAD;
    // The blanks around the path show that it is trimmed before the file is looked for.
    in.uploadFile = L"  " + (dir / "book.zip").wstring() + L" ";
    in.formatNote = L"一二三四五六七八九十";
    EXPECT_EQ(Message(CheckDetails(in)), L"");
    // A Chinese folder and cover are checked whatever the process's locale
    // (the test runs in the C locale).
    const fs::path folder = dir / plat::ToFsPath(L"书 目录");
    fs::create_directories(folder);
    fs::copy_file(dir / "cover.png", folder / plat::ToFsPath(L"封面.png"));
    in = Valid();
    in.savePath = plat::FromFsPath(folder);
    in.cover = plat::FromFsPath(folder / plat::ToFsPath(L"封面.png"));
    EXPECT_EQ(Message(CheckDetails(in)), L"");
    // Lengthens the folder's name to one that does not exist. The refusal proves that the Chinese
    // path above was really looked up and not just let through.
    in.savePath += L"不在";
    EXPECT_EQ(Message(CheckDetails(in)), L"文件保存路径不存在，请重新选择");
}

TEST_F(DetailsRulesTest, UploadSizeIsCheckedIn64Bits)
{
    // A sparse file a little over 4 GiB: a 32-bit length would wrap to a small size.
    const fs::path big = dir / "big.bin";
    WriteFile(big, "");
    // In 32 bits this length would come out as 10 bytes and pass as a small file.
    fs::resize_file(big, (uint64_t(1) << 32) + 10);
    EXPECT_EQ(Message(CheckUploadFile(big.wstring())), L"暂时不能上传大于20MB的文件");
    // The limit itself is allowed; the next size, one byte more, is refused.
    fs::resize_file(big, kMaxUploadBytes);
    EXPECT_EQ(Message(CheckUploadFile(big.wstring())), L"");
    fs::resize_file(big, kMaxUploadBytes + 1);
    EXPECT_EQ(Message(CheckUploadFile(big.wstring())), L"暂时不能上传大于20MB的文件");
}

TEST_F(DetailsRulesTest, UnwritableSaveFolderIsRefused)
{
    // Checked as a user bound by file modes (root writes everywhere).
    const fs::path locked = dir / "locked";
    // Mode 0500 lets the owner read and enter the folder but not write to it, so the folder check
    // passes and the write check has to refuse.
    fs::create_directories(locked);
    ::chmod(locked.c_str(), 0500);
    EXPECT_TRUE(testsupport::HoldsWithoutFileOverride(
        [&] { return Message(CheckSaveFolder(locked.wstring())) == L"文件保存路径不可写入，请重新选择"; }));
    // A file where the folder should be is no save folder, for anyone.
    WriteFile(dir / "plain", "");
    EXPECT_EQ(Message(CheckSaveFolder((dir / "plain").wstring())), L"文件保存路径不存在，请重新选择");
    ::chmod(locked.c_str(), 0700);
}

TEST_F(DetailsRulesTest, StoresIntoBookSettingsOrStagesInTheRecord)
{
    CFolivoAppState app;
    DetailsInput in = Valid();
    in.remark = L" 简介 ";
    in.categoryIndex = 17;
    // With no files pending, name and kind go to the current record and the book settings keep
    // theirs unset. The category number and the save folder reach the book settings all the same.
    StoreDetails(app, in, /*filesPending=*/false);
    EXPECT_EQ(app.m_currentRecord.book_name, L"红楼梦");
    EXPECT_EQ(app.m_currentRecord.remark, L" 简介 "); // the introduction is not trimmed
    EXPECT_EQ(app.m_currentRecord.author, L"曹雪芹");
    EXPECT_EQ(app.m_currentRecord.book_format, BOOK_TXT);
    EXPECT_EQ(app.m_book.m_strBookName, L"");
    EXPECT_EQ(app.m_book.m_nBookKind, BOOK_NONE);
    // Index 17 is the last category, whose number is 20 and not 18.
    EXPECT_EQ(app.m_book.m_nBookType, 20);
    EXPECT_EQ(app.m_book.m_strSavePath, dir.wstring());

    // The same app is used again, so the name and kind now found in the book settings come from
    // this second call.
    StoreDetails(app, in, /*filesPending=*/true);
    EXPECT_EQ(app.m_book.m_strBookName, L"红楼梦");
    EXPECT_EQ(app.m_book.m_nBookKind, BOOK_TXT);

    // An empty save folder keeps the previous one.
    in.savePath = L"  ";
    // The blank folder must leave the path stored by the calls before it, so this step depends on
    // them.
    StoreDetails(app, in, true);
    EXPECT_EQ(app.m_book.m_strSavePath, dir.wstring());
}

// Positions 0 to 16 map to the position plus one, and the last, 17, jumps to 20. CategoryIndex is
// checked as the way back, on both sides of that gap.
TEST(Categories, NumbersAndPositions)
{
    ASSERT_EQ(BookCategories().size(), 18u);
    EXPECT_EQ(BookCategories().back(), L"其他");
    EXPECT_EQ(CategoryNumber(0), 1);
    EXPECT_EQ(CategoryNumber(16), 17);
    EXPECT_EQ(CategoryNumber(17), 20);
    EXPECT_EQ(CategoryIndex(20), 17);
    EXPECT_EQ(CategoryIndex(3), 2);
}

TEST(MakeRules, ApplyKindTable)
{
    struct Row
    {
        std::wstring name;
        int kind, volumes;
        std::wstring expected;
    };
    // Just the last extension is replaced, so "book.old.txt" becomes "book.old.chm", and a leading
    // dot starts a name, not an extension. An empty name takes the time stamp. JAR and UMD books
    // in several volumes become a zip with the kind in its name, and that suffix is taken off
    // again when the kind changes: "a_umd.zip" in one volume goes back to "a.umd".
    const Row rows[] = {
        {L"book.old.txt", BOOK_CHM, 1, L"book.old.chm"},
        {L".txt", BOOK_CHM, 1, L".txt.chm"},
        {L"", BOOK_TXT, 1, L"20261214183000.txt"},
        {L"a", BOOK_JAR, 1, L"a.jar"},
        {L"a.jar", BOOK_JAR, 2, L"a_jar.zip"},
        {L"a.zip", BOOK_UMD, 1, L"a.umd"},
        {L"a.umd", BOOK_UMD, 3, L"a_umd.zip"},
        {L"a", BOOK_BLOG, 1, L"a_blog.zip"},
        {L"a", BOOK_HTML, 1, L"a.zip"},
        // The zip kinds never share a default name.
        {L"a.zip", BOOK_BLOG, 1, L"a_blog.zip"},
        {L"a_blog.zip", BOOK_HTML, 1, L"a.zip"},
        {L"a_blog.zip", BOOK_JAR, 2, L"a_jar.zip"},
        {L"a_umd.zip", BOOK_UMD, 1, L"a.umd"},
        {L"a", BOOK_PDF, 1, L"a.pdf"},
        {L"a", BOOK_WORD, 1, L"a.doc"},
        {L"格式", BOOK_DIRECT_UPLOAD, 1, L"格式"},
        // A folder typed in front stays for the file-name check to refuse;
        // its dots are no extension.
        {L"../escape", BOOK_TXT, 1, L"../escape.txt"},
        {L"a.b/c", BOOK_TXT, 1, L"a.b/c.txt"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.kind << " " << r.volumes);
        // The stamp is passed in as a fixed text, which keeps the result for an empty name
        // predictable.
        EXPECT_EQ(ApplyKind(r.name, r.kind, r.volumes, L"20261214183000"), r.expected);
    }
    // The real stamp has to be as long as the fixed one used above.
    EXPECT_EQ(TimeStamp().size(), 14u);
}

TEST(MakeRules, FileNameFromTitle)
{
    // Slashes, backslashes and tabs turn into "_", while full-width punctuation stays. Names with
    // nothing usable left, as "" and "..", fall back on the stamp. The long rows follow from three
    // bytes a character in UTF-8: 66 characters take 198 bytes and fit a limit of 200, 67 would
    // take 201. With the blank inside, 60 characters, the blank and 6 more come to 199.
    const std::pair<std::wstring, std::wstring> rows[] = {
        {L"山/中：记？《上》", L"山_中：记？《上》"},
        {L"  a\\b\tc  ", L"a_b_c"},
        {L"..", L"20261214183000"},
        {L" / ", L"_"},
        {L"", L"20261214183000"},
        // A long name is cut at a whole character, its blanks at the end gone.
        {std::wstring(60, L'书') + L" " + std::wstring(40, L'书'),
         std::wstring(60, L'书') + L" " + std::wstring(6, L'书')},
        {std::wstring(67, L'书'), std::wstring(66, L'书')},
    };
    for (const auto& [title, expected] : rows)
        EXPECT_EQ(FileNameFromTitle(title, L"20261214183000"), expected);
}

TEST(MakeRules, EstimateVolumeSize)
{
    EXPECT_DOUBLE_EQ(EstimateVolumeSize(2, BOOK_JAR, 244950, -1), 150000 * 0.001);
    EXPECT_DOUBLE_EQ(EstimateVolumeSize(2, BOOK_JAR, 1200000, -1), 827525 * 0.001);
    // Worked out: 43000 / 4.3 is 10000, plus 1500 gives 11500, so the result is 11.5.
    EXPECT_DOUBLE_EQ(EstimateVolumeSize(1, BOOK_UMD, 43000, -1), (43000 / 4.3 + 1500) * 0.001);
    // Two volumes double the divisor to 8.6: 5000 plus the given 2000 makes 7.0. The 2000 takes
    // the place of the 1500 that applied when -1 was passed.
    EXPECT_DOUBLE_EQ(EstimateVolumeSize(2, BOOK_UMD, 43000, 2000), (43000 / 8.6 + 2000) * 0.001);
    // A text book gets no estimate, which is reported as 0.
    EXPECT_DOUBLE_EQ(EstimateVolumeSize(2, BOOK_TXT, 43000, -1), 0.0);
}

namespace
{

class MakeCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        dir = FreshTestDir("make");
        WriteFile(dir / "up.zip", "zip");
    }
    // Three entries and 1000 characters keep clear of the empty catalogue refusal and of the
    // 500000 character login limit. The file name stays "book.txt" for every kind unless a test
    // changes it.
    MakeInput Valid(int kind) const
    {
        MakeInput in;
        in.name = L"书";
        in.kind = kind;
        in.categoryIndex = 2;
        in.fileName = L"book.txt";
        in.savePath = dir.wstring();
        in.entryCount = 3;
        in.charCount = 1000;
        return in;
    }
    fs::path dir;
};

} // namespace

TEST_F(MakeCheckTest, FinishRules)
{
    struct Row
    {
        const char* what;
        int kind;
        std::function<void(MakeInput&)> change;
        std::wstring message;
    };
    // Shared by two rows: the plain book without entries and the upload with an introduction,
    // which needs entries as well.
    const std::wstring empty = L"您还没有添加书目，不能制作(上传)空内容书籍。请按工具栏的\"+\"按钮添加书目";
    // The first row changes nothing and proves that the starting input passes. In the control
    // character row the literal is split because "\x01b" would be read as one escape. The length
    // rows count UTF-8 bytes: 62 characters and ".txt" make 190, 96 and ".txt" make 292, against a
    // limit of 200.
    const Row rows[] = {
        {"fine", BOOK_TXT, [](MakeInput&) {}, L""},
        {"blank name", BOOK_TXT, [](MakeInput& in) { in.name = L"  "; }, L"请设置书名"},
        {"no format", BOOK_TXT, [](MakeInput& in) { in.kind = 0; }, L"书籍格式或分类不能为空"},
        {"no category", BOOK_TXT, [](MakeInput& in) { in.categoryIndex = -1; },
         L"书籍格式或分类不能为空"},
        {"remark 201", BOOK_TXT, [](MakeInput& in) { in.remark = std::wstring(201, L'a'); },
         L"书籍备注不能超200字"},
        {"empty catalogue", BOOK_TXT, [](MakeInput& in) { in.entryCount = 0; }, empty},
        {"slash in name", BOOK_TXT, [](MakeInput& in) { in.fileName = L"a/b.txt"; },
         L"文件名不能包含路径(/、\\ 或 ..)"},
        {"dots in name", BOOK_TXT, [](MakeInput& in) { in.fileName = L".."; },
         L"文件名不能包含路径(/、\\ 或 ..)"},
        // Two dots inside a name are part of it; a control character is no name.
        {"dots inside a name", BOOK_TXT, [](MakeInput& in) { in.fileName = L"a..b.txt"; }, L""},
        {"control character", BOOK_TXT, [](MakeInput& in) { in.fileName = L"a\x01" L"b.txt"; },
         L"文件名不能包含控制字符"},
        // 66 Chinese characters fit the file system with room to spare; 100 do not.
        {"66 characters", BOOK_TXT,
         [](MakeInput& in) { in.fileName = std::wstring(62, L'书') + L".txt"; }, L""},
        {"100 characters", BOOK_TXT,
         [](MakeInput& in) { in.fileName = std::wstring(96, L'书') + L".txt"; },
         L"文件名太长，请缩短（最多 200 字节，约 66 个汉字）"},
        {"missing folder", BOOK_TXT, [&](MakeInput& in) { in.savePath = (dir / "x").wstring(); },
         L"文件保存路径不存在，请重新选择"},
        {"empty folder", BOOK_TXT, [](MakeInput& in) { in.savePath = L""; },
         L"文件保存路径不存在，请重新选择"},
        {"upload file only, empty catalogue", BOOK_DIRECT_UPLOAD,
         [&](MakeInput& in)
         {
             // Uploading a finished file needs no catalogue, so zero entries pass here.
             in.entryCount = 0;
             in.uploadGroupVisible = true;
             // For a direct upload savePath holds the file to send and not a folder.
             in.savePath = (dir / "up.zip").wstring();
             in.fileName = L"zip";
         },
         L""},
        {"upload with introduction, empty catalogue", BOOK_DIRECT_UPLOAD,
         [&](MakeInput& in)
         {
             in.entryCount = 0;
             in.uploadGroupVisible = true;
             // This one setting asks for the introduction too, and the same zero entries are now
             // refused.
             in.uploadType = 1;
             in.savePath = (dir / "up.zip").wstring();
         },
         empty},
        {"upload missing file", BOOK_DIRECT_UPLOAD,
         [&](MakeInput& in)
         {
             in.uploadGroupVisible = true;
             in.savePath = (dir / "no.zip").wstring();
         },
         L"你要上传的文件不存在，请检查!"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        MakeInput in = Valid(row.kind);
        row.change(in);
        // Passed as logged in, so that the login rules play no part in this table.
        const MakeCheck check = CheckMake(in, true);
        EXPECT_EQ(check.refusal ? check.refusal->message : L"", row.message);
    }
}

TEST_F(MakeCheckTest, VolumesNeedALogin)
{
    struct Row
    {
        int kind, volumes, chars;
        bool loggedIn;
        std::wstring message;
    };
    // For UMD 500000 characters are still free and 500001 need a login, with a text of their own;
    // two volumes need one however short the book. A JAR book of 500001 characters gets the volume
    // text even with volumes at 1. Three volumes pass when logged in, and a text book asks for no
    // login at any of these sizes.
    const Row rows[] = {
        {BOOK_UMD, 1, 500000, false, L""},
        {BOOK_UMD, 1, 500001, false, L"您要制作的UMD书籍字数大于50万，需先登录到Quillnest"},
        {BOOK_UMD, 2, 100, false, L"分册制作需先登录"},
        {BOOK_JAR, 1, 500001, false, L"分册制作需先登录"},
        {BOOK_JAR, 3, 100, true, L""},
        {BOOK_TXT, 3, 900000, false, L""},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.kind << " " << r.volumes << " " << r.chars);
        MakeInput in = Valid(r.kind);
        in.volumes = r.volumes;
        in.charCount = r.chars;
        const MakeCheck check = CheckMake(in, r.loggedIn);
        // Needing a login is reported apart from a refusal, so the input itself must still count
        // as good.
        EXPECT_FALSE(check.refusal.has_value());
        EXPECT_EQ(check.needsLogin, !r.message.empty());
        EXPECT_EQ(check.loginMessage, r.message);
    }
}

TEST_F(MakeCheckTest, StoresSettingsAndRecord)
{
    CFolivoAppState app;
    MakeInput in = Valid(BOOK_JAR);
    in.volumes = 2;
    in.jadIndex = 1;
    in.categoryIndex = 17;
    in.fileName = L"book.zip";
    // The two calls fill different parts of the same app: this one is given the settings, the next
    // the record. The expectations below look at the state after both.
    StoreMakeSettings(app, in);
    FillMakeRecord(app, in);
    EXPECT_EQ(app.m_book.m_nBookKind, BOOK_JAR);
    EXPECT_EQ(app.m_book.m_strFileName, L"book.zip");
    // Position 17 is stored as category number 20, the same mapping the details page uses.
    EXPECT_EQ(app.m_book.m_nBookType, 20);
    EXPECT_EQ(app.m_nJarOption, 1);
    EXPECT_EQ(app.m_currentRecord.kind_name, L"JAR");
    EXPECT_EQ(app.m_currentRecord.volume_count, 2);
    EXPECT_EQ(app.m_nVolumeCount, 2);
    EXPECT_EQ(app.m_nCharCount, 1000);
}

// A UMD book takes a GIF or JPEG cover only: refused where it is chosen,
// not at the make.
TEST_F(DetailsRulesTest, UmdCoverIsGifOrJpeg)
{
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
    // The blank after \xE0 also ends the escape; a hex digit there would be taken into it.
    const std::string jpeg = "\xFF\xD8\xFF\xE0 jpeg";
    const std::string gif = "GIF89a picture";
    struct Row
    {
        const char* file;
        const std::string* bytes;
        bool umd; // accepted for a UMD book
    } rows[] = {
        {"a.png", &png, false},
        {"a.jpg", &jpeg, true},
        {"a.JPEG", &jpeg, true},
        {"a.gif", &gif, true},
        {"png-named.jpg", &png, false},
        {"jpeg-named.png", &jpeg, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.file);
        WriteFile(dir / r.file, *r.bytes);
        const std::wstring path = (dir / r.file).wstring();
        // The check returns something when it refuses, so the negation reads as accepted.
        EXPECT_EQ(!CheckCoverForKind(path, BOOK_UMD), r.umd);
        // The same files all pass for a JAR book, which shows that the limit belongs to the UMD
        // kind.
        EXPECT_FALSE(CheckCoverForKind(path, BOOK_JAR));
        DetailsInput in = Valid();
        in.kind = BOOK_UMD;
        in.cover = path;
        // CheckDetails has to reach the same verdict as the direct call and send the focus to the
        // cover field.
        const auto refusal = CheckDetails(in);
        EXPECT_EQ(!refusal, r.umd);
        if (refusal)
        {
            EXPECT_EQ(refusal->focus, Field::Cover);
        }
    }
    // A cover is optional, so an empty path is accepted even for UMD.
    EXPECT_FALSE(CheckCoverForKind(L"", BOOK_UMD));
}
