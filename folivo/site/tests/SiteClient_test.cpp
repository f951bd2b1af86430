// The site requests end to end against a loopback site started by the test:
// what goes out (address, headers, request XML, cookie) and what the replies
// leave in the record and the session; the start-up task and the update
// check over the same site.
#include "folivo/site/SiteClient.h"
#include "folivo/site/UpdateCheck.h"

#include "folivo/engine/AppState.h"
#include "folivo/engine/tests/FakeServices.h"
#include "folivo/engine/CommandIds.h"
#include "folivo/engine/MainMessages.h"
#include "testsupport/LoopbackServer.h"
#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using loopback::CLoopbackServer;
using loopback::Reply;

namespace
{

// The text goes in unescaped, so callers must pass finished XML.
std::string Results(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><folivo_root><folivo_result>" + inner +
           "</folivo_result></folivo_root>";
}

// Ok refers to the HTTP status only: a refusal by the site is also a 200, with success 0 inside.
// Extra headers are raw lines and each must bring its own CR LF.
std::string Ok(const std::string& inner, const std::string& headers = "")
{
    return Reply("200 OK", Results(inner), headers);
}

// A shell that keeps what is posted to the main frame, in order.
struct PostingShell : enginetest::FakeShell
{
    // Messages are kept as text, because the message object belongs to the call and is gone when
    // it returns. One list for posted messages, commands and sent messages lets a test compare
    // their order too.
    std::vector<std::string> posted;
    bool PostMainMessage(plat::OwnedMessage msg) override
    {
        if (auto* load = msg.As<AfterLoadMsg>())
            posted.push_back(std::string("after load") + (load->fromStartup ? " from start-up" : ""));
        else if (auto* ad = msg.As<RefreshAdMsg>())
            posted.push_back(ad->show ? "show adverts" : "hide adverts");
        else
            posted.push_back("msg " + std::to_string(msg.Id()));
        return true;
    }
    void PostMainCommand(int id) override { posted.push_back("cmd " + std::to_string(id)); }
    // Sent messages get a word of their own, so a test can tell them from posted ones. A message
    // without a popup record is noted with "-".
    intptr_t SendMainMessage(plat::MessageRef msg) override
    {
        auto* popup = msg.As<StatusPopupMsg>();
        posted.push_back("sent " + std::to_string(msg.Id()) + " " +
                         (popup ? plat::WideToUtf8(popup->record.message) : std::string("-")));
        return 0;
    }
};

struct Settings : ISiteSettings
{
    bool autoLogin = true;
    bool hideAdverts = false;
    // The blanks around e-mail and password are deliberate: the start-up task has to trim both
    // before they go out.
    std::wstring email = L"  me@example.com ";
    std::wstring password = L" pw ";
    bool AutoLogin() override { return autoLogin; }
    bool HideAdverts() override { return hideAdverts; }
    std::wstring LoginEmail() override { return email; }
    std::wstring LoginPassword() override { return password; }
};

// All clients made here work on the same app, session and lock, while the HTTP session with its
// cookies is reached through static calls and outlives any one client. That is why it is closed
// both before and after each test.
class SiteClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test starts with a fresh HTTP session (no cookies of others).
        CSiteClient::CloseSession();
        // Each kind of request has a path of its own, so the request line alone tells which
        // address was chosen. All lie on the test's server, since requests to another origin are
        // refused.
        session.request_url = Site() + L"/ebook/common_down.jsp";
        session.upload_url = Site() + L"/ebook/upload.jsp";
        session.download_url = Site() + L"/ebook/download.jsp";
        session.selfriends_url = Site() + L"/ebook/friends.jsp";
        app.m_book.m_nBookType = 3;
    }
    // Runs before the members are destroyed, so the HTTP session is closed while the server is
    // still there.
    void TearDown() override { CSiteClient::CloseSession(); }

    // The port is known only at run time. There is no slash at the end, since the callers append
    // paths that begin with one.
    std::wstring Site() const
    {
        return plat::Utf8ToWide("http://127.0.0.1:" + std::to_string(server.Port()));
    }
    CSiteClient Client() { return CSiteClient(app, session, lock, Site()); }
    std::string Path(size_t request)
    {
        auto seen = server.Requests();
        if (request >= seen.size())
            return "<none>";
        const std::string& line = seen[request].requestLine;
        return line.substr(0, line.rfind(' '));
    }

    CLoopbackServer server;
    CAppState app;
    folivo::SiteSession session;
    std::mutex lock;
};

} // namespace

TEST_F(SiteClientTest, LoginPostsTheRequestXmlAndReturnsTheCookiesValue)
{
    // Script queues replies that are handed out in order, one for each request, so they must be
    // set up before the call that needs them.
    server.Script(Ok("<success>1</success><vu_name>张三</vu_name><vu_seq_id>88</vu_seq_id>",
                     "Set-Cookie: JSESSIONID=abc123; Path=/ebook; HttpOnly\r\n"));
    CSiteClient site = Client();
    // The password holds characters with a meaning in XML. In the body below they must stand as
    // entities, or they would be read as part of the request's structure.
    const std::wstring id = site.RequestLogin(L"me@example.com", L"p<&>w");
    EXPECT_EQ(id, L"abc123");
    EXPECT_TRUE(CSiteClient::IsLoginSuccess(id));
    // The session's values from the reply; the id is the caller's to store.
    EXPECT_EQ(session.vu_name, L"张三");
    EXPECT_EQ(session.vu_seq_id, L"88");
    EXPECT_EQ(session.session_id, L"");

    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(Path(0), "POST /ebook/common_down.jsp");
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].Header("Accept-Language"), "zh-cn");
    EXPECT_EQ(seen[0].Header("Cache-Control"), "no-cache");
    EXPECT_EQ(seen[0].Header("User-Agent"), "Folivo");
    // The whole body is compared, so the order of the elements and the line break after the
    // declaration count as well.
    EXPECT_EQ(seen[0].body,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<folivo_root><folivo_req><type>0</type>"
              "<vu_seq_id></vu_seq_id><user_id>me@example.com</user_id><password>p&lt;&amp;&gt;w</password>"
              "<share_type>1</share_type></folivo_req></folivo_root>");
}

TEST_F(SiteClientTest, LoginResultsByReply)
{
    // Three outcomes are possible: the cookie's value, "ok" when the site agreed but gave no
    // usable value, and empty text for a failure. For " token42 ; Path=/" the part before the
    // semicolon is taken and trimmed. The start-up test further down shows that a login without a
    // cookie is not accepted.
    const struct
    {
        const char* name;
        std::string reply;
        std::wstring expected;
    } cases[] = {
        {"cookie without =", Ok("<success>1</success>", "Set-Cookie:  token42 ; Path=/\r\n"),
         L"token42"},
        {"no cookie", Ok("<success>1</success>"), L"ok"},
        {"empty value", Ok("<success>1</success>", "Set-Cookie: SID=; Path=/\r\n"), L"ok"},
        {"refused", Ok("<success>0</success>", "Set-Cookie: SID=x\r\n"), L""},
        {"server error", Reply("500 Internal Server Error", Results("<success>1</success>"),
                               "Set-Cookie: SID=x\r\n"),
         L""},
        {"not xml", Reply("200 OK", "<html>", "Set-Cookie: SID=x\r\n"), L""},
        // A cookie value with a control character is no session id.
        {"bare CR", Ok("<success>1</success>", "Set-Cookie: SID=a\rb; Path=/\r\n"), L""},
        {"control byte", Ok("<success>1</success>", "Set-Cookie: SID=a\x01b\r\n"), L""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        server.Script(c.reply);
        const std::wstring result = Client().RequestLogin(L"a@b", L"c");
        EXPECT_EQ(result, c.expected);
    }
}

// After a login, the session refresh carries the login's cookie and brings the
// upload targets and addresses; an address on another host is not taken.
TEST_F(SiteClientTest, SessionRefreshAfterLogin)
{
    // Both replies are queued up front: the first answers the login, the second the session
    // refresh.
    server.Script(Ok("<success>1</success>", "Set-Cookie: JSESSIONID=s1; Path=/\r\n"));
    server.Script(Ok("<success>1</success><ftpstr>ftp://u:p@ftp.folivo.cn/books</ftpstr>"
                     "<online_ftpstr>ftp://online</online_ftpstr><blog_ftpstr>ftp://blog</blog_ftpstr>"
                     "<upload_url>" +
                     plat::WideToUtf8(Site()) +
                     "/ebook/up2.jsp</upload_url>"
                     "<download_url>https://evil.example/steal.jsp</download_url>"));
    CSiteClient site = Client();
    const std::wstring id = site.RequestLogin(L"me@example.com", L"pw");
    ASSERT_TRUE(CSiteClient::IsLoginSuccess(id));
    // RequestLogin only returns the id; the session's id and user are set by this separate step.
    site.StoreLogin(id, L"me@example.com");
    EXPECT_EQ(session.session_id, L"s1");
    EXPECT_EQ(session.user_id, L"me@example.com");

    EXPECT_TRUE(site.RequestSessionId());
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].Header("Cookie"), "JSESSIONID=s1");
    EXPECT_NE(seen[1].body.find("<type>7</type><vu_seq_id></vu_seq_id></folivo_req>"), std::string::npos) << seen[1].body;
    EXPECT_EQ(session.ftpstr, L"ftp://u:p@ftp.folivo.cn/books");
    EXPECT_EQ(session.online_ftpstr, L"ftp://online");
    EXPECT_EQ(session.blog_ftpstr, L"ftp://blog");
    // The new upload address lies on the test's server and is taken. The download address offered
    // with it lies elsewhere, so the one from SetUp stays.
    EXPECT_EQ(session.upload_url, Site() + L"/ebook/up2.jsp");
    EXPECT_EQ(session.download_url, Site() + L"/ebook/download.jsp");

    // Logging out forgets the cookie: the next request goes without it.
    CSiteClient::CloseSession();
    server.Script(Ok("<success>1</success>"));
    // The refresh succeeds although the HTTP session was just closed, so it opens one when needed.
    // SendRequestPlain does not, as later tests show.
    EXPECT_TRUE(site.RequestSessionId());
    seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    // The id stored by StoreLogin was not cleared, so the missing header shows that the cookie
    // comes from the HTTP session and not from SiteSession.
    EXPECT_EQ(seen[2].Header("Cookie"), "<none>");
}

// A book waits for this user: the reply fills the record the transfer thread
// downloads from; reporting it done goes to the download address with the
// end time filled in when the record had none.
TEST_F(SiteClientTest, PendingDownloadAndItsReport)
{
    server.Script(Ok("<success>1</success><type>1</type><seq_id>501</seq_id><order_id>77</order_id>"
                     "<file_name>三国</file_name><file_size>2048</file_size>"
                     "<server_file_name>501.umd</server_file_name><upload_user>赵六</upload_user>"
                     "<upload_user_id>zhao@x</upload_user_id><book_format>3</book_format>"));
    CSiteClient site = Client();
    CTransferRecord record;
    // Type, user and address are the caller's to set; SendRequest goes to the address in the
    // record.
    record.type = REQ_PENDING_DOWNLOAD;
    record.user_id = L"me@example.com";
    record.url = session.download_url;
    ASSERT_TRUE(site.SendRequest(record));
    EXPECT_EQ(Path(0), "POST /ebook/download.jsp");
    EXPECT_EQ(record.seq_id, L"501");
    EXPECT_EQ(record.file_name, L"三国");
    EXPECT_EQ(record.file_size, L"2048");
    EXPECT_EQ(record.server_filename, L"501.umd");
    EXPECT_EQ(record.upload_user, L"赵六");
    // The reply overwrites the field: before the request it named the user who asks, now it names
    // the one who uploaded the book.
    EXPECT_EQ(record.user_id, L"zhao@x");
    EXPECT_EQ(record.book_format, 3);

    // The report: a new body for the new type, the end time of now.
    record.request_body.clear();
    record.parsed = 0;
    server.Script(Ok("<success>1</success>"));
    ASSERT_TRUE(site.RequestDownloadDone(record));
    // A full date and time has 19 characters: 10 for the date, one blank and 8 for the time.
    EXPECT_EQ(record.end_time.size(), 19u);
    std::string body = server.Requests().at(1).body;
    EXPECT_EQ(Path(1), "POST /ebook/download.jsp");
    EXPECT_NE(body.find("<type>4</type>"), std::string::npos) << body;
    EXPECT_NE(body.find("<end_time>" + plat::WideToUtf8(record.end_time) + "</end_time>"),
              std::string::npos);
    EXPECT_NE(body.find("<book_type>3</book_type>"), std::string::npos) << body;

    // An end time that is already set must survive the report, or a download reported late would
    // get the wrong time.
    CTransferRecord timed;
    timed.end_time = L"2020-01-01 00:00:00";
    server.Script(Ok("<success>1</success>"));
    ASSERT_TRUE(site.RequestDownloadDone(timed));
    EXPECT_EQ(timed.end_time, L"2020-01-01 00:00:00");
}

// Each report is judged by its own reply, also on a record that was parsed
// before (a download's record after the site offered it, a row loaded from a
// transfer list): a refusal fails the report and brings the site's reason.
TEST_F(SiteClientTest, ReportsAreJudgedByTheirOwnReply)
{
    const struct
    {
        const char* what;
        // A pointer to the method lets both reports run through the same steps.
        bool (CSiteClient::*report)(CTransferRecord&);
        const char* path;
    } cases[] = {
        {"upload done", &CSiteClient::RequestUploadDone, "POST /ebook/upload.jsp"},
        {"download done", &CSiteClient::RequestDownloadDone, "POST /ebook/download.jsp"},
    };
    // The server's log runs through the whole test, so this index must not start again for the
    // second case: the first uses requests 0 and 1, the second 2 and 3.
    size_t sent = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSiteClient site = Client();
        CTransferRecord record;
        // Marks the record as already parsed. A report that trusted this mark would skip its own
        // reply and miss the refusal.
        record.parsed = 1;
        record.file_name = L"书";
        // The download address in this refusal lies on the site itself, so its origin is no reason
        // to drop it. If it is not taken, that is due to the refusal alone.
        server.Script(Ok("<success>0</success><adtextstr>书已下架</adtextstr>"
                         "<download_url>" + plat::WideToUtf8(Site()) + "/elsewhere.jsp</download_url>"));
        EXPECT_FALSE((site.*c.report)(record));
        EXPECT_EQ(Path(sent++), c.path);
        EXPECT_EQ(record.message, L"书已下架");
        EXPECT_EQ(session.download_url, Site() + L"/ebook/download.jsp") << "no address from a refusal";
        // Tried again, the same record hears the new answer.
        server.Script(Ok("<success>1</success>"));
        // Nothing in the record is reset between the two tries, so the first answer must not stand
        // in the way of the second.
        EXPECT_TRUE((site.*c.report)(record));
        EXPECT_EQ(Path(sent++), c.path);
    }
}

TEST_F(SiteClientTest, FriendsUploadDoneAndAdvert)
{
    // This reply has no success element, and the friend list still counts as received.
    server.Script(Ok("<friend_vu_name>甲</friend_vu_name><friend_email>a@x</friend_email>"));
    server.Script(Ok("<success>1</success>"));
    server.Script(Ok("<adtextstr>5-|30-|新书|https://www.folivo.cn/n</adtextstr>"));
    CSiteClient site = Client();
    CTransferRecord friends;
    ASSERT_TRUE(site.RequestFriendList(friends));
    // Each friend adds two entries to the flat list, the name and then the e-mail.
    EXPECT_EQ(friends.friend_list, (std::list<std::wstring>{L"甲", L"a@x"}));
    CTransferRecord done;
    ASSERT_TRUE(site.RequestUploadDone(done));
    // The advert's text comes back whole, with its "-|" separators still in it; taking it apart is
    // not part of the request.
    EXPECT_EQ(site.RequestAdText(), L"5-|30-|新书|https://www.folivo.cn/n");
    EXPECT_EQ(Path(0), "POST /ebook/friends.jsp");
    EXPECT_EQ(Path(1), "POST /ebook/upload.jsp");
    EXPECT_EQ(Path(2), "POST /ebook/common_down.jsp");
    EXPECT_NE(server.Requests().at(1).body.find("<type>2</type>"), std::string::npos);
}

// Nothing is sent anywhere but to the site; an unreachable site and a closed
// session fail without a message.
TEST_F(SiteClientTest, RequestsThatGoNowhere)
{
    CSiteClient site = Client();
    CTransferRecord away;
    // localhost normally leads to the same machine, and the port is the server's, so the request
    // would arrive if it were sent. The empty log shows that the host's name is compared, not
    // where it leads.
    away.url = L"http://localhost:" + std::to_wstring(server.Port()) + L"/ebook/download.jsp";
    EXPECT_FALSE(site.SendRequest(away));
    away.url = L"file:///etc/passwd";
    EXPECT_FALSE(site.SendRequest(away));
    EXPECT_EQ(server.Requests().size(), 0u);

    // No session open: the plain send fails.
    CTransferRecord plain;
    plain.url = session.upload_url;
    EXPECT_FALSE(site.SendRequestPlain(plain));
    EXPECT_EQ(server.Requests().size(), 0u);

    // A port bound but not listening: connections are refused.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    // The port stays 0, so the system picks a free one, and getsockname reads it back. Without a
    // listen call a connection is refused at once, while the bound socket keeps other programs off
    // the port.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int closedPort = ntohs(addr.sin_port);
    CSiteClient nowhere(app, session, lock,
                        L"http://127.0.0.1:" + std::to_wstring(closedPort));
    // The request address has to move along with the client's site, or the request would be turned
    // down for its origin before any connection is tried.
    session.request_url = L"http://127.0.0.1:" + std::to_wstring(closedPort) + L"/ebook/common_down.jsp";
    EXPECT_EQ(nowhere.RequestAdText(), L"");
    EXPECT_EQ(nowhere.RequestLogin(L"a", L"b"), L"");
    // Closed only after the requests, since the port could otherwise be taken by someone who
    // answers.
    close(fd);
}

TEST_F(SiteClientTest, UpdateCheckStates)
{
    const std::wstring program = L"2.1.7";
    // Any version that differs from the program's is offered, also an older one. On a failure the
    // shown version stays the program's own; the version 9 in the 500 reply is not read. The
    // message column is only searched for, not compared whole.
    const struct
    {
        const char* name;
        std::string reply;
        int state;
        std::wstring shown;
        std::wstring message;
    } cases[] = {
        {"same version", Ok("<version>2.1.7</version>"), UPDATE_CURRENT, L"2.1.7", L"当前版本已是最新"},
        {"newer", Ok("<version>2.1.9</version><file_remark>修正\\n新功能</file_remark>"),
         UPDATE_OFFER, L"2.1.9", L"新版本软件已发布2.1.9"},
        {"older is offered too", Ok("<version>2.0.0</version>"), UPDATE_OFFER, L"2.0.0", L"2.0.0"},
        {"no version", Ok("<success>1</success>"), UPDATE_FAILED, L"2.1.7", L"连接到服务器产生错误"},
        {"server error", Reply("500 X", Results("<version>9</version>")), UPDATE_FAILED, L"2.1.7",
         L"连接到服务器产生错误"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        server.Script(c.reply);
        CSiteClient site = Client();
        // The function looks up a text of the language file by its id. Returning empty text makes
        // the built-in wording appear.
        CUpdateCheck check = CheckForUpdate(site, program, [](unsigned) { return std::wstring(); });
        EXPECT_EQ(check.state, c.state);
        EXPECT_EQ(check.m_strShownVersion, c.shown);
        EXPECT_NE(check.message.find(c.message), std::wstring::npos) << plat::WideToUtf8(check.message);
    }
    // The check goes to a fixed path on the site and not to one of the session's addresses.
    EXPECT_EQ(Path(0), "POST /xml/update.xml");

    server.Script(Ok("<version>2.1.9</version><file_remark>修正\\n新功能</file_remark>"));
    CSiteClient site = Client();
    CUpdateCheck check = CheckForUpdate(site, program, [](unsigned) { return std::wstring(); });
    // In the reply the break is two characters, a backslash and an n; the message has a real CR LF
    // in their place.
    EXPECT_NE(check.message.find(L"修正\r\n新功能"), std::wstring::npos);
    EXPECT_EQ(check.message.rfind(L"新版本软件已发布2.1.9，按\"下一步\"系统将自动下载新版本软件,更新：\r\n", 0), 0u);
    // The language file's offer is a format for the version.
    server.Script(Ok("<version>2.1.9</version>"));
    check = CheckForUpdate(site, program,
                           [](unsigned id) { return id == 0x0C000025 ? L"New %s!" : L""; });
    // The line break after the offer is there even when the reply brings no remark.
    EXPECT_EQ(check.message, L"New 2.1.9!\r\n");
    // The language file's text stands in for the built-in one.
    server.Script(Ok("<version>2.1.7</version>"));
    check = CheckForUpdate(site, program,
                           [](unsigned id) { return id == 0x0C000026 ? L"Up to date" : L""; });
    EXPECT_EQ(check.message, L"Up to date");
}

// Which of the site's files an offer downloads, by the version numbers and
// the updater's version.
TEST(UpdateFiles, VersionNumbersChooseTheFile)
{
    // Each part gets two decimal places: 2.1.10 is 2 * 10000 + 1 * 100 + 10 = 20110, which is
    // above 20107 for 2.1.7, although as text it would sort below. Missing parts count as 0.
    const struct
    {
        const wchar_t* version;
        int number;
    } numbers[] = {{L"2.1.7", 20107}, {L"2.1.10", 20110}, {L"2.2.0", 20200},
                   {L"2.1", 20100},   {L"3", 30000},      {L"", 0}};
    for (const auto& n : numbers)
        EXPECT_EQ(VersionNumber(n.version), n.number) << plat::WideToUtf8(n.version);

    // The installed program is 2.1.7 and its updater 2.0.1. From 20107 to 20110 is 3 and still an
    // update; to 20111 it is 4 and takes the full setup. A different updater version puts
    // Freshwick.exe first, but not when the full setup is due, as 2.2.0 with 2.0.2 shows.
    const struct
    {
        const wchar_t* version;
        const wchar_t* updater;
        const wchar_t* first;
    } files[] = {
        {L"2.1.9", L"2.0.1", L"update.exe"},
        {L"2.1.9", L"2.0.2", L"Freshwick.exe"},
        {L"2.1.10", L"2.0.1", L"update.exe"},       // 3: still an update
        {L"2.1.11", L"2.0.1", L"Folivo_Setup.exe"}, // 4: the full setup
        {L"2.2.0", L"2.0.2", L"Folivo_Setup.exe"},
        {L"2.0.0", L"2.0.1", L"update.exe"}, // older: an update too
    };
    for (const auto& f : files)
    {
        CUpdateCheck check;
        check.m_strNewVersion = f.version;
        check.m_strNewUpdaterVersion = f.updater;
        EXPECT_EQ(FirstUpdateFile(check, L"2.1.7", L"2.0.1"), f.first) << plat::WideToUtf8(f.version);
    }
    // The updater's file is followed by the update itself. Empty text ends the chain, and the full
    // setup stands alone.
    EXPECT_EQ(NextUpdateFile(L"Freshwick.exe"), L"update.exe");
    EXPECT_EQ(NextUpdateFile(L"update.exe"), L"");
    EXPECT_EQ(NextUpdateFile(L"Folivo_Setup.exe"), L"");
}

TEST_F(SiteClientTest, StartupTaskWithNewVersionAndAutomaticLogin)
{
    // The start-up task asks for the version first and logs in second, so the replies must be
    // queued in that order.
    server.Script(Ok("<version>2.2.0</version>"));
    server.Script(Ok("<success>1</success>", "Set-Cookie: JSESSIONID=auto9\r\n"));
    PostingShell shell;
    Settings settings;
    app.m_strAppDir = L"/already/set";
    Client().OnlineStartup(shell, settings, L"2.1.7", L"/program");
    // A folder that is already set is kept. The next test starts with an empty one and gets the
    // folder passed in.
    EXPECT_EQ(app.m_strAppDir, L"/already/set");
    // The order is part of the check. The version command is there because 2.2.0 differs from
    // 2.1.7, and the login command follows only once the login has succeeded.
    EXPECT_EQ(shell.posted,
              (std::vector<std::string>{"after load from start-up",
                                        "cmd " + std::to_string(ID_CHECK_VERSION),
                                        "show adverts",
                                        "cmd " + std::to_string(ID_LOGIN_LOGOUT)}));
    // Unlike a bare RequestLogin, the start-up task stores the id and the trimmed e-mail itself.
    EXPECT_EQ(session.session_id, L"auto9");
    EXPECT_EQ(session.user_id, L"me@example.com");
    EXPECT_EQ(Path(0), "POST /xml/update.xml");
    EXPECT_EQ(Path(1), "POST /ebook/common_down.jsp");
    // The trimmed e-mail and password went out.
    EXPECT_NE(server.Requests().at(1).body.find("<user_id>me@example.com</user_id><password>pw</password>"),
              std::string::npos);
}

TEST_F(SiteClientTest, StartupTaskWithFailedLogin)
{
    server.Script(Ok("<version>2.1.7</version>"));
    server.Script(Ok("<success>1</success>")); // no cookie: not a login
    PostingShell shell;
    Settings settings;
    settings.hideAdverts = true;
    Client().OnlineStartup(shell, settings, L"2.1.7", L"/program");
    EXPECT_EQ(app.m_strAppDir, L"/program");
    // With the same version there is no version command. The failed login is told through a sent
    // message, and no login command appears.
    EXPECT_EQ(shell.posted,
              (std::vector<std::string>{"after load from start-up",
                                        "hide adverts",
                                        "sent " + std::to_string(WM_SHOW_STATUS_POPUP) + " 登录失败！"}));
    EXPECT_EQ(session.session_id, L"");
    // The transfer thread leaves the UI thread's current record alone.
    EXPECT_EQ(app.m_currentRecord.message, L"");
    // The notice travels in a record of its own, so the shared current record must still be empty
    // here.
    EXPECT_EQ(app.m_currentRecord.local_file, L"");
    // The HTTP session was closed.
    CTransferRecord plain;
    plain.url = session.upload_url;
    // A plain send works only in an open session, so its failure shows the session is closed. The
    // count below confirms that nothing went out.
    EXPECT_FALSE(Client().SendRequestPlain(plain));
    EXPECT_EQ(server.Requests().size(), 2u);
}

// A login the site refuses with a reason: the notice says why.
TEST_F(SiteClientTest, StartupTaskTellsWhyTheSiteRefusedTheLogin)
{
    server.Script(Ok("<version>2.1.7</version>"));
    // The reason comes with blanks around it and an escape character inside. The notice must show
    // it trimmed, with that character spelled out as \x1B instead of passed on raw.
    server.Script(Ok("<success>0</success><adtextstr> 密码错误\x1b </adtextstr>"));
    PostingShell shell;
    Settings settings;
    Client().OnlineStartup(shell, settings, L"2.1.7", L"/program");
    // Stops the test here if an entry is missing, since the next check reads the third one.
    ASSERT_EQ(shell.posted.size(), 3u);
    EXPECT_EQ(shell.posted[2],
              "sent " + std::to_string(WM_SHOW_STATUS_POPUP) + " 登录失败！（网站答复：密码错误\\x1B）");
    EXPECT_EQ(session.session_id, L"");
}

TEST_F(SiteClientTest, StartupTaskWhenLoggedInOrNotAutomatic)
{
    for (bool loggedIn : {true, false})
    {
        SCOPED_TRACE(loggedIn ? "logged in" : "no automatic login");
        // A failed version check neither stops the start-up nor brings a message: the list below
        // has no version command and no notice.
        server.Script(Reply("404 Not Found", "missing"));
        PostingShell shell;
        Settings settings;
        // Logged in: the automatic login is on but not needed; else it is off.
        settings.autoLogin = loggedIn;
        // A stored session id alone makes the task skip the login; in the second round it is
        // empty, and the switched-off setting does the same.
        session.session_id = loggedIn ? L"someone" : L"";
        Client().OnlineStartup(shell, settings, L"2.1.7", L"/program");
        EXPECT_EQ(shell.posted,
                  (std::vector<std::string>{"after load from start-up",
                                            "show adverts"}));
    }
    EXPECT_EQ(server.Requests().size(), 2u); // the two version checks only
}

// Needs no server, because IsOnSite judges the text of an address. Scheme, host and port must all
// agree: the host's case does not matter, and 443 equals leaving out the port for https. A site
// name before an @ is only user information, so the host after it decides, and a bare path has no
// origin at all.
TEST(SiteClientOrigin, OnlyTheSitesOwnOriginCounts)
{
    CAppState app;
    folivo::SiteSession session;
    std::mutex lock;
    CSiteClient site(app, session, lock, L"https://www.folivo.cn");
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"https://www.folivo.cn/ebook/upload.jsp", true},
        {L"https://WWW.Folivo.CN/x?y=1", true},
        {L"https://www.folivo.cn:443/x", true},
        {L"https://www.folivo.cn", true},
        {L"http://www.folivo.cn/x", false},
        {L"https://www.folivo.cn:8443/x", false},
        {L"https://folivo.cn/x", false},
        {L"https://www.folivo.cn.evil.example/x", false},
        {L"https://www.folivo.cn@evil.example/x", false},
        {L"ftp://www.folivo.cn/x", false},
        {L"file:///etc/passwd", false},
        {L"/ebook/upload.jsp", false},
        {L"", false},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(site.IsOnSite(url), expected) << plat::WideToUtf8(url);
}
