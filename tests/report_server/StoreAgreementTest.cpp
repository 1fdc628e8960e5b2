// Both databases answer the same figures for the same reports: a few hundred reports spread
// over three local days (midnight and a month end among them) from several devices and
// networks, stored in each, then every figure of several ranges compared.

#include <random>

#include "tests/report_server/StoreKinds.h"
#include "tests/services/ServiceTestSupport.h"

namespace ReportServerTest {
namespace {

using Reporting::DashboardStats;
using Reporting::LocalCalendar;
using Reporting::ReportStore;

// One generated stream of reports goes into an SQLite store and a PostgreSQL store, and what the
// two then answer is compared. The lists are compared by position, so both stores must agree on
// the order of days, platforms and devices as well as on the values. Each size is asserted before
// its loop, because the loop indexes both lists by the length of the first; such a failure leaves
// only this helper, and the test goes on with the next range.
void ExpectSameFigures(const DashboardStats& a, const DashboardStats& b) {
    EXPECT_EQ(a.dayViews, b.dayViews);
    EXPECT_EQ(a.dayDevices, b.dayDevices);
    EXPECT_DOUBLE_EQ(a.dayEcpm, b.dayEcpm);
    EXPECT_EQ(a.rangeViews, b.rangeViews);
    EXPECT_DOUBLE_EQ(a.rangeEcpm, b.rangeEcpm);
    EXPECT_EQ(a.hourlyViews, b.hourlyViews);
    ASSERT_EQ(a.dailyViews.size(), b.dailyViews.size());
    for (std::size_t i = 0; i < a.dailyViews.size(); ++i) {
        EXPECT_EQ(a.dailyViews[i].date, b.dailyViews[i].date);
        EXPECT_EQ(a.dailyViews[i].views, b.dailyViews[i].views);
    }
    ASSERT_EQ(a.platforms.size(), b.platforms.size());
    for (std::size_t i = 0; i < a.platforms.size(); ++i) {
        EXPECT_EQ(a.platforms[i].appPlatform, b.platforms[i].appPlatform);
        EXPECT_EQ(a.platforms[i].views, b.platforms[i].views);
    }
    ASSERT_EQ(a.devices.size(), b.devices.size());
    for (std::size_t i = 0; i < a.devices.size(); ++i) {
        SCOPED_TRACE(a.devices[i].deviceId);
        EXPECT_EQ(a.devices[i].deviceId, b.devices[i].deviceId);
        EXPECT_EQ(a.devices[i].phoneBrand, b.devices[i].phoneBrand);
        EXPECT_EQ(a.devices[i].phoneType, b.devices[i].phoneType);
        EXPECT_EQ(a.devices[i].dayViews, b.devices[i].dayViews);
        EXPECT_EQ(a.devices[i].rangeViews, b.devices[i].rangeViews);
        EXPECT_DOUBLE_EQ(a.devices[i].rangeEcpm, b.devices[i].rangeEcpm);
        EXPECT_EQ(a.devices[i].lastReportMs, b.devices[i].lastReportMs);
    }
}

TEST(StoreAgreement, SqliteAndPostgresAnswerTheSameFiguresForTheSameReports) {
    // Declared first, so the zone is in force before any local time is worked out and is put back
    // only after both stores are gone.
    ScopedTimeZone zone("Asia/Shanghai");
    SqliteStoreKind sqliteKind;
    PostgresStoreKind postgresKind;
    std::string error;
    std::unique_ptr<ReportStore> sqlite = ReportStore::Open({.path = sqliteKind.Db()}, error);
    ASSERT_TRUE(sqlite) << error;
    std::unique_ptr<ReportStore> postgres = ReportStore::Open({.path = postgresKind.Db()}, error);
    ASSERT_TRUE(postgres) << error;

    // From 2024-02-28 00:00 to 2024-03-01 24:00 local: the leap day and a month end inside.
    const auto start = LocalCalendar::FromLocal(2024, 2, 28);
    // A fixed seed, so a failure can be repeated with the same standard library.
    std::mt19937 random(20240229);
    // Both bounds are included: the largest offset, 259199, is 23:59:59 on 1 March.
    std::uniform_int_distribution<int> second(0, 3 * 24 * 3600 - 1);
    std::uniform_int_distribution<int> pick(0, 4);
    std::uniform_int_distribution<int> cents(0, 9999);
    const std::vector<std::string> platforms = {"pangle", "gdt", "ks", "baidu", "pangle"};
    for (int i = 0; i < 300; ++i) {
        Reporting::AdReport report;
        report.deviceId = "dev-" + std::to_string(pick(random));
        report.appPlatform = platforms[static_cast<std::size_t>(pick(random))];
        report.phoneBrand = "brand-" + std::to_string(pick(random));
        // Unique per report, so the phoneType in an answer tells which report the store took it
        // from.
        report.phoneType = "type-" + std::to_string(i);
        report.adId = std::to_string(i);
        const double ecpm = cents(random) / 100.0;
        // Whole seconds apart, so the latest report of a device is the same in both.
        const auto at = start + std::chrono::seconds(second(random)) + std::chrono::milliseconds(i);
        // The added i milliseconds keep all 300 instants distinct: reports 5 and 17 drawn for the
        // same second still lie 12 ms apart, so no device has two latest reports.
        ASSERT_TRUE(sqlite->Add(report, ecpm, at));
        ASSERT_TRUE(postgres->Add(report, ecpm, at));
    }
    // Single days, a month ending on the leap day, a span wider than the data, and one that starts
    // on the data's last day. The last two end on days without reports, so their day figures are
    // compared at zero.
    const std::vector<Reporting::StatsRange> ranges = {
        {{2024, 2, 28}, {2024, 2, 28}}, {{2024, 2, 29}, {2024, 2, 29}},
        {{2024, 3, 1}, {2024, 3, 1}},   {{2024, 2, 1}, {2024, 2, 29}},
        {{2024, 2, 27}, {2024, 3, 2}},  {{2024, 3, 1}, {2024, 3, 31}}};
    for (const Reporting::StatsRange& range : ranges) {
        SCOPED_TRACE(std::to_string(range.first.month) + "/" + std::to_string(range.first.day) +
                     ".." + std::to_string(range.last.month) + "/" +
                     std::to_string(range.last.day));
        const auto fromSqlite = sqlite->Stats(range);
        const auto fromPostgres = postgres->Stats(range);
        ASSERT_TRUE(fromSqlite);
        ASSERT_TRUE(fromPostgres);
        ExpectSameFigures(*fromSqlite, *fromPostgres);
        // Two empty answers would also agree; each range holds at least one day with reports, so
        // views must be there.
        EXPECT_GT(fromSqlite->rangeViews, 0);
    }
    for (int d = 0; d < 5; ++d) {
        const std::string device = "dev-" + std::to_string(d);
        // Reports from after 18:00 and from 1 March are already stored, so both must treat reports
        // later than the question alike.
        const auto now = LocalCalendar::FromLocal(2024, 2, 29, 18);
        const auto a = sqlite->Summarize(device, now);
        const auto b = postgres->Summarize(device, now);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->todayVideo, b->todayVideo) << device;
        EXPECT_EQ(a->monthVideo, b->monthVideo) << device;
        EXPECT_DOUBLE_EQ(a->monthTotal, b->monthTotal) << device;
        EXPECT_EQ(a->phoneType, b->phoneType) << device;
    }
}

}  // namespace
}  // namespace ReportServerTest
