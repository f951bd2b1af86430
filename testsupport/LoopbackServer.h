// The loopback HTTP/1.1 server of the tests of HTTP clients: one connection
// at a time, each answered with the reply routed to its path, else the next
// scripted reply (raw bytes), else the default reply, and then closed; every
// request is kept (request line, headers, body) for the test to look at. A
// request answered with kHang gets no answer while the server lives (the
// server goes on with the next connection meanwhile).
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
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

class CLoopbackServer
{
public:
    CLoopbackServer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_hanging)
            close(fd);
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
        std::lock_guard lock(m_lock);
        m_routes[path] = reply;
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
            if (Serve(fd))
                close(fd);
            else
                m_hanging.push_back(fd);
        }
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

    // False when the connection is left hanging (kept open, unanswered).
    bool Serve(int fd)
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
            }
            if (wanted != std::string::npos && raw.size() >= wanted)
                break;
        }
        if (headerEnd != std::string::npos)
            seen.body = raw.substr(headerEnd + 4);
        std::string reply;
        {
            std::lock_guard lock(m_lock);
            m_seen.push_back(seen);
            const size_t from = seen.requestLine.find(' ');
            const size_t to = from == std::string::npos ? from : seen.requestLine.find(' ', from + 1);
            const std::string path =
                to == std::string::npos ? std::string() : seen.requestLine.substr(from + 1, to - from - 1);
            if (auto route = m_routes.find(path); route != m_routes.end())
                reply = route->second;
            else if (!m_replies.empty())
            {
                reply = m_replies.front();
                m_replies.pop_front();
            }
            else
                reply = m_default;
        }
        if (reply == kHang)
            return false; // until the test ends
        size_t sentBytes = 0;
        while (sentBytes < reply.size())
        {
            ssize_t n = send(fd, reply.data() + sentBytes, reply.size() - sentBytes, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sentBytes += static_cast<size_t>(n);
        }
        // Half-close and let the client finish reading, so it sees a clean end.
        shutdown(fd, SHUT_WR);
        while (WaitReadable(fd, 2000) && recv(fd, buf, sizeof buf, 0) > 0)
        {
        }
        return true;
    }

    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_lock;
    std::deque<std::string> m_replies;
    std::map<std::string, std::string> m_routes;
    std::string m_default = Reply("200 OK", "");
    std::vector<CSeenRequest> m_seen;
    std::vector<int> m_hanging; // the server thread's own
};

} // namespace loopback
