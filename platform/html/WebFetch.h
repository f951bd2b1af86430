// The one way the program fetches from the web on its own behalf (pages and the
// pictures of pages): a libcurl handle limited to http and https, also across
// redirects, with a time-out and TLS verified.
//
// Thread rules: any thread; each caller owns the handle it gets.
#pragma once

#include <set>
#include <string>

struct ifaddrs;
struct sockaddr;

typedef void CURL;

namespace plat::html
{

// A new easy handle for GET `url` (UTF-8), or null. The caller adds the write
// callback, performs and cleans up. `caFile` adds trusted certificates (tests).
CURL* NewWebGet(const std::string& url, long timeoutSeconds, const std::string& caFile = {});

// Addresses of the machine itself and of local networks (loopback, private,
// link-local, shared, multicast, reserved), the addresses of this machine's
// network interfaces and every address of the networks they are on (by their
// netmasks, IPv4 and IPv6, an IPv4 one also in its IPv6 forms), and anything
// not an internet address: a page of someone else's project must not make the
// program fetch from them (and so copy an internal page into a book the user
// then shares). The interfaces are read at each call, so an address the
// machine has just been given counts at once; when they cannot be read,
// every address counts as local.
bool IsLocalAddress(const sockaddr* address);
// The same against the interfaces `interfaces` (a list as getifaddrs makes
// it) instead of this machine's.
bool IsLocalAddress(const sockaddr* address, const ifaddrs* interfaces);
// The numeric text of an address ("127.0.0.1", "::1").
std::string AddressKey(const sockaddr* address);
// The addresses `host` resolves to now (empty for "").
std::set<std::string> OwnAddresses(const std::string& host);
// The host of `url` (an IPv6 literal without its brackets); "" when it has none.
std::string UrlHost(const std::string& url);
// The same with the port (the scheme's when it names none) and, when `zone`
// is given, an IPv6 address's zone ("eth0" of "[fe80::1%25eth0]", else "");
// false when `url` has no host.
bool UrlHostAndPort(const std::string& url, std::string* host, long* port,
                    std::string* zone = nullptr);

// Keeps a transfer, redirects included, off local addresses: a connection to
// one is refused unless it goes to an address of `host` itself (on `port`
// when that is above 0). Apply also turns the proxy off, so that the check
// sees the real host. The guard must outlive the transfer.
class LocalAddressGuard
{
public:
    explicit LocalAddressGuard(const std::string& host, long port = 0);
    // The guard that admits the host and port of `url` (its scheme's port
    // when it names none), and no other local address.
    static LocalAddressGuard ForUrl(const std::string& url);
    void Apply(CURL* curl);
    // Whether a connection was refused.
    bool Refused() const { return m_refused; }
    // Whether a connection to `address` may be made (it is not local, or it
    // is the host's own); a refusal is remembered.
    bool Admit(const sockaddr* address);
    // The same question, remembering nothing.
    bool Admits(const sockaddr* address) const;

private:

    std::set<std::string> m_allowed;
    long m_port = 0;
    bool m_refused = false;
};

} // namespace plat::html
