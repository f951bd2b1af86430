// The web views' proxy: a host is judged by the addresses its name resolves
// to, never by its text; a loopback canary counts what got through.
#include "platform/html/LocalGuardProxy.h"

#include "testsupport/LoopbackServer.h"
#include "testsupport/NetworkAddress.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

using plat::html::LocalGuardProxy;

namespace
{

struct Target
{
    unsigned char kind; // SOCKS5 address type: 1 IPv4, 3 name, 4 IPv6
    std::string host;   // the text of the address or the name
};

// Asks `proxy` as a browser does for a connection to `target` on `port`; the
// proxy's reply code, and what a GET through it brought back when it agreed.
int ConnectThrough(const LocalGuardProxy& proxy, const Target& target, int port,
                   std::string* answer = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(proxy.Port()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        ::close(fd);
        return -1;
    }
    std::string request = {5, 1, 0};
    request += std::string{5, 1, 0, static_cast<char>(target.kind)};
    unsigned char raw[16] = {};
    if (target.kind == 1)
        request.append(reinterpret_cast<char*>(raw), inet_pton(AF_INET, target.host.c_str(), raw) ? 4 : 0);
    else if (target.kind == 4)
        request.append(reinterpret_cast<char*>(raw), inet_pton(AF_INET6, target.host.c_str(), raw) ? 16 : 0);
    else
        request += static_cast<char>(target.host.size()) + target.host;
    request += {static_cast<char>(port >> 8), static_cast<char>(port & 0xFF)};
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    unsigned char reply[12] = {};
    size_t got = 0;
    while (got < sizeof reply)
    {
        const ssize_t n = ::recv(fd, reply + got, sizeof reply - got, 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    int code = got == sizeof reply && reply[0] == 5 && reply[1] == 0 ? reply[3] : -1;
    if (code == 0 && answer)
    {
        const std::string get = "GET /through HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        ::send(fd, get.data(), get.size(), MSG_NOSIGNAL);
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            answer->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return code;
}

// SOCKS5 reply codes.
constexpr int kNotAllowed = 2, kHostUnreachable = 4;

// The names that stand for this machine, as the proxy's lookup resolves
// them in these tests, whatever the system's hosts file holds: "localhost"
// and the machine's own name are 127.0.0.1; every other text goes to the
// system (numbers in any form do not depend on its files).
LocalGuardProxy::NameLookup ThisMachinesNames(const std::string& machine)
{
    return [machine](const char* host, const char* port, const addrinfo* hints, addrinfo** found)
    {
        const bool own = std::string(host) == "localhost" || host == machine;
        return getaddrinfo(own ? "127.0.0.1" : host, port, hints, found);
    };
}

std::string MachineName()
{
    char machine[256] = {};
    EXPECT_EQ(gethostname(machine, sizeof machine - 1), 0);
    return machine;
}

TEST(LocalGuardProxy, RefusesEveryFormOfThisMachine)
{
    loopback::CLoopbackServer canary;
    const std::string machine = MachineName();
    LocalGuardProxy proxy("", 0, ThisMachinesNames(machine));
    ASSERT_GT(proxy.Port(), 0);
    const struct
    {
        Target target;
        int reply;
    } cases[] = {
        {{1, "127.0.0.1"}, kNotAllowed},
        {{4, "::1"}, kNotAllowed},
        {{4, "::ffff:127.0.0.1"}, kNotAllowed},
        {{3, "localhost"}, kNotAllowed},
        {{3, "localhost."}, kNotAllowed},
        {{3, machine}, kNotAllowed},
        {{3, machine + "."}, kNotAllowed},
        {{3, "127.0.0.1"}, kNotAllowed},
        {{3, "2130706433"}, kNotAllowed},
        {{3, "0x7f.1"}, kNotAllowed},
        {{3, "127.1"}, kNotAllowed},
        {{3, "[::1]"}, kHostUnreachable}, // no name: brackets belong to addresses
        {{1, "0.0.0.0"}, kNotAllowed},
        {{1, "10.0.0.1"}, kNotAllowed},
        {{1, "192.168.1.1"}, kNotAllowed},
        {{1, "169.254.169.254"}, kNotAllowed},
        {{4, "fd00::1"}, kNotAllowed},
        {{4, "fe80::1"}, kNotAllowed},
    };
    int refusals = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target.host);
        EXPECT_EQ(ConnectThrough(proxy, c.target, canary.Port()), c.reply);
        refusals += c.reply == kNotAllowed ? 1 : 0;
    }
    EXPECT_EQ(proxy.Refused(), refusals);
    for (const auto& request : canary.Requests())
        ADD_FAILURE() << "reached this machine: " << request.requestLine;
    EXPECT_EQ(canary.Connections(), 0);
    // A view's failed load is known for a refusal by its address, however
    // the address writes the host.
    for (const std::string& url : std::vector<std::string>{"http://[::ffff:7f00:1]:8080/a.htm",
                                                           "https://LOCALHOST./", "http://" + machine + "/",
                                                           "http://127.0.0.1/x"})
        EXPECT_TRUE(proxy.RefusedHostOf(url)) << url;
    for (const std::string url : {"http://example.com/", "http://[::2]/", "not an address"})
        EXPECT_FALSE(proxy.RefusedHostOf(url)) << url;
}

// The machine's own network addresses are the machine as much as loopback
// is, whatever range they are in.
TEST(LocalGuardProxy, RefusesTheAddressesOfThisMachinesInterfaces)
{
    LocalGuardProxy proxy;
    ASSERT_GT(proxy.Port(), 0);
    int asked = 0;
    for (const std::string& address : testsupport::InterfaceAddresses())
    {
        SCOPED_TRACE(address);
        const bool v4 = address.find(':') == std::string::npos;
        EXPECT_EQ(ConnectThrough(proxy, {static_cast<unsigned char>(v4 ? 1 : 4), address}, 80), kNotAllowed);
        if (v4)
        {
            SCOPED_TRACE("IPv4-mapped");
            EXPECT_EQ(ConnectThrough(proxy, {4, "::ffff:" + address}, 80), kNotAllowed);
        }
        ++asked;
    }
    EXPECT_GT(asked, 0) << "the loopback interface at least";
}

// What the proxy lets through reaches the address it checked, both ways.
TEST(LocalGuardProxy, RelaysAnAdmittedConnection)
{
    loopback::CLoopbackServer server;
    server.SetDefault(loopback::Reply("200 OK", "through the proxy"));
    LocalGuardProxy proxy("127.0.0.1", server.Port());
    std::string answer;
    EXPECT_EQ(ConnectThrough(proxy, {3, "127.0.0.1"}, server.Port(), &answer), 0);
    EXPECT_NE(answer.find("through the proxy"), std::string::npos) << answer;
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Target(), "/through");
    // The admitted host on another port is still this machine.
    EXPECT_NE(ConnectThrough(proxy, {1, "127.0.0.1"}, server.Port() == 1 ? 2 : 1), 0);
}

// The site the program is set to may be on this machine: once admitted, its
// host and port are reached through a proxy that admitted nothing before,
// and every other local address stays refused.
TEST(LocalGuardProxy, TheSiteAdmittedLaterIsReachedAndNothingElse)
{
    loopback::CLoopbackServer site;
    site.SetDefault(loopback::Reply("200 OK", "the site"));
    LocalGuardProxy proxy;
    EXPECT_NE(ConnectThrough(proxy, {1, "127.0.0.1"}, site.Port()), 0);
    EXPECT_EQ(site.Requests().size(), 0u);
    proxy.AdmitSiteOf("http://127.0.0.1:" + std::to_string(site.Port()) + "/ebook/");
    std::string answer;
    EXPECT_EQ(ConnectThrough(proxy, {1, "127.0.0.1"}, site.Port(), &answer), 0);
    EXPECT_NE(answer.find("the site"), std::string::npos) << answer;
    EXPECT_EQ(site.Requests().size(), 1u);
    EXPECT_NE(ConnectThrough(proxy, {1, "127.0.0.1"}, site.Port() == 1 ? 2 : 1), 0);
}

// A view asks before its engine sees an address: addresses of this machine
// and its networks, and any address with a zone, are refused by their text;
// names wait for the lookup; the admitted site stays reachable.
TEST(LocalGuardProxy, AddressesAreJudgedBeforeAnyConnection)
{
    LocalGuardProxy proxy;
    proxy.AdmitSiteOf("http://127.0.0.1:8081/ebook/");
    const std::string own = testsupport::NetworkAddress();
    ASSERT_FALSE(own.empty()) << "this test needs a network interface besides loopback";
    const struct
    {
        std::string url;
        bool refused;
    } cases[] = {
        {"http://[fe80::1%25eth0]/source.htm", true},
        {"http://[fe80::1%25eth0]:8080/", true},
        {"http://[2001:db8::1%25eth0]/", true},
        {"http://[fe80::1]/", true},
        {"http://[::1]:8081/", true},
        {"http://127.0.0.1/", true},
        {"http://0x7f.1/", true},
        {"http://" + own + "/", true},
        {"http://[::ffff:" + own + "]/", true},
        {"http://127.0.0.1:8081/ebook/a.htm", false},
        {"http://93.184.216.34/", false},
        {"https://[2606:2800:220:1:248:1893:25c8:1946]/", false},
        {"http://localhost/", false},
        {"http://example.com/", false},
        {"not a url", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(proxy.RefusesAddressOf(c.url), c.refused);
    }
}

} // namespace
