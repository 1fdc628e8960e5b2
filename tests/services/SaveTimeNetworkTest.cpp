// Network time through SaveTime: single queries, the list walked in turn and raced, the
// fallback to the device clock, and the exact log lines. Servers are scripted responders on
// 127.0.0.1; the device clock is virtual and the time zone fixed (UTC+8, no daylight saving).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "NtpResponder.h"
#include "ServiceTestSupport.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "src/services/NtpClient.h"
#include "src/services/SaveTime.h"

using namespace std::chrono_literals;

namespace {

constexpr std::string_view kFailed = "获取网络时间失败: ";
constexpr std::uint32_t kSpring2024 = 3923553600u;  // 2024-05-01 12:00:00 UTC in era 0
constexpr std::uint32_t kSummer2030 = 4115491200u;  // 2030-06-01 00:00:00 UTC in era 0
constexpr std::uint32_t kHalf = 0x80000000u;
constexpr int kTestTimeoutMs = 200;

class NetworkTime : public ::testing::Test {
  protected:
    void TearDown() override {
        // Raced losers end on their own; wait for them before the capture and servers go.
        EXPECT_TRUE(NtpClient::WaitUntilIdle(5s));
        SaveTime::Configure(savedList_);
        Engine::PrefsStore::DeleteKey(SaveTime::SavedTimeKey);
    }

    std::string Serve(NtpResponder::Script script) {
        servers_.push_back(std::make_unique<NtpResponder>(script));
        return servers_.back()->Entry();
    }
    NtpResponder& Server(std::size_t i) { return *servers_.at(i); }

    // Eleven entries that all fail locally, of every kind, the first repeated as the eighth.
    std::vector<std::string> FailingEleven() {
        std::string first = NtpResponder::ClosedPortEntry();
        return {first,
                Serve(NtpResponder::Short(20)),
                Serve(NtpResponder::Silent()),
                NtpResponder::ClosedPortEntry(),
                Serve(NtpResponder::Short(0)),
                Serve(NtpResponder::Short(44)),
                NtpResponder::ClosedPortEntry(),
                first,
                Serve(NtpResponder::Silent()),
                NtpResponder::ClosedPortEntry(),
                Serve(NtpResponder::Short(47))};
    }

    // The entry a failure line names ("获取网络时间失败: <entry>: <step>: <reason>").
    static std::string FailedEntry(const std::string& line) {
        std::string rest = line.substr(kFailed.size());
        return rest.substr(0, rest.find(": "));
    }
    static bool IsFailure(const std::string& line) { return line.rfind(kFailed, 0) == 0; }

    ScopedTimeZone zone_{"CST-8"};
    ScopedVirtualClock clock_{Utc(2030, 1, 2, 3, 4, 5)};  // device now, local 2030/1/2 11:04:05
    Engine::LogCapture log_;
    std::vector<std::unique_ptr<NtpResponder>> servers_;
    std::vector<std::string> savedList_ = SaveTime::ServerList();
};

TEST_F(NetworkTime, DefaultListHasElevenEntriesWithTheFirstRepeatedAsTheEighth) {
    std::vector<std::string> list = SaveTime::ServerList();
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[7], list[0]);
    std::vector<std::string> distinct = list;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct.size(), 10u);
}

TEST_F(NetworkTime, BlockingQueryGivesTheServersTimeWithoutALogLine) {
    std::string entry = Serve(NtpResponder::Stamp(kSpring2024, kHalf));
    EXPECT_EQ(SaveTime::GetNetworkTime(entry, kTestTimeoutMs), Utc(2024, 5, 1, 12, 0, 0, 500));
    EXPECT_TRUE(log_.Texts().empty());
}

TEST_F(NetworkTime, BlockingQueryOfASilentServerLogsOneFailureAndGivesNoTime) {
    std::string entry = Serve(NtpResponder::Silent());
    EXPECT_FALSE(SaveTime::GetNetworkTime(entry, kTestTimeoutMs).has_value());
    ASSERT_EQ(log_.Texts().size(), 1u);
    EXPECT_EQ(log_.Texts()[0], std::string(kFailed) + entry + ": receive: no reply within 200 ms");
}

TEST_F(NetworkTime, AsyncQueryAnswersOnItsFutureAndNeverCarriesAnError) {
    std::string good = Serve(NtpResponder::Stamp(kSpring2024, 0));
    std::string refused = NtpResponder::ClosedPortEntry();
    auto answer = SaveTime::GetNetworkTimeAsync(good, kTestTimeoutMs);
    auto failure = SaveTime::GetNetworkTimeAsync(refused, kTestTimeoutMs);
    ASSERT_EQ(answer.wait_for(2s), std::future_status::ready);
    ASSERT_EQ(failure.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(answer.get(), Utc(2024, 5, 1, 12));
    EXPECT_EQ(failure.get(), std::nullopt);
    ASSERT_EQ(log_.Texts().size(), 1u);
    EXPECT_EQ(FailedEntry(log_.Texts()[0]), refused);
}

TEST_F(NetworkTime, PoolReadsTheOneSecondAndAHalfStampInTheSecondEra) {
    SaveTime::Configure({Serve(NtpResponder::Stamp(1, kHalf))}, kTestTimeoutMs);
    EXPECT_EQ(SaveTime::GetNetworkTimePool(), Utc(2036, 2, 7, 6, 28, 17, 500));
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{"获取网络时间：2036/2/7 14:28:17"});
}

TEST_F(NetworkTime, PoolSkipsAnUnresolvableFirstEntryAndStopsAtTheSecond) {
    std::string unresolvable = "time.match3-test.invalid";
    SaveTime::Configure({unresolvable, Serve(NtpResponder::Stamp(kSpring2024, kHalf)),
                         Serve(NtpResponder::Stamp(kSpring2024 + 60, 0))},
                        kTestTimeoutMs);
    EXPECT_EQ(SaveTime::GetNetworkTimePool(), Utc(2024, 5, 1, 12, 0, 0, 500));

    std::vector<std::string> lines = log_.Texts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(FailedEntry(lines[0]), unresolvable);
    EXPECT_EQ(lines[1], "获取网络时间：2024/5/1 20:00:00");
    EXPECT_EQ(Server(1).Requests(), 0);  // the walk ended at the first answer
}

TEST_F(NetworkTime, PoolWithNoServerAnsweringLogsElevenFailuresInOrderThenTheDeviceTime) {
    std::vector<std::string> list = FailingEleven();
    SaveTime::Configure(list, kTestTimeoutMs);
    EXPECT_EQ(SaveTime::GetNetworkTimePool(), Engine::DeviceClock::Now());

    std::vector<std::string> lines = log_.Texts();
    ASSERT_EQ(lines.size(), 12u);
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_TRUE(IsFailure(lines[i])) << lines[i];
        EXPECT_EQ(FailedEntry(lines[i]), list[i]);
    }
    EXPECT_EQ(lines[11], "获取系统时间：2030/1/2 11:04:05");
}

TEST_F(NetworkTime, RacedPoolTakesTheFirstAnswerAndLeavesSlowerQueriesToFinishAlone) {
    std::string slow = Serve(NtpResponder::Stamp(kSpring2024 + 3600, 0, 300ms));
    std::string silent = Serve(NtpResponder::Silent());
    std::string fast = Serve(NtpResponder::Stamp(kSpring2024, kHalf));
    SaveTime::Configure({slow, silent, fast}, 500);

    std::future<SaveTime::TimePoint> winner = SaveTime::GetNetworkTimeAsyncPool();
    ASSERT_EQ(winner.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(winner.get(), Utc(2024, 5, 1, 12, 0, 0, 500));
    EXPECT_GE(NtpClient::PendingQueries(), 2);  // the slow and the silent query still run

    ASSERT_TRUE(NtpClient::WaitUntilIdle(3s));
    EXPECT_EQ(Server(0).Requests(), 1);  // the slow server did answer, too late
    std::vector<std::string> lines = log_.Texts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "获取网络时间：2024/5/1 20:00:00");
    EXPECT_EQ(lines[1], std::string(kFailed) + silent + ": receive: no reply within 500 ms");
}

TEST_F(NetworkTime, RacedPoolPassesOverQueriesThatFinishWithoutATime) {
    std::vector<std::string> failing = {Serve(NtpResponder::Short(20)),
                                        NtpResponder::ClosedPortEntry(), "c.match3-test.invalid"};
    std::vector<std::string> list = failing;
    list.push_back(Serve(NtpResponder::Stamp(kSpring2024, 0, 100ms)));
    SaveTime::Configure(list, kTestTimeoutMs);

    EXPECT_EQ(SaveTime::GetNetworkTimeAsyncPool().get(), Utc(2024, 5, 1, 12));
    std::vector<std::string> lines = log_.Texts();
    ASSERT_EQ(lines.size(), 4u);
    std::vector<std::string> named;
    for (std::size_t i = 0; i < 3; ++i)
        named.push_back(FailedEntry(lines[i]));
    std::sort(named.begin(), named.end());
    std::sort(failing.begin(), failing.end());
    EXPECT_EQ(named, failing);
    EXPECT_EQ(lines[3], "获取网络时间：2024/5/1 20:00:00");
}

TEST_F(NetworkTime, RacedPoolWithNoServerAnsweringLogsElevenFailuresThenTheDeviceTime) {
    std::vector<std::string> list = FailingEleven();
    SaveTime::Configure(list, kTestTimeoutMs);
    auto result = SaveTime::GetNetworkTimeAsyncPool();
    ASSERT_EQ(result.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(result.get(), Engine::DeviceClock::Now());

    std::vector<std::string> lines = log_.Texts();
    ASSERT_EQ(lines.size(), 12u);
    std::vector<std::string> named;
    for (std::size_t i = 0; i < 11; ++i) {
        ASSERT_TRUE(IsFailure(lines[i])) << lines[i];
        named.push_back(FailedEntry(lines[i]));
    }
    std::sort(named.begin(), named.end());
    std::sort(list.begin(), list.end());
    EXPECT_EQ(named, list);  // any order, each entry once (the repeated one twice)
    EXPECT_EQ(lines[11], "获取系统时间：2030/1/2 11:04:05");
}

TEST_F(NetworkTime, EmptyListGivesTheDeviceTimeAtOnce) {
    SaveTime::Configure({}, kTestTimeoutMs);
    EXPECT_EQ(SaveTime::GetNetworkTimePool(), Engine::DeviceClock::Now());
    EXPECT_EQ(SaveTime::GetNetworkTimeAsyncPool().get(), Engine::DeviceClock::Now());
    EXPECT_EQ(log_.Count("获取系统时间：2030/1/2 11:04:05"), 2);
}

TEST_F(NetworkTime, SavedTimePairOnTheNetworkClockIgnoresTheDeviceClock) {
    SaveTime::Configure({Serve(NtpResponder::Stamp(kSpring2024, kHalf))}, kTestTimeoutMs);
    SaveTime::SaveNetTimes(90.0f);  // 2024-05-01 12:01:30.5 UTC, whole seconds kept
    EXPECT_EQ(Engine::PrefsStore::GetString(SaveTime::SavedTimeKey), "20240501200130");
    EXPECT_FLOAT_EQ(SaveTime::LoadNetTime(), 89.5f);
    EXPECT_LT(SaveTime::LoadTime(), -1.0e8f);  // the device clock stands in 2030
}

// A 48-byte reply: first byte (leap, version, mode), stratum, reference id, transmit stamp.
std::vector<std::uint8_t> Packet(std::uint8_t first, std::uint8_t stratum, const char* refId,
                                 std::uint32_t seconds, std::uint32_t fraction) {
    std::vector<std::uint8_t> p(48, 0);
    p[0] = first;
    p[1] = stratum;
    for (std::size_t i = 0; i < 4 && refId[i] != 0; ++i)
        p[12 + i] = static_cast<std::uint8_t>(refId[i]);
    for (std::size_t i = 0; i < 4; ++i) {
        p[40 + i] = static_cast<std::uint8_t>(seconds >> (24 - 8 * i));
        p[44 + i] = static_cast<std::uint8_t>(fraction >> (24 - 8 * i));
    }
    return p;
}

struct ReplyCase {
    const char* name;
    std::vector<std::uint8_t> reply;
    const char* problem;  // empty: the reply is a time
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class NtpReply : public NetworkTime, public ::testing::WithParamInterface<ReplyCase> {};

// The reply under test comes from the first server; a sound second server answers 2024-05-01.
TEST_P(NtpReply, IsATimeOnlyFromASynchronisedServerElseTheNextServerIsAsked) {
    const ReplyCase& c = GetParam();
    const std::string tested = Serve(NtpResponder::Raw(c.reply));
    const std::string next = Serve(NtpResponder::Stamp(kSpring2024, 0));
    SaveTime::Configure({tested, next}, kTestTimeoutMs);

    const SaveTime::TimePoint time = SaveTime::GetNetworkTimePool();
    EXPECT_EQ(Server(0).Requests(), 1);
    if (std::string(c.problem).empty()) {
        EXPECT_EQ(time, Utc(2030, 6, 1, 0, 0, 0, 500));
        EXPECT_EQ(Server(1).Requests(), 0);
        return;
    }
    EXPECT_EQ(time, Utc(2024, 5, 1, 12));
    EXPECT_EQ(Server(1).Requests(), 1);
    const std::vector<std::string> lines = log_.Texts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(kFailed) + tested + ": reply: " + c.problem);
    EXPECT_EQ(lines[1], "获取网络时间：2024/5/1 20:00:00");
}

// The raced list passes over the same replies; the sound server answers 50 ms late, so a reply
// that is a time wins and one that is none leaves the time to it.
TEST_P(NtpReply, RacedListTakesNoTimeFromAReplyThatIsNone) {
    const ReplyCase& c = GetParam();
    const std::string tested = Serve(NtpResponder::Raw(c.reply));
    const std::string next = Serve(NtpResponder::Stamp(kSpring2024, 0, 50ms));
    SaveTime::Configure({tested, next}, kTestTimeoutMs);
    EXPECT_EQ(SaveTime::GetNetworkTimeAsyncPool().get(),
              std::string(c.problem).empty() ? Utc(2030, 6, 1, 0, 0, 0, 500) : Utc(2024, 5, 1, 12));
}

INSTANTIATE_TEST_SUITE_P(
    NetworkTime, NtpReply,
    ::testing::Values(
        ReplyCase{"AllZero", std::vector<std::uint8_t>(48, 0), "mode 0, not a server's reply"},
        ReplyCase{"KissOfDeathRate", Packet(0xDC, 0, "RATE", 0, 0),
                  "stratum 0: kiss-o'-death \"RATE\""},
        ReplyCase{"KissOfDeathWithAStamp", Packet(0x1C, 0, "DENY", kSummer2030, kHalf),
                  "stratum 0: kiss-o'-death \"DENY\""},
        ReplyCase{"UnprintableKissCode", Packet(0x1C, 0, "\x01\x02", kSummer2030, kHalf),
                  "stratum 0: kiss-o'-death 0x01020000"},
        ReplyCase{"ClientMode", Packet(0x1B, 2, "", kSummer2030, kHalf),
                  "mode 3, not a server's reply"},
        ReplyCase{"BroadcastMode", Packet(0x1D, 2, "", kSummer2030, kHalf),
                  "mode 5, not a server's reply"},
        ReplyCase{"LeapIndicatorThree", Packet(0xDC, 2, "", kSummer2030, kHalf),
                  "leap indicator 3: the server's clock is not synchronised"},
        ReplyCase{"StratumSixteen", Packet(0x1C, 16, "", kSummer2030, kHalf),
                  "stratum 16: not synchronised"},
        ReplyCase{"Stratum255", Packet(0x1C, 255, "", kSummer2030, kHalf),
                  "stratum 255: not synchronised"},
        ReplyCase{"TransmitZero", Packet(0x1C, 2, "", 0, 0), "transmit time is zero"},
        ReplyCase{"Short", std::vector<std::uint8_t>(47, 0x1C), "only 47 bytes, 48 expected"},
        ReplyCase{"LeapSecondAheadIsATime", Packet(0x5C, 1, "GPS", kSummer2030, kHalf), ""},
        ReplyCase{"StratumFifteenIsATime", Packet(0x24, 15, "", kSummer2030, kHalf), ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
