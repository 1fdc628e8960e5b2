/*
 * Turns a range of local dates into spans of instants, then turns query answers over those spans
 * into the dashboard's figures. For checks the range and works out the day, hour and whole-range
 * spans; Run passes them to a StatsSource, fills the gaps with zeros, rounds the sums and sorts
 * the lists. A bucket's label is the link between the two: an hour of the day, or an index into
 * dates_.
 */
#include "app/report-server/store/StatsPlan.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/log/Log.h"

namespace Reporting {
namespace {

constexpr std::int64_t kQuarterHourMs = 15 * 60 * 1000;

std::optional<std::chrono::sys_days> DaysOf(const LocalDate& date) {
    const std::chrono::year_month_day ymd{std::chrono::year{date.year},
                                          std::chrono::month{static_cast<unsigned>(date.month)},
                                          std::chrono::day{static_cast<unsigned>(date.day)}};
    // Dates that do not exist are refused here: 30 February gives nothing, while 29 February 2024
    // passes.
    if (date.year < 1970 || date.year > 9999 || !ymd.ok()) return std::nullopt;
    return std::chrono::sys_days{ymd};
}

LocalDate DateOf(std::chrono::sys_days days) {
    const std::chrono::year_month_day ymd{days};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// The local day of `date`, found through its noon (which every day has, whatever the
// daylight-saving rules), exactly as the device counts find "today".
TimeSpan LocalDayOf(const LocalDate& date) {
    return LocalCalendar::DayOf(LocalCalendar::FromLocal(date.year, date.month, date.day, 12));
}

int LocalHourAt(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts.tm_hour;
}

// The local hours of `day` as spans of instants. Offsets from UTC are whole quarter hours, so
// the local hour can only change on a quarter hour: a repeated hour (clocks going back) is
// one longer span, a skipped one has none.
std::vector<StatsBucket> HoursOf(const TimeSpan& day) {
    std::vector<StatsBucket> hours;
    std::int64_t start = day.startMs;
    while (start < day.endMs) {
        const int hour = LocalHourAt(start);
        // The next quarter hour strictly after `start`: 1,000,000 / 900,000 is 1, plus 1 is 2, so
        // 1,800,000. A start already on a boundary moves a full quarter on, so the loop always
        // advances.
        std::int64_t end = (start / kQuarterHourMs + 1) * kQuarterHourMs;
        while (end < day.endMs && LocalHourAt(end) == hour)
            end += kQuarterHourMs;
        // The spans meet end to end and stop with the day, so each instant of the day falls in
        // exactly one of them.
        end = std::min(end, day.endMs);
        hours.push_back({hour, start, end});
        start = end;
    }
    return hours;
}

// Newest report first; the device id settles equal times so that the order is fixed.
bool SortedDevicesFirst(const DeviceStats& a, const DeviceStats& b) {
    if (a.lastReportMs != b.lastReportMs) return a.lastReportMs > b.lastReportMs;
    return a.deviceId < b.deviceId;
}

bool SortedPlatformsFirst(const PlatformViews& a, const PlatformViews& b) {
    if (a.views != b.views) return a.views > b.views;
    return a.appPlatform < b.appPlatform;
}

}  // namespace

// Halves round away from zero. For example, 1.238 becomes 123.8, then 124, then 1.24.
double RoundCents(double value) noexcept {
    return std::round(value * 100.0) / 100.0;
}

std::optional<StatsPlan> StatsPlan::For(const StatsRange& range, int maxDays) {
    const std::optional<std::chrono::sys_days> first = DaysOf(range.first);
    const std::optional<std::chrono::sys_days> last = DaysOf(range.last);
    if (!first || !last) {
        Engine::Log::Error(
            "report store: no figures: a day of the range is not a date of "
            "1970..9999");
        return std::nullopt;
    }
    // Both ends count: the 1st to the 3rd is 2 + 1 = 3 days, and a single day is 1. A last day
    // before the first gives 0 or less and is refused.
    const auto count = (*last - *first).count() + 1;
    if (count < 1 || count > maxDays) {
        Engine::Log::Error("report store: no figures: the range must be 1.." +
                           std::to_string(maxDays) + " days, first to last");
        return std::nullopt;
    }
    StatsPlan plan;
    plan.range_ = range;
    for (std::chrono::sys_days day = *first; day <= *last; day += std::chrono::days{1}) {
        const LocalDate date = DateOf(day);
        const TimeSpan span = LocalDayOf(date);
        // The label is the size of dates_ before this date is added, so label i always refers to
        // dates_[i]. The push below must stay after this line.
        plan.days_.push_back({static_cast<int>(plan.dates_.size()), span.startMs, span.endMs});
        plan.dates_.push_back(date);
    }
    plan.daySpan_ = LocalDayOf(range.last);
    // Taken from the real ends of the first and last day, not from a count of 24-hour days, since
    // a clock change makes a day shorter or longer.
    plan.rangeSpan_ = {LocalDayOf(range.first).startMs, plan.daySpan_.endMs};
    plan.hours_ = HoursOf(plan.daySpan_);
    return plan;
}

std::optional<DashboardStats> StatsPlan::Run(StatsSource& source) const {
    DashboardStats stats;
    stats.range = range_;
    SpanTotals day;
    SpanTotals whole;
    std::vector<std::pair<int, std::int64_t>> hourly;
    std::vector<std::pair<int, std::int64_t>> daily;
    // The || chain stops at the first query that fails, and the partly filled stats are dropped.
    if (!source.Totals(daySpan_, day) || !source.Totals(rangeSpan_, whole) ||
        !source.CountByBucket(hours_, hourly) || !source.CountByBucket(days_, daily) ||
        !source.Platforms(rangeSpan_, stats.platforms) ||
        !source.Devices(rangeSpan_, daySpan_.startMs, stats.devices)) {
        return std::nullopt;
    }
    stats.dayViews = day.views;
    stats.dayDevices = day.devices;
    stats.dayEcpm = RoundCents(day.ecpm);
    stats.rangeViews = whole.views;
    stats.rangeEcpm = RoundCents(whole.ecpm);
    // Hours without views have no row in the answer, so all 24 start at 0. Views are added, not
    // assigned, because an hour can come back in more than one bucket.
    stats.hourlyViews.assign(24, 0);
    for (const auto& [hour, views] : hourly)
        if (hour >= 0 && hour < 24) stats.hourlyViews[static_cast<std::size_t>(hour)] += views;
    // Every date of the range gets an entry, in order, so a day without reports shows 0 and the
    // index below finds its date.
    for (const LocalDate& date : dates_)
        stats.dailyViews.push_back({date, 0});
    for (const auto& [index, views] : daily)
        if (index >= 0 && static_cast<std::size_t>(index) < dates_.size())
            stats.dailyViews[static_cast<std::size_t>(index)].views += views;
    // Ties are ordered here, byte by byte, so both databases answer the same order whatever
    // their collation.
    std::sort(stats.platforms.begin(), stats.platforms.end(), SortedPlatformsFirst);
    // Rounding is left until the database has summed the full values, so the errors of single
    // reports do not add up.
    for (DeviceStats& device : stats.devices)
        device.rangeEcpm = RoundCents(device.rangeEcpm);
    std::sort(stats.devices.begin(), stats.devices.end(), SortedDevicesFirst);
    return stats;
}

}  // namespace Reporting
