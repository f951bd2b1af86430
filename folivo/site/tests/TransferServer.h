// The transfer tests' site on the tests' one loopback server
// (testsupport/LoopbackServer.h): GET answers a file (in slow pieces when
// asked, so that the tools print progress; a continued download of a file
// that is all there gets "416"), PUT and POST are kept and answered. Paths can
// be set to fail their first requests.
#pragma once

#include "testsupport/LoopbackServer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace xfertest
{

using Request = loopback::CSeenRequest;

struct Route
{
    Route(int status_ = 200, std::string body_ = "", int failFirst_ = 0, int pieces_ = 1,
          int pieceDelayMs_ = 0)
        : status(status_), body(std::move(body_)), failFirst(failFirst_), pieces(pieces_),
          pieceDelayMs(pieceDelayMs_)
    {
    }
    int status = 200;
    std::string body;     // GET: the file
    int failFirst = 0;    // answer 500 to this many requests first
    int pieces = 1;       // GET: send the body in this many pieces...
    int pieceDelayMs = 0; // ...this far apart
    std::string contentType = "application/octet-stream";
};

class TransferServer
{
public:
    TransferServer() { m_server.SetDefault(loopback::Reply("404 Not Found", "missing")); }

    void Set(const std::string& path, Route route)
    {
        // The server calls its responders one at a time.
        auto left = std::make_shared<int>(route.failFirst);
        m_server.Route(path,
                       [route, left](const Request& request)
                       {
                           if (*left > 0)
                           {
                               --*left;
                               return loopback::CAnswer{loopback::Reply("500 Busy", "busy")};
                           }
                           return Answer(route, request);
                       });
    }
    // POST answers (status 200) chosen by the request's body: the site
    // answers each kind of request XML in its own way.
    void Answer(const std::string& path, std::function<std::string(const std::string& body)> reply)
    {
        m_server.Route(path, [reply](const Request& request)
                       { return loopback::CAnswer{loopback::Reply("200 OK", reply(request.body))}; });
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_server.Port()); }
    std::vector<Request> Requests() { return m_server.Requests(); }
    std::vector<Request> Requests(const std::string& method) { return m_server.Requests(method); }

private:
    static loopback::CAnswer Answer(const Route& route, const Request& request)
    {
        const bool get = request.Method() == "GET";
        const std::string body = get || !route.body.empty() ? route.body : "ok";
        const std::string range = request.Header("Range");
        if (get && range.rfind("bytes=", 0) == 0 && std::stoul(range.substr(6)) >= body.size())
            return {loopback::Reply("416 Range Not Satisfiable", "")};
        return {loopback::Reply(std::to_string(route.status) + " X", body,
                                "Content-Type: " + route.contentType + "\r\n"),
                route.pieces, std::chrono::milliseconds(route.pieceDelayMs)};
    }

    loopback::CLoopbackServer m_server;
};

} // namespace xfertest
