/*
 * Answers questions about the device by passing on platform values, hashing the unique id,
 * scanning the network interfaces and asking an HTTP echo service for the public address.
 * Configure and GetExtranetIp share the echo settings, guarded by a mutex; the other operations
 * keep no state here. The interface operations read the list and leave the choice to functions
 * that take it as an argument, so the selection rules can run on a made-up list.
 */
#include "src/services/DeviceTool.h"

#include <arpa/inet.h>

#include <iostream>
#include <mutex>

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "src/services/HttpClient.h"
#include "src/services/ServiceSettings.h"
#include "src/utilities/Digest.h"

namespace {

struct EchoSettings {
    // Guards both values below, so that a lookup sees the URL and time-out of one and the same
    // Configure call.
    std::mutex mutex;
    // Empty means no endpoint; GetExtranetIp then gives up before any request.
    std::string url;
    std::chrono::milliseconds timeout = DeviceTool::kEchoTimeout;
};

EchoSettings& Echo() {
    static EchoSettings settings;
    return settings;
}

// Writes two digits for each byte, high half first, so leading zeros stay: 0x07 gives "07" and
// 0xAF gives "AF". A 16-byte MD5 digest thus becomes 32 characters.
std::string UpperHex(const unsigned char* bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace

void DeviceTool::Configure(std::string echoUrl, std::chrono::milliseconds timeout) {
    std::lock_guard lock(Echo().mutex);
    Echo().url = std::move(echoUrl);
    Echo().timeout = timeout;
}

// Passes only the URL, so a time-out set earlier goes back to kEchoTimeout.
void DeviceTool::Configure(const ServiceSettings& settings) {
    Configure(settings.echoUrl);
}

std::string DeviceTool::GetDeviceName() {
    return Engine::Application::deviceName();
}
std::string DeviceTool::GetDeviceModel() {
    return Engine::Application::deviceModel();
}
std::string DeviceTool::GetDeviceUniqueIdentifier() {
    return Engine::Application::deviceUniqueIdentifier();
}
std::string DeviceTool::UniqueIdentifier() {
    return GetDeviceUniqueIdentifier();
}
std::string DeviceTool::GetUserId() {
    return ConvertToNumeric(GetDeviceUniqueIdentifier());
}

// The result is hexadecimal, so despite the name it can hold the letters A to F.
std::string DeviceTool::ConvertToNumeric(std::string_view input) {
    const Utilities::Md5Digest digest = Utilities::Md5(input);
    return UpperHex(digest.data(), digest.size());
}

// A missing text leaves no trace: "12", nothing, "ab", nothing, true, "x" gives "12abTruex". The
// order of the parts is therefore part of the result.
std::string DeviceTool::GetUnifiedUserID(const std::optional<std::string>& imei,
                                         const std::optional<std::string>& androidId,
                                         const std::optional<std::string>& pseudoId,
                                         const std::optional<std::string>& guid,
                                         bool isSupportedOAID,
                                         const std::optional<std::string>& oaid) const {
    return imei.value_or("") + androidId.value_or("") + pseudoId.value_or("") + guid.value_or("") +
           (isSupportedOAID ? "True" : "False") + oaid.value_or("");
}

std::optional<std::string> DeviceTool::GetLocalIp(AddressType addressType) {
    // Settled before the interfaces are read; the call below can then pass true for IPv6 support.
    if (addressType == AddressType::IPv6 && !NetworkInterfaces::SupportsIpv6()) {
        return std::nullopt;
    }
    return SelectLocalIp(NetworkInterfaces::Read(), addressType, true);
}

std::optional<std::string> DeviceTool::SelectLocalIp(
    const std::vector<NetworkInterfaceInfo>& interfaces, AddressType addressType,
    bool ipv6Supported) {
    if (addressType == AddressType::IPv6 && !ipv6Supported) return std::nullopt;
    std::string result;
    for (const NetworkInterfaceInfo& info : interfaces) {
        for (const auto& address : info.unicastAddresses) {
            // Each match overwrites the one before, so the last wins: a loopback address listed
            // first gives way to a later one of the same family. With no match the result stays
            // the empty text, which differs from nothing.
            if (address.family == addressType) result = address.text;
        }
    }
    return result;
}

std::string DeviceTool::GetExtranetIp() {
    std::string url;
    std::chrono::milliseconds timeout;
    {
        // The settings are copied and the lock released before the request, so Configure does not
        // wait for a lookup in progress.
        std::lock_guard lock(Echo().mutex);
        url = Echo().url;
        timeout = Echo().timeout;
    }
    if (url.empty()) {
        Engine::Log::Error("GetExtranetIp: no public-IP echo endpoint is configured");
        return "";
    }
    HttpClient::BlockingResult reply = HttpClient::BlockingGet(url, timeout);
    // Tested ahead of the general failure so that being offline is logged as information and not
    // as an error.
    if (!reply.ok && reply.unreachable) {
        // Offline, or the service is down: the report goes without the public address.
        Engine::Log::Info("GetExtranetIp: the public-address service is unreachable (" +
                          reply.error + "); no public address");
        return "";
    }
    if (!reply.ok) {
        Engine::Log::Error("GetExtranetIp: " + reply.error);
        return "";
    }
    std::optional<std::string> address = AddressFromEchoBody(reply.text);
    if (!address) {
        Engine::Log::Error("GetExtranetIp: the echo reply is not an IP address");
        return "";
    }
    return *address;
}

std::optional<std::string> DeviceTool::AddressFromEchoBody(std::string_view body) {
    std::string text;
    for (char c : body) {
        // Line breaks are dropped wherever they stand, but blanks are kept, and inet_pton then
        // refuses the text.
        if (c != '\r' && c != '\n') text += c;
    }
    // Sized for the larger IPv6 form, so it holds either family. The bytes are thrown away; only
    // the verdict counts.
    unsigned char parsed[sizeof(in6_addr)];
    if (inet_pton(AF_INET, text.c_str(), parsed) == 1) return text;
    if (inet_pton(AF_INET6, text.c_str(), parsed) == 1) return text;
    return std::nullopt;
}

std::vector<std::string> DeviceTool::GetMACList(OperationalStatus operationalStatus,
                                                bool isAppendName) {
    return FormatMacList(NetworkInterfaces::Read(), operationalStatus, isAppendName, std::cout);
}

std::vector<std::string> DeviceTool::FormatMacList(
    const std::vector<NetworkInterfaceInfo>& interfaces, OperationalStatus operationalStatus,
    bool isAppendName, std::ostream& console) {
    std::vector<std::string> list;
    // The console message is for a machine without interfaces. When there are some but none is in
    // the wanted state, the list is empty without a message.
    if (interfaces.empty()) {
        console << "找不到可用的网卡！" << std::endl;
        return list;
    }
    for (const NetworkInterfaceInfo& info : interfaces) {
        if (info.operationalStatus != operationalStatus) continue;
        // An interface with no hardware address still gets an entry, empty but for the name if
        // that is asked for.
        std::string entry = UpperHex(info.hardwareAddress.data(), info.hardwareAddress.size());
        if (isAppendName) entry += "(" + info.name + ")";
        list.push_back(std::move(entry));
    }
    return list;
}
