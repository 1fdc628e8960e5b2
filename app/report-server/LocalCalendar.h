#pragma once
// The server's local calendar: which instants make up "today" and "this month".
//
// Local means the process's time zone (TZ). Bounds are half-open [start, end) and are found
// with the C library's calendar arithmetic, so days of 23 or 25 hours at a daylight-saving
// change are whole days.

#include <chrono>
#include <cstdint>

namespace Reporting {

// A half-open span of instants, in milliseconds since the Unix epoch.
struct TimeSpan {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
};

class LocalCalendar {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    // The local day that contains `instant`.
    [[nodiscard]] static TimeSpan DayOf(TimePoint instant);
    // The local month that contains `instant`.
    [[nodiscard]] static TimeSpan MonthOf(TimePoint instant);
    // Milliseconds since the Unix epoch.
    [[nodiscard]] static std::int64_t ToMilliseconds(TimePoint instant) noexcept;
    // The instant of a local wall-clock time (month 1..12); tests and tools build dates with it.
    [[nodiscard]] static TimePoint FromLocal(int year, int month, int day, int hour = 0,
                                             int minute = 0, int second = 0);
};

}  // namespace Reporting
