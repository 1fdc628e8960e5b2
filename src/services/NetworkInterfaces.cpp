/*
 * Lists the machine's network interfaces with their addresses and state, and tells whether IPv6
 * sockets can be opened. getifaddrs gives one record per address, so Read merges the records by
 * interface name, taking link-layer records as the hardware address and IPv4 or IPv6 records as
 * unicast addresses. Once the records are freed, a second pass reads the state of each interface
 * from sysfs and turns its text into the enum. Nothing is kept between calls.
 */
#include "src/services/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <utility>

namespace {

// Finds the element called `name` or appends a new one, so the list keeps the order in which names
// first appear. The reference points into the vector and holds only until the next append.
NetworkInterfaceInfo& Entry(std::vector<NetworkInterfaceInfo>& list, const char* name) {
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const NetworkInterfaceInfo& i) { return i.name == name; });
    if (found != list.end()) return *found;
    list.push_back({});
    list.back().name = name;
    return list.back();
}

// Adds the IPv4 or IPv6 address of `entry`; false for another family.
bool AddAddress(const ifaddrs& entry, NetworkInterfaceInfo& info) {
    char text[INET6_ADDRSTRLEN + 16] = {};
    int family = entry.ifa_addr->sa_family;
    if (family == AF_INET) {
        // Copied rather than cast, so that the fields are read from a real, aligned sockaddr_in.
        sockaddr_in address{};
        std::copy_n(reinterpret_cast<const char*>(entry.ifa_addr), sizeof address,
                    reinterpret_cast<char*>(&address));
        if (!inet_ntop(AF_INET, &address.sin_addr, text, sizeof text)) return false;
        info.unicastAddresses.push_back({AddressType::IPv4, text});
        return true;
    }
    if (family == AF_INET6) {
        sockaddr_in6 address{};
        std::copy_n(reinterpret_cast<const char*>(entry.ifa_addr), sizeof address,
                    reinterpret_cast<char*>(&address));
        if (!inet_ntop(AF_INET6, &address.sin6_addr, text, sizeof text)) return false;
        std::string form = text;
        // inet_ntop leaves the scope out; it is added as the decimal id, not as an interface name.
        if (address.sin6_scope_id != 0) form += "%" + std::to_string(address.sin6_scope_id);
        info.unicastAddresses.push_back({AddressType::IPv6, std::move(form)});
        return true;
    }
    return false;
}

void AddHardwareAddress(const ifaddrs& entry, NetworkInterfaceInfo& info) {
    sockaddr_ll link{};
    std::copy_n(reinterpret_cast<const char*>(entry.ifa_addr), sizeof link,
                reinterpret_cast<char*>(&link));
    // sll_addr has 8 bytes while sll_halen may tell of a longer address (InfiniBand uses 20), so
    // the length is capped; Ethernet gives 6.
    std::size_t length = std::min<std::size_t>(link.sll_halen, sizeof link.sll_addr);
    info.hardwareAddress.assign(link.sll_addr, link.sll_addr + length);
}

OperationalStatus ReadOperState(const std::string& name) {
    // Interface names never hold '/', so the path stays inside /sys/class/net.
    if (name.find('/') != std::string::npos || name == "." || name == "..") {
        return OperationalStatus::Unknown;
    }
    std::ifstream in("/sys/class/net/" + name + "/operstate");
    std::string text;
    // A file that is missing or empty gives Unknown instead of an error.
    if (!std::getline(in, text)) return OperationalStatus::Unknown;
    return NetworkInterfaces::ParseOperState(text);
}

}  // namespace

std::vector<NetworkInterfaceInfo> NetworkInterfaces::Read() {
    std::vector<NetworkInterfaceInfo> list;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return list;
    for (const ifaddrs* entry = all; entry != nullptr; entry = entry->ifa_next) {
        NetworkInterfaceInfo& info = Entry(list, entry->ifa_name);
        // Entry has already run, so an interface without an address is still listed.
        if (entry->ifa_addr == nullptr) continue;
        if (entry->ifa_addr->sa_family == AF_PACKET) {
            AddHardwareAddress(*entry, info);
        } else {
            AddAddress(*entry, info);
        }
    }
    freeifaddrs(all);
    for (NetworkInterfaceInfo& info : list)
        info.operationalStatus = ReadOperState(info.name);
    return list;
}

OperationalStatus NetworkInterfaces::ParseOperState(std::string_view text) noexcept {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    constexpr std::array<std::pair<std::string_view, OperationalStatus>, 7> names{{
        {"up", OperationalStatus::Up},
        {"down", OperationalStatus::Down},
        {"testing", OperationalStatus::Testing},
        {"unknown", OperationalStatus::Unknown},
        {"dormant", OperationalStatus::Dormant},
        {"notpresent", OperationalStatus::NotPresent},
        {"lowerlayerdown", OperationalStatus::LowerLayerDown},
    }};
    // The match is exact and case-sensitive: "up\n" is trimmed and found, "UP" gives Unknown.
    for (const auto& [name, status] : names) {
        if (name == text) return status;
    }
    return OperationalStatus::Unknown;
}

bool NetworkInterfaces::SupportsIpv6() noexcept {
    int probe = ::socket(AF_INET6, SOCK_DGRAM, 0);
    // Any failure to open counts as no, not only a missing address family.
    if (probe < 0) return false;
    ::close(probe);
    return true;
}
