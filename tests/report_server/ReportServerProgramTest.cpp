// The real program: started on a free port, stopped by a signal, leaving an intact database.

#include <signal.h>

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "tests/report_server/ReportServerFixture.h"
#include "tests/report_server/ServerProcess.h"

namespace ReportServerTest {
namespace {

using namespace std::chrono_literals;

class ReportServerProgram : public ::testing::Test {
  protected:
    std::filesystem::path Db() const { return dir_.Path() / "reports.db"; }
    std::filesystem::path Stderr() const { return dir_.Path() / "stderr.txt"; }
    std::string StderrText() const {
        std::ifstream in(Stderr());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path TokenFile() const {
        const std::filesystem::path path = dir_.Path() / "token";
        std::ofstream(path) << kToken << "\n";
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return path;
    }
    std::vector<std::string> Args() const { return {"--port", "0", "--db", Db().string()}; }

    static httplib::Result Post(int port, const std::string& adId) {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(500ms);
        client.set_read_timeout(2s);
        return client.Post(ReportServer::kAddPath, {{ReportServer::kTokenHeader, kToken}},
                           ValidReport("dev-1", adId).dump(), "application/json");
    }

    // The database is whole, its WAL folded back in, and holds `rows` distinct reports.
    void ExpectIntactWith(int rows) const {
        EXPECT_EQ(QueryRows(Db(), "PRAGMA integrity_check").at(0).at(0), "ok");
        const auto counts = QueryRows(Db(), "SELECT COUNT(*), COUNT(DISTINCT adId) FROM reports");
        EXPECT_EQ(counts.at(0),
                  (std::vector<std::string>{std::to_string(rows), std::to_string(rows)}));
        std::error_code ec;
        const auto walSize = std::filesystem::file_size(Db().string() + "-wal", ec);
        EXPECT_TRUE(ec || walSize == 0) << "a WAL of " << walSize << " bytes was left behind";
    }

    TempDir dir_;
};

TEST_F(ReportServerProgram, StopsCleanlyOnSigtermWithEveryAcceptedReportStored) {
    std::vector<std::string> args = Args();
    args.insert(args.end(), {"--token-file", TokenFile().string()});
    ServerProcess server(args, std::nullopt, Stderr());
    const std::optional<int> port = server.ListeningPort(10s);
    ASSERT_TRUE(port) << StderrText();
    for (int i = 0; i < 20; ++i) {
        const httplib::Result reply = Post(*port, "ad-" + std::to_string(i));
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200);
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(10s), 0) << StderrText();
    ExpectIntactWith(20);
    EXPECT_EQ(StderrText().find(kToken), std::string::npos) << "the token was written to the log";
    EXPECT_NE(StderrText().find("POST /jeecg-boot/ad/zhAd/add 200"), std::string::npos);
}

TEST_F(ReportServerProgram, SigintDuringLoadLosesNoAcceptedReport) {
    ServerProcess server(Args(), std::string(kToken), Stderr());
    const std::optional<int> port = server.ListeningPort(10s);
    ASSERT_TRUE(port) << StderrText();
    std::atomic<int> accepted{0};
    std::atomic<int> sent{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                ++sent;
                const auto reply = Post(*port, "ad-" + std::to_string(t) + "-" + std::to_string(i));
                if (!reply) return;  // the server has closed its socket
                if (reply->status == 200) ++accepted;
            }
        });
    }
    while (sent < 100)
        std::this_thread::yield();
    server.Signal(SIGINT);
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_EQ(server.Wait(10s), 0) << StderrText();
    EXPECT_LT(accepted, 4 * 2000) << "the signal came only after the load";
    ExpectIntactWith(accepted);
}

TEST_F(ReportServerProgram, SigkillUnderLoadLosesAndDuplicatesNoAcknowledgedReport) {
    constexpr int kRounds = 3;
    std::set<std::string> acknowledged;
    for (int round = 0; round < kRounds; ++round) {
        ServerProcess server(Args(), std::string(kToken), Stderr());
        const std::optional<int> port = server.ListeningPort(10s);
        ASSERT_TRUE(port) << StderrText();
        std::mutex mutex;
        std::atomic<int> answered{0};
        std::vector<std::thread> senders;
        for (int t = 0; t < 4; ++t) {
            senders.emplace_back([&, t] {
                for (int i = 0;; ++i) {
                    const std::string adId = "r" + std::to_string(round) + "-" + std::to_string(t) +
                                             "-" + std::to_string(i);
                    const auto reply = Post(*port, adId);
                    if (!reply) return;  // the server is gone
                    if (reply->status != 200) continue;
                    ++answered;
                    const std::lock_guard lock(mutex);
                    acknowledged.insert(adId);
                }
            });
        }
        while (answered < 50)
            std::this_thread::yield();
        server.Signal(SIGKILL);
        for (std::thread& sender : senders)
            sender.join();
        EXPECT_FALSE(server.Wait(10s)) << "the program did not die of the signal";
    }
    EXPECT_EQ(QueryRows(Db(), "PRAGMA integrity_check").at(0).at(0), "ok");
    const auto counts = QueryRows(Db(), "SELECT COUNT(*) - COUNT(DISTINCT adId) FROM reports");
    EXPECT_EQ(counts.at(0).at(0), "0") << "a report was stored twice";
    std::set<std::string> stored;
    for (const auto& row : QueryRows(Db(), "SELECT adId FROM reports"))
        stored.insert(row.at(0));
    for (const std::string& adId : acknowledged)
        EXPECT_TRUE(stored.contains(adId)) << adId << " was acknowledged but not stored";
}

TEST_F(ReportServerProgram, StopsWhileAClientHoldsAnIdleKeptAliveConnection) {
    ServerProcess server(Args(), std::string(kToken), Stderr());
    const std::optional<int> port = server.ListeningPort(10s);
    ASSERT_TRUE(port) << StderrText();
    httplib::Client client("127.0.0.1", *port);
    client.set_keep_alive(true);
    const auto reply = client.Post(ReportServer::kAddPath, {{ReportServer::kTokenHeader, kToken}},
                                   ValidReport().dump(), "application/json");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
    server.Signal(SIGTERM);
    // The stop closes the idle connection at once rather than waiting for it.
    EXPECT_EQ(server.Wait(8s), 0) << StderrText();
    ExpectIntactWith(1);
}

TEST_F(ReportServerProgram, RefusesToStartWithoutAToken) {
    ServerProcess server(Args(), std::nullopt, Stderr());
    EXPECT_FALSE(server.ListeningPort(10s));
    EXPECT_EQ(server.Wait(10s), 2);
    EXPECT_NE(StderrText().find("REPORT_SERVER_TOKEN"), std::string::npos) << StderrText();
    EXPECT_FALSE(std::filesystem::exists(Db())) << "nothing is created before the token is known";
}

TEST_F(ReportServerProgram, RefusesATokenOnTheCommandLine) {
    std::vector<std::string> args = Args();
    args.insert(args.end(), {"--token", "abc"});
    ServerProcess server(args, std::string(kToken), Stderr());
    EXPECT_EQ(server.Wait(10s), 2);
    EXPECT_NE(StderrText().find("not taken from the command line"), std::string::npos);
}

TEST_F(ReportServerProgram, ExitsWithAnErrorWhenThePortIsTaken) {
    ServerProcess first(Args(), std::string(kToken), Stderr());
    const std::optional<int> port = first.ListeningPort(10s);
    ASSERT_TRUE(port);
    const std::filesystem::path secondStderr = dir_.Path() / "second.txt";
    ServerProcess second({"--port", std::to_string(*port), "--db", (dir_.Path() / "b.db").string()},
                         std::string(kToken), secondStderr);
    EXPECT_EQ(second.Wait(10s), 1);
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(10s), 0);
}

}  // namespace
}  // namespace ReportServerTest
