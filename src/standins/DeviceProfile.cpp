/*
 * Works out what the simulated identifier library answers in two steps: stable ids are hashed from
 * the unique id, then settings members are laid over them one at a time. No random or stored state
 * takes part, so equal input gives an equal profile.
 */
#include "src/standins/DeviceProfile.h"

#include <cstdint>
#include <cstdio>

namespace Standins {
namespace {

using nlohmann::json;

// 64-bit FNV-1a of `salt` then `text`: a stable value per device and purpose.
std::uint64_t Mix(std::string_view salt, std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    auto feed = [&hash](std::string_view part) {
        // Unsigned bytes keep values above 127 from sign-extending into the upper bits of the
        // hash.
        for (unsigned char c : part) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
    };
    feed(salt);
    feed(text);
    return hash;
}

// Keeps the last `digits` digits, 0 to 16, of the zero-padded number: 0xab with 4 digits gives
// "00ab".
std::string Hex(std::uint64_t value, int digits) {
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(value));
    return std::string(out + 16 - digits);
}

// An id laid out as 8-4-4-4-12 hex digits.
std::string UuidShaped(std::string_view salt, std::string_view uniqueId) {
    std::string high = Hex(Mix(salt, uniqueId), 16);
    // Swapping the two texts gives a second 64-bit hash, so the id has 32 digits from two hashes.
    std::string low = Hex(Mix(uniqueId, salt), 16);
    return high.substr(0, 8) + "-" + high.substr(8, 4) + "-" + high.substr(12, 4) + "-" +
           low.substr(0, 4) + "-" + low.substr(4, 12);
}

bool ApplyText(const json& value, std::optional<std::string>& out) {
    // JSON null is a valid setting that clears the derived id, whereas a number or boolean is
    // refused and leaves it as it was.
    if (value.is_null()) {
        out.reset();
        return true;
    }
    if (!value.is_string()) return false;
    out = value.get<std::string>();
    return true;
}

// Applies one member; false when the key is unknown or the value does not fit.
bool ApplyMember(const std::string& key, const json& value, DeviceProfile& profile) {
    if (key == "imei") return ApplyText(value, profile.imei);
    if (key == "androidId") return ApplyText(value, profile.androidId);
    if (key == "pseudoId") return ApplyText(value, profile.pseudoId);
    if (key == "guid") return ApplyText(value, profile.guid);
    if (key == "oaid") return ApplyText(value, profile.oaid);
    if (key == "oaidError") return ApplyText(value, profile.oaidError);
    if (key == "supportedOAID") {
        if (!value.is_boolean()) return false;
        profile.supportedOAID = value.get<bool>();
        return true;
    }
    if (key == "oaidDelayMs") {
        if (!value.is_number_integer()) return false;
        auto delay = value.get<std::int64_t>();
        // Checked while still 64 bits wide, so the cast to int cannot lose anything: 60000 passes,
        // 60001 does not. An unsigned number too large for int64 turns negative and is refused
        // too.
        if (delay < 0 || delay > 60000) return false;
        profile.oaidDelayMs = static_cast<int>(delay);
        return true;
    }
    return false;
}

}  // namespace

DeviceProfile DeviceProfile::ForDevice(std::string_view uniqueId) {
    DeviceProfile profile;
    profile.imei = "";
    profile.androidId = Hex(Mix("android-id:", uniqueId), 16);
    profile.pseudoId = Hex(Mix("pseudo-id:", uniqueId), 16) + Hex(Mix(uniqueId, ":pseudo-id"), 16);
    profile.guid = UuidShaped("guid:", uniqueId);
    profile.oaid = UuidShaped("oaid:", uniqueId);
    return profile;
}

// `base` is a private copy, so members applied before a bad one are dropped with it. An empty
// object returns `base` unchanged, and `problem` is written only on failure.
std::optional<DeviceProfile> DeviceProfile::FromJson(const json& profile, DeviceProfile base,
                                                     std::string* problem) {
    if (!profile.is_object()) {
        if (problem) *problem = "the device profile must be a JSON object";
        return std::nullopt;
    }
    for (const auto& [key, value] : profile.items()) {
        if (!ApplyMember(key, value, base)) {
            if (problem)
                *problem = "device profile entry \"" + key + "\" is unknown or does not fit";
            return std::nullopt;
        }
    }
    return base;
}

}  // namespace Standins
