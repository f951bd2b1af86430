// The addresses of this machine's network interfaces, for tests of what a
// page may reach through the machine's own network address.
#pragma once

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <vector>

namespace testsupport
{

// The addresses of this machine's interfaces, IPv4 and IPv6, as text.
inline std::vector<std::string> InterfaceAddresses()
{
    std::vector<std::string> out;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return out;
    for (const ifaddrs* i = interfaces; i; i = i->ifa_next)
    {
        if (!i->ifa_addr || (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6))
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = i->ifa_addr->sa_family == AF_INET
                              ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr)
                              : &reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr;
        out.push_back(inet_ntop(i->ifa_addr->sa_family, raw, text, sizeof text));
    }
    freeifaddrs(interfaces);
    return out;
}

// The IPv4 address of a network interface other than loopback ("" when the
// machine has none); one outside the private ranges when there is one, as
// that is what only the interfaces' own check catches.
inline std::string NetworkAddress()
{
    std::string privateOne;
    for (const std::string& text : InterfaceAddresses())
    {
        in_addr address{};
        if (inet_pton(AF_INET, text.c_str(), &address) != 1)
            continue;
        const uint32_t a = ntohl(address.s_addr);
        if (a >> 24 == 127)
            continue;
        const bool isPrivate = a >> 24 == 10 || a >> 20 == 0xAC1 || a >> 16 == 0xC0A8 ||
                               a >> 16 == 0xA9FE || a >> 22 == (0x64400000u >> 22);
        if (!isPrivate)
            return text;
        privateOne = text;
    }
    return privateOne;
}

} // namespace testsupport
