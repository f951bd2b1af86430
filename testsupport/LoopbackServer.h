// The loopback HTTP/1.1 server of the tests of HTTP clients. Each connection
// is served on its own thread: its request is read (a client that asks
// "Expect: 100-continue" is told to go on), answered with the reply routed to
// its path, else the next scripted reply (raw bytes), else the default reply,
// and closed; every request is kept (request line, headers, body) for the
// test to look at. A route can also answer by a function of the request, and
// send its reply in paced pieces (so that a download shows progress on the
// way). A request answered with kHang gets no answer while the server lives.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loopback
{

using Clock = std::chrono::steady_clock;

struct CSeenRequest
{
    std::string raw;
    std::string requestLine;
    std::vector<std::string> headers;
    std::string body;

    static bool NameIs(const std::string& line, const std::string& name)
    {
        if (line.size() <= name.size() || line[name.size()] != ':')
            return false;
        return strncasecmp(line.c_str(), name.c_str(), name.size()) == 0;
    }
    std::string Method() const { return requestLine.substr(0, requestLine.find(' ')); }
    // The request line's target: the path with its query.
    std::string Target() const
    {
        const size_t from = requestLine.find(' ');
        const size_t to = from == std::string::npos ? from : requestLine.find(' ', from + 1);
        return to == std::string::npos ? std::string() : requestLine.substr(from + 1, to - from - 1);
    }
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& line : headers)
            n += NameIs(line, name) ? 1 : 0;
        return n;
    }
    // The value of the first header of that name, or "<none>".
    std::string Header(const std::string& name) const
    {
        for (const std::string& line : headers)
        {
            if (NameIs(line, name))
            {
                size_t first = line.find_first_not_of(' ', name.size() + 1);
                return first == std::string::npos ? std::string() : line.substr(first);
            }
        }
        return "<none>";
    }
};

inline std::string Reply(const std::string& status, const std::string& body,
                  const std::string& extraHeaders = "")
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           extraHeaders + "Connection: close\r\n\r\n" + body;
}

inline const std::string kHang = "(hang)"; // read the request and never answer

// A routed answer: the raw reply, sent in `pieces` pieces `gap` apart.
struct CAnswer
{
    std::string reply;
    int pieces = 1;
    std::chrono::milliseconds gap{0};
};
// Called under the server's lock, one request at a time.
using Responder = std::function<CAnswer(const CSeenRequest&)>;

class CLoopbackServer
{
public:
    CLoopbackServer() : CLoopbackServer(std::string("127.0.0.1")) {}
    // Listens on another IPv4 address of this machine.
    explicit CLoopbackServer(const std::string& address)
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1)
            ADD_FAILURE() << "not an IPv4 address: " << address;
        addr.sin_port = 0;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(m_listen, 8) != 0)
        {
            ADD_FAILURE() << "loopback server: " << std::strerror(errno);
            return;
        }
        socklen_t len = sizeof addr;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~CLoopbackServer()
    {
        {
            std::lock_guard lock(m_stopLock);
            m_stop = true;
        }
        m_stopped.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        for (std::thread& worker : m_workers)
            worker.join();
        if (m_listen >= 0)
            close(m_listen);
    }
    CLoopbackServer(const CLoopbackServer&) = delete;
    CLoopbackServer& operator=(const CLoopbackServer&) = delete;

    int Port() const { return m_port; }
    std::wstring Url(const std::string& path, int port = 0) const
    {
        std::string url = "http://127.0.0.1:" + std::to_string(port ? port : m_port) + path;
        return std::wstring(url.begin(), url.end());
    }
    void Script(const std::string& reply)
    {
        std::lock_guard lock(m_lock);
        m_replies.push_back(reply);
    }
    // Every request for `path` (the request line's target) gets `reply`,
    // ahead of the scripted ones.
    void Route(const std::string& path, const std::string& reply)
    {
        Route(path, [reply](const CSeenRequest&) { return CAnswer{reply}; });
    }
    void Route(const std::string& path, Responder responder)
    {
        std::lock_guard lock(m_lock);
        m_routes[path] = std::move(responder);
    }
    // The reply when neither a route nor a script answers (at first an
    // empty "200 OK").
    void SetDefault(const std::string& reply)
    {
        std::lock_guard lock(m_lock);
        m_default = reply;
    }
    std::vector<CSeenRequest> Requests()
    {
        std::lock_guard lock(m_lock);
        return m_seen;
    }
    std::vector<CSeenRequest> Requests(const std::string& method)
    {
        std::vector<CSeenRequest> out;
        for (CSeenRequest& seen : Requests())
            if (seen.Method() == method)
                out.push_back(std::move(seen));
        return out;
    }
    int Connections() const { return m_connections; }

private:
    void Run()
    {
        while (!m_stop)
        {
            pollfd p{m_listen, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            m_connections++;
            m_workers.emplace_back(
                [this, fd]
                {
                    Serve(fd);
                    close(fd);
                });
        }
    }

    // Waits for `span`, or less when the server stops; false when it stops.
    bool Pause(std::chrono::milliseconds span)
    {
        std::unique_lock lock(m_stopLock);
        return !m_stopped.wait_for(lock, span, [this] { return m_stop.load(); });
    }

    bool SendAll(int fd, const char* data, size_t size)
    {
        size_t sentBytes = 0;
        while (sentBytes < size)
        {
            ssize_t n = send(fd, data + sentBytes, size - sentBytes, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sentBytes += static_cast<size_t>(n);
        }
        return true;
    }

    // Waits for input on fd for at most ms, giving up early when stopping.
    bool WaitReadable(int fd, int ms)
    {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!m_stop && Clock::now() < end)
        {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }

    void Serve(int fd)
    {
        CSeenRequest seen;
        std::string& raw = seen.raw;
        size_t headerEnd = std::string::npos;
        size_t wanted = std::string::npos;
        char buf[65536];
        while (WaitReadable(fd, 5000))
        {
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            raw.append(buf, static_cast<size_t>(n));
            if (!raw.empty() && (raw[0] < 'A' || raw[0] > 'Z'))
                break; // not HTTP (a TLS handshake): answer what we have
            if (headerEnd == std::string::npos &&
                (headerEnd = raw.find("\r\n\r\n")) != std::string::npos)
            {
                size_t pos = raw.find("\r\n");
                seen.requestLine = raw.substr(0, pos);
                while (pos < headerEnd)
                {
                    size_t next = raw.find("\r\n", pos + 2);
                    seen.headers.push_back(raw.substr(pos + 2, next - pos - 2));
                    pos = next;
                }
                std::string length = seen.Header("Content-Length");
                wanted = headerEnd + 4 + (length == "<none>" ? 0 : std::stoul(length));
                if (raw.size() < wanted && strcasecmp(seen.Header("Expect").c_str(), "100-continue") == 0 &&
                    !SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n", 25))
                    break;
            }
            if (wanted != std::string::npos && raw.size() >= wanted)
                break;
        }
        if (headerEnd != std::string::npos)
            seen.body = raw.substr(headerEnd + 4);
        CAnswer answer;
        {
            std::lock_guard lock(m_lock);
            m_seen.push_back(seen);
            if (auto route = m_routes.find(seen.Target()); route != m_routes.end())
                answer = route->second(seen);
            else if (!m_replies.empty())
            {
                answer.reply = m_replies.front();
                m_replies.pop_front();
            }
            else
                answer.reply = m_default;
        }
        if (answer.reply == kHang)
        {
            Pause(std::chrono::hours(24)); // until the test ends
            return;
        }
        const size_t pieces = static_cast<size_t>(std::max(1, answer.pieces));
        const size_t piece = answer.reply.size() / pieces + 1;
        for (size_t off = 0; off < answer.reply.size(); off += piece)
        {
            if (off > 0 && answer.gap.count() > 0 && !Pause(answer.gap))
                return;
            if (!SendAll(fd, answer.reply.data() + off, std::min(piece, answer.reply.size() - off)))
                break;
        }
        // Half-close and let the client finish reading, so it sees a clean end.
        shutdown(fd, SHUT_WR);
        while (WaitReadable(fd, 2000) && recv(fd, buf, sizeof buf, 0) > 0)
        {
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::vector<std::thread> m_workers; // the server thread's own
    std::atomic<bool> m_stop{false};
    std::mutex m_stopLock;
    std::condition_variable m_stopped;
    std::atomic<int> m_connections{0};
    std::mutex m_lock;
    std::deque<std::string> m_replies;
    std::map<std::string, Responder> m_routes;
    std::string m_default = Reply("200 OK", "");
    std::vector<CSeenRequest> m_seen;
};

} // namespace loopback
