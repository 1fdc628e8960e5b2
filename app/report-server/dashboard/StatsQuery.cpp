/*
 * Turns the optional "from" and "to" texts into a checked range of local days, or into a message
 * that says why not. Parse settles the last day first, since the default first day depends on it,
 * and then checks order and length. Dates are compared and counted as calendar days without a
 * clock time, so changes to daylight saving time do not affect the count. The local time zone
 * matters only in DateOf, which callers use to supply today.
 */
#include "app/report-server/dashboard/StatsQuery.h"

#include <cstdio>
#include <ctime>

namespace Reporting {
namespace {

// Gives a serial day number that can be compared and subtracted across months and years. The date
// has to exist on the calendar, which ParseDate ensures for parsed dates.
std::chrono::sys_days DaysOf(const LocalDate& date) {
    return std::chrono::year_month_day{std::chrono::year{date.year},
                                       std::chrono::month{static_cast<unsigned>(date.month)},
                                       std::chrono::day{static_cast<unsigned>(date.day)}};
}

// The digits of text[start, start + count) as a number; nothing unless all are digits.
std::optional<int> Digits(std::string_view text, std::size_t start, std::size_t count) {
    int value = 0;
    for (std::size_t i = start; i < start + count; ++i) {
        // The index is not checked here; ParseDate has already fixed the length at 10. Signs and
        // spaces are refused, which keeps "+1" from passing as a day.
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The date named by one query value, or the refusal naming the parameter.
std::variant<LocalDate, std::string> DateParameter(const char* name, std::string_view text) {
    if (const std::optional<LocalDate> date = StatsQuery::ParseDate(text)) return *date;
    return std::string(name) + " must be a calendar date written YYYY-MM-DD";
}

}  // namespace

StatsQuery::Result StatsQuery::Parse(const std::optional<std::string_view>& from,
                                     const std::optional<std::string_view>& to, LocalDate today) {
    StatsRange range{.first = today, .last = today};
    if (to) {
        std::variant<LocalDate, std::string> last = DateParameter("to", *to);
        if (auto* error = std::get_if<std::string>(&last)) return std::move(*error);
        range.last = std::get<LocalDate>(last);
    }
    // Uses the final last day, not today: a lone to=2024-03-15 gives 2024-03-01 to 2024-03-15.
    range.first = {.year = range.last.year, .month = range.last.month, .day = 1};
    if (from) {
        std::variant<LocalDate, std::string> first = DateParameter("from", *from);
        if (auto* error = std::get_if<std::string>(&first)) return std::move(*error);
        range.first = std::get<LocalDate>(first);
    }
    // Must come before the length test, because a reversed range has a count of zero or less and
    // would pass it.
    if (DaysOf(range.first) > DaysOf(range.last)) return std::string("from is after to");
    // 2024-01-01 to 2024-12-31 counts 366 days and is accepted; one day more is refused.
    if (DayCount(range) > kMaxDays) {
        return "the range is longer than " + std::to_string(kMaxDays) + " days";
    }
    return range;
}

std::optional<LocalDate> StatsQuery::ParseDate(std::string_view text) {
    // The length test guards the fixed positions read here and below.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const std::optional<int> year = Digits(text, 0, 4);
    const std::optional<int> month = Digits(text, 5, 2);
    const std::optional<int> day = Digits(text, 8, 2);
    if (!year || !month || !day || *year < 1970) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year},
                                           std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    // Catches what the digit tests let through, such as month 13 or 2023-02-29.
    if (!date.ok()) return std::nullopt;
    return LocalDate{.year = *year, .month = *month, .day = *day};
}

std::string StatsQuery::DateText(const LocalDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

LocalDate StatsQuery::DateOf(TimePoint instant) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
    std::tm parts{};
    // The _r form fills the caller's own struct, so request threads do not share a result buffer.
    localtime_r(&seconds, &parts);
    // tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
    return {.year = parts.tm_year + 1900, .month = parts.tm_mon + 1, .day = parts.tm_mday};
}

int StatsQuery::DayCount(const StatsRange& range) {
    // The difference leaves out one end: March 1 to March 15 is 14 days apart but spans 15, and a
    // single day counts as 1.
    return static_cast<int>((DaysOf(range.last) - DaysOf(range.first)).count()) + 1;
}

}  // namespace Reporting
