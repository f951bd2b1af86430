// The local-address check: besides the fixed ranges, the addresses of the
// machine's interfaces and the networks they are on, in every form of
// address that reaches them. The interfaces are a list made here, so what is
// checked does not hang on this machine's network.
#include "platform/html/WebFetch.h"

#include "testsupport/NetworkAddress.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <deque>
#include <string>

using plat::html::IsLocalAddress;

namespace
{

// The socket address of a numeric address text.
sockaddr_storage Address(const std::string& text)
{
    sockaddr_storage out{};
    auto* in4 = reinterpret_cast<sockaddr_in*>(&out);
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&out);
    if (inet_pton(AF_INET, text.c_str(), &in4->sin_addr) == 1)
        in4->sin_family = AF_INET;
    else if (inet_pton(AF_INET6, text.c_str(), &in6->sin6_addr) == 1)
        in6->sin6_family = AF_INET6;
    else
        ADD_FAILURE() << "not an address: " << text;
    return out;
}

const sockaddr* Raw(const sockaddr_storage& a)
{
    return reinterpret_cast<const sockaddr*>(&a);
}

// A list of interfaces as getifaddrs makes it.
class Interfaces
{
public:
    // An interface's address with its netmask ("" for none).
    Interfaces& Add(const char* name, const std::string& address, const std::string& netmask)
    {
        m_addresses.push_back(Address(address));
        ifaddrs entry{};
        entry.ifa_name = const_cast<char*>(name);
        entry.ifa_addr = reinterpret_cast<sockaddr*>(&m_addresses.back());
        if (!netmask.empty())
        {
            m_addresses.push_back(Address(netmask));
            entry.ifa_netmask = reinterpret_cast<sockaddr*>(&m_addresses.back());
        }
        return Link(entry);
    }
    // An interface with no address of the internet's families (a link layer
    // entry) and one with no address at all.
    Interfaces& AddOthers(const char* name)
    {
        m_addresses.push_back(sockaddr_storage{});
        m_addresses.back().ss_family = AF_UNIX;
        ifaddrs other{};
        other.ifa_name = const_cast<char*>(name);
        other.ifa_addr = reinterpret_cast<sockaddr*>(&m_addresses.back());
        other.ifa_netmask = reinterpret_cast<sockaddr*>(&m_addresses.back());
        Link(other);
        ifaddrs none{};
        none.ifa_name = const_cast<char*>(name);
        return Link(none);
    }
    const ifaddrs* List() const { return m_entries.empty() ? nullptr : &m_entries.front(); }

private:
    Interfaces& Link(const ifaddrs& entry)
    {
        m_entries.push_back(entry);
        for (size_t i = 0; i + 1 < m_entries.size(); ++i)
            m_entries[i].ifa_next = &m_entries[i + 1];
        return *this;
    }

    std::deque<sockaddr_storage> m_addresses; // deques keep their elements in place
    std::deque<ifaddrs> m_entries;
};

TEST(LocalAddress, TheInterfacesAndTheirNetworksAreLocalInEveryForm)
{
    Interfaces machine;
    machine.Add("lo", "127.0.0.1", "255.0.0.0")
        .AddOthers("eth0")
        .Add("eth0", "203.0.113.7", "255.255.255.0")
        .Add("eth0", "2001:db8:5:6::7", "ffff:ffff:ffff:ffff::")
        .Add("ppp0", "198.51.100.9", "255.255.255.255")
        .Add("tun0", "198.51.100.77", "0.0.0.0")
        .Add("tun1", "198.51.100.88", "");
    const struct
    {
        const char* address;
        bool local;
    } cases[] = {
        {"203.0.113.7", true},           // the interface's address
        {"203.0.113.200", true},         // on its network
        {"203.0.113.0", true},           // the network's own address
        {"::ffff:203.0.113.7", true},    // IPv4-mapped
        {"::ffff:203.0.113.99", true},   // IPv4-mapped, on the network
        {"::203.0.113.7", true},         // IPv4-compatible
        {"203.0.114.7", false},          // the next network
        {"::ffff:203.0.114.7", false},
        {"2001:db8:5:6::7", true},       // the IPv6 interface's address
        {"2001:db8:5:6:abcd::1", true},  // on its /64
        {"2001:db8:5:7::7", false},      // the next /64
        {"198.51.100.9", true},          // a point-to-point link: its address alone
        {"198.51.100.10", false},
        {"198.51.100.77", true},         // a mask of no bits: the address alone
        {"198.51.100.78", false},
        {"198.51.100.88", true},         // no mask: the address alone
        {"198.51.100.89", false},
        {"127.0.0.2", true},             // the fixed ranges still hold
        {"10.1.2.3", true},
        {"fd00::2", true},
        {"8.8.8.8", false},              // the internet
        {"2606:4700::1111", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsLocalAddress(Raw(Address(c.address)), machine.List()), c.local);
    }
    // Without these interfaces their addresses are the internet's.
    EXPECT_FALSE(IsLocalAddress(Raw(Address("203.0.113.7")), nullptr));
    EXPECT_FALSE(IsLocalAddress(Raw(Address("::ffff:203.0.113.7")), nullptr));
    EXPECT_FALSE(IsLocalAddress(Raw(Address("2001:db8:5:6::7")), nullptr));
}

// The check without a list reads this machine's interfaces: each address
// they have is local, whatever range it is in.
TEST(LocalAddress, EveryAddressOfThisMachinesInterfacesIsLocal)
{
    int seen = 0;
    for (const std::string& address : testsupport::InterfaceAddresses())
    {
        ++seen;
        EXPECT_TRUE(IsLocalAddress(Raw(Address(address)))) << address;
    }
    EXPECT_GT(seen, 0) << "the loopback interface at least";
}

} // namespace
