#pragma once
// The machine's network interfaces as the device-identity operations see them.
//
// Read lists every interface in the kernel's order (the order getifaddrs gives, which follows
// the interface index), whatever its state, loopback included: its name, its operational state
// (from /sys/class/net/NAME/operstate, where the kernel writes the interfaces MIB's state
// names), its hardware address (the link-layer address, empty when it has none) and its unicast
// addresses in the order the kernel lists them. IPv6 link-local and other scoped addresses
// carry their zone as "%N", N the scope id.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/services/AddressType.h"
#include "src/services/OperationalStatus.h"

struct NetworkInterfaceInfo {
    struct Address {
        AddressType family = AddressType::IPv4;
        std::string text;  // the standard text form: "192.168.1.7", "fe80::1%2"
    };

    std::string name;
    OperationalStatus operationalStatus = OperationalStatus::Unknown;
    std::vector<std::uint8_t> hardwareAddress;
    std::vector<Address> unicastAddresses;
};

class NetworkInterfaces {
  public:
    NetworkInterfaces() = delete;

    // The interfaces of this machine; empty when they cannot be listed.
    [[nodiscard]] static std::vector<NetworkInterfaceInfo> Read();
    // The state named by an operstate text ("up", "lowerlayerdown", ...; a trailing line break
    // allowed); Unknown for a text the kernel does not write.
    [[nodiscard]] static OperationalStatus ParseOperState(std::string_view text) noexcept;
    // True when this machine can open IPv6 sockets.
    [[nodiscard]] static bool SupportsIpv6() noexcept;
};
