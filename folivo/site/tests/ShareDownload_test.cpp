/*
 * Follows a shared book from a delimited text to a place on disk: the text is split into a
 * transfer record, the server's file name and the target address are judged against the site, and
 * a new local path is made. The functions are called one by one, share no state between tests and
 * send nothing. Only the last test touches the disk, in a folder of its own that it removes.
 */
#include "folivo/site/ShareDownload.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace xfer;

TEST(ShareDownload, PiecesOfThePagesText)
{
    // The pieces are taken by position: server name, title, remark, size, user. The id is the
    // server name up to its dot, so 1234.umd gives 1234. A sixth piece turns up in none of the
    // checked fields.
    const CTransferRecord five =
        ShareDownloadRecord(L"1234.umd\r\n书名\r\n备注\r\n12KB\r\n77\r\nmore", L"\r\n", L"site.example");
    EXPECT_EQ(five.server_filename, L"1234.umd");
    EXPECT_EQ(five.seq_id, L"1234");
    EXPECT_EQ(five.file_name, L"书名");
    EXPECT_EQ(five.file_remark, L"备注");
    EXPECT_EQ(five.file_size, L"12KB");
    EXPECT_EQ(five.user_id, L"77");
    EXPECT_EQ(five.upload_user, L"site.example");
    EXPECT_EQ(five.percent, 0);

    // Three pieces leave size and user empty; no dot gives no id.
    const CTransferRecord three = ShareDownloadRecord(L"book-~名-~注", L"-~", L"s");
    EXPECT_EQ(three.server_filename, L"book");
    EXPECT_EQ(three.seq_id, L"");
    EXPECT_EQ(three.file_name, L"名");
    EXPECT_EQ(three.file_remark, L"注");
    EXPECT_EQ(three.file_size, L"");
    EXPECT_EQ(three.user_id, L"");
}

TEST(ShareDownload, OnlyPlainNamesOnTheSitesHostAreFetched)
{
    const std::wstring site = L"https://www.example.com";
    const std::wstring ftp = L"https://files.example.com/books/";
    const struct
    {
        const wchar_t* file;
        const wchar_t* target;
        bool refused;
    } cases[] = {
        {L"1234.umd", ftp.c_str(), false},
        {L"../1234.umd", ftp.c_str(), true},
        {L"..", ftp.c_str(), true},
        {L"a/b.umd", ftp.c_str(), true},
        {L"-O.umd", ftp.c_str(), true},
        {L"--output=x", ftp.c_str(), true},
        {L"a\"b.umd", ftp.c_str(), true},
        // A single quote is no quoting of ours: harmless in an argument.
        {L"a'b.umd", ftp.c_str(), false},
        {L"a\nb.umd", ftp.c_str(), true},
        {L"a\x7f.umd", ftp.c_str(), true},
        {L"", ftp.c_str(), true},
        {L"1234.umd", L"https://evil.example.net/", true},
        {L"1234.umd", L"https://example.com.evil.net/", true},
        {L"1234.umd", L"file:///etc/", true},
        {L"1234.umd", L"-https://files.example.com/", true},
        // No upload target (the session-id request failed): the name alone is no address.
        {L"1234.umd", L"", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "file " << testing::PrintToString(std::wstring(c.file))
                                        << " target " << testing::PrintToString(std::wstring(c.target)));
        // The function answers with a reason; empty text means the download may go ahead.
        EXPECT_EQ(!ShareDownloadRefusal(c.file, c.target, site).empty(), c.refused);
    }
}

TEST(ShareDownload, LocalNamesAreOursAndNew)
{
    const fs::path dir = testfolder::FreshTestDir();
    const std::wstring folder = dir.wstring();
    const std::wstring first = NewDownloadPath(folder, L".umd");
    EXPECT_EQ(fs::path(first).parent_path(), dir);
    EXPECT_EQ(fs::path(first).extension(), ".umd");
    // With position 0, rfind looks at the start only, so this tests for a prefix.
    EXPECT_EQ(fs::path(first).filename().string().rfind("download_", 0), 0u);
    std::ofstream(fs::path(first)) << "x";
    // The first name is now taken on disk, so the same folder and ending must give another one and
    // the earlier book is not overwritten.
    const std::wstring second = NewDownloadPath(folder, L".umd");
    EXPECT_NE(second, first);
    // An ending that is not letters and digits is dropped.
    EXPECT_EQ(fs::path(NewDownloadPath(folder, L"./../x")).extension(), "");
    fs::remove_all(dir);
}
