#pragma once
// Who and where the device is: its name, model and unique id from the platform, the user id the
// ad-view reports carry, its local and public IP addresses and its hardware addresses.
//
// Static operations; the constructor does nothing. All run on the caller's thread.
// GetExtranetIp blocks it for one HTTP exchange with the public-IP echo endpoint (at most the
// configured time-out); the other operations do not touch the network.
//
// Settings: Configure gives the echo endpoint and its time-out. Until then there is no
// endpoint, and GetExtranetIp gives the empty text without a lookup.

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/services/AddressType.h"
#include "src/services/NetworkInterfaces.h"
#include "src/services/OperationalStatus.h"

struct ServiceSettings;

class DeviceTool {
  public:
    static constexpr std::chrono::milliseconds kEchoTimeout{3000};

    DeviceTool() = default;

    // The echo endpoint (an http or https URL answering with the caller's address as text)
    // and the longest a lookup may block.
    static void Configure(std::string echoUrl, std::chrono::milliseconds timeout = kEchoTimeout);
    static void Configure(const ServiceSettings& settings);

    [[nodiscard]] static std::string GetDeviceName();
    [[nodiscard]] static std::string GetDeviceModel();
    [[nodiscard]] static std::string GetDeviceUniqueIdentifier();
    // The same as GetDeviceUniqueIdentifier.
    [[nodiscard]] static std::string UniqueIdentifier();
    // The MD5 digest of the unique id's UTF-8 bytes: 32 upper-case hexadecimal digits.
    [[nodiscard]] static std::string GetUserId();

    // The last address of the asked family over every interface and every unicast address,
    // in the kernel's order (loopback included); empty when none has one; nothing when IPv6 is
    // asked for and the machine has no IPv6.
    [[nodiscard]] static std::optional<std::string> GetLocalIp(AddressType addressType);
    // The device's public address as the echo endpoint answers it, line breaks removed; the
    // empty text on any failure (no endpoint, no network, an HTTP error, the time-out, or a
    // body that is not one IPv4 or IPv6 address), with an error line naming the reason.
    [[nodiscard]] static std::string GetExtranetIp();
    // The hardware addresses (upper-case hex, no separators) of the interfaces in state
    // `operationalStatus`, in order, each followed by "(NAME)" when `isAppendName`. With no
    // interface at all, writes "找不到可用的网卡！" to the standard output.
    [[nodiscard]] static std::vector<std::string> GetMACList(OperationalStatus operationalStatus,
                                                             bool isAppendName);

    // The pure halves of GetLocalIp and GetMACList, over a given interface list.
    [[nodiscard]] static std::optional<std::string> SelectLocalIp(
        const std::vector<NetworkInterfaceInfo>& interfaces, AddressType addressType,
        bool ipv6Supported);
    [[nodiscard]] static std::vector<std::string> FormatMacList(
        const std::vector<NetworkInterfaceInfo>& interfaces, OperationalStatus operationalStatus,
        bool isAppendName, std::ostream& console);
    // The address held in an echo body: the body without CR and LF when that is one IPv4 or
    // IPv6 address, otherwise nothing.
    [[nodiscard]] static std::optional<std::string> AddressFromEchoBody(std::string_view body);

  private:
    friend struct DeviceToolProbe;  // the tests reach the private operations

    // MD5 of the UTF-8 bytes of `input`, upper-case hex.
    [[nodiscard]] static std::string ConvertToNumeric(std::string_view input);
    // The six values joined without separator, the bool as True or False, a missing text as
    // the empty text.
    [[nodiscard]] std::string GetUnifiedUserID(const std::optional<std::string>& imei,
                                               const std::optional<std::string>& androidId,
                                               const std::optional<std::string>& pseudoId,
                                               const std::optional<std::string>& guid,
                                               bool isSupportedOAID,
                                               const std::optional<std::string>& oaid) const;
};
