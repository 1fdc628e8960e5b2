#pragma once
// What the server answers about one device: its report counts and eCPM sum.

#include <cstdint>
#include <string>

namespace Reporting {

struct DeviceSummary {
    std::string deviceId;
    // Reports received during the server's local day and month that contain the query time.
    std::int64_t todayVideo = 0;
    std::int64_t monthVideo = 0;
    // The sum of the month's eCPM values, rounded to two decimals.
    double monthTotal = 0.0;
    // The phoneType of the device's latest report; empty when it never reported.
    std::string phoneType;
};

}  // namespace Reporting
