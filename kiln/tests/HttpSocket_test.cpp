/*
 * Runs MHttpSocket posts against loopback servers and compares what the server saw with what the
 * callbacks delivered. A test usually scripts a reply, posts through a recording subclass, then
 * checks the server's list of requests and the recorded chunks, cookies, errors and closes. The
 * fixture opens the session the sockets share before each test, because posts fail while it is
 * closed. The last tests switch on a static flag that makes Post_binary deliver on another thread,
 * so their recorder works under a lock. One test needs the openssl program to play an untrusted
 * https server.
 */
#include "kiln/HttpSocket.h"
#include "testsupport/LoopbackServer.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program; Spawn passes it on so that the child gets the same
// environment.
extern char** environ;

namespace
{

namespace fs = std::filesystem;

using namespace loopback;

// A port nothing listens on: a socket bound to it but not listening, so the
// kernel refuses connections and no other program can take the port meanwhile.
class CClosedPort
{
public:
    CClosedPort()
    {
        // SOCK_CLOEXEC keeps the descriptor from being inherited by the openssl processes started
        // further down.
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in addr is still zero, so the kernel picks a free one, and getsockname below
        // reads back which.
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    // Gives the port back, so the object has to live until the posts aimed at it are over.
    ~CClosedPort() { close(m_fd); }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// ---------------------------------------------------------------------------
// A socket that records every callback.

class CRecordingSocket : public MHttpSocket
{
public:
    void OnError(unsigned long error) override { errors.push_back(error); }
    void OnClose() override
    {
        closes++;
        // The base class does the real closing; without this call the request would stay open
        // after being counted.
        MHttpSocket::OnClose();
    }
    void OnReceiveData(char* data, int length) override
    {
        chunks.emplace_back(data, static_cast<size_t>(length));
        // Reads the byte just past the reported length, which the socket has to supply as a zero.
        // One missing terminator keeps the flag false for the rest of the test.
        allTerminated = allTerminated && data[length] == 0;
        // Plays a client that gives up on the reply while a piece of it is being handed over.
        if (closeInData)
            OnClose();
    }
    void OnReceiveHeader(const wchar_t* text, int length) override
    {
        cookies.emplace_back(text);
        // Kept apart from the text because the length is given in bytes, not in characters.
        cookieLengths.push_back(length);
    }
    void OnReceiveBINData(unsigned char* data, int length) override
    {
        binChunks.emplace_back(reinterpret_cast<char*>(data), static_cast<size_t>(length));
        allTerminated = allTerminated && data[length] == 0;
    }

    // A request handle is held exactly as long as the request counts as open.
    bool IsOpen() const { return m_hRequest != nullptr; }
    std::uint32_t LastError() const { return m_dwLastError; }
    // Joins the pieces, since where a body is split is not fixed and tests should not depend on
    // it.
    std::string Body() const
    {
        std::string all;
        for (const std::string& c : chunks)
            all += c;
        return all;
    }

    std::vector<unsigned long> errors;
    int closes = 0;
    std::vector<std::string> chunks;
    std::vector<std::string> binChunks;
    std::vector<std::wstring> cookies;
    std::vector<int> cookieLengths;
    bool allTerminated = true;
    bool closeInData = false;
};

// The defaults post one byte to the port named in the address and close the request afterwards.
// The result is nonzero when the exchange completed, whatever the status code.
int Post(MHttpSocket& socket, const std::wstring& url, const std::string& body = "x", int port = 0,
         bool keepOpen = false)
{
    return socket.Post_M(url.c_str(), body.data(), static_cast<int>(body.size()), port, keepOpen);
}

class HttpSocketTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The tests talk to loopback servers only; a proxy of the machine
        // running them must not get in between.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                 "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(name);
    }
    void SetUp() override
    {
        // Init2 on an open session succeeds but keeps the agent it was opened with. A test that
        // closes the session or opens it under another name therefore has to leave it as Folivo,
        // or later checks of User-Agent would fail.
        ASSERT_NE(MHttpSocket().Init2(L"Folivo", 0), 0);
        // Bounds the wait for a reply, so a server that stays silent fails the test instead of
        // hanging it.
        m_socket.SetTimeout(5000);
    }

    // Declared before the socket and so destroyed after it: a request still held open goes away
    // while its server exists.
    CLoopbackServer m_server;
    CRecordingSocket m_socket;
};

// ---------------------------------------------------------------------------

TEST_F(HttpSocketTest, PostsBodyAndHeadersAndDeliversReply)
{
    m_server.Script(Reply("200 OK", "<r>ok</r>"));
    // The text has a blank line in its middle and no line end at its close. The three headers must
    // still arrive, so the blank line may not end the header block early.
    m_socket.SetHeader(L"Content-Type: application/x-www-form-urlencoded\r\n\r\n"
                       L"Accept-Language: zh-cn\r\nCache-Control: no-cache");
    // The length is given because a string built from the literal alone would stop at the zero
    // byte. Content-Length has to count past that byte too.
    const std::string body("<req>\0\xE4\xB8\xAD</req>", 12);

    EXPECT_NE(Post(m_socket, m_server.Url("/a/b?c=1#part"), body), 0);

    auto seen = m_server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    const CSeenRequest& r = seen[0];
    // The part after # stays with the client and is not sent.
    EXPECT_EQ(r.requestLine, "POST /a/b?c=1 HTTP/1.1");
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(r.Header("Content-Length"), "12");
    // libcurl names a Content-Type for posts by itself; a count of one shows that the caller's
    // header took its place instead of joining it.
    EXPECT_EQ(r.Count("Content-Type"), 1);
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.Header("Accept-Language"), "zh-cn");
    EXPECT_EQ(r.Header("Cache-Control"), "no-cache");
    // The header text above has no Accept, so this value comes from Post_M.
    EXPECT_EQ(r.Header("Accept"), "image/*, text/*, application/*, */*");
    EXPECT_EQ(r.Header("User-Agent"), "Folivo");
    // libcurl can announce a body with "Expect: 100-continue" and then wait for the server's
    // go-ahead; no such header may appear.
    EXPECT_EQ(r.Count("Expect"), 0);

    EXPECT_EQ(m_socket.Body(), "<r>ok</r>");
    EXPECT_TRUE(m_socket.allTerminated);
    EXPECT_EQ(m_socket.GetHttpStatus_Binary(), "200");
    EXPECT_TRUE(m_socket.errors.empty());
    EXPECT_EQ(m_socket.closes, 1);
    EXPECT_FALSE(m_socket.IsOpen());
}

TEST_F(HttpSocketTest, AddsNoContentTypeOfItsOwn)
{
    EXPECT_NE(Post(m_socket, m_server.Url("/")), 0);
    auto seen = m_server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    // With no header set by the caller, libcurl's default form type has to be suppressed, not sent
    // as if the caller had chosen it.
    EXPECT_EQ(seen[0].Count("Content-Type"), 0);
    EXPECT_EQ(seen[0].body, "x");
}

// A positive argument replaces the port in the address; zero and negative values leave the address
// as it is.
TEST_F(HttpSocketTest, PortArgumentOverridesTheAddressPort)
{
    CClosedPort closed;
    const int open = m_server.Port();
    struct Case
    {
        const char* name;
        int urlPort;
        int argument;
        bool reaches;
    } cases[] = {
        {"address port, argument 0", open, 0, true},
        {"address port, negative argument", open, -5, true},
        {"argument overrides a closed address port", closed.Port(), open, true},
        {"argument overrides an open address port", open, closed.Port(), false},
    };
    // A running total, because the server's list of requests grows over the rows: 1, 2, 3, and
    // still 3 after the last row, which goes to the closed port.
    int connections = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new socket for each row, so an empty status cannot be confused with one left from the
        // row before.
        CRecordingSocket socket;
        int result = Post(socket, m_server.Url("/p", c.urlPort), "x", c.argument);
        EXPECT_EQ(result != 0, c.reaches);
        connections += c.reaches ? 1 : 0;
        EXPECT_EQ(static_cast<int>(m_server.Requests().size()), connections);
        EXPECT_EQ(socket.GetHttpStatus_Binary(), c.reaches ? "200" : "");
    }
}

TEST_F(HttpSocketTest, LargeBodyArrivesInTerminatedChunksOfAtMost500000Bytes)
{
    // 1200000 bytes at no more than 500000 each need at least three chunks.
    std::string body(1200000, '\0');
    // The repeating alphabet exposes lost or swapped chunks: 500000 leaves a remainder of 20 when
    // divided by 26, so a full chunk in the wrong place would not line up.
    for (size_t i = 0; i < body.size(); i++)
        body[i] = static_cast<char>('a' + i % 26);
    m_server.Script(Reply("200 OK", body));

    EXPECT_NE(Post(m_socket, m_server.Url("/big")), 0);

    EXPECT_GE(m_socket.chunks.size(), 3u);
    for (const std::string& chunk : m_socket.chunks)
        EXPECT_LE(chunk.size(), 500000u);
    EXPECT_TRUE(m_socket.allTerminated);
    // Compared inside EXPECT_TRUE so that a failure does not print more than a megabyte of text.
    EXPECT_TRUE(m_socket.Body() == body);
    EXPECT_TRUE(m_socket.errors.empty());
}

TEST_F(HttpSocketTest, EmptyBodySucceedsWithoutData)
{
    m_server.Script(Reply("200 OK", ""));
    EXPECT_NE(Post(m_socket, m_server.Url("/empty")), 0);
    // No call at all, rather than one call with length zero.
    EXPECT_TRUE(m_socket.chunks.empty());
    EXPECT_EQ(m_socket.GetHttpStatus_Binary(), "200");
}

TEST_F(HttpSocketTest, StatusTextFollowsTheLastRequest)
{
    m_server.Script(Reply("404 Not Found", "missing"));
    // A 404 still gives a nonzero result; the result speaks of the exchange, and callers have to
    // ask for the status separately.
    EXPECT_NE(Post(m_socket, m_server.Url("/nothing")), 0);
    EXPECT_EQ(m_socket.GetHttpStatus_Binary(), "404");
    EXPECT_EQ(m_socket.Body(), "missing"); // the body is never the status

    // A refused connection: no status, result 0, the error kept but not
    // reported through OnError.
    CClosedPort closed;
    // The same socket is used again on purpose: the 404 kept from the post before must be gone,
    // not returned for a request that got no reply.
    EXPECT_EQ(Post(m_socket, m_server.Url("/", closed.Port())), 0);
    EXPECT_EQ(m_socket.GetHttpStatus_Binary(), "");
    EXPECT_EQ(m_socket.LastError(), static_cast<std::uint32_t>(CURLE_COULDNT_CONNECT));
    EXPECT_TRUE(m_socket.errors.empty());
    EXPECT_FALSE(m_socket.IsOpen());
}

TEST_F(HttpSocketTest, FirstSetCookieOnlyWithKeepOpen)
{
    const std::string cookies = "Set-Cookie: JSESSIONID=abc123; Path=/\r\n"
                                "Set-Cookie: second=2\r\n";
    for (bool keepOpen : {false, true})
    {
        SCOPED_TRACE(keepOpen ? "keepOpen" : "closed");
        CRecordingSocket socket;
        m_server.Script(Reply("200 OK", "body", cookies));
        EXPECT_NE(Post(socket, m_server.Url("/login"), "x", 0, keepOpen), 0);
        EXPECT_EQ(socket.Body(), "body");
        if (!keepOpen)
        {
            // Without keepOpen the cookie header is not reported, though the server sent it.
            EXPECT_TRUE(socket.cookies.empty());
            continue;
        }
        ASSERT_EQ(socket.cookies.size(), 1u);
        EXPECT_EQ(socket.cookies[0], L"JSESSIONID=abc123; Path=/");
        // The length is in bytes: the 25 characters of "JSESSIONID=abc123; Path=/" make 100 where
        // wchar_t has four bytes.
        EXPECT_EQ(socket.cookieLengths[0],
                  static_cast<int>(socket.cookies[0].size() * sizeof(wchar_t)));
    }

    // No Set-Cookie at all: nothing reported, also with keepOpen.
    CRecordingSocket socket;
    m_server.Script(Reply("200 OK", "body"));
    EXPECT_NE(Post(socket, m_server.Url("/login"), "x", 0, true), 0);
    EXPECT_TRUE(socket.cookies.empty());
}

TEST_F(HttpSocketTest, KeepOpenLeavesTheRequestToOnCloseOrTheNextPost)
{
    EXPECT_NE(Post(m_socket, m_server.Url("/1"), "x", 0, true), 0);
    EXPECT_TRUE(m_socket.IsOpen());
    EXPECT_EQ(m_socket.closes, 0);
    // With keepOpen the caller has the duty to close, which this call does by hand.
    m_socket.OnClose();
    EXPECT_FALSE(m_socket.IsOpen());

    EXPECT_NE(Post(m_socket, m_server.Url("/2"), "x", 0, true), 0);
    EXPECT_TRUE(m_socket.IsOpen());
    // The next post closes what the last one left open, then closes its own.
    EXPECT_NE(Post(m_socket, m_server.Url("/3"), "x", 0, false), 0);
    EXPECT_FALSE(m_socket.IsOpen());
    // One call was made by hand above and one came during the third post. That post ended two
    // requests, so one of the two endings did not go through OnClose.
    EXPECT_EQ(m_socket.closes, 2);
    EXPECT_EQ(m_server.Requests().size(), 3u);

    // A copy never shares the open request of its source.
    EXPECT_NE(Post(m_socket, m_server.Url("/4"), "x", 0, true), 0);
    CRecordingSocket copy(m_socket);
    EXPECT_FALSE(copy.IsOpen());
    // The status text is copied along, although the request behind it is not.
    EXPECT_EQ(copy.GetHttpStatus_Binary(), "200");
    EXPECT_TRUE(m_socket.IsOpen());
}

TEST_F(HttpSocketTest, OnCloseInsideACallbackStopsTheTransferSafely)
{
    m_server.Script(Reply("200 OK", std::string(1200000, 'z')));
    // The body is long enough for at least three chunks, so a single recorded chunk shows that
    // nothing is delivered after the close inside the first callback.
    m_socket.closeInData = true;
    // Zero in spite of keepOpen: the request was closed during delivery, so there is none left to
    // keep and the post does not count as completed.
    EXPECT_EQ(Post(m_socket, m_server.Url("/big"), "x", 0, true), 0);
    EXPECT_EQ(m_socket.chunks.size(), 1u);
    EXPECT_FALSE(m_socket.IsOpen());
}

TEST_F(HttpSocketTest, RejectsAddressesItCannotPostTo)
{
    const std::string port = std::to_string(m_server.Port());
    // The rows lack a scheme, use one other than http and https, or have no host. Those with a
    // port name the live server, so an attempt to connect would show in the count of connections
    // at the end.
    const std::string addresses[] = {
        "",
        "not a url",
        "127.0.0.1:" + port + "/no-scheme",
        "ftp://127.0.0.1:" + port + "/x",
        "file:///etc/passwd",
        "http://",
    };
    for (const std::string& address : addresses)
    {
        SCOPED_TRACE(address);
        CRecordingSocket socket;
        // Widening byte by byte is enough here because the addresses are plain ASCII.
        std::wstring url(address.begin(), address.end());
        EXPECT_EQ(Post(socket, url), 0);
        EXPECT_NE(socket.LastError(), 0u);
        // A refusal before the transfer starts is told by the result and the stored error, not
        // through OnError.
        EXPECT_TRUE(socket.errors.empty());
        EXPECT_EQ(socket.GetHttpStatus_Binary(), "");
    }
    CRecordingSocket socket;
    // A null address and a negative length are refused with 0 as well.
    EXPECT_EQ(socket.Post_M(nullptr, "x", 1, 0, false), 0);
    EXPECT_EQ(socket.Post_M(m_server.Url("/").c_str(), "x", -1, 0, false), 0);
    EXPECT_EQ(m_server.Connections(), 0);
}

TEST_F(HttpSocketTest, ReceiveTimeoutEndsAWaitForASilentServer)
{
    m_server.Script(kHang);
    m_socket.SetTimeout(300);
    auto start = Clock::now();
    EXPECT_EQ(Post(m_socket, m_server.Url("/slow")), 0);
    // The limit lies far above the 300 ms set here, so a slow machine does not fail the test while
    // an ignored time-out can.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    // Unlike a refused connection, a failure after the request went out is reported through
    // OnError, and just once.
    ASSERT_EQ(m_socket.errors.size(), 1u);
    EXPECT_EQ(m_socket.errors[0], static_cast<unsigned long>(CURLE_OPERATION_TIMEDOUT));
    EXPECT_TRUE(m_socket.chunks.empty());
    EXPECT_EQ(m_socket.GetHttpStatus_Binary(), "");
}

// The total time-out bounds the whole exchange, also without a receive wait
// (a site that dribbles its reply passes the receive wait).
TEST_F(HttpSocketTest, TotalTimeoutEndsTheExchange)
{
    m_server.Script(kHang);
    // Zero switches the receive wait off, which leaves the total time-out as the one limit under
    // test.
    m_socket.SetTimeout(0);
    m_socket.SetTotalTimeout(300);
    const auto start = Clock::now();
    EXPECT_EQ(Post(m_socket, m_server.Url("/dribble")), 0);
    // The server gives up on its own only after 10 s of silence.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
    ASSERT_EQ(m_socket.errors.size(), 1u);
    EXPECT_EQ(m_socket.errors[0], static_cast<unsigned long>(CURLE_OPERATION_TIMEDOUT));
}

TEST_F(HttpSocketTest, ACancelFlagStopsTheRequestFromAnotherThread)
{
    m_server.Script(kHang);
    // With the receive wait off, a time-out cannot end the post in place of the flag.
    m_socket.SetTimeout(0);
    // The socket is given the address of the flag, so the flag has to live until the post has
    // returned. It is atomic because the other thread sets it during the transfer.
    std::atomic<bool> cancel{false};
    m_socket.SetCancelFlag(&cancel);
    std::thread canceller(
        [&]
        {
            // The thread waits until the server has seen the request, so the flag stops a running
            // transfer, not one yet to begin. The 60 s limit lets join return even if no request
            // arrives.
            const auto end = Clock::now() + std::chrono::seconds(60);
            while (m_server.Requests().empty() && Clock::now() < end)
                std::this_thread::yield();
            cancel = true;
        });
    const auto start = Clock::now();
    EXPECT_EQ(Post(m_socket, m_server.Url("/cancel")), 0);
    canceller.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
    ASSERT_EQ(m_socket.errors.size(), 1u);
    // The code libcurl gives when one of its own callbacks asks it to stop.
    EXPECT_EQ(m_socket.errors[0], static_cast<unsigned long>(CURLE_ABORTED_BY_CALLBACK));
}

// Past the body limit nothing more is read, and what was kept is the body.
TEST_F(HttpSocketTest, BodyLimitStopsReading)
{
    const std::string body(3000000, 'b');
    m_server.Script(Reply("200 OK", body));
    m_socket.SetBodyLimit(49999);
    // Reaching the limit counts as success: the result is nonzero, no error is reported, and
    // exactly 49999 of the 3000000 bytes are kept.
    EXPECT_NE(Post(m_socket, m_server.Url("/huge")), 0);
    EXPECT_EQ(m_socket.Body(), body.substr(0, 49999));
    EXPECT_TRUE(m_socket.errors.empty());
    EXPECT_EQ(m_socket.GetHttpStatus_Binary(), "200");
}

TEST_F(HttpSocketTest, BodyCutShortIsReportedAfterWhatArrived)
{
    // Written out by hand because its length must not fit: 100 bytes are promised and 10 sent.
    // Those 10 are delivered and the status is kept, yet the result is 0 and the error is
    // reported.
    m_server.Script("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
    EXPECT_EQ(Post(m_socket, m_server.Url("/cut")), 0);
    EXPECT_EQ(m_socket.GetHttpStatus_Binary(), "200");
    EXPECT_EQ(m_socket.Body(), "0123456789");
    ASSERT_EQ(m_socket.errors.size(), 1u);
    EXPECT_EQ(m_socket.errors[0], static_cast<unsigned long>(CURLE_PARTIAL_FILE));
    EXPECT_EQ(m_socket.LastError(), static_cast<std::uint32_t>(CURLE_PARTIAL_FILE));
}

TEST_F(HttpSocketTest, HttpsIsNeverSentAsPlainHttp)
{
    // A plain HTTP server behind an https address: the client must start TLS
    // and fail, not send the password in the clear.
    m_server.Script(Reply("200 OK", "welcome"));
    std::wstring url = L"https://127.0.0.1:" + std::to_wstring(m_server.Port()) + L"/login";
    EXPECT_EQ(Post(m_socket, url, "password=secret"), 0);
    // A failed handshake goes to OnError, unlike a connection that was refused.
    EXPECT_EQ(m_socket.errors.size(), 1u);
    EXPECT_TRUE(m_socket.chunks.empty());
    EXPECT_EQ(m_socket.GetHttpStatus_Binary(), "");
    // The server records the opening bytes of the handshake as a request, which makes it possible
    // to search what really went over the wire.
    auto seen = m_server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_FALSE(seen[0].raw.empty());
    EXPECT_EQ(seen[0].raw[0], '\x16'); // a TLS handshake record
    EXPECT_EQ(seen[0].raw.find("secret"), std::string::npos);
}

TEST_F(HttpSocketTest, PostBinaryHandsTheBodyOverAsItArrives)
{
    // The zero byte in the body shows that the length, not a terminator, decides how much is
    // handed over. The cookie is there to be ignored: Post_M would report it with keepOpen,
    // Post_binary does not.
    m_server.Script(Reply("200 OK", std::string("\x01\x00\x02", 3), "Set-Cookie: a=1\r\n"));
    EXPECT_NE(m_socket.Post_binary(m_server.Url("/bin").c_str(), "x", 1, 0, true), 0);
    std::string all;
    for (const std::string& c : m_socket.binChunks)
        all += c;
    EXPECT_EQ(all, std::string("\x01\x00\x02", 3));
    EXPECT_TRUE(m_socket.allTerminated);
    EXPECT_TRUE(m_socket.chunks.empty());
    EXPECT_TRUE(m_socket.cookies.empty());
    auto seen = m_server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    // Differs from the Accept value that Post_M sends.
    EXPECT_EQ(seen[0].Header("Accept"), "image/*, image/gif, text/*, application/*, */*");
    // The post was made with keepOpen, so closing is left to the test.
    m_socket.OnClose();
}

TEST_F(HttpSocketTest, SessionKeepsAgentAndCookiesUntilClosed)
{
    MHttpSocket control;
    // Ends the session opened in SetUp; otherwise the next Init2 would find it open and the agent
    // "first" would not take effect.
    control.closeSession();
    ASSERT_NE(control.Init2(L"first", 0), 0);
    // Succeeds without renaming the session, as the User-Agent "first" below shows.
    ASSERT_NE(control.Init2(L"second", 0), 0);

    m_server.Script(Reply("200 OK", "", "Set-Cookie: sid=42; Path=/\r\n"));
    EXPECT_NE(Post(m_socket, m_server.Url("/login")), 0);
    CRecordingSocket other;
    // A different socket sends the cookie that the first one received, so cookies belong to the
    // session and not to the socket.
    EXPECT_NE(Post(other, m_server.Url("/next")), 0);
    auto seen = m_server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Header("User-Agent"), "first");
    EXPECT_EQ(seen[0].Count("Cookie"), 0);
    EXPECT_EQ(seen[1].Header("Cookie"), "sid=42");

    // Closed: posts fail without reaching the server.
    EXPECT_EQ(control.closeSession(), 1);
    EXPECT_EQ(Post(other, m_server.Url("/closed")), 0);
    // Still two connections: the post on the closed session failed before it reached the network.
    EXPECT_EQ(m_server.Connections(), 2);

    // A new session starts without the old cookies.
    ASSERT_NE(control.Init2(L"Folivo", 0), 0);
    EXPECT_NE(Post(other, m_server.Url("/again")), 0);
    seen = m_server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].Count("Cookie"), 0);
    EXPECT_EQ(seen[2].Header("User-Agent"), "Folivo");
}

TEST_F(HttpSocketTest, ProxyComesFromTheEnvironment)
{
    std::string proxy = "http://127.0.0.1:" + std::to_string(m_server.Port());
    setenv("http_proxy", proxy.c_str(), 1);
    // Names under .invalid are reserved and do not resolve, so a reply can only have come by way
    // of the proxy.
    int result = Post(m_socket, L"http://folivo-test.invalid/x?y=1");
    // Unset before the checks, so that a failed ASSERT cannot leave the proxy in place for later
    // tests.
    unsetenv("http_proxy");
    EXPECT_NE(result, 0);
    auto seen = m_server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    // A client that talks to a proxy puts the whole address into the request line, not just the
    // path.
    EXPECT_EQ(seen[0].requestLine, "POST http://folivo-test.invalid/x?y=1 HTTP/1.1");
}

// ---------------------------------------------------------------------------
// https against a server with a throwaway self-signed certificate.

pid_t Spawn(const std::vector<std::string>& args)
{
    // The array holds pointers into the strings of args, which stay alive for the length of the
    // call.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The argument list of a new program has to end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input, output and error all go to /dev/null, so the child neither reads from the
    // terminal nor writes into the test log.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp looks the program up in PATH and returns an error number instead of setting
    // errno. After a failure pid has no defined value, hence the reset to -1 that callers test
    // for.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A completed connect is enough to show that something listens on the port; the connection is
// closed again without sending a byte.
bool CanConnect(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// Binds to port zero, reads back the port the kernel chose and lets go of it. CClosedPort holds on
// to its port; here it must be free for the server to take.
int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

TEST_F(HttpSocketTest, HttpsRefusesAnUntrustedCertificate)
{
    const fs::path dir = testfolder::FreshTestDir();
    const std::string key = (dir / "test-only.key").string();
    const std::string cert = (dir / "test-only.crt").string();

    pid_t gen = Spawn({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                       "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert,
                       "-days", "1", "-subj", "/CN=127.0.0.1"});
    ASSERT_GT(gen, 0) << "openssl is needed for this test";
    int status = 0;
    // Waits for the generator to end, so that key and certificate are complete before the server
    // opens them.
    ASSERT_EQ(waitpid(gen, &status, 0), gen);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "openssl req failed";

    // The port is free when chosen; s_server takes it a moment later.
    int port = FreePort();
    pid_t server = Spawn({"openssl", "s_server", "-quiet", "-www", "-accept",
                          "127.0.0.1:" + std::to_string(port), "-cert", cert, "-key", key});
    ASSERT_GT(server, 0);
    bool up = false;
    // Tries for up to 10 s with pauses of 20 ms, and leaves as soon as a connection succeeds or
    // the server process has ended.
    for (auto end = Clock::now() + std::chrono::seconds(10); !up && Clock::now() < end;)
    {
        up = CanConnect(port);
        if (!up)
        {
            // With WNOHANG, waitpid returns the process id only if the server has already exited,
            // in which case more waiting is useless.
            if (waitpid(server, &status, WNOHANG) == server)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Starts as -1 so that a post that was skipped cannot pass for one that was refused with 0.
    int result = -1;
    if (up)
    {
        std::wstring url = L"https://127.0.0.1:" + std::to_wstring(port) + L"/login";
        result = Post(m_socket, url, "password=secret");
    }
    // Zero means the server still runs. If the loop above has already collected it, this call
    // gives -1 and no signal goes to an id that may belong to another process by now. Server and
    // folder are cleared away before the checks, since a failed ASSERT leaves the test at once.
    if (waitpid(server, &status, WNOHANG) == 0)
    {
        kill(server, SIGTERM);
        waitpid(server, &status, 0);
    }
    fs::remove_all(dir);

    ASSERT_TRUE(up) << "openssl s_server did not start";
    EXPECT_EQ(result, 0);
    ASSERT_EQ(m_socket.errors.size(), 1u);
    // This code shows that the certificate was the cause, not a connection that failed for some
    // other reason.
    EXPECT_EQ(m_socket.errors[0], static_cast<unsigned long>(CURLE_PEER_FAILED_VERIFICATION));
    EXPECT_TRUE(m_socket.chunks.empty());
    EXPECT_EQ(m_socket.GetHttpStatus_Binary(), "");
}

// ---------------------------------------------------------------------------
// GetHeader: one header of a reply whose request was kept open; every call
// that finds the request open closes it.

TEST_F(HttpSocketTest, GetHeaderReadsOneHeaderOfTheOpenRequestAndClosesIt)
{
    // Longer than GetHeader is willing to return, for the row that expects nothing back.
    const std::string longServer(600, 's');
    // Set as the default reply because each row makes a post of its own.
    m_server.SetDefault(Reply("201 Created", "<r/>",
                              "Content-Type: text/xml; charset=utf-8\r\n"
                              "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\n"
                              "Server:   " + longServer + "\r\n"));
    struct Case
    {
        const char* name;
        int level;
        const char* value; // null: no header comes back
        int closes;        // OnClose calls of the post and the read together
    } const cases[] = {
        {"content type", HTTP_QUERY_CONTENT_TYPE, "text/xml; charset=utf-8", 0},
        {"status code", HTTP_QUERY_STATUS_CODE, "201", 0},
        {"status text", HTTP_QUERY_STATUS_TEXT, "Created", 0},
        {"version", HTTP_QUERY_VERSION, "HTTP/1.1", 0},
        {"first of two", HTTP_QUERY_SET_COOKIE, "a=1", 0},
        {"length", HTTP_QUERY_CONTENT_LENGTH, "4", 0},
        {"absent", HTTP_QUERY_LOCATION, nullptr, 0},
        {"unknown level", 9999, nullptr, 0},
        {"too long", HTTP_QUERY_SERVER, nullptr, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRecordingSocket socket;
        ASSERT_NE(Post(socket, m_server.Url("/h"), "x", 0, true), 0);
        ASSERT_TRUE(socket.IsOpen());
        // GetHeader hands over a new array that the caller has to free with delete[], which the
        // unique_ptr does.
        std::unique_ptr<wchar_t[]> value(socket.GetHeader(c.level));
        if (c.value)
        {
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(std::wstring(value.get()), std::wstring(c.value, c.value + std::strlen(c.value)));
        }
        else
            EXPECT_EQ(value, nullptr);
        // The request is gone after every row, but OnClose is called in the row with the overlong
        // value alone; in the others the count stays 0.
        EXPECT_FALSE(socket.IsOpen());
        EXPECT_EQ(socket.closes, c.closes);
        // Closed: nothing more to read.
        EXPECT_EQ(std::unique_ptr<wchar_t[]>(socket.GetHeader(HTTP_QUERY_STATUS_CODE)), nullptr);
    }

    // The raw block: status line first, CR LF line ends, a blank line last
    // (and short enough: the long one above would not come back either).
    m_server.Route("/raw", Reply("201 Created", "", "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\n"));
    ASSERT_NE(Post(m_socket, m_server.Url("/raw"), "x", 0, true), 0);
    std::unique_ptr<wchar_t[]> raw(m_socket.GetHeader(HTTP_QUERY_RAW_HEADERS_CRLF));
    ASSERT_NE(raw, nullptr);
    const std::wstring text(raw.get());
    // rfind with position 0 can match at the very start alone, so this tests how the text begins.
    EXPECT_EQ(text.rfind(L"HTTP/1.1 201 Created\r\n", 0), 0u) << text.substr(0, 40);
    // The second cookie appears in the raw block, whereas asking for the cookie header gives the
    // first.
    EXPECT_NE(text.find(L"\r\nSet-Cookie: b=2\r\n"), std::wstring::npos);
    EXPECT_EQ(text.substr(text.size() - 4), L"\r\n\r\n");

    // A request that was not kept open has nothing to read.
    CRecordingSocket closed;
    ASSERT_NE(Post(closed, m_server.Url("/closed")), 0);
    EXPECT_EQ(std::unique_ptr<wchar_t[]>(closed.GetHeader(HTTP_QUERY_STATUS_CODE)), nullptr);
    EXPECT_EQ(closed.closes, 1);
}

// ---------------------------------------------------------------------------
// The asynchronous path of Post_binary.

// Records the callbacks, which arrive on the request's own thread.
class CAsyncSocket : public MHttpSocket
{
public:
    // Ends the request while the recorder's lock and lists still exist; by the time the base
    // destructor runs they are gone. The qualified call goes past the override and is not counted.
    ~CAsyncSocket() override { MHttpSocket::OnClose(); }
    void OnError(unsigned long error) override
    {
        Note([&] { errors.push_back(error); });
    }
    void OnClose() override
    {
        Note([&] { closes++; });
        // Comes after Note has released the lock, so the base class does its closing without the
        // lock held.
        MHttpSocket::OnClose();
    }
    void OnReceiveData(char* data, int length) override
    {
        Note([&] {
            chunks.emplace_back(data, static_cast<size_t>(length));
            // Checked during the callback, because the copy in chunks does not take along the byte
            // after the end.
            terminated = data[length] == 0;
        });
    }
    void OnReceiveHeader(const wchar_t* text, int length) override
    {
        Note([&] {
            headers.emplace_back(text);
            headerLengths.push_back(length);
        });
    }
    void OnReceiveBINData(unsigned char*, int) override
    {
        Note([&] { binCalls++; });
    }

    bool IsOpen() const { return m_hRequest != nullptr; }
    // Waits (up to 20 s) until `done` holds for what was recorded.
    bool WaitFor(const std::function<bool()>& done)
    {
        // The condition runs with the lock held, so it may read the records directly but must not
        // call Read or WaitFor: the mutex is not recursive and the thread would block on itself.
        // The result is false if the time runs out first.
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20), done);
    }
    template <class F>
    auto Read(F f)
    {
        // Runs f under the lock, so the checks see a record that no callback changes meanwhile.
        // The rule of WaitFor holds for f too.
        std::lock_guard lock(m_lock);
        return f();
    }

    std::vector<unsigned long> errors;
    int closes = 0;
    std::vector<std::string> chunks;
    bool terminated = false;
    std::vector<std::wstring> headers;
    std::vector<int> headerLengths;
    int binCalls = 0;
    std::vector<std::thread::id> threads;

private:
    template <class F>
    void Note(F f)
    {
        {
            // The inner block gives the lock back before the notification, so a woken waiter can
            // take it right away.
            std::lock_guard lock(m_lock);
            f();
            // Kept so that a test can tell on which thread the callbacks came.
            threads.push_back(std::this_thread::get_id());
        }
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
};

class HttpSocketAsyncTest : public HttpSocketTest
{
protected:
    void SetUp() override
    {
        HttpSocketTest::SetUp();
        // The flag is static and so applies to every socket, not just those of this fixture.
        MHttpSocket::m_bAsync = 1;
    }
    // Without the reset, later tests in the same process would get asynchronous posts where they
    // expect a finished reply.
    void TearDown() override { MHttpSocket::m_bAsync = 0; }
};

TEST_F(HttpSocketAsyncTest, ReturnsAtOnceAndDeliversHeadersThenTheWholeBodyOnItsOwnThread)
{
    // The site answers only once the test lets it, after the post returned.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> answered{false};
    const std::string body(1200000, 'b');
    // The handler holds the answer back until the test releases it, for 20 s at the most, so that
    // a test that ends early does not leave it blocked. It takes body and answered by reference,
    // and both outlive the request.
    m_server.Route("/async", [&, released](const CSeenRequest&) {
        released.wait_for(std::chrono::seconds(20));
        answered = true;
        return CAnswer{Reply("200 OK", body, "X-Tag: one\r\n"), 4, std::chrono::milliseconds(20)};
    });
    CAsyncSocket socket;
    socket.SetTimeout(20000);
    EXPECT_EQ(socket.Post_binary(m_server.Url("/async").c_str(), "x", 1, 0, true), 1);
    // The handler cannot have answered yet, because release is set further down; a post that
    // waited for the reply would find this flag true.
    EXPECT_FALSE(answered) << "the post waited for the reply";
    EXPECT_TRUE(socket.IsOpen());
    release.set_value();

    // The close comes after the header and the body, so once it is seen the record is complete.
    ASSERT_TRUE(socket.WaitFor([&] { return socket.closes > 0; })) << "the reply never completed";
    socket.Read([&] {
        // Inside the lambda a failed ASSERT leaves the lambda only; the checks after Read still
        // run.
        ASSERT_EQ(socket.headers.size(), 1u);
        const std::wstring& head = socket.headers[0];
        EXPECT_EQ(head.rfind(L"HTTP/1.1 200 OK\r\n", 0), 0u);
        EXPECT_NE(head.find(L"\r\nX-Tag: one\r\n"), std::wstring::npos);
        EXPECT_EQ(head.substr(head.size() - 4), L"\r\n\r\n");
        EXPECT_EQ(socket.headerLengths[0], static_cast<int>(head.size() * sizeof(wchar_t)));
        // The body once, whole, terminated; never as binary pieces.
        ASSERT_EQ(socket.chunks.size(), 1u);
        EXPECT_EQ(socket.chunks[0], body);
        EXPECT_TRUE(socket.terminated);
        EXPECT_EQ(socket.binCalls, 0);
        EXPECT_TRUE(socket.errors.empty());
        EXPECT_EQ(socket.closes, 1);
        // No callback may have run on the thread that made the post.
        for (std::thread::id id : socket.threads)
            EXPECT_NE(id, std::this_thread::get_id());
    });
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(std::unique_ptr<wchar_t[]>(socket.GetHeader(HTTP_QUERY_STATUS_CODE)), nullptr);

    // Post_M keeps to its own synchronous road.
    CRecordingSocket text;
    m_server.Script(Reply("200 OK", "sync"));
    // The flag is still on, yet the body is there when Post_M returns.
    EXPECT_NE(Post(text, m_server.Url("/text")), 0);
    EXPECT_EQ(text.Body(), "sync");
}

TEST_F(HttpSocketAsyncTest, AFailureGoesToOnErrorAndAnEmptyBodyLeavesTheRequestOpen)
{
    CClosedPort closed;
    CAsyncSocket refused;
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(closed.Port()) + L"/x";
    // The post reports 1 even for a port that refuses, since the failure is not known until later
    // and then comes through OnError. A synchronous post returns 0 in this case and leaves OnError
    // alone.
    EXPECT_EQ(refused.Post_binary(url.c_str(), "x", 1, 0, true), 1);
    ASSERT_TRUE(refused.WaitFor([&] { return !refused.errors.empty(); }));
    refused.Read([&] {
        EXPECT_EQ(refused.errors[0], static_cast<unsigned long>(CURLE_COULDNT_CONNECT));
        EXPECT_TRUE(refused.headers.empty());
        // A failure alone does not call OnClose, so a caller that waits for a close would wait in
        // vain.
        EXPECT_EQ(refused.closes, 0);
    });

    // No body: the headers come, and the request stays until it is closed.
    m_server.Script(Reply("204 No Content", ""));
    CAsyncSocket empty;
    EXPECT_EQ(empty.Post_binary(m_server.Url("/empty").c_str(), "x", 1, 0, true), 1);
    // Waits for the headers, as there is neither a body nor a close to wait for.
    ASSERT_TRUE(empty.WaitFor([&] { return !empty.headers.empty(); }));
    // Reads from the request that stayed open and closes it in the same step.
    std::unique_ptr<wchar_t[]> code(empty.GetHeader(HTTP_QUERY_STATUS_CODE));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(std::wstring(code.get()), L"204");
    EXPECT_FALSE(empty.IsOpen());
    empty.Read([&] {
        EXPECT_TRUE(empty.chunks.empty());
        EXPECT_TRUE(empty.errors.empty());
    });
}

TEST_F(HttpSocketAsyncTest, WithoutKeepOpenTheRequestIsClosedAtOnce)
{
    // The site stays silent, so the post can return in good time only by giving the transfer up.
    m_server.Route("/never", [](const CSeenRequest&) { return CAnswer{kHang}; });
    CAsyncSocket socket;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.Post_binary(m_server.Url("/never").c_str(), "x", 1, 0, false), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15))
        << "closing waited for the silent site";
    EXPECT_FALSE(socket.IsOpen());
    socket.Read([&] {
        // The close happened within Post_binary itself; nothing else in the test calls OnClose
        // before this check.
        EXPECT_EQ(socket.closes, 1);
        EXPECT_TRUE(socket.headers.empty());
        EXPECT_TRUE(socket.chunks.empty());
        EXPECT_TRUE(socket.errors.empty()) << "a close is no failure";
    });
}

} // namespace
