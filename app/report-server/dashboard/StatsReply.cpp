/*
 * Builds the dashboard's JSON answer from statistics that are already computed. Stats fills the
 * result object with the help of the small builders above it, then wraps it in the reply envelope
 * and writes it as compact text. The single nowMs passed in gives today, now, the stale flags and
 * the timestamp, so one reply agrees with itself. ordered_json keeps keys in the order they are
 * assigned, so the order of the assignments is the order in the text.
 */
#include "app/report-server/dashboard/StatsReply.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "app/report-server/dashboard/StatsQuery.h"

namespace Reporting {
namespace {

using Json = nlohmann::ordered_json;

Json Figures(const DashboardStats& stats) {
    Json figures;
    figures["todayViews"] = stats.dayViews;
    figures["monthViews"] = stats.rangeViews;
    figures["devices"] = stats.dayDevices;
    figures["todayEcpm"] = StatsReply::Price(stats.dayEcpm);
    figures["monthEcpm"] = StatsReply::Price(stats.rangeEcpm);
    return figures;
}

Json Daily(const DashboardStats& stats) {
    // Starting from an array makes an empty list come out as [], where a default Json would come
    // out as null.
    Json days = Json::array();
    for (const DayViews& day : stats.dailyViews) {
        // Both inner pairs begin with a string, so the library reads the braces as an object and
        // not as nested arrays.
        days.push_back({{"date", StatsQuery::DateText(day.date)}, {"views", day.views}});
    }
    return days;
}

Json Platforms(const DashboardStats& stats) {
    Json platforms = Json::array();
    for (const PlatformViews& platform : stats.platforms) {
        platforms.push_back({{"appPlatform", platform.appPlatform}, {"views", platform.views}});
    }
    return platforms;
}

Json Device(const DeviceStats& device, std::int64_t nowMs) {
    Json row;
    row["deviceId"] = device.deviceId;
    row["phoneBrand"] = device.phoneBrand;
    row["phoneType"] = device.phoneType;
    row["todayViews"] = device.dayViews;
    row["rangeViews"] = device.rangeViews;
    row["rangeEcpm"] = StatsReply::Price(device.rangeEcpm);
    row["lastReport"] = StatsReply::LocalTime(device.lastReportMs);
    row["lastReportMs"] = device.lastReportMs;
    // The comparison is strict: a report exactly 3600000 ms old is not yet stale, one of 3600001
    // ms is. A report time later than nowMs gives a negative age and counts as fresh.
    row["stale"] = nowMs - device.lastReportMs > StatsReply::kStaleAfterMs;
    return row;
}

}  // namespace

std::string StatsReply::Stats(const DashboardStats& stats, std::int64_t nowMs) {
    Json result;
    result["from"] = StatsQuery::DateText(stats.range.first);
    result["to"] = StatsQuery::DateText(stats.range.last);
    result["today"] = StatsQuery::DateText(StatsQuery::DateOf(
        std::chrono::system_clock::time_point(std::chrono::milliseconds(nowMs))));
    result["now"] = StatsReply::LocalTime(nowMs);
    result["figures"] = Figures(stats);
    result["hourlyViews"] = stats.hourlyViews;
    result["dailyViews"] = Daily(stats);
    result["platforms"] = Platforms(stats);
    Json devices = Json::array();
    for (const DeviceStats& device : stats.devices)
        devices.push_back(Device(device, nowMs));
    result["devices"] = std::move(devices);

    Json reply;
    reply["success"] = true;
    reply["message"] = "";
    reply["code"] = 200;
    reply["result"] = std::move(result);
    reply["timestamp"] = nowMs;
    // Stored text is the devices' own: invalid UTF-8 is replaced, never thrown on.
    return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string StatsReply::Price(double ecpm) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", ecpm);
    return text;
}

std::string StatsReply::LocalTime(std::int64_t ms) {
    // Whole seconds are kept and the rest is dropped: 1999 ms becomes second 1.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

}  // namespace Reporting
