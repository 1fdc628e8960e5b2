// Accepted reports: what the add path answers, what is stored, and how it is counted.

#include <set>
#include <thread>
#include <vector>

#include "tests/report_server/ClientRecords.h"
#include "tests/report_server/ReportServerFixture.h"

namespace ReportServerTest {
namespace {

using ReportAccept = ReportServerFixture;

nlohmann::ordered_json WithEcpm(std::string ecpm, const std::string& device = "dev-1") {
    nlohmann::ordered_json report = ValidReport(device);
    report["ecpm"] = std::move(ecpm);
    return report;
}

TEST_F(ReportAccept, StoredReportIsAnsweredWithSuccessAndNoResult) {
    httplib::Result reply = Post(ValidReport().dump());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json");
    const DataResult result = ReadDataResult(reply->body);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.code, 200);
    // The server reads the fixture's clock, which stands still until SetNow() moves it, so the
    // times can be compared exactly.
    EXPECT_EQ(result.timestamp, NowMs());
    EXPECT_FALSE(result.result) << "the client would store a result found in this reply";
    EXPECT_EQ(RowCount(), 1);
}

// The four reports of dev-1 add up to 1.10 + 2.25 + 0.65 + 3.00 = 7.00, and the 99.99 of dev-2
// must stay out. The clock does not move in between, so all of them have the same receive time and
// the latest phone type has to follow from the order of arrival.
TEST_F(ReportAccept, ReportsAreCountedPerDeviceWithTheirEcpmSumAndLatestPhoneType) {
    for (const char* ecpm : {"1.10", "2.25", "0.65"})
        ASSERT_EQ(Post(WithEcpm(ecpm).dump())->status, 200);
    nlohmann::ordered_json last = WithEcpm("3.00");
    last["phoneType"] = "cheetah";
    ASSERT_EQ(Post(last.dump())->status, 200);
    ASSERT_EQ(Post(WithEcpm("99.99", "dev-2").dump())->status, 200);

    const nlohmann::json summary = Summary("dev-1");
    EXPECT_EQ(summary.at("deviceId"), "dev-1");
    EXPECT_EQ(summary.at("todayVideo"), 4);
    EXPECT_EQ(summary.at("monthVideo"), 4);
    EXPECT_DOUBLE_EQ(summary.at("monthTotal").get<double>(), 7.00);
    EXPECT_EQ(summary.at("phoneType"), "cheetah");
    EXPECT_EQ(Summary("dev-2").at("todayVideo"), 1);
}

struct EcpmCase {
    std::vector<std::string> ecpms;
    double expectedTotal;
};

class EcpmSum : public ReportServerFixture, public ::testing::WithParamInterface<EcpmCase> {};

TEST_P(EcpmSum, MonthTotalIsTheSumRoundedToTwoDecimals) {
    for (const std::string& ecpm : GetParam().ecpms) {
        ASSERT_EQ(Post(WithEcpm(ecpm).dump())->status, 200) << ecpm;
    }
    const nlohmann::json summary = Summary("dev-1");
    EXPECT_EQ(summary.at("monthVideo"), GetParam().ecpms.size());
    // Exactly the decimal value, not 0.30000000000000004.
    EXPECT_EQ(summary.at("monthTotal").dump(), nlohmann::json(GetParam().expectedTotal).dump());
}

// A comma is taken as the decimal point: 1,50 + 2.50 = 4.0. The pair of 0.005 shows that rounding
// comes after the sum: rounding each one up first would give 0.02 and cutting each off would give
// 0.00, where 0.01 is expected.
INSTANTIATE_TEST_SUITE_P(Cases, EcpmSum,
                         ::testing::Values(EcpmCase{{"12.34"}, 12.34},
                                           EcpmCase{{"0.10", "0.20"}, 0.3}, EcpmCase{{"7"}, 7.0},
                                           EcpmCase{{"1,50", "2.50"}, 4.0}, EcpmCase{{"0.00"}, 0.0},
                                           EcpmCase{{"0.005", "0.005"}, 0.01},
                                           EcpmCase{{"1000000.25", "0.75"}, 1000001.0}));

// Non-ASCII letters, quotes, a line break and an empty value must all come back unchanged.
TEST_F(ReportAccept, StoredRowHoldsEveryMemberExactlyAsSent) {
    nlohmann::ordered_json report = ValidReport("设备-Ω", "slot \"quoted\"");
    report["ip"] = "";
    report["userId"] = "line\nbreak";
    ASSERT_EQ(Post(report.dump())->status, 200);

    const auto rows = QueryRows(DbPath(),
                                "SELECT ecpm, status, deviceId, adId, userId, channel, sonChannel, "
                                "appName, appPlatform, adType, phoneBrand, phoneType, ip, "
                                "startTime, receivedMs FROM reports");
    ASSERT_EQ(rows.size(), 1u);
    std::size_t column = 0;
    // ordered_json keeps the order in which ValidReport() lists its members, and assigning to an
    // existing member does not move it. The SELECT must name its columns in that same order; after
    // the 14 members, `column` stands at receivedMs.
    for (const auto& [name, value] : report.items()) {
        EXPECT_EQ(rows[0][column++], value.get<std::string>()) << name;
    }
    EXPECT_EQ(rows[0][column], std::to_string(NowMs()));
}

// Eight threads send 40 reports each, and each report has its own adId, such as load-3-17. A lost
// report would lower both counts of the query below, while one stored twice would raise only the
// first.
TEST_F(ReportAccept, ConcurrentReportsAreEachStoredExactlyOnce) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 40;
    std::atomic<int> accepted{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            // With a client for each thread, requests overlap at the server instead of queueing in
            // one shared client.
            httplib::Client client = Client();
            httplib::Headers headers{{ReportServer::kTokenHeader, kToken}};
            for (int i = 0; i < kPerThread; ++i) {
                const std::string id = "load-" + std::to_string(t) + "-" + std::to_string(i);
                const auto reply = client.Post(ReportServer::kAddPath, headers,
                                               ValidReport("dev-c", id).dump(), "application/json");
                if (reply && reply->status == 200) ++accepted;
            }
        });
    }
    for (std::thread& sender : senders)
        sender.join();

    EXPECT_EQ(accepted, kThreads * kPerThread);
    const auto rows = QueryRows(DbPath(), "SELECT COUNT(*), COUNT(DISTINCT adId) FROM reports");
    // These are literals, so they must follow a change of kThreads or kPerThread.
    EXPECT_EQ(rows.at(0), (std::vector<std::string>{"320", "320"}));
    EXPECT_EQ(Summary("dev-c").at("todayVideo"), kThreads * kPerThread);
}

TEST_F(ReportAccept, ReportsSurviveARestartOfTheServer) {
    ASSERT_EQ(Post(ValidReport().dump())->status, 200);
    // StopServer() closes the store as well, so the second server has only what the database file
    // holds.
    StopServer();
    StartServer();
    ASSERT_EQ(Post(ValidReport().dump())->status, 200);
    EXPECT_EQ(Summary("dev-1").at("monthVideo"), 2);
}

TEST_F(ReportAccept, ReportThatCannotBeWrittenIsAnsweredAsFailedAndNotStoredLater) {
    StopServer();
    // Waiting only 200 ms for a lock, the server gives up well before the 2000 ms read time-out of
    // the test's client, so the test sees a reply and not a broken request.
    StartServer(16 * 1024, 200);
    // Another process holds the database's write lock for longer than the server waits.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, before anything is written.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const httplib::Result reply = Post(ValidReport().dump());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 503);
    const DataResult result = ReadDataResult(reply->body);
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.result);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // The lock is free by now, so a failed report kept for a later try could show up here. The
    // count must be 0 before the next report makes it 1.
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(Post(ValidReport().dump())->status, 200);
    EXPECT_EQ(RowCount(), 1);
}

TEST_F(ReportAccept, EachRequestIsLoggedOnceWithoutTheToken) {
    ASSERT_EQ(Post(ValidReport().dump())->status, 200);
    ASSERT_EQ(Post(ValidReport().dump(), std::string("wrong"))->status, 401);
    ASSERT_EQ(Get("?deviceId=dev-1")->status, 200);
    StopServer();  // every log line is written once its request is fully answered

    int requestLines = 0;
    for (const std::string& line : log_.Texts()) {
        EXPECT_EQ(line.find(kToken), std::string::npos) << line;
        if (line.starts_with("127.0.0.1 ")) ++requestLines;
    }
    // One line for each of the three requests, the refused one included.
    EXPECT_EQ(requestLines, 3);
    EXPECT_TRUE(log_.HasFragment("127.0.0.1 POST /jeecg-boot/ad/zhAd/add 200 "));
    EXPECT_TRUE(log_.HasFragment("127.0.0.1 POST /jeecg-boot/ad/zhAd/add 401 "));
    // The status follows the path directly, so the query string with the device id is not part of
    // the logged path.
    EXPECT_TRUE(log_.HasFragment("127.0.0.1 GET /jeecg-boot/ad/zhAd/report 200 "));
}

}  // namespace
}  // namespace ReportServerTest
