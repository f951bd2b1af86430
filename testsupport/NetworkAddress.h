// An address of this machine other than loopback, for tests of what a page
// may reach through the machine's own network address.
#pragma once

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

namespace testsupport
{

// The IPv4 address of a network interface other than loopback ("" when the
// machine has none); one outside the private ranges when there is one, as
// that is what only the interfaces' own check catches.
inline std::string NetworkAddress()
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return {};
    std::string found, privateOne;
    for (const ifaddrs* i = interfaces; i && found.empty(); i = i->ifa_next)
    {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        const in_addr address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
        const uint32_t a = ntohl(address.s_addr);
        if (a >> 24 == 127)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address, text, sizeof text);
        const bool isPrivate = a >> 24 == 10 || a >> 20 == 0xAC1 || a >> 16 == 0xC0A8 || a >> 16 == 0xA9FE ||
                               a >> 22 == (0x64400000u >> 22);
        (isPrivate ? privateOne : found) = text;
    }
    freeifaddrs(interfaces);
    return found.empty() ? privateOne : found;
}

} // namespace testsupport
