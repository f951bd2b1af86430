// A loopback HTTP server for the transfer tests: GET answers a file (in
// slow pieces when asked, so that the tools print progress), PUT and POST
// keep what they received. Paths can be set to fail their first requests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace xfertest
{

struct Request
{
    std::string method;
    std::string path;
    std::string headers; // the header block as received
    std::string body;
};

struct Route
{
    Route(int status_ = 200, std::string body_ = "", int failFirst_ = 0, int pieces_ = 1,
          int pieceDelayMs_ = 0)
        : status(status_), body(std::move(body_)), failFirst(failFirst_), pieces(pieces_),
          pieceDelayMs(pieceDelayMs_)
    {
    }
    int status = 200;
    std::string body;   // GET: the file
    int failFirst = 0;  // answer 500 to this many requests first
    int pieces = 1;     // GET: send the body in this many pieces...
    int pieceDelayMs = 0; // ...this far apart
    std::string contentType = "application/octet-stream";
};

class TransferServer
{
public:
    TransferServer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        listen(m_listen, 16);
        m_thread = std::thread([this] { Serve(); });
    }
    ~TransferServer()
    {
        m_stop = true;
        m_thread.join();
        close(m_listen);
    }

    void Set(const std::string& path, Route route)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_routes[path] = std::move(route);
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_requests;
    }
    std::vector<Request> Requests(const std::string& method)
    {
        std::vector<Request> out;
        for (const Request& r : Requests())
            if (r.method == method)
                out.push_back(r);
        return out;
    }

private:
    static bool ReadMore(int c, std::string& data)
    {
        pollfd q{c, POLLIN, 0};
        if (poll(&q, 1, 5000) <= 0)
            return false;
        char buf[65536];
        const ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0)
            return false;
        data.append(buf, static_cast<size_t>(n));
        return true;
    }

    static void Write(int c, const std::string& data)
    {
        size_t done = 0;
        while (done < data.size())
        {
            const ssize_t n = send(c, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }

    void Answer(int c)
    {
        std::string data;
        size_t end;
        while ((end = data.find("\r\n\r\n")) == std::string::npos)
            if (!ReadMore(c, data))
                return;
        Request request;
        request.headers = data.substr(0, end + 2);
        std::string body = data.substr(end + 4);
        request.method = request.headers.substr(0, request.headers.find(' '));
        const size_t pathStart = request.method.size() + 1;
        request.path = request.headers.substr(pathStart, request.headers.find(' ', pathStart) - pathStart);
        std::string lower = request.headers;
        for (char& ch : lower)
            ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
        size_t length = 0;
        const size_t at = lower.find("content-length:");
        if (at != std::string::npos)
            length = std::stoul(lower.substr(at + 15));
        if (lower.find("expect: 100-continue") != std::string::npos)
            Write(c, "HTTP/1.1 100 Continue\r\n\r\n");
        while (body.size() < length)
            if (!ReadMore(c, body))
                break;
        request.body = body;

        Route route{404, "missing"};
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            auto it = m_routes.find(request.path);
            if (it != m_routes.end())
            {
                if (it->second.failFirst > 0)
                {
                    it->second.failFirst--;
                    route = Route{500, "busy"};
                }
                else
                    route = it->second;
            }
            m_requests.push_back(request);
        }
        const std::string payload =
            request.method == "GET" || !route.body.empty() ? route.body : "ok";
        // A continued download of a file that is all there already.
        const size_t range = lower.find("range: bytes=");
        if (request.method == "GET" && range != std::string::npos &&
            std::stoul(lower.substr(range + 13)) >= payload.size())
        {
            Write(c, "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        Write(c, "HTTP/1.1 " + std::to_string(route.status) +
                     " X\r\nContent-Type: " + route.contentType + "\r\nContent-Length: " +
                     std::to_string(payload.size()) + "\r\nConnection: close\r\n\r\n");
        const int pieces = std::max(1, route.pieces);
        const size_t piece = payload.size() / pieces + 1;
        for (size_t off = 0; off < payload.size() && !m_stop; off += piece)
        {
            Write(c, payload.substr(off, piece));
            if (route.pieceDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(route.pieceDelayMs));
        }
    }

    void Serve()
    {
        std::vector<std::thread> workers;
        while (!m_stop)
        {
            pollfd p{m_listen, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            const int c = accept(m_listen, nullptr, nullptr);
            if (c < 0)
                continue;
            workers.emplace_back(
                [this, c]
                {
                    Answer(c);
                    shutdown(c, SHUT_WR);
                    close(c);
                });
        }
        for (auto& w : workers)
            w.join();
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::map<std::string, Route> m_routes;
    std::vector<Request> m_requests;
    std::thread m_thread;
};

} // namespace xfertest
