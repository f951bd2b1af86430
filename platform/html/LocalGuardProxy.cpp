#include "platform/html/LocalGuardProxy.h"

#include "platform/html/WebFetch.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace plat::html
{

// Each detached thread holds its own shared_ptr to this state, so it outlives the proxy object for
// as long as a connection is being served.
struct LocalGuardProxy::Core
{
    // An empty `names` falls back to getaddrinfo, so Serve can call `lookup` without testing it.
    Core(const std::string& host, long port, NameLookup names)
        : guard(host, port), lookup(names ? std::move(names) : NameLookup(::getaddrinfo))
    {
    }
    // Runs when the last thread has let go, so AcceptLoop cannot be polling a descriptor number
    // that was closed and given to something else.
    ~Core()
    {
        if (listenFd >= 0)
            ::close(listenFd);
    }

    // Written by the constructor before the accept thread starts and not changed afterwards, which
    // is why this and `port` are read without the lock.
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    // Atomic because Serve counts outside the lock.
    std::atomic<int> refused{0};
    std::mutex lock;
    LocalAddressGuard guard; // under lock
    const NameLookup lookup;
    std::deque<std::string> refusedHosts; // the latest, as HostKey gives them; under lock
};

namespace
{

using Core = LocalGuardProxy::Core;

// How many of the latest refused hosts are remembered for RefusedHostOf.
constexpr size_t kRefusedHostsKept = 64;

// SOCKS5 (RFC 1928): the replies' codes.
constexpr unsigned char kSucceeded = 0, kGeneralFailure = 1, kNotAllowed = 2,
                        kHostUnreachable = 4, kCommandNotSupported = 7, kAddressNotSupported = 8;

// The client's next `size` bytes, waiting at most 30 s for them.
bool ReadExactly(int fd, unsigned char* out, size_t size)
{
    size_t got = 0;
    while (got < size)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0)
            return false;
        // recv may return fewer bytes than asked for, hence the loop; 0 means the client closed
        // early and counts as failure.
        const ssize_t n = ::recv(fd, out + got, size - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool SendAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0)
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // could end the whole process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One text for each host however it was written: a name in lower case
// without its final dot, an address in inet_ntop's form without brackets
// ("[::ffff:c000:202]" and "::ffff:192.0.2.2" are one host).
std::string HostKey(std::string host)
{
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // Only one dot goes, and a host that is just "." stays as it is.
    if (host.size() > 1 && host.back() == '.')
        host.pop_back();
    unsigned char raw[16];
    char text[INET6_ADDRSTRLEN] = {};
    // Parsing and printing again gives one spelling: "0:0:0:0:0:0:0:1" becomes "::1".
    if (::inet_pton(AF_INET6, host.c_str(), raw) == 1)
        return ::inet_ntop(AF_INET6, raw, text, sizeof text);
    if (::inet_pton(AF_INET, host.c_str(), raw) == 1)
        return ::inet_ntop(AF_INET, raw, text, sizeof text);
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}

bool Answer(int fd, unsigned char code)
{
    // The bound address and port are sent as zeros in the IPv4 form (type 1), which keeps each
    // reply at ten bytes.
    const unsigned char reply[10] = {5, code, 0, 1, 0, 0, 0, 0, 0, 0};
    return SendAll(fd, reply, sizeof reply);
}

// A connection to `address`, given up after 30 s; -1 on failure.
int ConnectTo(const addrinfo* address)
{
    // Non-blocking, so that connect returns at once and poll can limit the wait. The flag is
    // cleared again before returning, because SendAll and Relay expect a blocking socket.
    const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            address->ai_protocol);
    if (fd < 0)
        return -1;
    if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0)
    {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        // errno has to be tested first, while it is still connect's. A socket also turns writable
        // when the attempt failed, so SO_ERROR decides whether it is really connected.
        if (errno != EINPROGRESS || ::poll(&p, 1, 30000) <= 0 ||
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        {
            ::close(fd);
            return -1;
        }
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Bytes both ways until both sides have ended.
void Relay(int a, int b)
{
    // Each direction ends on its own: a client that has finished sending gives {false, true} and
    // still receives the rest of the answer.
    bool open[2] = {true, true}; // a -> b, b -> a
    unsigned char buffer[16384];
    while (open[0] || open[1])
    {
        pollfd p[2] = {{a, static_cast<short>(open[0] ? POLLIN : 0), 0},
                       {b, static_cast<short>(open[1] ? POLLIN : 0), 0}};
        if (::poll(p, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int side = 0; side < 2; ++side)
        {
            if (!open[side] || !(p[side].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int from = side == 0 ? a : b;
            const int to = side == 0 ? b : a;
            const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
            // The order of the test matters: SendAll is reached only with n > 0, so a negative
            // count is never cast to size_t.
            if (n <= 0 || !SendAll(to, buffer, static_cast<size_t>(n)))
            {
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return; // a reset: both end
                // Passes the end of data on to the other side by closing only its incoming half.
                open[side] = false;
                ::shutdown(to, SHUT_WR);
            }
        }
    }
}

// The host and port of a CONNECT request after its greeting; false when the
// request is not one we serve (the client has been answered then).
bool ReadRequest(int client, std::string* host, std::string* port)
{
    unsigned char head[2];
    if (!ReadExactly(client, head, 2) || head[0] != 5)
        return false;
    // The count is one byte, so 255 entries hold the longest list. A count of 0 reads nothing,
    // finds no method and is answered with 0xFF.
    unsigned char methods[255];
    if (!ReadExactly(client, methods, head[1]))
        return false;
    const bool noAuth = std::memchr(methods, 0, head[1]) != nullptr;
    const unsigned char choice[2] = {5, static_cast<unsigned char>(noAuth ? 0 : 0xFF)};
    // The choice is sent even when it is a refusal, so the client learns why the connection ends.
    if (!SendAll(client, choice, 2) || !noAuth)
        return false;
    unsigned char request[4];
    if (!ReadExactly(client, request, 4) || request[0] != 5)
        return false;
    if (request[1] != 1)
    {
        Answer(client, kCommandNotSupported);
        return false;
    }
    // Room for the longest name: one length byte and up to 255 characters.
    unsigned char raw[256];
    char text[INET6_ADDRSTRLEN] = {};
    switch (request[3])
    {
    // An address is turned into text and goes through the same lookup and check in Serve as a name
    // does.
    case 1:
        if (!ReadExactly(client, raw, 4))
            return false;
        *host = ::inet_ntop(AF_INET, raw, text, sizeof text);
        break;
    case 4:
        if (!ReadExactly(client, raw, 16))
            return false;
        *host = ::inet_ntop(AF_INET6, raw, text, sizeof text);
        break;
    // The first byte is the name's length. The name has no terminator and may hold any byte, so
    // Serve tests it for NUL.
    case 3:
        if (!ReadExactly(client, raw, 1) || raw[0] == 0 || !ReadExactly(client, raw + 1, raw[0]))
            return false;
        host->assign(reinterpret_cast<const char*>(raw + 1), raw[0]);
        break;
    default:
        Answer(client, kAddressNotSupported);
        return false;
    }
    // The high byte comes first: 1 and 187 give 1 * 256 + 187 = 443.
    unsigned char portBytes[2];
    if (!ReadExactly(client, portBytes, 2))
        return false;
    *port = std::to_string(portBytes[0] << 8 | portBytes[1]);
    return true;
}

// Takes one client from request to end of relay. The caller closes `client`, so the early returns
// here need not.
void Serve(const std::shared_ptr<Core>& core, int client)
{
    std::string host, port;
    if (!ReadRequest(client, &host, &port))
        return;
    // "localhost." is "localhost": the resolver may not know the first form.
    if (host.size() > 1 && host.back() == '.')
        host.pop_back();
    addrinfo hints{};
    // Asking for stream sockets keeps the list from repeating an address for each socket type; the
    // port is already digits, so no service name is looked up.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // A name with a NUL inside would be cut short by c_str(), and a different host than the one
    // asked for would be looked up. The lookup runs before the lock is taken, so a slow one does
    // not hold up other threads.
    if (host.find('\0') != std::string::npos ||
        core->lookup(host.c_str(), port.c_str(), &hints, &found) != 0)
    {
        Answer(client, kHostUnreachable);
        return;
    }
    bool admitted = true;
    {
        std::lock_guard lock(core->lock);
        for (const addrinfo* a = found; a && admitted; a = a->ai_next)
            admitted = core->guard.Admit(a->ai_addr);
        if (!admitted)
        {
            // Stored in HostKey's form because RefusedHostOf compares in that form. The 65th entry
            // pushes out the oldest, and a host refused twice takes two places.
            core->refusedHosts.push_back(HostKey(host));
            if (core->refusedHosts.size() > kRefusedHostsKept)
                core->refusedHosts.pop_front();
        }
    }
    if (!admitted)
    {
        // Counted and remembered before the answer goes out, so a client that has seen the refusal
        // finds both already in place.
        core->refused++;
        ::freeaddrinfo(found);
        Answer(client, kNotAllowed);
        return;
    }
    // Tries the checked addresses in list order and keeps the first that connects; each may take
    // up to 30 s.
    int server = -1;
    for (const addrinfo* a = found; a && server < 0; a = a->ai_next)
        server = ConnectTo(a);
    ::freeaddrinfo(found);
    if (server < 0)
    {
        Answer(client, kGeneralFailure);
        return;
    }
    // The success reply must come before any relayed byte, since the client reads it as the start
    // of the stream.
    if (Answer(client, kSucceeded))
        Relay(client, server);
    ::close(server);
}

void AcceptLoop(const std::shared_ptr<Core>& core)
{
    while (!core->stop)
    {
        // The 200 ms limit is how soon the loop notices `stop` when no client comes.
        pollfd p{core->listenFd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        const int client = ::accept4(core->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // The lambda copies the shared_ptr, which keeps Core alive for this client even after the
        // loop has ended.
        std::thread(
            [core, client]
            {
                Serve(core, client);
                ::close(client);
            })
            .detach();
    }
}

} // namespace

// When any socket step fails, no thread starts and Port() stays 0.
LocalGuardProxy::LocalGuardProxy(const std::string& admittedHost, long admittedPort,
                                 NameLookup lookup)
    : m_core(std::make_shared<Core>(admittedHost, admittedPort, std::move(lookup)))
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address's port is still 0 here, so bind picks a free one and getsockname reads back
    // which.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // Both fields are set before the thread starts, and the thread captures Core rather than
    // `this`, so the proxy may be destroyed while it runs.
    m_core->listenFd = fd;
    m_core->port = ntohs(address.sin_port);
    std::thread([core = m_core] { AcceptLoop(core); }).detach();
}

LocalGuardProxy::~LocalGuardProxy()
{
    // Waits for no thread: AcceptLoop sees the flag after its current poll, and the listening
    // socket closes with the last share of Core.
    m_core->stop = true;
}

void LocalGuardProxy::AdmitSiteOf(const std::string& url)
{
    // Built before locking, so the lock is held only for the swap. Connections already checked are
    // not checked again.
    LocalAddressGuard guard = LocalAddressGuard::ForUrl(url);
    std::lock_guard lock(m_core->lock);
    m_core->guard = std::move(guard);
}

LocalGuardProxy& LocalGuardProxy::Shared()
{
    // Never deleted, so threads still running at process exit do not meet a destroyed object.
    static LocalGuardProxy* proxy = new LocalGuardProxy();
    return *proxy;
}

int LocalGuardProxy::Port() const
{
    return m_core->port;
}

std::string LocalGuardProxy::Uri() const
{
    // Gives port 0 when the proxy could not listen, so test Port() before using it.
    return "socks5://127.0.0.1:" + std::to_string(m_core->port);
}

int LocalGuardProxy::Refused() const
{
    return m_core->refused;
}

bool LocalGuardProxy::RefusesAddressOf(const std::string& url) const
{
    std::string host;
    std::string zone;
    long port = 0;
    if (!UrlHostAndPort(url, &host, &port, &zone))
        return false;
    // Decided by the zone alone, without asking the guard.
    if (!zone.empty())
        return true;
    sockaddr_storage address{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    // Only address text gets past these two tests; a name returns false without a lookup.
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1)
    {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
    }
    else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1)
    {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
    }
    else
        return false;
    std::lock_guard lock(m_core->lock);
    return !m_core->guard.Admits(reinterpret_cast<const sockaddr*>(&address));
}

// Knows only the latest refusals, so false may also mean that the host has since been pushed out
// of the list.
bool LocalGuardProxy::RefusedHostOf(const std::string& url) const
{
    const std::string host = UrlHost(url);
    if (host.empty())
        return false;
    const std::string key = HostKey(host);
    std::lock_guard lock(m_core->lock);
    return std::find(m_core->refusedHosts.begin(), m_core->refusedHosts.end(), key) !=
           m_core->refusedHosts.end();
}

} // namespace plat::html
