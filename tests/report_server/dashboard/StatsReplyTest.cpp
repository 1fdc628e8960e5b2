// The JSON the dashboard page reads: figure names, prices, times, silent devices, odd text.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/report-server/LocalCalendar.h"
#include "app/report-server/dashboard/StatsReply.h"

namespace ReportServerTest {
namespace {

using Reporting::DashboardStats;
using Reporting::LocalCalendar;
using Reporting::StatsReply;

// Goes through the local calendar like the reply does, so the expected times hold in whatever time
// zone the tests run.
std::int64_t LocalMs(int hour, int minute, int second = 0) {
    return LocalCalendar::ToMilliseconds(
        LocalCalendar::FromLocal(2026, 12, 24, hour, minute, second));
}

// Filled by hand, with no store involved. The totals agree with the devices: 2 + 1 views on the
// last day and 2 + 2 over the range.
DashboardStats TwoDeviceStats() {
    DashboardStats stats;
    stats.range = {.first = {2026, 12, 23}, .last = {2026, 12, 24}};
    stats.dayViews = 3;
    stats.dayDevices = 2;
    // Has a third decimal so that rounding shows: the reply must say 250.26.
    stats.dayEcpm = 250.256;
    stats.rangeViews = 4;
    stats.rangeEcpm = 260.0;
    stats.hourlyViews.assign(24, 0);
    stats.hourlyViews[0] = 1;
    stats.hourlyViews[10] = 2;
    stats.dailyViews = {{{2026, 12, 23}, 1}, {{2026, 12, 24}, 3}};
    stats.platforms = {{"pangle", 3}, {"gdt", 1}};
    // The numbers in each row are the last day's views, the range's views, the range's price and
    // the time of the latest report.
    stats.devices = {
        {"dev-a", "Xiaomi", "Redmi 9", 2, 2, 12.5, LocalMs(10, 30)},
        {"dev-b", "Huawei", "P40", 1, 2, 1.005, LocalMs(9, 30)},
    };
    return stats;
}

// Parses the reply text back, so the tests compare values and do not depend on key order or
// spacing.
nlohmann::json Reply(const DashboardStats& stats, std::int64_t nowMs) {
    return nlohmann::json::parse(StatsReply::Stats(stats, nowMs));
}

TEST(DashboardStatsReply, CarriesTheFiguresUnderTheirPageNames) {
    const nlohmann::json reply = Reply(TwoDeviceStats(), LocalMs(10, 31));
    EXPECT_EQ(reply.at("success"), true);
    EXPECT_EQ(reply.at("code"), 200);
    EXPECT_EQ(reply.at("timestamp"), LocalMs(10, 31));
    const nlohmann::json& result = reply.at("result");
    // The page's names are fixed even when the range is not a month: monthViews carries
    // rangeViews, here 4, and todayViews carries dayViews, here 3.
    EXPECT_EQ(result.at("figures"), nlohmann::json::parse(R"({"todayViews":3,"monthViews":4,
        "devices":2,"todayEcpm":"250.26","monthEcpm":"260.00"})"));
    EXPECT_EQ(result.at("from"), "2026-12-23");
    EXPECT_EQ(result.at("to"), "2026-12-24");
    EXPECT_EQ(result.at("today"), "2026-12-24");
    EXPECT_EQ(result.at("now"), "2026-12-24 10:31:00");
    EXPECT_EQ(result.at("hourlyViews").size(), 24u);
    EXPECT_EQ(result.at("hourlyViews")[10], 2);
    EXPECT_EQ(result.at("dailyViews"), nlohmann::json::parse(R"([{"date":"2026-12-23","views":1},
        {"date":"2026-12-24","views":3}])"));
    EXPECT_EQ(result.at("platforms")[0], nlohmann::json::parse(R"({"appPlatform":"pangle",
        "views":3})"));
}

TEST(DashboardStatsReply, ListsDevicesInTheStoresOrderWithLocalTimes) {
    const nlohmann::json devices =
        Reply(TwoDeviceStats(), LocalMs(10, 31)).at("result").at("devices");
    ASSERT_EQ(devices.size(), 2u);
    // The milliseconds depend on the local time zone, so they are computed and joined into the
    // expected text, while the readable time can stand as a literal.
    EXPECT_EQ(devices[0],
              nlohmann::json::parse(R"({"deviceId":"dev-a","phoneBrand":"Xiaomi",
        "phoneType":"Redmi 9","todayViews":2,"rangeViews":2,"rangeEcpm":"12.50",
        "lastReport":"2026-12-24 10:30:00","lastReportMs":)" +
                                    std::to_string(LocalMs(10, 30)) + R"(,"stale":false})"));
    EXPECT_EQ(devices[1].at("deviceId"), "dev-b");
}

// A span of silence, counted from the device's last report to the moment of the request.
struct StaleCase {
    const char* name;
    std::int64_t sinceLastReportMs;
    bool stale;
};

class DashboardSilentDevice : public ::testing::TestWithParam<StaleCase> {};

// The limit itself is not yet stale. The first device last reported at 10:30, so at 11:30 exactly
// it is unmarked, and one millisecond later it is marked.
TEST_P(DashboardSilentDevice, IsMarkedOnlyAfterAWholeHour) {
    const std::int64_t now = LocalMs(10, 30) + GetParam().sinceLastReportMs;
    const nlohmann::json devices = Reply(TwoDeviceStats(), now).at("result").at("devices");
    EXPECT_EQ(devices[0].at("stale"), GetParam().stale);
}

INSTANTIATE_TEST_SUITE_P(Cases, DashboardSilentDevice,
                         ::testing::Values(StaleCase{"JustNow", 0, false},
                                           StaleCase{"ExactlyAnHour", 3'600'000, false},
                                           StaleCase{"AnHourAndAMillisecond", 3'600'001, true},
                                           StaleCase{"ADay", 86'400'000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DashboardStatsReply, PricesHaveTwoDecimals) {
    EXPECT_EQ(StatsReply::Price(0.0), "0.00");
    EXPECT_EQ(StatsReply::Price(250.256), "250.26");
    EXPECT_EQ(StatsReply::Price(0.5), "0.50");
    // An eighth is exact in binary, so this is a true tie between .12 and .13, and it goes to the
    // even digit. The large value also shows that no exponent or digit grouping appears.
    EXPECT_EQ(StatsReply::Price(123456789.125), "123456789.12");
}

TEST(DashboardStatsReply, InvalidTextOfADeviceIsReplacedNotThrown) {
    DashboardStats stats = TwoDeviceStats();
    // The bytes FF and FE cannot occur in valid UTF-8. The JSON library throws on such text by
    // default, and one bad device name would then cost the whole reply.
    stats.devices[0].deviceId = "dev-\xff\xfe";
    stats.devices[0].phoneBrand = "<script>alert(1)</script>";
    const nlohmann::json devices = Reply(stats, LocalMs(10, 31)).at("result").at("devices");
    // Each bad byte becomes one U+FFFD, written EF BF BD in UTF-8, and the valid part of the name
    // is kept.
    EXPECT_EQ(devices[0].at("deviceId"), "dev-\xEF\xBF\xBD\xEF\xBF\xBD");
    // Markup passes through unchanged: the reply does not escape HTML, so the page must insert
    // these values as text.
    EXPECT_EQ(devices[0].at("phoneBrand"), "<script>alert(1)</script>") << "the page sets text";
}

// The day and range figures are left at their defaults, which must come out as zeros and not be
// missing from the reply.
TEST(DashboardStatsReply, AnEmptyRangeHasEmptyListsAndZeroFigures) {
    DashboardStats stats;
    stats.range = {.first = {2026, 12, 24}, .last = {2026, 12, 24}};
    stats.hourlyViews.assign(24, 0);
    stats.dailyViews = {{{2026, 12, 24}, 0}};
    const nlohmann::json result = Reply(stats, LocalMs(12, 0)).at("result");
    EXPECT_EQ(result.at("figures").at("todayEcpm"), "0.00");
    EXPECT_TRUE(result.at("platforms").empty());
    // Checked apart from emptiness because a JSON null also counts as empty, and the page is to
    // get a list in either case.
    EXPECT_TRUE(result.at("devices").is_array());
    EXPECT_TRUE(result.at("devices").empty());
}

}  // namespace
}  // namespace ReportServerTest
