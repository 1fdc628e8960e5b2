// The command line of the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/match3/program/ProgramOptions.h"

namespace {

using Args = std::vector<std::string>;

// Feeds argument lists, without a program name in front, to ProgramOptions::Parse and checks the
// fields or the error that come back. Good lists are compared field by field, and flags left out
// must show their defaults. A table pairs bad lists with the full text of the OptionsError they
// raise. Each call returns its own value, so the tests share no state.
TEST(ProgramOptions, ReadsEveryFlag) {
    const ProgramOptions o = ProgramOptions::Parse(
        {"--headless", "--seed", "18446744073709551615", "--autoplay", "3", "--package", "com.x.y",
         "--data-dir", "/tmp/d", "--frames", "500", "--step", "0.05", "--assets", "/a"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.autoplay, 3);
    EXPECT_EQ(o.package, "com.x.y");
    EXPECT_EQ(o.dataDir, std::filesystem::path("/tmp/d"));
    EXPECT_EQ(o.frames, 500);
    EXPECT_DOUBLE_EQ(o.step, 0.05);
    EXPECT_EQ(o.assetDir, std::filesystem::path("/a"));
    EXPECT_FALSE(o.help);
}

TEST(ProgramOptions, DefaultsWithoutFlags) {
    const ProgramOptions o = ProgramOptions::Parse({});
    EXPECT_FALSE(o.headless);
    // Seed and autoplay have no default number; they stay empty, so a caller has to test for a
    // value before reading one.
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.autoplay.has_value());
    EXPECT_EQ(o.package, "com.example.match3.vip");
    EXPECT_DOUBLE_EQ(o.step, 1.0 / 60);
    EXPECT_TRUE(ProgramOptions::Parse({"--help"}).help);
}

struct BadArgs {
    Args args;
    // The whole text of what(), so rewording a message means changing it here as well.
    std::string message;
};

class ProgramOptionsBad : public ::testing::TestWithParam<BadArgs> {};

TEST_P(ProgramOptionsBad, AreRejectedWithTheArgumentAndTheReason) {
    try {
        (void)ProgramOptions::Parse(GetParam().args);
        FAIL() << "accepted";
    } catch (const OptionsError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// Without a name function gtest numbers the cases by position, so inserting one renumbers those
// after it. An empty value is told apart from a missing one, and the -1 after --seed is read as
// its value, not as a flag. Cases about one simulator flag carry the other flags it needs, so that
// only the tested rule is broken: --jobs 513 comes with --headless and --autoplay 2.
INSTANTIATE_TEST_SUITE_P(
    ProgramOptions, ProgramOptionsBad,
    ::testing::Values(
        BadArgs{{"--fast"}, "unknown argument '--fast' (see --help)"},
        BadArgs{{"--seed"}, "--seed: needs a value"},
        BadArgs{{"--seed", "12x"}, "--seed: '12x' is not a valid number"},
        BadArgs{{"--seed", "-1"}, "--seed: must not be negative"},
        BadArgs{{"--seed", "99999999999999999999"},
                "--seed: '99999999999999999999' is not a valid number"},
        BadArgs{{"--autoplay", "0"}, "--autoplay: must be at least 1"},
        BadArgs{{"--autoplay", ""}, "--autoplay: '' is not a valid number"},
        BadArgs{{"--frames", "-5"}, "--frames: must be at least 1"},
        BadArgs{{"--step", "0"}, "--step: must be a number of seconds above 0 and at most 1"},
        BadArgs{{"--step", "nan"}, "--step: must be a number of seconds above 0 and at most 1"},
        BadArgs{{"--package", ""}, "--package: the package id cannot be empty"},
        BadArgs{{"--data-dir", ""}, "--data-dir: the folder cannot be empty"},
        BadArgs{{"--headless", "--autoplay", "2", "--jobs", "-1"}, "--jobs: must be at least 0"},
        BadArgs{{"--headless", "--autoplay", "2", "--jobs", "513"}, "--jobs: at most 512"},
        BadArgs{{"--headless", "--jobs", "2"}, "--jobs: needs --headless --autoplay N"},
        BadArgs{{"--autoplay", "2", "--summary"}, "--summary: needs --headless --autoplay N"},
        BadArgs{{"--headless", "--autoplay", "2", "--bot", "lazy"},
                "--bot: 'lazy' is not one of hints, random, greedy, idle"},
        BadArgs{{"--headless", "--autoplay", "2", "--compare", "a.json"},
                "--compare: needs --report FILE"},
        BadArgs{{"--headless", "--autoplay", "2", "--report", ""},
                "--report: the file name cannot be empty"},
        BadArgs{{"--headless", "--record", "r.jsonl"},
                "--record: needs the window (not --headless)"},
        BadArgs{{"--replay", "r.jsonl"}, "--replay: needs --headless"},
        BadArgs{{"--headless", "--autoplay", "1", "--replay", "r.jsonl"},
                "--replay: cannot be used with --autoplay"}));

TEST(ProgramOptions, ReadsTheSimulatorsFlags) {
    // The list has to be complete: --jobs and --summary need --headless with --autoplay, and
    // --compare needs --report.
    const ProgramOptions o = ProgramOptions::Parse(
        {"--headless", "--autoplay", "9", "--jobs", "0", "--bot", "greedy", "--extra-time",
         "--summary", "--report", "r.html", "--compare", "other.json"});
    // 0 is the lowest number of jobs accepted, as -1 is rejected above; it differs from the
    // default of 1.
    EXPECT_EQ(o.jobs, 0);
    EXPECT_EQ(o.bot, BotStyle::Greedy);
    EXPECT_TRUE(o.extraTime);
    EXPECT_TRUE(o.summary);
    EXPECT_EQ(o.report, std::filesystem::path("r.html"));
    EXPECT_EQ(o.compare, std::filesystem::path("other.json"));
    EXPECT_EQ(ProgramOptions::Parse({}).jobs, 1);
    EXPECT_EQ(ProgramOptions::Parse({}).bot, BotStyle::Hints);
}

}  // namespace
