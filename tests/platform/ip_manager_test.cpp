/*
 * Checks how IPManager chooses and classifies addresses. The first three tests feed fixed tables
 * to its static functions, so the machine's own network plays no part in them. The last one reads
 * the real interfaces and compares the manager's answers with one another, since no fixed address
 * could be expected there.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

#include "platform/ip_manager.h"

using platform::ADDRESSFAM;
using platform::InterfaceAddress;
using platform::IPManager;

namespace {

TEST(IPManagerTest, LastAddressOfTheAskedFamilyWins) {
    const std::vector<InterfaceAddress> phone{
        {"lo", ADDRESSFAM::IPv4, "127.0.0.1"},        {"wlan0", ADDRESSFAM::IPv4, "192.168.1.23"},
        {"wlan0", ADDRESSFAM::IPv6, "fe80::1"},       {"rmnet0", ADDRESSFAM::IPv4, "10.45.0.7"},
        {"rmnet0", ADDRESSFAM::IPv6, "2409:4042::7"}, {"lo", ADDRESSFAM::IPv6, "::1"},
    };
    struct Case {
        std::vector<InterfaceAddress> list;
        ADDRESSFAM family;
        std::string expected;
    };
    const Case cases[] = {
        {phone, ADDRESSFAM::IPv4, "10.45.0.7"},
        {phone, ADDRESSFAM::IPv6, "::1"},
        {{{"eth0", ADDRESSFAM::IPv6, "fe80::2"}}, ADDRESSFAM::IPv4, ""},
        {{}, ADDRESSFAM::IPv6, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IPManager::LastOfFamily(c.list, c.family), c.expected);
    }
}

TEST(IPManagerTest, LoopbackAndLinkLocalStayOnTheDevice) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", false}, {"127.0.1.1", false},   {"::1", false},      {"fe80::1", false},
        {"FE80::a:b", false}, {"192.168.1.23", true}, {"10.45.0.7", true}, {"2409:4042::7", true},
    };
    for (auto [address, external] : cases) {
        EXPECT_EQ(IPManager::IsExternalAddress(address), external) << address;
    }
}

TEST(IPManagerTest, LoopbackHostsAreTheDeviceItself) {
    // Letter case and a trailing dot do not matter, but localhost.example must not match by its
    // beginning. fe80::1 is not external above, yet it is not loopback either.
    const std::pair<const char*, bool> cases[] = {
        {"localhost", true},
        {"LocalHost.", true},
        {"127.0.0.1", true},
        {"127.3.2.1", true},
        {"::1", true},
        {"10.0.0.1", false},
        {"localhost.example", false},
        {"fe80::1", false},
        {"example.com", false},
        {"", false},
    };
    for (auto [host, loopback] : cases) {
        EXPECT_EQ(IPManager::IsLoopbackHost(host), loopback) << host;
    }
}

TEST(IPManagerTest, RealInterfaceListGivesParseableAddresses) {
    auto list = IPManager::ListAddresses();
    for (const auto& a : list) {
        unsigned char buffer[16];
        int family = a.family == ADDRESSFAM::IPv4 ? AF_INET : AF_INET6;
        // A link-local address may carry a zone such as %wlan0, which inet_pton rejects. Without a
        // '%' find gives npos and substr keeps the whole text.
        std::string text = a.address.substr(0, a.address.find('%'));
        EXPECT_EQ(inet_pton(family, text.c_str(), buffer), 1)
            << a.interfaceName << " " << a.address;
    }
    auto v4 = IPManager::GetIP(ADDRESSFAM::IPv4);
    ASSERT_TRUE(v4.has_value());
    EXPECT_EQ(*v4, IPManager::LastOfFamily(list, ADDRESSFAM::IPv4));
    auto v6 = IPManager::GetIP(ADDRESSFAM::IPv6);
    EXPECT_EQ(v6.has_value(), IPManager::SupportsIPv6());
    IPManager logsItsInterfaces;
    (void)logsItsInterfaces;
}

}  // namespace
