// Loopback servers for the page tests: fixed answers by path on the tests'
// one HTTP server (testsupport/LoopbackServer.h), and an HTTPS server
// (openssl s_server) over a throwaway self-signed certificate.
#pragma once

#include "testsupport/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace testserver
{

struct Answer
{
    int status = 200;
    std::string contentType = "text/html";
    std::string body;
    bool hang = false; // accept the request and never answer
};

// Fixed answers by path on the tests' one loopback server; a path without
// one gets 404.
class HttpServer
{
public:
    HttpServer() { m_server.SetDefault(Reply(Answer{404, "text/plain", "missing", false})); }
    void Set(const std::string& path, Answer answer) { m_server.Route(path, Reply(answer)); }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_server.Port()) + path;
    }
    int Port() const { return m_server.Port(); }

private:
    static std::string Reply(const Answer& a)
    {
        if (a.hang)
            return loopback::kHang;
        return "HTTP/1.1 " + std::to_string(a.status) + " X\r\nContent-Type: " + a.contentType +
               "\r\nContent-Length: " + std::to_string(a.body.size()) +
               "\r\nConnection: close\r\n\r\n" + a.body;
    }

    loopback::CLoopbackServer m_server;
};

inline int RunTool(const std::vector<std::string>& args)
{
    pid_t pid = fork();
    if (pid == 0)
    {
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int FreePort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    close(s);
    return port;
}

// `openssl s_server -WWW` serving the files of `root` over TLS on a loopback
// port, with a certificate made for 127.0.0.1. Ready() is false only when
// openssl is missing or the server never came up: a loaded machine gets a
// generous minute, and a server that ends at once (its port taken by someone
// else meanwhile) is started again on another port.
class HttpsServer
{
public:
    explicit HttpsServer(const std::filesystem::path& root) : m_root(root)
    {
        m_cert = (root / "cert.pem").string();
        const std::string key = (root / "key.pem").string();
        if (RunTool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                     "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", m_cert,
                     "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                     "subjectAltName=IP:127.0.0.1"}) != 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int start = 0; start < 5 && !m_ready; ++start)
        {
            Start(key);
            while (!m_ready && std::chrono::steady_clock::now() < deadline)
            {
                int status = 0;
                if (waitpid(m_pid, &status, WNOHANG) == m_pid)
                {
                    m_pid = -1; // ended: try another port
                    break;
                }
                m_ready = Connects();
                if (!m_ready)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    ~HttpsServer() { Stop(); }
    bool Ready() const { return m_ready; }
    const std::string& CertFile() const { return m_cert; }
    std::string Url(const std::string& path) const
    {
        return "https://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    void Start(const std::string& key)
    {
        Stop();
        m_port = FreePort();
        m_pid = fork();
        if (m_pid == 0)
        {
            // The child serves from `root`; our own process keeps its folder.
            if (chdir(m_root.c_str()) != 0)
                _exit(127);
            int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string port = std::to_string(m_port);
            execlp("openssl", "openssl", "s_server", "-WWW", "-quiet", "-accept", port.c_str(),
                   "-cert", m_cert.c_str(), "-key", key.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    void Stop()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }
    bool Connects() const
    {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(m_port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(s);
        return ok;
    }

    std::filesystem::path m_root;
    std::string m_cert;
    int m_port = 0;
    pid_t m_pid = -1;
    bool m_ready = false;
};

} // namespace testserver
