// The dashboard's figures over HTTP, on each store: five reports over two days across
// midnight, from two devices, filled by two networks, asked for by range; and the requests
// that are refused.

#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <nlohmann/json.hpp>

#include "app/report-server/dashboard/DashboardRoutes.h"
#include "tests/report_server/StoreKinds.h"
#include "tests/report_server/dashboard/DashboardServer.h"

namespace ReportServerTest {
namespace {

using Reporting::DashboardRoutes;

// One report and the local moment at which it is posted. The price is text, as it is sent in the
// report's JSON.
struct FixtureReport {
    int day;  // of December 2026
    int hour, minute, second;
    const char* deviceId;
    const char* phoneType;
    const char* appPlatform;
    const char* ecpm;
};

// Two days across midnight, two devices, two networks; dev-a changes its phone type.
constexpr FixtureReport kReports[] = {
    {23, 23, 30, 0, "dev-a", "Redmi 9", "pangle", "10.00"},
    {23, 23, 59, 59, "dev-b", "P40", "gdt", "5.00"},
    {24, 0, 0, 0, "dev-a", "Redmi 9", "gdt", "2.50"},
    {24, 0, 30, 0, "dev-b", "P40", "pangle", "1.25"},
    {24, 10, 0, 0, "dev-a", "Redmi 9A", "pangle", "3.00"},
};

// A server with the dashboard's routes over a fresh store of `Kind`, its clock at
// 2026-12-24 11:00 local once the fixture's reports are in.
template <typename Kind>
class DashboardStatsEndpoint : public ::testing::Test {
  protected:
    // A fatal failure here, or in the Post helper it calls, keeps the test body from running, so
    // no test reads figures from a store that is only partly filled.
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        server_ = std::make_unique<DashboardServer>(kind_.Db(), kToken);
        ASSERT_TRUE(server_->Running());
        for (const FixtureReport& report : kReports)
            Post(report);
        // Each Post moves the clock, so the common "now" has to be set after the last one. At
        // 11:00 the report of 10:00 is exactly an hour old, which the stale check relies on.
        SetNow(24, 11, 0, 0);
    }

    // The server is stopped and its store closed while logging is still off; stderr logging is
    // then restored for the tests that follow.
    void TearDown() override {
        server_.reset();
        Engine::Log::SetStderrEnabled(true);
    }

    // Year and month are fixed to December 2026, so tests name only the day and the time.
    void SetNow(int day, int hour, int minute, int second) {
        server_->SetNow(2026, 12, day, hour, minute, second);
    }

    // Sets the clock before sending, because the body filled in here gets no time: the server's
    // clock decides the day and hour a report counts for. The remaining fields come from
    // ValidReport.
    void Post(const FixtureReport& report) {
        SetNow(report.day, report.hour, report.minute, report.second);
        nlohmann::ordered_json body = ValidReport(report.deviceId);
        body["phoneType"] = report.phoneType;
        body["appPlatform"] = report.appPlatform;
        body["ecpm"] = report.ecpm;
        ASSERT_TRUE(server_->Post(body));
    }

    [[nodiscard]] httplib::Client Client() const { return server_->Client(); }

    // Sends the fixture's token unless told otherwise. Passing nullopt leaves the header out
    // altogether, which is a different case from sending a wrong value.
    httplib::Result Stats(const std::string& query,
                          const std::optional<std::string>& token = std::string(kToken)) const {
        httplib::Headers headers;
        if (token) headers.emplace(ReportServer::kTokenHeader, *token);
        return Client().Get(std::string(DashboardRoutes::kStatsPath) + query, headers);
    }

    // Declared before the server so that it is destroyed after it; the server works on the
    // database this member names.
    Kind kind_;
    std::unique_ptr<DashboardServer> server_;
};

// Every TYPED_TEST below runs once for each store kind in the list. Inside them, members of the
// fixture need "this->" because the base class depends on the type parameter.
TYPED_TEST_SUITE(DashboardStatsEndpoint, StoreKindList, StoreKindNames);

// A query and the whole answer expected for it. Hours and days list only non-zero entries; the
// test takes whatever is absent as zero.
struct RangeCase {
    const char* query;
    const char* from;
    const char* to;
    const char* figures;                 // JSON
    std::map<int, int> hours;            // the non-zero hours of the last day
    std::size_t days;                    // entries of dailyViews
    std::map<std::string, int> perDay;   // non-zero days
    const char* platforms;               // JSON
    std::vector<const char*> deviceIds;  // most recent first
};

// In the figures, "today" means the last day of the range and "month" the whole range. For the
// empty query the last day gives 2.50 + 1.25 + 3.00 = 6.75, and the two reports of the 23rd add
// 15.00 to make 21.75. The hours belong to the last day too: two reports in hour 0 and one in hour
// 10. A range wholly in the future is valid and answers zeros for its 38 days, 7 in December and
// 31 in January.
const RangeCase kRangeCases[] = {
    {"",
     "2026-12-01",
     "2026-12-24",
     R"({"todayViews":3,"monthViews":5,"devices":2,"todayEcpm":"6.75","monthEcpm":"21.75"})",
     {{0, 2}, {10, 1}},
     24,
     {{"2026-12-23", 2}, {"2026-12-24", 3}},
     R"([{"appPlatform":"pangle","views":3},{"appPlatform":"gdt","views":2}])",
     {"dev-a", "dev-b"}},
    {"?from=2026-12-23&to=2026-12-23",
     "2026-12-23",
     "2026-12-23",
     R"({"todayViews":2,"monthViews":2,"devices":2,"todayEcpm":"15.00","monthEcpm":"15.00"})",
     {{23, 2}},
     1,
     {{"2026-12-23", 2}},
     R"([{"appPlatform":"gdt","views":1},{"appPlatform":"pangle","views":1}])",
     {"dev-b", "dev-a"}},
    {"?from=2026-12-24&to=2026-12-24",
     "2026-12-24",
     "2026-12-24",
     R"({"todayViews":3,"monthViews":3,"devices":2,"todayEcpm":"6.75","monthEcpm":"6.75"})",
     {{0, 2}, {10, 1}},
     1,
     {{"2026-12-24", 3}},
     R"([{"appPlatform":"pangle","views":2},{"appPlatform":"gdt","views":1}])",
     {"dev-a", "dev-b"}},
    {"?to=2026-12-23",
     "2026-12-01",
     "2026-12-23",
     R"({"todayViews":2,"monthViews":2,"devices":2,"todayEcpm":"15.00","monthEcpm":"15.00"})",
     {{23, 2}},
     23,
     {{"2026-12-23", 2}},
     R"([{"appPlatform":"gdt","views":1},{"appPlatform":"pangle","views":1}])",
     {"dev-b", "dev-a"}},
    {"?from=2025-12-25&to=2026-12-24",
     "2025-12-25",
     "2026-12-24",
     R"({"todayViews":3,"monthViews":5,"devices":2,"todayEcpm":"6.75","monthEcpm":"21.75"})",
     {{0, 2}, {10, 1}},
     365,
     {{"2026-12-23", 2}, {"2026-12-24", 3}},
     R"([{"appPlatform":"pangle","views":3},{"appPlatform":"gdt","views":2}])",
     {"dev-a", "dev-b"}},
    {"?from=2026-12-25&to=2027-01-31",
     "2026-12-25",
     "2027-01-31",
     R"({"todayViews":0,"monthViews":0,"devices":0,"todayEcpm":"0.00","monthEcpm":"0.00"})",
     {},
     38,
     {},
     "[]",
     {}},
};

// All ranges are asked of one server with its clock standing still, so "today" in the reply stays
// 2026-12-24 even where the range ends on another day.
TYPED_TEST(DashboardStatsEndpoint, AnswersEachRangeWithItsFigures) {
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(std::string("query \"") + c.query + "\"");
        const httplib::Result reply = this->Stats(c.query);
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200) << reply->body;
        // The figures change with every report, so no cache may keep the reply.
        EXPECT_EQ(reply->get_header_value("Cache-Control"), "no-store");
        const nlohmann::json result = nlohmann::json::parse(reply->body).at("result");
        EXPECT_EQ(result.at("from"), c.from);
        EXPECT_EQ(result.at("to"), c.to);
        EXPECT_EQ(result.at("today"), "2026-12-24");
        // Both sides are parsed JSON, so the order of keys does not matter, while an extra or
        // missing figure fails.
        EXPECT_EQ(result.at("figures"), nlohmann::json::parse(c.figures));
        // Fatal on purpose: the loop below indexes all 24 hours.
        ASSERT_EQ(result.at("hourlyViews").size(), 24u);
        for (int hour = 0; hour < 24; ++hour) {
            const auto expected = c.hours.find(hour);
            EXPECT_EQ(result.at("hourlyViews")[hour],
                      expected == c.hours.end() ? 0 : expected->second)
                << "hour " << hour;
        }
        // Quiet days must be present as zeros. The default range of 1 to 24 December has 24
        // entries although only two of its days have reports.
        ASSERT_EQ(result.at("dailyViews").size(), c.days);
        EXPECT_EQ(result.at("dailyViews").front().at("date"), c.from);
        EXPECT_EQ(result.at("dailyViews").back().at("date"), c.to);
        for (const nlohmann::json& day : result.at("dailyViews")) {
            const auto expected = c.perDay.find(day.at("date"));
            EXPECT_EQ(day.at("views"), expected == c.perDay.end() ? 0 : expected->second)
                << day.at("date");
        }
        // Arrays compare in order, so this also checks the ranking: more views come first, and on
        // the 23rd, with one view each, gdt stands before pangle.
        EXPECT_EQ(result.at("platforms"), nlohmann::json::parse(c.platforms));
        std::vector<std::string> ids;
        for (const nlohmann::json& device : result.at("devices"))
            ids.push_back(device.at("deviceId"));
        // The order is by latest report within the range. On the 23rd dev-b, at 23:59:59, precedes
        // dev-a, at 23:30; over both days dev-a leads with its report of 10:00.
        EXPECT_EQ(ids, std::vector<std::string>(c.deviceIds.begin(), c.deviceIds.end()));
    }
}

// Counts, prices and phone type all depend on the range: dev-a has three reports in December but a
// single one on the 23rd, sent before its phone type changed.
TYPED_TEST(DashboardStatsEndpoint, DescribesEachDeviceFromItsLatestReportInTheRange) {
    const auto devices = [this](const std::string& query) {
        const httplib::Result reply = this->Stats(query);
        EXPECT_TRUE(reply && reply->status == 200);
        // Without an answer the lambda yields an empty array, so the size assertion that follows
        // ends the test before any element is read.
        return reply ? nlohmann::json::parse(reply->body).at("result").at("devices")
                     : nlohmann::json::array();
    };
    const nlohmann::json month = devices("");
    ASSERT_EQ(month.size(), 2u);
    // The newest of the three dev-a reports supplies the phone type. The range price is the sum of
    // all three, 10.00 + 2.50 + 3.00 = 15.50.
    EXPECT_EQ(month[0].at("phoneType"), "Redmi 9A");
    EXPECT_EQ(month[0].at("todayViews"), 2);
    EXPECT_EQ(month[0].at("rangeViews"), 3);
    EXPECT_EQ(month[0].at("rangeEcpm"), "15.50");
    EXPECT_EQ(month[0].at("lastReport"), "2026-12-24 10:00:00");
    EXPECT_EQ(month[0].at("stale"), false) << "an hour ago exactly";
    EXPECT_EQ(month[1].at("todayViews"), 1);
    EXPECT_EQ(month[1].at("rangeViews"), 2);
    // The two dev-b reports fall on either side of midnight, 5.00 + 1.25, so only one of them
    // counts as today's.
    EXPECT_EQ(month[1].at("rangeEcpm"), "6.25");
    EXPECT_EQ(month[1].at("lastReport"), "2026-12-24 00:30:00");
    // The last report came at 00:30, ten and a half hours before the clock's 11:00.
    EXPECT_EQ(month[1].at("stale"), true);

    const nlohmann::json firstDay = devices("?from=2026-12-23&to=2026-12-23");
    ASSERT_EQ(firstDay.size(), 2u);
    EXPECT_EQ(firstDay[1].at("phoneType"), "Redmi 9") << "the later report is outside the range";
    EXPECT_EQ(firstDay[0].at("lastReport"), "2026-12-23 23:59:59");
}

// One second past midnight the default range ends on the 25th. The day's figures, its device count
// among them, fall to zero, while the five earlier reports still count for the month.
TYPED_TEST(DashboardStatsEndpoint, TodayFollowsTheServersClockAcrossMidnight) {
    this->SetNow(25, 0, 0, 1);
    const httplib::Result reply = this->Stats("");
    ASSERT_TRUE(reply);
    const nlohmann::json result = nlohmann::json::parse(reply->body).at("result");
    EXPECT_EQ(result.at("to"), "2026-12-25");
    EXPECT_EQ(result.at("figures").at("todayViews"), 0);
    EXPECT_EQ(result.at("figures").at("monthViews"), 5);
    EXPECT_EQ(result.at("figures").at("devices"), 0);
}

// A request that must be refused, and the status to expect; a token of nullopt sends no token
// header.
struct RefusalCase {
    const char* name;
    std::string query;
    std::optional<std::string> token;
    int status;
};

TYPED_TEST(DashboardStatsEndpoint, RefusesBadRangesAndWrongTokensWithoutFigures) {
    // A bad range answers 400 and a missing or wrong token 401. The 367-day case is one day over
    // the longest range allowed. An encoded NUL after a good date must not cut the text short and
    // let it pass. The wrong token has the right length, so a length check alone could not refuse
    // it. A token in the query does not count; only the header does.
    const RefusalCase cases[] = {
        {"impossible date", "?from=2026-02-30", kToken, 400},
        {"reversed", "?from=2026-12-24&to=2026-12-23", kToken, 400},
        {"367 days", "?from=2025-12-23&to=2026-12-24", kToken, 400},
        {"from twice", "?from=2026-12-01&from=2026-12-02", kToken, 400},
        {"bad escape", "?from=%zz", kToken, 400},
        {"NUL after the date", "?to=2026-12-24%00", kToken, 400},
        {"spelled out", "?from=yesterday", kToken, 400},
        {"no token", "", std::nullopt, 401},
        {"wrong token", "", std::string(kToken).substr(1) + "x", 401},
        {"token in the query", "?token=" + std::string(kToken), std::nullopt, 401},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const httplib::Result reply = this->Stats(c.query, c.token);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status) << reply->body;
        // A refusal is still JSON, with success false and no result member at all, so not even
        // empty figures are sent.
        const nlohmann::json body = nlohmann::json::parse(reply->body);
        EXPECT_EQ(body.at("success"), false);
        EXPECT_FALSE(body.contains("result"));
    }
}

// The page's routes do not depend on the store: one kind serves for them.
using DashboardPageRoutes = DashboardStatsEndpoint<SqliteStoreKind>;

// The httplib client does not follow redirects by default, so the 302 itself is what the test
// sees.
TEST_F(DashboardPageRoutes, TheRootRedirectsToThePage) {
    const httplib::Result reply = Client().Get("/");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 302);
    EXPECT_EQ(reply->get_header_value("Location"), "/dashboard");
}

// No token is sent here: the page is open to all and only its figures need the token. The policy
// is compared with the constant, so editing that constant needs no change here.
TEST_F(DashboardPageRoutes, ThePageIsServedWithoutATokenWithItsSafetyHeaders) {
    const httplib::Result reply = Client().Get("/dashboard");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(reply->get_header_value("Content-Security-Policy"),
              Reporting::DashboardAssets::kContentSecurityPolicy);
    EXPECT_EQ(reply->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(reply->get_header_value("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(reply->get_header_value("Cache-Control"), "no-cache");
    EXPECT_FALSE(reply->get_header_value("ETag").empty());
    // The span closes directly after its opening tag, so the page as served, without a token,
    // contains no number.
    EXPECT_NE(reply->body.find("data-figure=\"todayViews\"></span>"), std::string::npos)
        << "the page holds no figure of its own";
}

// Compares what arrives over HTTP with the assets in memory, so it covers the routes; the values
// themselves are checked in the asset tests.
TEST_F(DashboardPageRoutes, EveryFileIsServedWithItsTypeAndALongCache) {
    for (const Reporting::DashboardAsset& file : Reporting::DashboardAssets::Builtin().All()) {
        SCOPED_TRACE(file.path);
        // The address is built as the page builds its links: the path, then the tag without its
        // quotes.
        const httplib::Result reply = Client().Get(file.path + "?v=" + file.etag.substr(1, 16));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->get_header_value("Content-Type"), file.contentType);
        EXPECT_EQ(reply->get_header_value("Cache-Control"), file.cacheControl);
        EXPECT_EQ(reply->get_header_value("ETag"), file.etag);
        EXPECT_EQ(reply->body, file.body);
    }
    const httplib::Result missing = Client().Get("/dashboard/missing.js");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

// Covers the forms If-None-Match may take: a single tag, a weak one, a list and the star. The weak
// prefix is ignored in the comparison, and one match anywhere in a list is enough.
TEST_F(DashboardPageRoutes, AFileTheBrowserHoldsIsAnswered304) {
    const std::string etag = Reporting::DashboardAssets::Builtin().Find("/dashboard")->etag;
    const struct {
        std::string ifNoneMatch;
        int status;
    } cases[] = {
        {etag, 304},
        {"W/" + etag, 304},
        {"\"0000000000000000\", " + etag, 304},
        {"*", 304},
        {"\"0000000000000000\"", 200},
        {etag.substr(0, etag.size() - 1), 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ifNoneMatch);
        const httplib::Result reply =
            Client().Get("/dashboard", {{"If-None-Match", c.ifNoneMatch}});
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        // A 304 carries no body but still names the tag, so the browser can go on using its copy.
        EXPECT_EQ(reply->body.empty(), c.status == 304);
        EXPECT_EQ(reply->get_header_value("ETag"), etag);
    }
}

}  // namespace
}  // namespace ReportServerTest
