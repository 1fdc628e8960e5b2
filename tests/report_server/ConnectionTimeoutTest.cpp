// How long a connection may take, on the deadline clock the test moves by hand: the head must
// be in within 10 s of its first byte however it trickles, the body within 10 s of the head,
// and a connection without a request is closed after 5 s.

#include <functional>

#include "tests/report_server/RawClient.h"
#include "tests/report_server/ReportServerFixture.h"

namespace ReportServerTest {
namespace {

using namespace std::chrono_literals;
using Census = Reporting::Http::HttpServer::Census;

std::string Query() {
    return "GET /jeecg-boot/ad/zhAd/report?deviceId=d HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "X-Access-Token: " +
           std::string(kToken) + "\r\n\r\n";
}

std::string PostHead(std::size_t length) {
    return "POST /jeecg-boot/ad/zhAd/add HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Access-Token: " +
           std::string(kToken) + "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

struct TimeoutCase {
    const char* name;
    // Brings the connection into the state under test.
    std::function<void(RawClient&)> begin;
    // The census once the server has taken in what `begin` sent.
    std::function<bool(const Census&)> settled;
    // Sent just before the deadline: a trickle of bytes that must not put the deadline off.
    std::string trickle;
    std::chrono::milliseconds deadline;
};

std::vector<TimeoutCase> Cases() {
    const auto reading = [](const Census& c) { return c.reading == 1; };
    const auto idle = [](const Census& c) { return c.idle == 1 && c.reading + c.busy == 0; };
    return {
        {"HeadTricklingForTenSeconds", [](RawClient& c) { c.Send("POST /jeecg"); }, reading, "-b",
         10s},
        {"BodyTricklingForTenSeconds", [](RawClient& c) { c.Send(PostHead(400) + "{\"ecpm\""); },
         reading, ":", 10s},
        {"NewConnectionThatSendsNothing", [](RawClient&) {}, idle, "", 5s},
        {"KeptAliveConnectionAfterAReply",
         [](RawClient& c) {
             c.Send(Query());
             ASSERT_TRUE(c.ReadReply());
         },
         idle, "", 5s},
    };
}

class ConnectionTimeout : public ReportServerFixture,
                          public ::testing::WithParamInterface<TimeoutCase> {
  protected:
    // Sweeps until the server has taken in what the client sent (bounded).
    bool SweepUntil(const std::function<bool(const Census&)>& settled) {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < until) {
            if (settled(Sweep())) return true;
            std::this_thread::yield();
        }
        return false;
    }
};

TEST_P(ConnectionTimeout, IsClosedAtItsDeadlineAndNotBefore) {
    RawClient client(Port());
    ASSERT_TRUE(client.Connected());
    GetParam().begin(client);
    ASSERT_TRUE(SweepUntil(GetParam().settled));

    AdvanceDeadlineClock(GetParam().deadline - 100ms);
    if (!GetParam().trickle.empty()) {
        ASSERT_TRUE(client.Send(GetParam().trickle));
    }
    Sweep();
    EXPECT_FALSE(client.ClosedWithin(50ms)) << "closed before its deadline";

    AdvanceDeadlineClock(200ms);
    Sweep();
    EXPECT_TRUE(client.ClosedWithin(2s)) << "still open after its deadline";
    EXPECT_EQ(RowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectionTimeout, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

using ConnectionTimeouts = ReportServerFixture;

TEST_F(ConnectionTimeouts, HonestClientIsServedWhileSlowConnectionsAreHeld) {
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 100; ++i) {
        slow.push_back(std::make_unique<RawClient>(Port()));
        if (i % 2 == 0) slow.back()->Send("POST /jeecg-boot/ad/zhAd/add HTTP/1.1\r\nHo");
    }
    for (int i = 0; i < 5; ++i) {
        const httplib::Result reply = Post(ValidReport("honest", "ad-" + std::to_string(i)).dump());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
    }
    EXPECT_EQ(RowCount(), 5);
}

}  // namespace
}  // namespace ReportServerTest
