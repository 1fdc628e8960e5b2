#pragma once
// The range of local days a dashboard request asks for: "from" and "to" as YYYY-MM-DD.
//
// A missing "to" is today (the server's local calendar); a missing "from" is the first of the
// month of "to", so a bare request asks for this month so far. Both ends are included. A
// date that is not a real calendar day in that exact form, a reversed range or one longer
// than kMaxDays is refused with a message a person can act on.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/report-server/DashboardStats.h"

namespace Reporting {

class StatsQuery {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    // The longest range answered: a whole leap year.
    static constexpr int kMaxDays = 366;

    // The range, or the reason it is refused.
    using Result = std::variant<StatsRange, std::string>;

    // The range named by the query values (nullopt: the parameter was absent).
    [[nodiscard]] static Result Parse(const std::optional<std::string_view>& from,
                                      const std::optional<std::string_view>& to, LocalDate today);

    // A date written exactly as YYYY-MM-DD (year 1970..9999) that exists on the calendar.
    [[nodiscard]] static std::optional<LocalDate> ParseDate(std::string_view text);
    // The date as YYYY-MM-DD.
    [[nodiscard]] static std::string DateText(const LocalDate& date);
    // The local date (process time zone) of `instant`.
    [[nodiscard]] static LocalDate DateOf(TimePoint instant);
    // How many days `range` spans, both ends included.
    [[nodiscard]] static int DayCount(const StatsRange& range);
};

}  // namespace Reporting
