#pragma once
// One ad-view report as the client sends it: fourteen text members, in wire order.
//
// The member names are the JSON member names of the report body and the column names
// of the reports table, so one table (kAdReportFields) drives parsing, binding and the schema.

#include <array>
#include <string>
#include <string_view>

namespace Reporting {

struct AdReport {
    std::string ecpm;
    std::string status;
    std::string deviceId;
    std::string adId;
    std::string userId;
    std::string channel;
    std::string sonChannel;
    std::string appName;
    std::string appPlatform;
    std::string adType;
    std::string phoneBrand;
    std::string phoneType;
    std::string ip;
    std::string startTime;
};

// A member's wire name and where it lives in AdReport.
struct AdReportField {
    std::string_view name;
    std::string AdReport::*member;
};

// Every member of a report, in wire order (ecpm first, startTime last).
inline constexpr std::array<AdReportField, 14> kAdReportFields{{
    {"ecpm", &AdReport::ecpm},
    {"status", &AdReport::status},
    {"deviceId", &AdReport::deviceId},
    {"adId", &AdReport::adId},
    {"userId", &AdReport::userId},
    {"channel", &AdReport::channel},
    {"sonChannel", &AdReport::sonChannel},
    {"appName", &AdReport::appName},
    {"appPlatform", &AdReport::appPlatform},
    {"adType", &AdReport::adType},
    {"phoneBrand", &AdReport::phoneBrand},
    {"phoneType", &AdReport::phoneType},
    {"ip", &AdReport::ip},
    {"startTime", &AdReport::startTime},
}};

}  // namespace Reporting
