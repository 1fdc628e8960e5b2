/*
 * Instants are split into local calendar fields, and changed fields are turned back into instants,
 * by the C library. DayOf and MonthOf each take two midnights one calendar step apart, so no fixed
 * length of day or month is assumed.
 */
#include "app/report-server/LocalCalendar.h"

#include <ctime>

namespace Reporting {
namespace {

std::tm LocalParts(LocalCalendar::TimePoint instant) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

// The instant of local midnight starting the day `parts` names (day may be out of range:
// mktime carries it into the next month or year).
std::int64_t MidnightMs(std::tm parts) {
    parts.tm_hour = 0;
    parts.tm_min = 0;
    parts.tm_sec = 0;
    // -1 lets mktime work out whether daylight saving applies at that midnight. The flag copied
    // from the instant can differ on a changeover day and would shift the result by an hour.
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&parts)) * 1000;
}

}  // namespace

TimeSpan LocalCalendar::DayOf(TimePoint instant) {
    std::tm parts = LocalParts(instant);
    TimeSpan span;
    span.startMs = MidnightMs(parts);
    parts.tm_mday += 1;
    span.endMs = MidnightMs(parts);
    return span;
}

TimeSpan LocalCalendar::MonthOf(TimePoint instant) {
    std::tm parts = LocalParts(instant);
    // The day is set before the month advances: 31 January with only the month raised would mean
    // 31 February and carry into March.
    parts.tm_mday = 1;
    TimeSpan span;
    span.startMs = MidnightMs(parts);
    parts.tm_mon += 1;
    span.endMs = MidnightMs(parts);
    return span;
}

std::int64_t LocalCalendar::ToMilliseconds(TimePoint instant) noexcept {
    return std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch())
        .count();
}

LocalCalendar::TimePoint LocalCalendar::FromLocal(int year, int month, int day, int hour,
                                                  int minute, int second) {
    std::tm parts{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}

}  // namespace Reporting
