// The real program under more connections than it takes: the surplus is refused at once, and
// a place freed by a closed connection is taken again.

#include <signal.h>

#include <memory>

#include "tests/report_server/RawClient.h"
#include "tests/report_server/ReportServerFixture.h"
#include "tests/report_server/ServerProcess.h"

namespace ReportServerTest {
namespace {

using namespace std::chrono_literals;

std::string ReportQuery() {
    return "GET /jeecg-boot/ad/zhAd/report?deviceId=d HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "X-Access-Token: " +
           std::string(kToken) + "\r\n\r\n";
}

// Answered 200 on a fresh connection within a few tries: the server frees a place as soon as
// it sees the other end close.
bool ServedAfterAPlaceFrees(int port) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        RawClient client(port);
        client.Send(ReportQuery());
        const std::optional<RawClient::Reply> reply = client.ReadReply(2s);
        if (reply && reply->status == 200) return true;
    }
    return false;
}

class ConnectionLimit : public ::testing::TestWithParam<const char*> {
  protected:
    TempDir dir_;
};

TEST_P(ConnectionLimit, SurplusIsRefusedAtOnceAndAFreedPlaceIsTakenAgain) {
    constexpr int kLimit = 3;
    ServerProcess server({"--port", "0", "--db", (dir_.Path() / "reports.db").string(), GetParam(),
                          std::to_string(kLimit)},
                         std::string(kToken), dir_.Path() / "stderr.txt");
    const std::optional<int> port = server.ListeningPort(10s);
    ASSERT_TRUE(port);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < kLimit; ++i) {
        held.push_back(std::make_unique<RawClient>(*port));
        held.back()->Send(ReportQuery());
        const std::optional<RawClient::Reply> reply = held.back()->ReadReply();
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200);  // kept alive: the place stays taken
    }
    RawClient surplus(*port);
    ASSERT_TRUE(surplus.Connected());
    surplus.Send(ReportQuery());
    const std::optional<RawClient::Reply> refused = surplus.ReadReply(2s);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_TRUE(surplus.ClosedWithin(2s));

    held.pop_back();
    EXPECT_TRUE(ServedAfterAPlaceFrees(*port));
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, ConnectionLimit,
                         ::testing::Values("--max-connections", "--max-per-address"),
                         [](const auto& info) {
                             return std::string(info.param).substr(6) == "connections"
                                        ? std::string("InAll")
                                        : std::string("PerAddress");
                         });

}  // namespace
}  // namespace ReportServerTest
