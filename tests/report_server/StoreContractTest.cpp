// The contract every store keeps, run over each database: counts by the server's local
// calendar of receipt (midnight, month ends, daylight-saving days), the dashboard's figures on
// a small fixture, and what survives a reopening.

#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include "tests/report_server/StoreKinds.h"
#include "tests/services/ServiceTestSupport.h"

namespace ReportServerTest {
namespace {

using namespace std::chrono_literals;
using Reporting::AdReport;
using Reporting::DashboardStats;
using Reporting::LocalCalendar;
using Reporting::LocalDate;
using Reporting::ReportStore;
using Reporting::StatsRange;
using TimePoint = ReportStore::TimePoint;

// Each case here runs once per database kind, in the Europe/Berlin zone and on an empty database
// of its own. Reports are added at instants made by At or Utc, never at the current time, and then
// read back through Summarize, Stats or plain SQL. The expected figures stand in tables, which are
// built inside functions because At gives the right instant only while the fixture's zone is in
// force.
TimePoint At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return LocalCalendar::FromLocal(y, mo, d, h, mi, s);
}

// An instant given in UTC, for the hour that a local clock shows twice.
TimePoint Utc(std::chrono::year_month_day day, std::chrono::minutes sinceMidnight) {
    // On 27 October 2024 Berlin leaves UTC+2 for UTC+1 at 01:00 UTC, so 30 minutes and 90 minutes
    // past midnight UTC both read 02:30 there.
    return TimePoint(std::chrono::sys_days(day) + sinceMidnight);
}

// The default phoneType is the one that ExpectStats and the summary cases look for, so it can't be
// changed here alone.
AdReport Report(const std::string& deviceId, const std::string& appPlatform = "pangle",
                const std::string& phoneBrand = "Pixel 7",
                const std::string& phoneType = "panther") {
    AdReport report;
    // The sums expected below follow the number handed to Add, not this text: a report added with
    // 12.34 counts as 12.34.
    report.ecpm = "1.00";
    report.deviceId = deviceId;
    report.appPlatform = appPlatform;
    report.phoneBrand = phoneBrand;
    report.phoneType = phoneType;
    report.appName = "宝石消消乐";
    // A quote and a statement in the value: pasted into SQL text it would end the literal early,
    // so tests that keep this adId also show that Add passes values on as data.
    report.adId = "'); DROP TABLE reports; --";
    return report;
}

// The test framework makes a new fixture object for each test, and with it a new kind_ and
// database. The base is built first, so zone_ is set after kind_ exists but before the test body
// opens a store.
template <typename Kind>
class StoreContract : public StoreTest<Kind> {
  protected:
    // Every case runs in a zone with daylight saving, whatever the machine's own zone.
    ScopedTimeZone zone_{"Europe/Berlin"};
};
// StoreKindNames puts Sqlite or Postgres into the test names, where a bare index would stand
// otherwise.
TYPED_TEST_SUITE(StoreContract, StoreKindList, StoreKindNames);

// Reports received at `received`, then the counts asked at `asked`, both local times.
struct SummaryCase {
    // Also becomes part of the device id, so it must be unique in the table.
    const char* name;
    std::vector<TimePoint> received;
    TimePoint asked;
    int today;
    // Counts the whole calendar month of the question, including reports received later than the
    // question.
    int month;
};

TYPED_TEST(StoreContract, SummaryCountsTheLocalDayAndMonthOfTheQuery) {
    // The day's bounds decide, not the moment asked: in the long day the question comes at 22:30
    // UTC, which is 23:30 local, yet the report of 23:59:59 counts. That day has 25 hours, so a
    // day taken as midnight plus 24 hours would end at 23:00 local and miss it. A report of
    // tomorrow counts for the month but not for today.
    const std::vector<SummaryCase> cases = {
        {"LastSecondOfMonthSameMoment",
         {At(2024, 1, 31, 23, 59, 59)},
         At(2024, 1, 31, 23, 59, 59),
         1,
         1},
        {"LastSecondOfMonthAskedNextMonth", {At(2024, 1, 31, 23, 59, 59)}, At(2024, 2, 1), 0, 0},
        {"LeapDayAskedFirstOfMarch", {At(2024, 2, 29, 12)}, At(2024, 3, 1), 0, 0},
        {"YearEnd", {At(2023, 12, 31, 23, 59, 59), At(2024, 1, 1)}, At(2024, 1, 1, 0, 0, 1), 1, 1},
        {"AcrossMidnight",
         {At(2024, 3, 14, 23, 59, 59), At(2024, 3, 15), At(2024, 3, 15, 8)},
         At(2024, 3, 15, 23, 59, 59),
         2,
         3},
        {"TomorrowNotToday", {At(2024, 3, 16)}, At(2024, 3, 15, 12), 0, 1},
        {"LongDayOfClocksGoingBack",
         {At(2024, 10, 27, 0, 30), At(2024, 10, 27, 23, 59, 59)},
         Utc(2024y / 10 / 27, 60min * 22 + 30min),
         2,
         2},
        {"ShortDayOfClocksGoingForward",
         {At(2024, 3, 31, 1, 59, 59), At(2024, 3, 31, 3)},
         At(2024, 3, 31, 23, 59, 59),
         2,
         2},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass opens the same database again, so the reports of earlier cases are still in
        // it.
        std::unique_ptr<ReportStore> store = this->Open();
        ASSERT_TRUE(store);
        // A device per case keeps the counts apart, since several cases fall in the same month.
        const std::string device = std::string("dev-") + c.name;
        for (const TimePoint at : c.received)
            ASSERT_TRUE(store->Add(Report(device), 12.34, at));
        const std::optional<Reporting::DeviceSummary> summary = store->Summarize(device, c.asked);
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->deviceId, device);
        EXPECT_EQ(summary->todayVideo, c.today);
        EXPECT_EQ(summary->monthVideo, c.month);
        // The expected sum is formed in whole cents: three reports give 3702 cents, so 37.02, and
        // none give 0.
        EXPECT_DOUBLE_EQ(summary->monthTotal, std::round(1234.0 * c.month) / 100.0);
        EXPECT_EQ(summary->phoneType, "panther") << "the phone type does not expire";
    }
}

TYPED_TEST(StoreContract, SummaryOfAnUnknownDeviceIsZeroAndIdsMatchExactly) {
    std::unique_ptr<ReportStore> store = this->Open();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Add(Report("Dev 1/ä"), 1.0, At(2024, 3, 15, 12)));
    // Near misses of the stored id: other case, a prefix, an SQL wildcard and a trailing blank.
    // Each would match under a lookup that folds case, uses LIKE or ignores padding.
    for (const char* other : {"dev 1/ä", "Dev 1", "%", "Dev 1/ä "}) {
        const auto summary = store->Summarize(other, At(2024, 3, 15, 12));
        // An unknown device still gets an answer, with zeros and empty text; no value at all is
        // what a closed store returns.
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->todayVideo, 0) << other;
        EXPECT_EQ(summary->phoneType, "") << other;
    }
    EXPECT_EQ(store->Summarize("Dev 1/ä", At(2024, 3, 15, 12))->todayVideo, 1);
}

// Close is called while eight threads are still adding. Every Add has to return, or the joins
// below would hang, and its answer has to agree with what is in the table.
TYPED_TEST(StoreContract, CloseAnswersEveryQueuedReportAndStoresExactlyTheAcceptedOnes) {
    std::unique_ptr<ReportStore> store = this->Open();
    ASSERT_TRUE(store);
    std::atomic<int> stored{0};
    std::atomic<int> started{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                ++started;
                AdReport report = Report("dev-" + std::to_string(t));
                // A distinct adId for each attempt, such as 3-17, lets the query below tell a
                // report stored twice from two reports.
                report.adId = std::to_string(t) + "-" + std::to_string(i);
                // A refused Add doesn't end the loop, so the threads make 1600 attempts in all.
                if (store->Add(report, 1.0, At(2024, 3, 15, 12))) ++stored;
            }
        });
    }
    // started rises before each Add, and a thread has at most one Add open, so at 200 at least 192
    // have been answered and the rest may still be under way.
    while (started < 200)
        std::this_thread::yield();
    // Must come before the joins, or every report would be in before Close. The store object
    // itself has to outlive the threads, which use it by reference.
    store->Close();
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 1600) << "Close came only after every report";
    // Read past the store, from the database itself. The first count shows that accepted reports
    // are all there and refused ones are not; the second shows that none is there twice.
    EXPECT_EQ(
        this->kind_.Rows("SELECT COUNT(*), COUNT(DISTINCT adId) FROM reports").at(0),
        (std::vector<std::string>{std::to_string(stored.load()), std::to_string(stored.load())}));
}

TYPED_TEST(StoreContract, TextIsStoredVerbatim) {
    std::unique_ptr<ReportStore> store = this->Open();
    ASSERT_TRUE(store);
    // Quotes, a backslash, multi-byte characters, empty text, a long value, and the marks that SQL
    // parameters and format strings use.
    const std::vector<std::string> texts = {
        "'); DROP TABLE reports; --", "a\\b\"c", "宝石消消乐 ✓", "",
        std::string(2000, 'x'),       "$1 ?1 %s"};
    for (const std::string& text : texts) {
        AdReport report = Report(text.empty() ? "empty" : text, text, text, text);
        ASSERT_TRUE(store->Add(report, 0.0, At(2024, 3, 15, 12))) << text;
    }
    const auto stats = store->Stats({{2024, 3, 15}, {2024, 3, 15}});
    ASSERT_TRUE(stats);
    // Six different ids must stay six devices; two ids cut or changed to the same text would merge
    // here.
    ASSERT_EQ(stats->devices.size(), texts.size());
    for (const std::string& text : texts) {
        const auto summary = store->Summarize(text.empty() ? "empty" : text, At(2024, 3, 15, 13));
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->todayVideo, 1) << text;
        EXPECT_EQ(summary->phoneType, text);
    }
}

TYPED_TEST(StoreContract, ReportsSurviveClosingAndReopening) {
    std::unique_ptr<ReportStore> store = this->Open();
    ASSERT_TRUE(store);
    AdReport report = Report("dev-1", "pangle", "小米", "Redmi K70");
    ASSERT_TRUE(store->Add(report, 0.5, At(2024, 3, 15, 12)));
    store->Close();
    // A closed store refuses instead of failing loudly: Add gives false, the two queries give no
    // value.
    EXPECT_FALSE(store->Add(report, 0.5, At(2024, 3, 15, 12))) << "refused after Close";
    EXPECT_FALSE(store->Summarize("dev-1", At(2024, 3, 15, 12)));
    EXPECT_FALSE(store->Stats({{2024, 3, 15}, {2024, 3, 15}}));
    // The new store is opened before the assignment destroys the old one, which is why the old one
    // was closed first.
    store = this->Open();
    ASSERT_TRUE(store);
    const auto summary = store->Summarize("dev-1", At(2024, 3, 15, 13));
    ASSERT_TRUE(summary);
    // One and not two: the Add refused after Close left no row behind.
    EXPECT_EQ(summary->todayVideo, 1);
    EXPECT_EQ(summary->phoneType, "Redmi K70");
    const auto stats = store->Stats({{2024, 3, 15}, {2024, 3, 15}});
    ASSERT_TRUE(stats);
    ASSERT_EQ(stats->devices.size(), 1u);
    EXPECT_EQ(stats->devices[0].phoneBrand, "小米");
}

// The dashboard's fixture: two days across midnight, two devices, two networks, and a report
// on either side of them that no range below includes unless it asks.
struct Received {
    TimePoint at;
    const char* device;
    const char* platform;
    const char* brand;
    double ecpm;
};

// dev-a changes its brand from Pixel 6 to 7 to 8, so the brand in an answer shows which report was
// taken as the latest one of the range.
std::vector<Received> StatsFixture() {
    return {
        {At(2024, 3, 13, 23, 59, 59), "dev-a", "pangle", "Pixel 6", 7.00},
        {At(2024, 3, 14, 8), "dev-b", "gdt", "HUAWEI", 4.00},
        {At(2024, 3, 14, 23, 59, 59), "dev-a", "pangle", "Pixel 7", 1.10},
        {At(2024, 3, 15), "dev-a", "pangle", "Pixel 7", 2.20},
        {At(2024, 3, 15, 9, 15), "dev-a", "pangle", "Pixel 8", 3.30},
        {At(2024, 3, 15, 23, 59, 59), "dev-b", "gdt", "HUAWEI", 0.40},
        {At(2024, 3, 16), "dev-b", "gdt", "HUAWEI", 9.00},
    };
}

// What one device shows: id, brand, day views, range views, summed eCPM, last report.
struct DeviceRow {
    std::string deviceId;
    std::string phoneBrand;
    std::int64_t dayViews;
    std::int64_t rangeViews;
    double rangeEcpm;
    TimePoint last;
};

// The day figures and the hours belong to the last day of the range, the range figures to all of
// it: for 14 to 15 March that is 3 views on the day and 5 in the range.
struct StatsCase {
    const char* name;
    StatsRange range;
    std::int64_t dayViews;
    std::int64_t dayDevices;
    double dayEcpm;
    std::int64_t rangeViews;
    double rangeEcpm;
    std::map<int, std::int64_t> hours;  // hours with views; every other hour 0
    // One entry per day of the range, oldest first, with zeros for days without views.
    std::vector<std::int64_t> daily;
    // Most views first; equal counts go by name, so gdt comes before pangle on 14 March.
    std::vector<std::pair<std::string, std::int64_t>> platforms;
    // In each case the device with the latest report stands first, even when the other has more
    // views.
    std::vector<DeviceRow> devices;
};

void ExpectStats(const DashboardStats& stats, const StatsCase& c) {
    EXPECT_EQ(stats.range.first, c.range.first);
    EXPECT_EQ(stats.range.last, c.range.last);
    EXPECT_EQ(stats.dayViews, c.dayViews);
    EXPECT_EQ(stats.dayDevices, c.dayDevices);
    EXPECT_DOUBLE_EQ(stats.dayEcpm, c.dayEcpm);
    EXPECT_EQ(stats.rangeViews, c.rangeViews);
    EXPECT_DOUBLE_EQ(stats.rangeEcpm, c.rangeEcpm);
    // Spreads the few hours named in the case over all 24, so a view counted in a wrong hour fails
    // too.
    std::vector<std::int64_t> hours(24, 0);
    for (const auto& [hour, views] : c.hours)
        hours[static_cast<std::size_t>(hour)] = views;
    EXPECT_EQ(stats.hourlyViews, hours);
    // Guards the indexing below and the call to back(), which needs at least one day; every case
    // has one.
    ASSERT_EQ(stats.dailyViews.size(), c.daily.size());
    for (std::size_t i = 0; i < c.daily.size(); ++i) {
        EXPECT_EQ(stats.dailyViews[i].views, c.daily[i]) << "day " << i;
    }
    EXPECT_EQ(stats.dailyViews.back().date, c.range.last);
    std::vector<std::pair<std::string, std::int64_t>> platforms;
    for (const auto& p : stats.platforms)
        platforms.emplace_back(p.appPlatform, p.views);
    EXPECT_EQ(platforms, c.platforms);
    ASSERT_EQ(stats.devices.size(), c.devices.size());
    for (std::size_t i = 0; i < c.devices.size(); ++i) {
        const Reporting::DeviceStats& got = stats.devices[i];
        const DeviceRow& want = c.devices[i];
        SCOPED_TRACE(want.deviceId);
        EXPECT_EQ(got.deviceId, want.deviceId);
        EXPECT_EQ(got.phoneBrand, want.phoneBrand);
        EXPECT_EQ(got.phoneType, "panther");
        EXPECT_EQ(got.dayViews, want.dayViews);
        EXPECT_EQ(got.rangeViews, want.rangeViews);
        EXPECT_DOUBLE_EQ(got.rangeEcpm, want.rangeEcpm);
        EXPECT_EQ(got.lastReportMs, LocalCalendar::ToMilliseconds(want.last));
    }
}

TYPED_TEST(StoreContract, StatsOfTheFixtureByRange) {
    std::unique_ptr<ReportStore> store = this->Open();
    ASSERT_TRUE(store);
    for (const Received& r : StatsFixture())
        ASSERT_TRUE(store->Add(Report(r.device, r.platform, r.brand), r.ecpm, r.at));
    // The sums can be followed from the fixture: 2.20 + 3.30 + 0.40 is 5.90 for 15 March, the 14th
    // adds 4.00 and 1.10 for 11.00, and the 13th adds 7.00 for 18.00. The 9.00 of 16 March lies
    // outside every range. A range without reports is answered with zeros and empty lists, not
    // refused.
    const std::vector<StatsCase> cases = {
        {"SecondDay",
         {{2024, 3, 15}, {2024, 3, 15}},
         3,
         2,
         5.9,
         3,
         5.9,
         {{0, 1}, {9, 1}, {23, 1}},
         {3},
         {{"pangle", 2}, {"gdt", 1}},
         {{"dev-b", "HUAWEI", 1, 1, 0.4, At(2024, 3, 15, 23, 59, 59)},
          {"dev-a", "Pixel 8", 2, 2, 5.5, At(2024, 3, 15, 9, 15)}}},
        {"BothDays",
         {{2024, 3, 14}, {2024, 3, 15}},
         3,
         2,
         5.9,
         5,
         11.0,
         {{0, 1}, {9, 1}, {23, 1}},
         {2, 3},
         {{"pangle", 3}, {"gdt", 2}},
         {{"dev-b", "HUAWEI", 1, 2, 4.4, At(2024, 3, 15, 23, 59, 59)},
          {"dev-a", "Pixel 8", 2, 3, 6.6, At(2024, 3, 15, 9, 15)}}},
        {"FirstDayTiesByName",
         {{2024, 3, 14}, {2024, 3, 14}},
         2,
         2,
         5.1,
         2,
         5.1,
         {{8, 1}, {23, 1}},
         {2},
         {{"gdt", 1}, {"pangle", 1}},
         {{"dev-a", "Pixel 7", 1, 1, 1.1, At(2024, 3, 14, 23, 59, 59)},
          {"dev-b", "HUAWEI", 1, 1, 4.0, At(2024, 3, 14, 8)}}},
        {"DaysWithoutViews",
         {{2024, 3, 10}, {2024, 3, 12}},
         0,
         0,
         0.0,
         0,
         0.0,
         {},
         {0, 0, 0},
         {},
         {}},
        {"WholeMonthEndingOnTheSecondDay",
         {{2024, 3, 1}, {2024, 3, 15}},
         3,
         2,
         5.9,
         6,
         18.0,
         {{0, 1}, {9, 1}, {23, 1}},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3},
         {{"pangle", 4}, {"gdt", 2}},
         {{"dev-b", "HUAWEI", 1, 2, 4.4, At(2024, 3, 15, 23, 59, 59)},
          {"dev-a", "Pixel 8", 2, 4, 13.6, At(2024, 3, 15, 9, 15)}}},
    };
    for (const StatsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DashboardStats> stats = store->Stats(c.range);
        ASSERT_TRUE(stats);
        ExpectStats(*stats, c);
    }
}

TYPED_TEST(StoreContract, StatsHoursFollowTheLocalClockOnDaylightSavingDays) {
    std::unique_ptr<ReportStore> store = this->Open();
    ASSERT_TRUE(store);
    // 02:30 twice as the clocks go back (CEST, then CET), and the last second of the 25-hour day.
    for (const TimePoint at :
         {Utc(2024y / 10 / 27, 30min), Utc(2024y / 10 / 27, 90min), At(2024, 10, 27, 23, 59, 59)})
        ASSERT_TRUE(store->Add(Report("dev-1"), 1.0, at));
    // 01:59:59 and 03:00 as they go forward: the hour 2 does not exist that day.
    for (const TimePoint at : {At(2024, 3, 31, 1, 59, 59), At(2024, 3, 31, 3)})
        ASSERT_TRUE(store->Add(Report("dev-1"), 1.0, at));

    const auto back = store->Stats({{2024, 10, 27}, {2024, 10, 27}});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->dayViews, 3);
    // Both passes through 02:30 land in the one slot for hour 2, so the 25-hour day still fits 24
    // slots.
    EXPECT_EQ(back->hourlyViews[2], 2);
    EXPECT_EQ(back->hourlyViews[23], 1);
    const auto forward = store->Stats({{2024, 3, 31}, {2024, 3, 31}});
    ASSERT_TRUE(forward);
    // The 23-hour day keeps 24 slots as well; the skipped hour stays in place with 0, so later
    // hours don't move up.
    ASSERT_EQ(forward->hourlyViews.size(), 24u);
    EXPECT_EQ(forward->hourlyViews[1], 1);
    EXPECT_EQ(forward->hourlyViews[2], 0);
    EXPECT_EQ(forward->hourlyViews[3], 1);
    const auto month = store->Stats({{2024, 3, 30}, {2024, 4, 1}});
    ASSERT_TRUE(month);
    EXPECT_EQ(month->rangeViews, 2);
    // Index 1 is 31 March, the second day of the range; the short day must not push its views into
    // a neighbour.
    EXPECT_EQ(month->dailyViews[1].views, 2);
}

TYPED_TEST(StoreContract, StatsRefusesRangesThatAreNotSpansOfDays) {
    std::unique_ptr<ReportStore> store = this->Open();
    ASSERT_TRUE(store);
    // Each range breaks one rule, and Stats must give no value for it instead of zeros, which
    // would look like days without views.
    const std::vector<std::pair<const char*, StatsRange>> cases = {
        {"LastBeforeFirst", {{2024, 3, 15}, {2024, 3, 14}}},
        {"NoSuchMonth", {{2024, 13, 1}, {2024, 13, 2}}},
        {"NoLeapDay", {{2023, 2, 29}, {2023, 3, 1}}},
        {"DayZero", {{2024, 3, 0}, {2024, 3, 1}}},
        {"BeforeTheEpoch", {{1969, 12, 31}, {1970, 1, 1}}},
        {"LongerThanTenYears", {{2000, 1, 1}, {2024, 1, 1}}},
    };
    for (const auto& [name, range] : cases)
        EXPECT_FALSE(store->Stats(range)) << name;
    // The other side of the length check: 366 days in a leap year are still accepted.
    EXPECT_TRUE(store->Stats({{2024, 1, 1}, {2024, 12, 31}})) << "a year is answered";
}

}  // namespace
}  // namespace ReportServerTest
