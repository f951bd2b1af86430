/*
 * Builds libcurl handles for web GETs and decides, each time a guarded handle opens a socket,
 * whether the resolved address may be reached. LocalAddressGuard looks its host up once, at
 * construction, and Apply hooks it into a handle; from then on libcurl calls OpenGuardedSocket,
 * which asks Admit, which rests on IsLocalAddress. Interface networks are compared bit by bit with
 * addresses brought to IPv6 form, while the guard's allowed addresses are compared as numeric
 * text. A handle from NewWebGet has no guard until Apply is called on it, which must happen before
 * the transfer starts.
 */
#include "platform/html/WebFetch.h"

#include <cstdlib>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace plat::html
{

CURL* NewWebGet(const std::string& url, long timeoutSeconds, const std::string& caFile)
{
    // Global initialisation must run once before other libcurl use; callers on other threads wait
    // here until the first has finished it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl)
        return nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // The redirect list is an option of its own, so a Location header pointing at file: or ftp: is
    // refused as well.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    // The connect phase gets at most 15 seconds of the whole: a limit of 60 gives 15, a limit of 5
    // gives 5. A limit of 0 reaches libcurl as 0 in both options, meaning no total limit and its
    // default connect limit.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(timeoutSeconds, 15L));
    // Without this libcurl may use SIGALRM to time out name lookups, which doesn't work in a
    // program with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/5.0 (X11; Linux x86_64) Folivo");
    if (!caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    return curl;
}

namespace
{

// The fixed ranges of the machine itself, of local networks and of
// addresses that are not the internet's.
bool InLocalRange(const sockaddr* address)
{
    if (address->sa_family == AF_INET)
    {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        const uint32_t a = ntohl(in->sin_addr.s_addr);
        auto in_range = [a](uint32_t net, int bits)
        { return bits == 0 || (a >> (32 - bits)) == (net >> (32 - bits)); };
        return in_range(0x00000000, 8) ||  // "this network"
               in_range(0x0A000000, 8) ||  // 10/8
               in_range(0x64400000, 10) || // 100.64/10, shared address space
               in_range(0x7F000000, 8) ||  // loopback
               in_range(0xA9FE0000, 16) || // link-local
               in_range(0xAC100000, 12) || // 172.16/12
               in_range(0xC0000000, 24) || // IETF protocol assignments
               in_range(0xC0A80000, 16) || // 192.168/16
               in_range(0xC6120000, 15) || // benchmarking
               in_range(0xE0000000, 4) ||  // multicast
               in_range(0xF0000000, 4);    // reserved and broadcast
    }
    if (address->sa_family == AF_INET6)
    {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        const unsigned char* b = in6->sin6_addr.s6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) || IN6_IS_ADDR_V4COMPAT(&in6->sin6_addr))
        {
            sockaddr_in v4{};
            v4.sin_family = AF_INET;
            std::memcpy(&v4.sin_addr, b + 12, 4);
            return InLocalRange(reinterpret_cast<const sockaddr*>(&v4));
        }
        return IN6_IS_ADDR_UNSPECIFIED(&in6->sin6_addr) || IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr) ||
               IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) || IN6_IS_ADDR_SITELOCAL(&in6->sin6_addr) ||
               IN6_IS_ADDR_MULTICAST(&in6->sin6_addr) || (b[0] & 0xFE) == 0xFC; // fc00::/7
    }
    return true; // not an internet address at all
}

// `address` in IPv6 form: an IPv4 address as IPv4-mapped (::ffff:a.b.c.d),
// as is an IPv4-compatible one (::a.b.c.d); false for other families.
bool AsIpv6(const sockaddr* address, in6_addr* out)
{
    if (address->sa_family == AF_INET)
    {
        *out = in6_addr{};
        out->s6_addr[10] = out->s6_addr[11] = 0xFF;
        std::memcpy(out->s6_addr + 12, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
        return true;
    }
    if (address->sa_family != AF_INET6)
        return false;
    *out = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    // The IPv4 bytes already stand in the last four places, so setting these two bytes is enough
    // to make the mapped form. Both forms of one IPv4 address then compare equal.
    if (IN6_IS_ADDR_V4COMPAT(out))
        out->s6_addr[10] = out->s6_addr[11] = 0xFF;
    return true;
}

// The number of leading one bits of an interface's netmask, counted in the
// IPv6 form (an IPv4 mask's plus 96); 128, the address alone, for a mask of
// no bits or none at all: no interface puts the whole internet on its network.
int NetworkBits(const sockaddr* netmask, int family)
{
    if (!netmask || netmask->sa_family != family)
        return 128;
    const unsigned char* mask =
        family == AF_INET
            ? reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(netmask)->sin_addr)
            : reinterpret_cast<const sockaddr_in6*>(netmask)->sin6_addr.s6_addr;
    const int size = family == AF_INET ? 32 : 128;
    int bits = 0;
    while (bits < size && (mask[bits / 8] >> (7 - bits % 8) & 1))
        ++bits;
    return bits == 0 ? 128 : bits + 128 - size;
}

// Compares the whole bytes first, then the leading bits of the next one. With 115 bits (an IPv4
// /19) that is 14 bytes and the top 3 bits of byte 14. With 128 bits the rest is 0, so the byte
// past the end is never read.
bool SameNetwork(const in6_addr& a, const in6_addr& b, int bits)
{
    const int bytes = bits / 8;
    if (std::memcmp(a.s6_addr, b.s6_addr, bytes) != 0)
        return false;
    const int rest = bits % 8;
    return rest == 0 || ((a.s6_addr[bytes] ^ b.s6_addr[bytes]) >> (8 - rest)) == 0;
}

// Whether `address` is an interface's own or on an interface's network.
bool OnInterfaceNetwork(const sockaddr* address, const ifaddrs* interfaces)
{
    in6_addr wanted{};
    if (!AsIpv6(address, &wanted))
        return false;
    for (const ifaddrs* i = interfaces; i; i = i->ifa_next)
    {
        in6_addr own{};
        // An interface may have no address at all, and getifaddrs also lists link-layer entries;
        // AsIpv6 turns those down, so they match nothing.
        if (i->ifa_addr && AsIpv6(i->ifa_addr, &own) &&
            SameNetwork(wanted, own, NetworkBits(i->ifa_netmask, i->ifa_addr->sa_family)))
            return true;
    }
    return false;
}

} // namespace

bool IsLocalAddress(const sockaddr* address, const ifaddrs* interfaces)
{
    // InLocalRange has already said yes to any family but IPv4 and IPv6, so the false that
    // OnInterfaceNetwork gives for those never decides. A null list leaves just the fixed ranges.
    return InLocalRange(address) || OnInterfaceNetwork(address, interfaces);
}

bool IsLocalAddress(const sockaddr* address)
{
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return true;
    const bool local = IsLocalAddress(address, interfaces);
    ::freeifaddrs(interfaces);
    return local;
}

std::string AddressKey(const sockaddr* address)
{
    // The buffer fits either family's text. Another family leaves it zeroed and the key empty.
    // Port and scope are not part of the key.
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    return text;
}

std::set<std::string> OwnAddresses(const std::string& host)
{
    std::set<std::string> out;
    if (host.empty())
        return out;
    addrinfo hints{};
    // Asking for one socket type keeps getaddrinfo from listing each address once per type. A
    // failed lookup yields an empty set, and a guard built on it admits no local address.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return out;
    for (addrinfo* a = found; a; a = a->ai_next)
        out.insert(AddressKey(a->ai_addr));
    freeaddrinfo(found);
    return out;
}

// The lookup can block. Its result is kept for the guard's life, so a host that later resolves to
// some other local address is refused there.
LocalAddressGuard::LocalAddressGuard(const std::string& host, long port)
    : m_allowed(OwnAddresses(host)), m_port(port)
{
}

namespace
{

// Every connection of a transfer (redirects included) passes here, with the
// address that the host name resolved to at that moment.
curl_socket_t OpenGuardedSocket(void* user, curlsocktype, curl_sockaddr* address)
{
    // `user` is the guard that Apply registered. CURL_SOCKET_BAD makes libcurl give up on this
    // address before any data is sent.
    if (!static_cast<LocalAddressGuard*>(user)->Admit(&address->addr))
        return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

} // namespace

bool UrlHostAndPort(const std::string& url, std::string* host, long* port, std::string* zone)
{
    CURLU* parts = curl_url();
    char* h = nullptr;
    char* p = nullptr;
    // The outputs are written only when all parts were found, so callers set their own defaults
    // first. CURLU_DEFAULT_PORT fills in 80 for http and 443 for https. The frees below accept the
    // nulls that an early failure leaves.
    const bool found = parts && curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                       curl_url_get(parts, CURLUPART_HOST, &h, 0) == CURLUE_OK &&
                       curl_url_get(parts, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK;
    if (found)
    {
        *host = h;
        *port = std::strtol(p, nullptr, 10);
        // Name lookup wants an IPv6 literal bare: "[::1]" becomes "::1".
        if (host->size() > 2 && host->front() == '[' && host->back() == ']')
            *host = host->substr(1, host->size() - 2);
        if (zone)
        {
            char* z = nullptr;
            *zone = curl_url_get(parts, CURLUPART_ZONEID, &z, 0) == CURLUE_OK && z ? z : "";
            curl_free(z);
        }
    }
    curl_free(h);
    curl_free(p);
    curl_url_cleanup(parts);
    return found;
}

std::string UrlHost(const std::string& url)
{
    std::string host;
    long port = 0;
    UrlHostAndPort(url, &host, &port);
    return host;
}

LocalAddressGuard LocalAddressGuard::ForUrl(const std::string& url)
{
    std::string host;
    long port = 0;
    // An address that can't be parsed leaves the host empty and the port 0, which makes a guard
    // that admits no local address.
    UrlHostAndPort(url, &host, &port);
    return LocalAddressGuard(host, port);
}

bool LocalAddressGuard::Admit(const sockaddr* address)
{
    const bool allowed = Admits(address);
    // Set once and never cleared, so a later admitted connection doesn't hide an earlier refusal.
    if (!allowed)
        m_refused = true;
    return allowed;
}

bool LocalAddressGuard::Admits(const sockaddr* address) const
{
    if (!IsLocalAddress(address))
        return true;
    bool allowed = m_allowed.count(AddressKey(address)) > 0;
    if (allowed && m_port > 0)
    {
        const unsigned port =
            address->sa_family == AF_INET
                ? ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port)
                : ntohs(reinterpret_cast<const sockaddr_in6*>(address)->sin6_port);
        allowed = static_cast<long>(port) == m_port;
    }
    return allowed;
}

void LocalAddressGuard::Apply(CURL* curl)
{
    // Straight to the host, so that the address check sees where the data
    // really comes from.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, OpenGuardedSocket);
    // The handle keeps this pointer, so the guard must not be moved or replaced by a copy once
    // applied.
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, this);
}

} // namespace plat::html
