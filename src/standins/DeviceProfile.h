#pragma once
// What the simulated device-identifier library answers: the device's identifiers and how its
// asynchronous OAID query behaves.
//
// A text that is nothing makes the library answer Java null for it. The profile comes from the
// settings' "deviceProfile" object, applied over the values derived for the device:
//   {"imei": text|null, "androidId": text|null, "pseudoId": text|null, "guid": text|null,
//    "oaid": text|null, "supportedOAID": bool, "oaidDelayMs": 0..60000,
//    "oaidError": text|null}
// A key that is not listed, or a value of another type, is refused with a problem text that
// names the key (values are never echoed).

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Standins {

struct DeviceProfile {
    std::optional<std::string> imei;
    std::optional<std::string> androidId;
    std::optional<std::string> pseudoId;
    std::optional<std::string> guid;
    std::optional<std::string> oaid;
    bool supportedOAID = true;
    // How long the asynchronous OAID query takes to answer, in milliseconds.
    int oaidDelayMs = 50;
    // When set, the asynchronous query fails with this message instead of answering; it also
    // fails when OAID is not supported.
    std::optional<std::string> oaidError;

    // The identifiers of a desktop device with the unique id `uniqueId`: no IMEI (the empty
    // text, as a phone without the phone permission answers), the other ids derived from the
    // unique id so that they stay the same on every run.
    [[nodiscard]] static DeviceProfile ForDevice(std::string_view uniqueId);
    // `base` with the members of `profile` applied; nothing when a member does not fit, with
    // `problem` saying which.
    [[nodiscard]] static std::optional<DeviceProfile> FromJson(const nlohmann::json& profile,
                                                               DeviceProfile base,
                                                               std::string* problem = nullptr);
};

}  // namespace Standins
