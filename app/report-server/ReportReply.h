#pragma once
// The JSON bodies the server answers with, all in the client's reply shape:
// {"success": bool, "message": string, "code": int, "result": object, "timestamp": int}.
//
// `code` repeats the HTTP status. Only a device summary carries `result`: the client stores
// whatever `result` holds without looking at `success`, so a refusal must never carry one.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/report-server/DeviceSummary.h"

namespace Reporting {

class ReportReply {
  public:
    // A stored report.
    [[nodiscard]] static std::string Stored(std::int64_t timestampMs);
    // A device's counts, as `result`.
    [[nodiscard]] static std::string Summary(const DeviceSummary& summary,
                                             std::int64_t timestampMs);
    // A refused request: success false, `code` the HTTP status, no `result`.
    [[nodiscard]] static std::string Failure(int status, std::string_view message,
                                             std::int64_t timestampMs);
};

}  // namespace Reporting
