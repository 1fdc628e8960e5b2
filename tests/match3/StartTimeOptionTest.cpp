// --start-time: where the device clock of a headless run starts, as local time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/DeviceClock.h"
#include "src/match3/program/ProgramOptions.h"

namespace {

// One refused command line: the arguments for Parse and the complete error text, compared word for
// word, so rewording a message means changing its case here.
struct BadStart {
    std::vector<std::string> args;
    std::string message;
};

class StartTimeBad : public ::testing::TestWithParam<BadStart> {};

TEST_P(StartTimeBad, IsRefusedWithTheReason) {
    try {
        (void)ProgramOptions::Parse(GetParam().args);
        // Reached only if Parse returns. An exception of another type is not caught below and
        // fails the test as well.
        FAIL() << "accepted";
    } catch (const OptionsError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// The first two cases carry a well-formed time, so the other flags cause the refusal. The next
// four lack a value or miss the pattern, including an unpadded month. 30 February and hour 24 fit
// the pattern but name no real time, and the last case is a real time before the lower limit of
// 1970.
INSTANTIATE_TEST_SUITE_P(
    StartTime, StartTimeBad,
    ::testing::Values(
        BadStart{{"--start-time", "2026-01-31 23:59:30"},
                 "--start-time: only for --headless runs (a window keeps the real time)"},
        BadStart{
            {"--headless", "--autoplay", "1", "--start-time", "2026-01-31 23:59:30"},
            "--start-time: not with --autoplay (each of the bot's games starts its device clock at "
            "one fixed instant, so a seed always plays the same)"},
        BadStart{{"--headless", "--start-time"}, "--start-time: needs a value"},
        BadStart{{"--headless", "--start-time", "2026-01-31T23:59:30"},
                 "--start-time: '2026-01-31T23:59:30' is not \"YYYY-MM-DD HH:MM:SS\""},
        BadStart{{"--headless", "--start-time", "2026-1-31 23:59:30"},
                 "--start-time: '2026-1-31 23:59:30' is not \"YYYY-MM-DD HH:MM:SS\""},
        BadStart{{"--headless", "--start-time", "2026-01-31 23:59"},
                 "--start-time: '2026-01-31 23:59' is not \"YYYY-MM-DD HH:MM:SS\""},
        BadStart{{"--headless", "--start-time", "2026-02-30 12:00:00"},
                 "--start-time: '2026-02-30 12:00:00' is not a local time that exists"},
        BadStart{{"--headless", "--start-time", "2026-01-31 24:00:00"},
                 "--start-time: '2026-01-31 24:00:00' is not a local time that exists"},
        BadStart{{"--headless", "--start-time", "1969-12-31 23:59:59"},
                 "--start-time: the year must be 1970 or later"}));

TEST(StartTime, IsTheLocalTimeOfTheProcesssTimeZoneInAnyOrderOfTheFlags) {
    // The time comes before --headless here, so whether it is allowed can be decided only once the
    // later arguments are known.
    const ProgramOptions o =
        ProgramOptions::Parse({"--start-time", "2026-01-31 23:59:30", "--headless"});
    ASSERT_TRUE(o.startTime);
    // Converting back with the same time zone gives the typed fields again, so the test needs no
    // fixed zone or instant.
    const Engine::LocalDateTime local = Engine::DeviceClock::ToLocal(*o.startTime);
    EXPECT_EQ(local.year, 2026);
    EXPECT_EQ(local.month, 1);
    EXPECT_EQ(local.day, 31);
    EXPECT_EQ(local.hour, 23);
    EXPECT_EQ(local.minute, 59);
    EXPECT_EQ(local.second, 30);
    // Without the flag the option stays empty instead of holding a default time.
    EXPECT_FALSE(ProgramOptions::Parse({"--headless"}).startTime);
}

TEST(StartTime, IsInTheUsageText) {
    // Looks for the flag together with its quoted pattern, the one the format errors also show, so
    // the help and the errors stay in step.
    EXPECT_NE(ProgramOptions::Usage().find("--start-time \"YYYY-MM-DD HH:MM:SS\""),
              std::string::npos);
}

}  // namespace
