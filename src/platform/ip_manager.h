#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class ADDRESSFAM { IPv4 = 0, IPv6 = 1 };

// One unicast address of one network interface, as the operating system lists them.
struct InterfaceAddress {
    std::string interfaceName;
    ADDRESSFAM family;
    std::string address;
};

// Tells the device's current IP address; the online match uses it to notice a network switch.
// Creating one writes the interfaces' gateways and the wireless and Ethernet addresses to the
// log, nothing more.
class IPManager {
  public:
    IPManager();

    // The address of that family of the interface listed last, or the empty text when there is
    // none; no value when IPv6 is asked and the system has no IPv6 support.
    static std::optional<std::string> GetIP(ADDRESSFAM family);
    // The same choice over a given list, in the order the system listed it.
    static std::string LastOfFamily(const std::vector<InterfaceAddress>& addresses,
                                    ADDRESSFAM family);
    // Every unicast IPv4 and IPv6 address of every interface, in the system's order.
    static std::vector<InterfaceAddress> ListAddresses();
    static bool SupportsIPv6();
    // Whether an address can reach beyond the device: not loopback, not IPv6 link-local.
    static bool IsExternalAddress(const std::string& address);
    // Whether a host name or address is the device itself: localhost, 127.x.x.x or ::1.
    static bool IsLoopbackHost(const std::string& host);
};

}  // namespace platform
