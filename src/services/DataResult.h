#pragma once
// The reporting server's answer: {"success": bool, "message": text, "code": 32-bit int,
// "result": ResultData object, "timestamp": 64-bit int}.
//
// Parse matches members by name: unknown members are ignored, missing ones (and JSON null)
// keep their defaults, and "result" is nothing when it is missing or null. A text that is not
// one JSON object, or a known member of another type (a number that is not an integer for an
// integer member, a number beyond a 32-bit float's range for a float member), is refused as a
// whole, with a problem naming the member (never the value).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "src/services/ResultData.h"

namespace Assets::Scripts {

struct DataResult {
    bool success = false;
    std::string message;
    std::int32_t code = 0;
    std::optional<ResultData> result;
    std::int64_t timestamp = 0;

    // The answer in `json`, or nothing with `problem` saying why.
    [[nodiscard]] static std::optional<DataResult> Parse(std::string_view json,
                                                         std::string* problem = nullptr);
};

}  // namespace Assets::Scripts
