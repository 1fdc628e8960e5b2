#pragma once
// The JSON the dashboard page reads: the figures of a range in the server's reply shape
// {"success", "message", "code", "result", "timestamp"}.
//
// result:
//   from, to, today        the range asked for and the server's local date (YYYY-MM-DD)
//   now                    the server's local time, "yyyy-MM-dd HH:mm:ss"
//   figures                todayViews, monthViews, devices (counts), todayEcpm, monthEcpm
//                          (eCPM sums as text with two decimals); "today" is the range's last
//                          day and "month" the whole range
//   hourlyViews            24 counts, the hours of the range's last day
//   dailyViews             [{date, views}] for every day of the range
//   platforms              [{appPlatform, views}], most views first
//   devices                [{deviceId, phoneBrand, phoneType, todayViews, rangeViews,
//                            rangeEcpm, lastReport ("yyyy-MM-dd HH:mm:ss", local), lastReportMs,
//                            stale}], most recent first; stale: the last report in the range
//                          is more than kStaleAfterMs before the server's now

#include <cstdint>
#include <string>

#include "app/report-server/DashboardStats.h"

namespace Reporting {

class StatsReply {
  public:
    static constexpr std::int64_t kStaleAfterMs = 60 * 60 * 1000;

    [[nodiscard]] static std::string Stats(const DashboardStats& stats, std::int64_t nowMs);

    // A price as the operator panel shows it: fixed point, two decimals.
    [[nodiscard]] static std::string Price(double ecpm);
    // A receipt time as local "yyyy-MM-dd HH:mm:ss".
    [[nodiscard]] static std::string LocalTime(std::int64_t ms);
};

}  // namespace Reporting
