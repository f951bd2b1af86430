// A SOCKS5 proxy on loopback that keeps a web view's connections off local
// addresses. A content rule sees only an address's text; a host name that
// resolves to this machine ("localhost.", the machine's own name, a name whose
// DNS answer is a private address) passes it. The proxy resolves the name
// itself, refuses the connection when any of its addresses is local
// (IsLocalAddress, as the page loader's LocalAddressGuard: refusing on any
// address keeps a name with one public and one local address from reaching
// the local one), and connects to the very addresses it checked, so a second
// DNS answer cannot lead elsewhere. Only CONNECT without authentication is
// served: what a browser engine asks of a SOCKS5 proxy.
//
// Thread rules: any thread. The proxy serves each connection on a thread of
// its own; Shared() lives until the process ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

struct addrinfo;

namespace plat::html
{

class LocalGuardProxy
{
public:
    // How a host name becomes addresses: getaddrinfo's contract (0 and a
    // list for freeaddrinfo, or an error code).
    using NameLookup =
        std::function<int(const char* host, const char* port, const addrinfo* hints, addrinfo** found)>;

    // Listens on a free loopback port. A local connection is made only to an
    // address of `admittedHost` on `admittedPort` (LocalAddressGuard's rule;
    // "" admits none). Names are looked up by `lookup`, getaddrinfo when
    // empty (tests decide what a name stands for).
    explicit LocalGuardProxy(const std::string& admittedHost = "", long admittedPort = 0,
                             NameLookup lookup = {});
    // Stops listening; connections already served end on their own.
    ~LocalGuardProxy();
    LocalGuardProxy(const LocalGuardProxy&) = delete;
    LocalGuardProxy& operator=(const LocalGuardProxy&) = delete;

    // The proxy of the program's web views: it admits no local address but
    // the one of the site the program is set to (AdmitSiteOf).
    static LocalGuardProxy& Shared();
    // From now on a local connection is made only to the host and port of
    // `url`: the maker's site from the settings, which may be on this
    // machine or its network.
    void AdmitSiteOf(const std::string& url);

    // The port it listens on; 0 when it could not listen.
    int Port() const;
    // "socks5://127.0.0.1:<port>".
    std::string Uri() const;
    // Connections refused because the host is local.
    int Refused() const;
    // Whether a connection to the host of `url` was refused because the host
    // is local: what a view's failed load was, so that it can say why.
    bool RefusedHostOf(const std::string& url) const;
    // Whether the host of `url` is an address (not a name) that the proxy
    // would refuse, or an IPv6 address with a zone (an interface of this
    // machine, which no page of the web names): a view can refuse it in its
    // own words before its engine sees it. Names are the proxy's to decide
    // when they are looked up.
    bool RefusesAddressOf(const std::string& url) const;

    struct Core;

private:
    std::shared_ptr<Core> m_core; // shared with the threads that serve
};

} // namespace plat::html
