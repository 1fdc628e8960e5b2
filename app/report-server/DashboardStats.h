#pragma once
// What the publisher's dashboard shows: the figures of a range of local days of receipt.
//
// Every figure counts reports by the server's local calendar of receipt (the process's time
// zone, as the device counts do), never by the device's own startTime. A range is a span of
// whole local days, both ends included; its last day is the dashboard's "day" (today, unless
// the person picked another range). With the default range (the first of this month to today)
// the range figures are this month's.

#include <cstdint>
#include <string>
#include <vector>

namespace Reporting {

// A local calendar date.
struct LocalDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31

    friend bool operator==(const LocalDate&, const LocalDate&) = default;
};

// The days asked for: from `first` to `last`, both included, first <= last.
struct StatsRange {
    LocalDate first;
    LocalDate last;
};

// Views on one local day of the range.
struct DayViews {
    LocalDate date;
    std::int64_t views = 0;
};

// Views filled by one ad network (the reports' appPlatform) over the range.
struct PlatformViews {
    std::string appPlatform;
    std::int64_t views = 0;
};

// One device that reported within the range.
struct DeviceStats {
    std::string deviceId;
    // From the device's latest report within the range.
    std::string phoneBrand;
    std::string phoneType;
    std::int64_t dayViews = 0;      // on the range's last day
    std::int64_t rangeViews = 0;    // over the whole range
    double rangeEcpm = 0.0;         // summed eCPM over the range
    std::int64_t lastReportMs = 0;  // receipt time of its latest report within the range
};

struct DashboardStats {
    StatsRange range;
    // The range's last day.
    std::int64_t dayViews = 0;
    std::int64_t dayDevices = 0;  // distinct devices that reported that day
    double dayEcpm = 0.0;         // summed eCPM of that day's reports
    // The whole range.
    std::int64_t rangeViews = 0;
    double rangeEcpm = 0.0;
    // Views in each local hour (0..23) of the range's last day; always 24 entries.
    std::vector<std::int64_t> hourlyViews;
    // One entry per day of the range, in order, days without a view included.
    std::vector<DayViews> dailyViews;
    // Over the range, most views first (ties by name).
    std::vector<PlatformViews> platforms;
    // Over the range, most recent report first.
    std::vector<DeviceStats> devices;
};

}  // namespace Reporting
