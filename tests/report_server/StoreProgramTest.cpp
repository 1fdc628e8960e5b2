// The real program over each store: reports acknowledged before a kill -9 are all there, once;
// with PostgreSQL, a database that goes away and comes back, and two programs sharing one.

#include <signal.h>

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "tests/report_server/ServerProcess.h"
#include "tests/report_server/StoreKinds.h"

namespace ReportServerTest {
namespace {

using namespace std::chrono_literals;

// The server runs as a child process on a port it reports itself, is driven over HTTP by Post and
// SummaryOf, and is then checked against the rows read straight from the database. What a client
// was told can so be compared with what was really stored. The kill test runs on both database
// kinds, the outage and sharing tests on PostgreSQL only. Each server writes its stderr to a
// numbered file, which FileText adds to the message of a failed check; a file that can't be opened
// reads as empty text.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The status of one report posted on a new connection; 0 when no answer came.
int Post(int port, const std::string& deviceId, const std::string& adId) {
    httplib::Client client("127.0.0.1", port);
    // Sends small packets at once instead of letting the system hold them back to join them.
    client.set_tcp_nodelay(true);
    client.set_connection_timeout(1s);
    client.set_read_timeout(15s);  // a batch whose connection broke may take 10 s to settle
    const httplib::Result reply =
        client.Post(ReportServer::kAddPath, {{ReportServer::kTokenHeader, kToken}},
                    ValidReport(deviceId, adId).dump(), "application/json");
    // 0 is no HTTP status, so callers can tell a server that is gone from one that refuses.
    return reply ? reply->status : 0;
}

// The reply body of a device's summary, without its timestamp; empty when not answered 200.
std::string SummaryOf(int port, const std::string& deviceId) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(15s);
    // The id goes into the URL as it is, so it must need no escaping, as with dev-3.
    const httplib::Result reply =
        client.Get(std::string(ReportServer::kReportPath) + "?deviceId=" + deviceId,
                   {{ReportServer::kTokenHeader, kToken}});
    if (!reply || reply->status != 200) return {};
    nlohmann::json body = nlohmann::json::parse(reply->body);
    // A JSON value never prints as empty text, so the empty return above is unmistakable. Keys
    // print in sorted order, so two replies can be compared as strings.
    return body.at("result").dump();
}

// Every adId in the database, in any order.
template <typename Kind>
std::vector<std::string> StoredAdIds(const Kind& kind) {
    // A list and not a set, so that an adId stored twice shows up twice.
    std::vector<std::string> ids;
    for (const auto& row : kind.Rows("SELECT adId FROM reports"))
        ids.push_back(row.at(0));
    return ids;
}

template <typename Kind>
class ProgramOnStore : public StoreTest<Kind> {
  protected:
    [[nodiscard]] std::filesystem::path Stderr(int n) const {
        return dir_.Path() / ("stderr-" + std::to_string(n) + ".txt");
    }
    TempDir dir_;
};
TYPED_TEST_SUITE(ProgramOnStore, StoreKindList, StoreKindNames);

// Every round starts a server on the same database and kills it under load, so later rounds also
// start on what a killed server left behind.
TYPED_TEST(ProgramOnStore, KillNineUnderLoadLosesNoAcknowledgedReportAndStoresNoneTwice) {
    constexpr int kRounds = 4;
    constexpr int kClients = 16;
    std::mutex ackedMutex;
    // Kept across the rounds: a report acknowledged in the first must still be there after the
    // last kill.
    std::set<std::string> acked;
    for (int round = 0; round < kRounds; ++round) {
        ServerProcess server({"--port", "0", "--db", this->kind_.Db()}, std::string(kToken),
                             this->Stderr(round));
        const std::optional<int> port = server.ListeningPort(20s);
        ASSERT_TRUE(port) << FileText(this->Stderr(round));
        std::atomic<int> ackedThisRound{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                for (int i = 0;; ++i) {
                    // Round, client and number, as in 2-7-31, make each adId unique. None is ever
                    // posted again, so a double in the table can't come from a client.
                    const std::string adId =
                        std::to_string(round) + "-" + std::to_string(c) + "-" + std::to_string(i);
                    const int status = Post(*port, "dev-" + std::to_string(c), adId);
                    if (status == 0) return;  // the server is gone
                    // A refused report is not counted as acknowledged, and the client goes on with
                    // a new one.
                    if (status != 200) continue;
                    std::lock_guard lock(ackedMutex);
                    acked.insert(adId);
                    ++ackedThisRound;
                }
            });
        }
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        // Waits for enough acknowledgements while the clients keep posting, so that the kill falls
        // into running work; the deadline keeps a stuck server from blocking the test.
        while (ackedThisRound < 150 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        // SIGKILL can't be caught, so the server gets no chance to finish or flush anything.
        server.Signal(SIGKILL);
        // The clients stop by themselves, since with the server dead their next Post returns 0.
        for (std::thread& client : clients)
            client.join();
        EXPECT_FALSE(server.Wait(10s)) << "the server was killed, it did not exit";
        EXPECT_GE(ackedThisRound, 150) << FileText(this->Stderr(round));
    }
    const std::vector<std::string> stored = StoredAdIds(this->kind_);
    const std::set<std::string> distinct(stored.begin(), stored.end());
    EXPECT_EQ(distinct.size(), stored.size()) << "a report was stored twice";
    // Only this direction is checked. A stored report without an acknowledgement is allowed, as
    // the kill may fall between storing and answering.
    std::size_t lost = 0;
    for (const std::string& adId : acked)
        lost += distinct.count(adId) == 0 ? 1 : 0;
    EXPECT_EQ(lost, 0u) << "of " << acked.size() << " acknowledged";
}

class PostgresProgram : public ::testing::Test {
  protected:
    [[nodiscard]] std::filesystem::path Stderr(int n) const {
        return dir_.Path() / ("stderr-" + std::to_string(n) + ".txt");
    }
    TempDir dir_;
};

TEST_F(PostgresProgram, ReportsAreRefusedWhileTheDatabaseIsDownAndServedWhenItIsBack) {
    PostgresServer database;  // its own, since it is stopped part-way
    ASSERT_TRUE(database.Running()) << database.Error();
    const std::string uri = database.CreateDatabase();
    ServerProcess server({"--port", "0", "--db", uri}, std::string(kToken), Stderr(0));
    const std::optional<int> port = server.ListeningPort(20s);
    ASSERT_TRUE(port) << FileText(Stderr(0));
    ASSERT_EQ(Post(*port, "dev-1", "before"), 200);

    ASSERT_TRUE(database.Stop());
    // The server must answer a clear 503 while it can't store, neither a false 200 nor silence.
    for (const char* adId : {"down-1", "down-2", "down-3"})
        EXPECT_EQ(Post(*port, "dev-1", adId), 503) << adId;
    EXPECT_EQ(SummaryOf(*port, "dev-1"), "") << "no counts are made up while it is down";

    ASSERT_TRUE(database.Start());
    int status = 0;
    // The server may need a moment to reach the database again, so it gets up to 50 tries, 100 ms
    // apart. Each has its own adId, and the loop ends with the first one accepted.
    for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
        status = Post(*port, "dev-1", "after-" + std::to_string(attempt));
        if (status != 200) std::this_thread::sleep_for(100ms);
    }
    ASSERT_EQ(status, 200) << FileText(Stderr(0));
    // The report from before the outage and the single one accepted after it.
    EXPECT_EQ(nlohmann::json::parse(SummaryOf(*port, "dev-1")).at("todayVideo"), 2);
    const auto rows = PostgresServer::Query(uri, "SELECT adId FROM reports ORDER BY id");
    // Exactly two rows also show that no refused report, down-1 for example, was stored later on.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at(0), "before");
    EXPECT_TRUE(rows[1].at(0).starts_with("after-"));
    EXPECT_EQ(FileText(Stderr(0)).find("postgres@"), std::string::npos)
        << "the log names the database by its parts, not by its URI";

    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(20s), 0) << FileText(Stderr(0));
}

TEST_F(PostgresProgram, TwoServersOnOneDatabaseStoreEveryReportOnceAndAnswerAlike) {
    constexpr int kReports = 400;
    constexpr int kDevices = 8;
    const std::string uri = PostgresServer::Shared().CreateDatabase();
    ASSERT_FALSE(uri.empty()) << PostgresServer::Shared().Error();
    // Started together: both create the schema if missing, one of them actually does.
    ServerProcess first({"--port", "0", "--db", uri}, std::string(kToken), Stderr(0));
    ServerProcess second({"--port", "0", "--db", uri}, std::string(kToken), Stderr(1));
    const std::optional<int> firstPort = first.ListeningPort(20s);
    const std::optional<int> secondPort = second.ListeningPort(20s);
    ASSERT_TRUE(firstPort) << FileText(Stderr(0));
    ASSERT_TRUE(secondPort) << FileText(Stderr(1));

    std::atomic<int> next{0};
    std::atomic<int> acked{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 16; ++c) {
        clients.emplace_back([&] {
            // The shared counter gives each number to one client only; a client stops when it
            // draws 400 or more.
            for (int k = next++; k < kReports; k = next++) {
                // Even numbers go to the first server, odd ones to the second. With eight devices
                // each device belongs to one server: reports 3, 11 and 19 of dev-3 all go to the
                // second, so the first can only count them by reading the shared database.
                const int port = k % 2 == 0 ? *firstPort : *secondPort;
                if (Post(port, "dev-" + std::to_string(k % kDevices), "ad-" + std::to_string(k)) ==
                    200)
                    ++acked;
            }
        });
    }
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(acked, kReports);
    const auto rows =
        PostgresServer::Query(uri, "SELECT COUNT(*), COUNT(DISTINCT adId) FROM reports");
    EXPECT_EQ(rows.at(0), (std::vector<std::string>{"400", "400"}));
    for (int d = 0; d < kDevices; ++d) {
        const std::string device = "dev-" + std::to_string(d);
        const std::string fromFirst = SummaryOf(*firstPort, device);
        // Without this, two failed requests would compare as equal empty texts.
        ASSERT_FALSE(fromFirst.empty()) << device;
        EXPECT_EQ(fromFirst, SummaryOf(*secondPort, device)) << device;
        // 400 reports over 8 devices make 50 each.
        EXPECT_EQ(nlohmann::json::parse(fromFirst).at("todayVideo"), kReports / kDevices);
    }
    // Both are told to stop before either is waited for, so they shut down side by side on the
    // shared database.
    first.Signal(SIGTERM);
    second.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(20s), 0) << FileText(Stderr(0));
    EXPECT_EQ(second.Wait(20s), 0) << FileText(Stderr(1));
}

}  // namespace
}  // namespace ReportServerTest
