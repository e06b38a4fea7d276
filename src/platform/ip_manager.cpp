/*
 * Reads the network interfaces from the system, through getifaddrs, /sys/class/net and
 * /proc/net/route, and answers questions about their addresses. Nothing is cached: GetIP takes a
 * fresh list from ListAddresses and lets LastOfFamily choose from it, so two calls can be compared
 * to notice a change. The tests for external and loopback addresses look only at the text and
 * resolve no names.
 */
#include "platform/ip_manager.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <spdlog/spdlog.h>

namespace platform {

namespace {

// Everything that is not IPv4 is read as IPv6, so the caller must filter the family first, as
// ListAddresses does. The buffer fits the longest IPv6 text, and its zeroes give an empty text if
// the conversion fails.
std::string AddressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(address);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
    } else {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text));
    }
    return text;
}

// Linux gives a wireless interface this subdirectory. With the error code, a failed lookup counts
// as no instead of throwing.
bool IsWireless(const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists("/sys/class/net/" + name + "/wireless", ec);
}

// Wireless interfaces report the Ethernet type as well, hence the second test. A type that cannot
// be read gives false.
bool IsEthernet(const std::string& name) {
    std::ifstream type("/sys/class/net/" + name + "/type");
    int value = -1;
    return (type >> value) && value == ARPHRD_ETHER && !IsWireless(name);
}

// The IPv4 gateways of the routing table, as "interface gateway" pairs.
std::vector<std::pair<std::string, std::string>> Gateways() {
    std::vector<std::pair<std::string, std::string>> found;
    std::ifstream routes("/proc/net/route");
    std::string line;
    // Skips the line of column titles.
    std::getline(routes, line);
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway;
        if (!(fields >> name >> destination >> gateway)) {
            continue;
        }
        in_addr address{};
        try {
            // The kernel prints the address word as it lies in memory, so the number is stored
            // without a byte swap. On a little-endian machine 0100000A becomes the bytes 10, 0, 0,
            // 1.
            address.s_addr = static_cast<in_addr_t>(std::stoul(gateway, nullptr, 16));
        } catch (const std::exception&) {
            continue;
        }
        // A zero gateway marks a directly attached network, which has no router to report.
        if (address.s_addr == 0) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address, text, sizeof(text));
        found.emplace_back(name, text);
    }
    return found;
}

}  // namespace

IPManager::IPManager() {
    for (const auto& [name, gateway] : Gateways()) {
        spdlog::debug("gateway {} {}", name, gateway);
    }
    for (const auto& a : ListAddresses()) {
        if (IsWireless(a.interfaceName)) {
            spdlog::debug("wireless {} {}", a.interfaceName, a.address);
        } else if (IsEthernet(a.interfaceName)) {
            spdlog::debug("ethernet {} {}", a.interfaceName, a.address);
        }
    }
}

std::vector<InterfaceAddress> IPManager::ListAddresses() {
    std::vector<InterfaceAddress> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        spdlog::warn("interface list unavailable");
        return addresses;
    }
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        // The system may list an interface without an address, so this test must precede the read
        // of the family.
        if (i->ifa_addr == nullptr) {
            continue;
        }
        int family = i->ifa_addr->sa_family;
        // The list also holds link-layer entries, which AddressText could not read.
        if (family != AF_INET && family != AF_INET6) {
            continue;
        }
        addresses.push_back({i->ifa_name ? i->ifa_name : "",
                             family == AF_INET ? ADDRESSFAM::IPv4 : ADDRESSFAM::IPv6,
                             AddressText(i->ifa_addr)});
    }
    ::freeifaddrs(list);
    return addresses;
}

bool IPManager::SupportsIPv6() {
    // Opening a datagram socket sends nothing, which makes it a cheap probe. Any failure to open
    // it counts as no support.
    int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool IPManager::IsExternalAddress(const std::string& address) {
    std::string lower = address;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    // rfind with position 0 matches only at the start of the text. Thanks to the lower case
    // "FE80::1" is recognised as link-local too.
    return lower.rfind("127.", 0) != 0 && lower != "::1" && lower.rfind("fe80:", 0) != 0;
}

bool IPManager::IsLoopbackHost(const std::string& host) {
    std::string lower = host;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    // A fully qualified name may end in a dot: "LocalHost." becomes "localhost" and matches. The
    // test for empty text must come before back().
    if (!lower.empty() && lower.back() == '.') {
        lower.pop_back();
    }
    return lower == "localhost" || lower.rfind("127.", 0) == 0 || lower == "::1";
}

std::string IPManager::LastOfFamily(const std::vector<InterfaceAddress>& addresses,
                                    ADDRESSFAM family) {
    std::string last;
    for (const auto& a : addresses) {
        if (a.family == family) {
            // There is no early exit, so a later match replaces an earlier one: from IPv4 A, IPv6
            // B, IPv4 C, a request for IPv4 gives C.
            last = a.address;
        }
    }
    return last;
}

std::optional<std::string> IPManager::GetIP(ADDRESSFAM family) {
    if (family == ADDRESSFAM::IPv6 && !SupportsIPv6()) {
        return std::nullopt;
    }
    return LastOfFamily(ListAddresses(), family);
}

}  // namespace platform
