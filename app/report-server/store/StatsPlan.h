#pragma once
// The dashboard's figures, planned once for every database: which instants each figure
// covers by the server's local calendar, and how the answers of the queries make up a
// DashboardStats. A store supplies the queries (StatsSource), one grouped query per figure,
// each bounded by receipt time so that it reads the receipt-time index.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/report-server/DashboardStats.h"
#include "app/report-server/LocalCalendar.h"

namespace Reporting {

// The reports received in [startMs, endMs) count for `label` (an hour 0..23 or a day index).
struct StatsBucket {
    int label = 0;
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
};

// Views, distinct devices and summed eCPM of the reports of a span.
struct SpanTotals {
    std::int64_t views = 0;
    std::int64_t devices = 0;
    double ecpm = 0.0;
};

// The queries behind the dashboard; each false when the database could not answer.
class StatsSource {
  public:
    virtual ~StatsSource() = default;
    [[nodiscard]] virtual bool Totals(const TimeSpan& span, SpanTotals& out) = 0;
    // (label, views) for every label with at least one view; labels may repeat in `buckets`.
    [[nodiscard]] virtual bool CountByBucket(std::span<const StatsBucket> buckets,
                                             std::vector<std::pair<int, std::int64_t>>& out) = 0;
    [[nodiscard]] virtual bool Platforms(const TimeSpan& span, std::vector<PlatformViews>& out) = 0;
    // Every device of `range`, its day views counted from `dayStartMs` (the range's last day).
    [[nodiscard]] virtual bool Devices(const TimeSpan& range, std::int64_t dayStartMs,
                                       std::vector<DeviceStats>& out) = 0;
};

class StatsPlan {
  public:
    // The plan of `range`; nothing (logged) when it is not a valid span of real dates of at
    // most `maxDays` days.
    [[nodiscard]] static std::optional<StatsPlan> For(const StatsRange& range, int maxDays);

    // Runs the queries on `source`; nothing as soon as one of them fails.
    [[nodiscard]] std::optional<DashboardStats> Run(StatsSource& source) const;

    [[nodiscard]] const TimeSpan& Range() const noexcept { return rangeSpan_; }
    [[nodiscard]] const TimeSpan& LastDay() const noexcept { return daySpan_; }
    [[nodiscard]] const std::vector<StatsBucket>& Hours() const noexcept { return hours_; }
    [[nodiscard]] const std::vector<StatsBucket>& Days() const noexcept { return days_; }

  private:
    StatsRange range_;
    TimeSpan rangeSpan_;
    TimeSpan daySpan_;
    std::vector<StatsBucket> hours_;
    std::vector<StatsBucket> days_;
    std::vector<LocalDate> dates_;
};

// An eCPM sum as shown: rounded to two decimals.
[[nodiscard]] double RoundCents(double value) noexcept;

}  // namespace Reporting
