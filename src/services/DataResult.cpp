/*
 * Turns the reporting server's JSON reply into a DataResult, or refuses it whole. Parse checks
 * that the text is a JSON object, then ReadAnswer and ReadResult take the members one at a time
 * through typed readers. A reader's false becomes the name of the misfitting member, which travels
 * up as a plain pointer, null meaning that all fitted, and ends in the problem text.
 */
#include "src/services/DataResult.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace Assets::Scripts {
namespace {

using nlohmann::json;

// Each reader leaves `out` alone for a missing or null member and answers false for a member
// of another type.
const json* Member(const json& object, const char* name) {
    // The pointer returned refers into `object`, so it is good only while the parsed document
    // lives.
    auto found = object.find(name);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

bool ReadText(const json& object, const char* name, std::string& out) {
    const json* value = Member(object, name);
    if (value == nullptr) return true;
    if (!value->is_string()) return false;
    out = value->get<std::string>();
    return true;
}

// Numbers and texts are not converted: 1 or "true" is refused.
bool ReadBool(const json& object, const char* name, bool& out) {
    const json* value = Member(object, name);
    if (value == nullptr) return true;
    if (!value->is_boolean()) return false;
    out = value->get<bool>();
    return true;
}

// The parser keeps non-negative integers as unsigned and negative ones as signed, hence two
// branches, each checking the range before the cast. For a 32-bit member 2147483648 is refused,
// being one above the maximum, while -5 passes through the second branch.
template <class Int>
bool ReadInt(const json& object, const char* name, Int& out) {
    const json* value = Member(object, name);
    if (value == nullptr) return true;
    if (value->is_number_unsigned()) {
        auto v = value->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return false;
        out = static_cast<Int>(v);
        return true;
    }
    // A number written with a fraction or exponent is a float to the parser, so 3.0 is refused
    // here.
    if (!value->is_number_integer()) return false;
    auto v = value->get<std::int64_t>();
    if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) return false;
    out = static_cast<Int>(v);
    return true;
}

bool ReadFloat(const json& object, const char* name, float& out) {
    const json* value = Member(object, name);
    if (value == nullptr) return true;
    if (!value->is_number()) return false;
    auto v = value->get<double>();
    // Checked as a double before narrowing, because a cast beyond float's range is undefined: 1e39
    // is refused. Integers are accepted and converted.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(v);
    return true;
}

// The member that does not fit, or nullptr when all do.
const char* ReadResult(const json& object, ResultData& out) {
    if (!ReadText(object, "deviceId", out.deviceId)) return "result.deviceId";
    if (!ReadFloat(object, "todayVideo", out.todayVideo)) return "result.todayVideo";
    if (!ReadFloat(object, "monthVideo", out.monthVideo)) return "result.monthVideo";
    if (!ReadFloat(object, "monthTotal", out.monthTotal)) return "result.monthTotal";
    if (!ReadText(object, "phoneType", out.phoneType)) return "result.phoneType";
    return nullptr;
}

// Stops at the first misfit, so the order here decides which member is named. `out` may then be
// partly filled; Parse drops it.
const char* ReadAnswer(const json& object, DataResult& out) {
    if (!ReadBool(object, "success", out.success)) return "success";
    if (!ReadText(object, "message", out.message)) return "message";
    if (!ReadInt(object, "code", out.code)) return "code";
    if (!ReadInt(object, "timestamp", out.timestamp)) return "timestamp";
    const json* result = Member(object, "result");
    if (result == nullptr) return nullptr;
    if (!result->is_object()) return "result";
    // Made before its members are read, so an empty object gives a present result with default
    // values, unlike null.
    out.result.emplace();
    return ReadResult(*result, *out.result);
}

}  // namespace

std::optional<DataResult> DataResult::Parse(std::string_view text, std::string* problem) {
    // The false turns off exceptions: malformed text comes back as a discarded value, tested next.
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        if (problem) *problem = "the reply is not a JSON object";
        return std::nullopt;
    }
    DataResult answer;
    if (const char* wrong = ReadAnswer(parsed, answer)) {
        if (problem) *problem = std::string("member \"") + wrong + "\" has the wrong type";
        return std::nullopt;
    }
    return answer;
}

}  // namespace Assets::Scripts
