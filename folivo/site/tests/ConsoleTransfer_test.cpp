// The transfer tools' command lines and the readings of their output lines.
#include "folivo/site/ConsoleTransfer.h"

#include <gtest/gtest.h>

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "testsupport/LoopbackServer.h"
#include "testsupport/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace xfer;
namespace fs = std::filesystem;

namespace
{

struct LineCase
{
    const char* line;
    bool failure;
    int percent;
};

void CheckTable(LineReading (*reader)(std::string_view), const std::vector<LineCase>& cases)
{
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
        const LineReading r = reader(c.line);
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_EQ(r.percent, c.percent);
    }
}

} // namespace

TEST(ConsoleTransferLines, Download)
{
    CheckTable(ReadDownloadLine,
               {
                   {"\r 45  1000k   45  450k    0     0  1000k      0 --:--:--", false, 45},
                   {"\r 45 1000k\n", false, 45},
                   // one digit is padded with two blanks; 100 with none: no percent
                   {"\r  5  1000k    5 50k", false, -1},
                   {"\r100  1000k  100 1000k    0     0", false, -1},
                   {"  % Total    % Received % Xferd  Average Speed", false, -1},
                   {" 45 1000k", false, -1}, // no carriage return
                   {"\r 4", false, -1},      // cut off: no blank after the digits
                   {"", false, -1},
                   {"\x01\xff garbage \r\r 12", false, -1},
                   {"curl: (7) Failed to connect to 127.0.0.1 port 1", true, -1},
                   {"\r 45 1000k transfer failure", true, -1},
                   {"< response: 550 No such file", true, -1},
                   {"\r 99999999999999999999 x", false, 0}, // digits beyond any percent
               });
}

TEST(ConsoleTransferLines, Upload)
{
    CheckTable(ReadUploadLine,
               {
                   {"\r 45  1000k    0     0   45  450k", false, 45},
                   {"\r100  1000k    0     0  100 1000k", false, 100},
                   {"\r100  1000k\r\n", false, 100},
                   {"\r  5  1000k", false, -1},
                   {"\r100", false, -1}, // the meter cut off before its blank
                   {"\r 45 1000k Failed", true, -1},
                   {"curl: (26) Can't open 'x'", true, -1},
                   {"upload failure", true, -1},
                   {"< response: 550", false, -1}, // fails downloads only
                   {"random text", false, -1},
               });
    // "Can't open" is no download failure.
    EXPECT_FALSE(ReadDownloadLine("curl: (26) Can't open 'x'").failure);
}

TEST(ConsoleTransferLines, Wget)
{
    CheckTable(ReadWgetLine,
               {
                   {"     0K .......... .......... 45% 1.20M 1s", false, 45},
                   {"    50K .......... ...       100% 3.4M=0.01s\n", false, 100},
                   {"The file is already fully retrieved; nothing to do.", false, 100},
                   {"Length: 1234 (1.2K) [text/plain]", false, -1},
                   {"45%", false, -1}, // no blank before the number
                   {"", false, -1},
               });
}

TEST(ConsoleTransferNames, Addresses)
{
    const std::wstring site = L"https://www.example.com";
    struct Case
    {
        const wchar_t* address;
        bool ok;
    } cases[] = {
        {L"ftp://ftp.example.com/up/1.pdf", true},
        {L"https://www.example.com/a", true},
        {L"HTTPS://Example.COM/a", true},
        {L"ftp://user:pw@ftp.example.com:2121/x", true},
        {L"ftp://ftp.evil.com/x", false},
        {L"ftp://example.com.evil.com/x", false},
        {L"ftp://evil.com/www.example.com/x", false},
        {L"ftp://www.example.com@evil.com/x", false},
        {L"file:///etc/passwd", false},
        {L"scp://www.example.com/x", false},
        {L"www.example.com/x", false},
        {L"https://www.example.com/a b", false},
        {L"https://www.example.com/a\"b", false},
        {L"https://www.example.com/a\nb", false},
        {L"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.address)));
        EXPECT_EQ(IsTransferAddress(c.address, site), c.ok);
    }
    // A site on an address has no domain to lie under: its own host only.
    EXPECT_TRUE(IsTransferAddress(L"http://127.0.0.1:8080/x", L"http://127.0.0.1:9000"));
    EXPECT_FALSE(IsTransferAddress(L"http://1.127.0.0.1/x", L"http://127.0.0.1"));
}

TEST(ConsoleTransferNames, EndingsAndPlainNames)
{
    EXPECT_EQ(FileEnding(L"/home/u/book.v2/My Book.PDF"), L".PDF");
    EXPECT_EQ(FileEnding(L"/home/u/book.v2/README"), L""); // a folder's dot is no ending
    EXPECT_EQ(FileEnding(L"C:\\a.b\\c"), L"");
    EXPECT_EQ(SafeEnding(L".pdf"), L".pdf");
    EXPECT_EQ(SafeEnding(L".p/../x"), L"");
    EXPECT_EQ(SafeEnding(L"."), L"");
    EXPECT_EQ(SafeEnding(L".abcdefghijk"), L"");
    for (const wchar_t* bad : {L"", L".", L"..", L"../x", L"a/b", L"a\\b", L"a b", L"a\"b", L"a\rb",
                               L"a?b", L"a#b", L"%2e%2e"})
        EXPECT_FALSE(IsPlainName(bad)) << testing::PrintToString(std::wstring(bad));
    EXPECT_TRUE(IsPlainName(L"12345.pdf"));
    EXPECT_TRUE(IsPlainName(L"-rf"));
    EXPECT_TRUE(IsPlainName(L"书.txt"));
}

TEST(ConsoleTransferCommands, HostileTextsStayOneArgument)
{
    // Names that look like options or shell code reach the tool as the
    // argument of an option we chose, never as an option of their own; a
    // relative file name goes behind "./" ("-" would be standard input or
    // output).
    const std::wstring file = L"-o /tmp/x $(rm -rf ~) `id` \"q\".pdf";
    const std::wstring address = L"https://x/--config=/etc/passwd";
    const auto upload = UploadCommand(file, address);
    EXPECT_EQ(upload.program, "curl");
    const auto& a = upload.args;
    auto at = std::find(a.begin(), a.end(), "-T");
    ASSERT_NE(at, a.end());
    EXPECT_EQ(*(at + 1), "./-o /tmp/x $(rm -rf ~) `id` \"q\".pdf");
    at = std::find(a.begin(), a.end(), "--url");
    ASSERT_NE(at, a.end());
    EXPECT_EQ(*(at + 1), "https://x/--config=/etc/passwd");
    EXPECT_EQ(at + 2, a.end());

    const auto download = DownloadCommand(address, L"-");
    at = std::find(download.args.begin(), download.args.end(), "-o");
    EXPECT_EQ(*(at + 1), "./-");
    EXPECT_NE(std::find(download.args.begin(), download.args.end(), "--fail"), download.args.end());
    EXPECT_EQ(download.args.back(), "https://x/--config=/etc/passwd");
    EXPECT_EQ(*(download.args.end() - 2), "--url");

    const auto wget = WgetCommand(L"http://x/-e=robots=off", L"-x");
    EXPECT_EQ(wget.program, "wget");
    EXPECT_EQ(*(wget.args.end() - 2), "--");
    EXPECT_EQ(wget.args.back(), "http://x/-e=robots=off");
    EXPECT_EQ(*(std::find(wget.args.begin(), wget.args.end(), "-O") + 1), "./-x");

    EXPECT_EQ(ShownCommand(wget).find(L"wget -t 3 -c"), 0u);
}

// An address without a transfer scheme never reaches a tool: the command has
// no address and the tool fails. Every curl run has globbing off.
TEST(ConsoleTransferCommands, OnlyTransferAddressesAndNoGlobbing)
{
    const struct
    {
        const wchar_t* address;
        bool passed;
    } cases[] = {
        {L"https://x/b[1-50]{a,b}.pdf", true}, {L"HTTP://x/1.pdf", true},
        {L"ftp://x/up/", true},                {L"ftps://x/up/", true},
        {L"--config=/etc/passwd", false},      {L"-K", false},
        {L"/etc/passwd", false},               {L"file:///etc/passwd", false},
        {L"x/1.pdf", false},                   {L"", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(plat::WideToUtf8(c.address)));
        const std::string text = plat::WideToUtf8(c.address);
        for (const plat::ProcessSpec& spec :
             {UploadCommand(L"/tmp/{a.txt,.netrc}", c.address), DownloadCommand(c.address, L"/tmp/1.pdf"),
              WgetCommand(c.address, L"/tmp/1.pdf")})
        {
            SCOPED_TRACE(spec.program);
            const auto& a = spec.args;
            EXPECT_EQ(std::count(a.begin(), a.end(), text), c.passed ? 1 : 0);
            if (c.passed)
            {
                EXPECT_EQ(a.back(), text);
            }
            if (spec.program == "curl")
            {
                EXPECT_EQ(std::count(a.begin(), a.end(), "--globoff"), 1);
            }
        }
    }
}

// The real curl fetches an address with "[1-50]{a,b}" in it once, and
// uploads a file named "{a.txt,.netrc}" only as that one file.
TEST(ConsoleTransferCommands, CurlTakesGlobCharactersAsThemselves)
{
    loopback::CLoopbackServer server;
    server.SetDefault(loopback::Reply("200 OK", "book"));
    const fs::path dir = testfolder::FreshTestDir();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    const plat::ConsoleResult fetched = plat::RunAndCollect(
        DownloadCommand(plat::Utf8ToWide(base + "/b[1-50]{a,b}.txt"), plat::FromFsPath(dir / "b.txt")));
    EXPECT_TRUE(fetched.status.Succeeded()) << plat::WideToUtf8(plat::ConsoleTextToWide(fetched.Text()));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Target(), "/b[1-50]{a,b}.txt");

    std::ofstream(dir / "a.txt") << "a";
    std::ofstream(dir / ".netrc") << "machine x login me password secret";
    plat::ProcessSpec upload =
        UploadCommand(L"{a.txt,.netrc}", plat::Utf8ToWide(base + "/up/"));
    upload.workDir = dir;
    EXPECT_FALSE(plat::RunAndCollect(upload).status.Succeeded()) << "no file of that name";
    EXPECT_EQ(server.Requests().size(), 1u) << "nothing uploaded";
    fs::remove_all(dir);
}

// Every transfer is bounded: a stall always, the whole run and the size when
// the caller names them (wget reads with a stall bound; its caller measures).
TEST(ConsoleTransferCommands, TransfersCarryTheirBounds)
{
    auto valueOf = [](const plat::ProcessSpec& spec, const std::string& option)
    {
        auto at = std::find(spec.args.begin(), spec.args.end(), option);
        return at == spec.args.end() || at + 1 == spec.args.end() ? std::string("<none>")
                                                                   : *(at + 1);
    };
    const auto download = DownloadCommand(L"https://x/1.pdf", L"/tmp/1.pdf", 4096, 7200);
    EXPECT_EQ(valueOf(download, "--max-filesize"), "4096");
    EXPECT_EQ(valueOf(download, "--max-time"), "7200");
    EXPECT_EQ(valueOf(download, "--speed-time"), std::to_string(kStallSeconds));
    EXPECT_EQ(valueOf(download, "--speed-limit"), "1");
    const auto upload = UploadCommand(L"/tmp/1.pdf", L"https://x/up/1.pdf", 7200);
    EXPECT_EQ(valueOf(upload, "--max-time"), "7200");
    EXPECT_EQ(valueOf(upload, "--speed-time"), std::to_string(kStallSeconds));
    EXPECT_EQ(valueOf(WgetCommand(L"https://x/u.bin", L"/tmp/u.bin"), "--read-timeout"),
              std::to_string(kStallSeconds));
}

// The answer line curl ends a download with: only an http(s) 200 is a book.
TEST(ConsoleTransferCommands, AnswersOtherThan200FailADownload)
{
    const struct
    {
        const char* line;
        bool refused;
    } cases[] = {
        {"folivo-answer: HTTP 200\n", false}, {"folivo-answer: HTTPS 200", false},
        {"folivo-answer: HTTP 302\n", true},  {"folivo-answer: https 204\r\n", true},
        {"folivo-answer: HTTP 000", true},    {"folivo-answer: FTP 226", false},
        {"\r 45 some progress", false},       {"HTTP 302", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefusedAnswer(c.line), c.refused) << c.line;
    // The line is what the download command asks curl to write.
    const auto download = DownloadCommand(L"https://x/1.pdf", L"/tmp/1.pdf");
    const auto at = std::find(download.args.begin(), download.args.end(), "--write-out");
    ASSERT_NE(at, download.args.end());
    EXPECT_NE((at + 1)->find(kAnswerMark), std::string::npos);
    const auto wget = WgetCommand(L"https://x/u.bin", L"/tmp/u.bin");
    EXPECT_NE(std::find(wget.args.begin(), wget.args.end(), "--max-redirect=0"), wget.args.end());
}
