// Server entries and URL hosts: what is accepted and with which port.

#include "src/services/HostPort.h"

#include <gtest/gtest.h>

namespace {

struct EntryCase {
    const char* text;
    const char* host;  // nullptr: refused
    std::uint16_t port;
};

// Each entry of the table below runs as its own test, so one failing entry does not hide the
// others.
class ServerEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ServerEntry, SplitsIntoHostAndPortOrIsRefused) {
    const EntryCase& c = GetParam();
    std::string problem;
    // 123 is the default port, used when the entry names none: "[::1]" gives 123, while
    // "time.example.:1" gives 1.
    std::optional<HostPort> parsed = HostPort::Parse(c.text, 123, &problem);
    if (c.host == nullptr) {
        EXPECT_FALSE(parsed.has_value()) << c.text;
        // A refusal must also say why. The text is not fixed here, just its presence.
        EXPECT_FALSE(problem.empty());
        // A refused entry has no value to look into, so the checks below must not be reached.
        return;
    }
    ASSERT_TRUE(parsed.has_value()) << c.text << ": " << problem;
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
}

INSTANTIATE_TEST_SUITE_P(
    HostPort, ServerEntry,
    ::testing::Values(EntryCase{"cn.pool.ntp.org", "cn.pool.ntp.org", 123},
                      EntryCase{"127.0.0.1:40123", "127.0.0.1", 40123},
                      EntryCase{"time.example.:1", "time.example.", 1},
                      EntryCase{"[::1]", "::1", 123},
                      EntryCase{"[2001:db8::5]:65535", "2001:db8::5", 65535},
                      EntryCase{"", nullptr, 0}, EntryCase{"host:", nullptr, 0},
                      EntryCase{"host:65536", nullptr, 0}, EntryCase{"host:0", nullptr, 0},
                      EntryCase{"host:12a", nullptr, 0}, EntryCase{"host:1:2", nullptr, 0},
                      EntryCase{"a..b", nullptr, 0}, EntryCase{"-a.example", nullptr, 0},
                      EntryCase{"a_b.example", nullptr, 0}, EntryCase{"user@host", nullptr, 0},
                      EntryCase{"host/path", nullptr, 0}, EntryCase{"[::1", nullptr, 0},
                      EntryCase{"[::1]x", nullptr, 0}, EntryCase{"[host]", nullptr, 0}));

// A label may have 63 characters; 64 is one too many.
TEST(HostPort, LabelsAndNamesHaveTheirDnsLengthLimits) {
    EXPECT_TRUE(HostPort::IsHostName(std::string(63, 'a') + ".example"));
    EXPECT_FALSE(HostPort::IsHostName(std::string(64, 'a') + ".example"));
    // The loop stops at 256 characters, 32 groups of 8, and the cut at 254 ends in "abcdef". Its
    // labels are short and it has no trailing dot, so the total length alone is what gets it
    // refused.
    std::string longName;
    while (longName.size() < 254)
        longName += "abcdefg.";
    EXPECT_FALSE(HostPort::IsHostName(longName.substr(0, 254)));
}

}  // namespace
