// The report query: counts by the server's local day and month, and the reply's shape.

#include "tests/report_server/ClientRecords.h"
#include "tests/report_server/ReportServerFixture.h"

namespace ReportServerTest {
namespace {

using Reporting::LocalCalendar;
using ReportQuery = ReportServerFixture;

// Another device has a report in the store, so the zeros show that its counts are not mixed in.
// The whole object is compared, so a member added to the reply must be added here too.
TEST_F(ReportQuery, UnknownDeviceHasZeroCountsAndNoPhoneType) {
    ASSERT_EQ(Post(ValidReport("dev-1").dump())->status, 200);
    const nlohmann::json summary = Summary("never-seen");
    EXPECT_EQ(summary, nlohmann::json::parse(R"({"deviceId":"never-seen","todayVideo":0,
        "monthVideo":0,"monthTotal":0.0,"phoneType":""})"));
}

TEST_F(ReportQuery, ReplyReadsIntoTheClientRecords) {
    for (const char* ecpm : {"10.25", "5.50"}) {
        nlohmann::ordered_json report = ValidReport();
        report["ecpm"] = ecpm;
        ASSERT_EQ(Post(report.dump())->status, 200);
    }
    const httplib::Result reply = Get("?deviceId=dev-1");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
    const DataResult result = ReadDataResult(reply->body);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.code, 200);
    EXPECT_EQ(result.timestamp, NowMs());
    ASSERT_TRUE(result.result);
    EXPECT_EQ(result.result->deviceId, "dev-1");
    EXPECT_EQ(result.result->todayVideo, 2.0f);
    EXPECT_EQ(result.result->monthVideo, 2.0f);
    // 10.25 + 5.50 = 15.75, which a float holds exactly, so no tolerance is needed.
    EXPECT_EQ(result.result->monthTotal, 15.75f);
    EXPECT_EQ(result.result->phoneType, "panther");
}

TEST_F(ReportQuery, DeviceIdIsMatchedExactly) {
    ASSERT_EQ(Post(ValidReport("Dev 1/ä").dump())->status, 200);
    // The ids are percent-encoded because Summary() puts them into the URL as they are: %20 is a
    // space, %2F a slash and %C3%A4 the UTF-8 bytes of ä. Another case or a mere beginning of the
    // id finds nothing, and %25 decodes to %, which SQL's LIKE would match with every id.
    EXPECT_EQ(Summary("Dev%201%2F%C3%A4").at("todayVideo"), 1);
    EXPECT_EQ(Summary("dev%201%2F%C3%A4").at("todayVideo"), 0);
    EXPECT_EQ(Summary("Dev%201").at("todayVideo"), 0);
    EXPECT_EQ(Summary("%25").at("todayVideo"), 0) << "no pattern matching on the id";
}

struct BadQueryCase {
    const char* name;
    const char* query;
};

class BadQuery : public ReportServerFixture, public ::testing::WithParamInterface<BadQueryCase> {};

TEST_P(BadQuery, IsRefusedWith400) {
    const httplib::Result reply = Get(GetParam().query);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 400);
    EXPECT_FALSE(ReadDataResult(reply->body).result);
}

// An id given twice is refused, rather than one of the two being picked.
INSTANTIATE_TEST_SUITE_P(Cases, BadQuery,
                         ::testing::Values(BadQueryCase{"NoQuery", ""},
                                           BadQueryCase{"EmptyId", "?deviceId="},
                                           BadQueryCase{"OtherName", "?device=dev-1"},
                                           BadQueryCase{"TwoIds", "?deviceId=a&deviceId=b"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reports received at `received`, then the counts asked at `asked`, both local times.
struct CalendarCase {
    const char* name;
    std::vector<LocalCalendar::TimePoint> received;
    LocalCalendar::TimePoint asked;
    // The counts expected at `asked`.
    int today;
    int month;
};

class CalendarCount : public ReportServerFixture,
                      public ::testing::WithParamInterface<CalendarCase> {};

TEST_P(CalendarCount, CountsTheReportsOfTheLocalDayAndMonthOfTheQuery) {
    for (const LocalCalendar::TimePoint at : GetParam().received) {
        // The clock is set before each report, as the server stamps the report with it on arrival.
        SetNow(at);
        ASSERT_EQ(Post(ValidReport().dump())->status, 200);
    }
    SetNow(GetParam().asked);
    const nlohmann::json summary = Summary("dev-1");
    EXPECT_EQ(summary.at("todayVideo"), GetParam().today);
    EXPECT_EQ(summary.at("monthVideo"), GetParam().month);
    // ValidReport() sends an ecpm of 12.34, so three reports give 37.02. The product may differ
    // from that in its last bits, which EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(summary.at("monthTotal").get<double>(), 12.34 * GetParam().month);
    EXPECT_EQ(summary.at("phoneType"), "panther") << "the phone type does not expire";
}

// Going through LocalCalendar::FromLocal() ties the cases to local time, not to one fixed time
// zone.
LocalCalendar::TimePoint At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return LocalCalendar::FromLocal(y, mo, d, h, mi, s);
}

// Midnight belongs to the new day and month: in YearEnd the report of 23:59:59 falls out and that
// of 00:00:00 counts, giving 1 and 1. YesterdayCountsForMonthOnly has one report on the 14th and
// two on the 15th, so 2 for the day and 3 for the month. The last case shows that the day also has
// an upper end: a report of the 16th, asked about on the 15th, counts 0 for the day but 1 for the
// month.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarCount,
    ::testing::Values(
        CalendarCase{"LastSecondOfMonthSameMoment",
                     {At(2024, 1, 31, 23, 59, 59)},
                     At(2024, 1, 31, 23, 59, 59),
                     1,
                     1},
        CalendarCase{
            "LastSecondOfMonthAskedNextMonth", {At(2024, 1, 31, 23, 59, 59)}, At(2024, 2, 1), 0, 0},
        CalendarCase{"FirstSecondOfMonthAskedOnLeapDay",
                     {At(2024, 2, 1)},
                     At(2024, 2, 29, 23, 59, 59),
                     0,
                     1},
        CalendarCase{"LeapDayAskedFirstOfMarch", {At(2024, 2, 29, 12)}, At(2024, 3, 1), 0, 0},
        CalendarCase{"YearEnd",
                     {At(2023, 12, 31, 23, 59, 59), At(2024, 1, 1)},
                     At(2024, 1, 1, 0, 0, 1),
                     1,
                     1},
        CalendarCase{"YesterdayCountsForMonthOnly",
                     {At(2024, 3, 14, 23, 59, 59), At(2024, 3, 15), At(2024, 3, 15, 8)},
                     At(2024, 3, 15, 23, 59, 59),
                     2,
                     3},
        CalendarCase{
            "FutureReportOfTomorrowNotCountedToday", {At(2024, 3, 16)}, At(2024, 3, 15, 12), 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The clock stands at 15 March 2024, so counting by the start time of 2019 would give 0.
TEST_F(ReportQuery, CountingUsesTheReceiveTimeNotTheReportedStartTime) {
    nlohmann::ordered_json report = ValidReport();
    report["startTime"] = "2019-07-01 10:00:00";
    ASSERT_EQ(Post(report.dump())->status, 200);
    EXPECT_EQ(Summary("dev-1").at("todayVideo"), 1);
}

}  // namespace
}  // namespace ReportServerTest
