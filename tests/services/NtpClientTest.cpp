// The NTP wire client: the request it sends, how it reads a reply's transmit stamp across the
// 2036 era roll-over, and how each kind of failing server is reported.

#include "src/services/NtpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "NtpResponder.h"
#include "ServiceTestSupport.h"

using namespace std::chrono_literals;

namespace {

// Builds a 48-byte packet that is zero but for the transmit stamp: seconds in bytes 40 to 43 and
// the fraction in 44 to 47, highest byte first. 3923553600 is 0xE9DCAD40, so bytes 40 to 43 become
// E9, DC, AD, 40.
std::vector<std::uint8_t> ReplyWithStamp(std::uint32_t seconds, std::uint32_t fraction) {
    std::vector<std::uint8_t> reply(48, 0);
    for (int i = 0; i < 4; ++i) {
        reply[40 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(seconds >> (24 - 8 * i));
        reply[44 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(fraction >> (24 - 8 * i));
    }
    return reply;
}

struct StampCase {
    const char* name;
    std::uint32_t seconds;
    std::uint32_t fraction;
    NtpClient::TimePoint expected;
};

class TransmitStamp : public ::testing::TestWithParam<StampCase> {};

TEST_P(TransmitStamp, IsReadInItsEraAndTruncatedToMilliseconds) {
    const StampCase& c = GetParam();
    std::vector<std::uint8_t> reply = ReplyWithStamp(c.seconds, c.fraction);
    EXPECT_EQ(NtpClient::ReadTransmitTime(reply), c.expected);
}

// Seconds with the top bit set count from 1900, others from the 2036 roll-over, so 0x80000000
// falls in 1968 and 0x7FFFFFFF in 2104. The fraction is in units of 1/2^32 second: 0x80000000 is
// 500 ms, and 4294967 is just under 1 ms and is cut to 0. The case names become test names, so
// they must be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    NtpClient, TransmitStamp,
    ::testing::Values(
        StampCase{"Spring2024HalfSecond", 3923553600u, 0x80000000u, Utc(2024, 5, 1, 12, 0, 0, 500)},
        StampCase{"OneSecondHalfIsEraOne", 1u, 0x80000000u, Utc(2036, 2, 7, 6, 28, 17, 500)},
        StampCase{"LastMomentOfEraZero", 0xFFFFFFFFu, 0xFFFFFFFFu, Utc(2036, 2, 7, 6, 28, 15, 999)},
        StampCase{"FirstMomentOfEraOne", 0u, 0u, Utc(2036, 2, 7, 6, 28, 16)},
        StampCase{"LastSecondReadAsEraOne", 0x7FFFFFFFu, 0u, Utc(2104, 2, 26, 9, 42, 23)},
        StampCase{"FirstSecondReadAsEraZero", 0x80000000u, 0u, Utc(1968, 1, 20, 3, 14, 8)},
        StampCase{"FractionJustBelowAMillisecond", 3923553600u, 4294967u, Utc(2024, 5, 1, 12)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NtpClient, ReplyShorterThanAPacketGivesNoTime) {
    std::vector<std::uint8_t> reply = ReplyWithStamp(3923553600u, 0);
    // 44 bytes hold all the seconds but none of the fraction, and 47 lack just the last byte;
    // neither may give a time.
    for (std::size_t length : {0u, 44u, 47u}) {
        EXPECT_FALSE(NtpClient::ReadTransmitTime(std::span(reply.data(), length)).has_value())
            << length << " bytes";
    }
    reply.resize(68, 0xAB);  // extension fields after the header are ignored
    EXPECT_EQ(NtpClient::ReadTransmitTime(reply), Utc(2024, 5, 1, 12));
}

TEST(NtpClient, SwapEndiannessReversesTheLowFourBytes) {
    static_assert(NtpClient::SwapEndianness(0x11223344u) == 0x44332211u);
    // The upper half of a 64-bit argument is dropped, not folded in.
    static_assert(NtpClient::SwapEndianness(0xFFFFFFFF11223344ull) == 0x44332211u);
}

TEST(NtpClient, SendsOneClientModeRequestAndReadsTheAnswer) {
    NtpResponder server(NtpResponder::Stamp(3923553600u, 0x80000000u));
    NtpClient::Result result = NtpClient::Query(server.Entry(), 500ms);
    ASSERT_TRUE(result.time.has_value()) << result.error;
    EXPECT_EQ(*result.time, Utc(2024, 5, 1, 12, 0, 0, 500));
    EXPECT_TRUE(result.error.empty());

    std::vector<std::uint8_t> expected(48, 0);
    // 0x1B is leap indicator 0, version 3 and mode 3 (client); the other 47 bytes are sent as
    // zero.
    expected[0] = 0x1B;
    EXPECT_EQ(server.LastRequest(), expected);
    EXPECT_EQ(server.Requests(), 1);
}

// The entry function sets up one failing server and returns its address text; a responder it makes
// goes into servers, so that it outlives the query.
struct FailureCase {
    const char* name;
    std::string (*entry)(std::vector<std::unique_ptr<NtpResponder>>& servers);
    const char* reason;  // a fragment of the error
};

class FailingServer : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailingServer, GivesNoTimeAndNamesTheServerAndTheStep) {
    std::vector<std::unique_ptr<NtpResponder>> servers;
    std::string entry = GetParam().entry(servers);
    // The silent case expects "200 ms" in its message, so the two must change together.
    NtpClient::Result result = NtpClient::Query(entry, 200ms);

    EXPECT_FALSE(result.time.has_value());
    EXPECT_EQ(result.error.rfind(entry + ": ", 0), 0u) << result.error;
    EXPECT_NE(result.error.find(GetParam().reason), std::string::npos) << result.error;
}

std::string Serve(std::vector<std::unique_ptr<NtpResponder>>& servers, NtpResponder::Script s) {
    servers.push_back(std::make_unique<NtpResponder>(s));
    return servers.back()->Entry();
}

// The closed port shows up at the receive step, since UDP learns of a refusal only after sending.
// Names under .invalid are reserved and never resolve, and the resolver's own wording is left out
// of the check. 99999 is numeric but above 65535, the highest port.
INSTANTIATE_TEST_SUITE_P(
    NtpClient, FailingServer,
    ::testing::Values(
        FailureCase{"ShortReply", [](auto& s) { return Serve(s, NtpResponder::Short(20)); },
                    "reply: only 20 bytes, 48 expected"},
        FailureCase{"EmptyReply", [](auto& s) { return Serve(s, NtpResponder::Short(0)); },
                    "reply: only 0 bytes"},
        FailureCase{"SilentServer", [](auto& s) { return Serve(s, NtpResponder::Silent()); },
                    "receive: no reply within 200 ms"},
        FailureCase{"NothingListening", [](auto&) { return NtpResponder::ClosedPortEntry(); },
                    "receive: Connection refused"},
        FailureCase{"UnresolvableName",
                    [](auto&) { return std::string("time.match3-test.invalid"); }, "resolve: "},
        FailureCase{"MalformedEntry", [](auto&) { return std::string("127.0.0.1:99999"); },
                    "server entry: a port that is not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NtpClient, SilentServerIsGivenTheWholeTimeOut) {
    NtpResponder server(NtpResponder::Silent());
    const auto started = std::chrono::steady_clock::now();
    NtpClient::Result result = NtpClient::Query(server.Entry(), 250ms);
    EXPECT_FALSE(result.time.has_value());
    EXPECT_GE(std::chrono::steady_clock::now() - started, 250ms);
    // One request in the whole wait: the client does not send again.
    EXPECT_EQ(server.Requests(), 1);
}

TEST(NtpClient, DetachedQueryCallsBackOnItsWorkerAndIsCountedUntilDone) {
    NtpResponder server(NtpResponder::Stamp(3923553600u, 0, 150ms));
    std::promise<NtpClient::Result> delivered;
    const auto caller = std::this_thread::get_id();
    std::thread::id worker;
    // The callback writes to locals of the test by reference, so the test has to wait for it
    // before they go out of scope.
    NtpClient::QueryDetached(server.Entry(), 1000ms, [&](NtpClient::Result r) {
        worker = std::this_thread::get_id();
        delivered.set_value(std::move(r));
    });
    EXPECT_EQ(NtpClient::PendingQueries(), 1);
    auto future = delivered.get_future();
    ASSERT_EQ(future.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(future.get().time, Utc(2024, 5, 1, 12));
    EXPECT_NE(worker, caller);
    // The result is delivered from inside the callback, when the query may still count as pending;
    // the wait closes that gap before the last check.
    EXPECT_TRUE(NtpClient::WaitUntilIdle(2s));
    EXPECT_EQ(NtpClient::PendingQueries(), 0);
}

}  // namespace
