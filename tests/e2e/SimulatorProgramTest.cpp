// The balance simulator as the designer runs it: the match3 program with --headless --autoplay
// and the simulator's flags, as a child process of the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/e2e/ChildProcess.h"

namespace {

using namespace std::chrono_literals;
using E2e::ChildProcess;
namespace fs = std::filesystem;

// Runs the simulator to its end in a private home and configuration folder, which also takes the
// reports and summaries the tests write.
class SimulatorProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("match3-sim-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "config");
    }
    void TearDown() override { fs::remove_all(dir_); }

    struct Result {
        // Empty when the program did not exit normally within the time limit.
        std::optional<int> status;
        std::vector<std::string> out;
        std::vector<std::string> err;
    };
    [[nodiscard]] Result Run(std::vector<std::string> args) const {
        ChildProcess child(MATCH3_BIN, args,
                           {{"MATCH3_ECHO_URL", "http://127.0.0.1:9/"},
                            {"MATCH3_NTP_SERVERS", "127.0.0.1:9"},
                            {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                            {"HOME", dir_.string()}});
        Result r;
        // Waiting comes first because the line lists are filled while it reads the pipes. They are
        // then copied, as the child object is gone when Run returns.
        r.status = child.Wait(300s);
        r.out = child.stdoutLines();
        r.err = child.stderrLines();
        return r;
    }
    // The order of the list matters to callers: index 4 is the seed's value, which the report test
    // replaces.
    static std::vector<std::string> Games(int games, const std::string& jobs) {
        return {"--headless", "--autoplay", std::to_string(games),
                "--seed",     "5",          "--step",
                "0.1",        "--jobs",     jobs,
                "--summary"};
    }

    fs::path dir_;
};

TEST_F(SimulatorProgram, FourWorkersPrintTheSameGameLinesAsOneThenTheSummary) {
    const Result one = Run(Games(8, "1"));
    const Result four = Run(Games(8, "4"));
    ASSERT_EQ(one.status, std::optional<int>(0));
    ASSERT_EQ(four.status, std::optional<int>(0));
    // Eight game lines and one summary. The test stops on another size, since the lines are
    // indexed below.
    ASSERT_EQ(one.out.size(), 9u);
    // Compares content and order, so workers that finish out of turn must not change what is
    // printed.
    EXPECT_EQ(four.out, one.out);
    for (int game = 1; game <= 8; ++game)
        EXPECT_EQ(nlohmann::json::parse(one.out[static_cast<std::size_t>(game - 1)])["game"], game);
    // The summary is the last line, after all the games.
    const nlohmann::json summary = nlohmann::json::parse(one.out.back());
    EXPECT_EQ(summary["summary"]["games"], 8);
    // No progress line when stderr is not a terminal.
    for (const std::string& line : four.err)
        EXPECT_EQ(line.find(" games/s"), std::string::npos) << line;
}

TEST_F(SimulatorProgram, AReportComparesTheRunWithASavedSummary) {
    const Result saved = Run(Games(4, "2"));
    ASSERT_EQ(saved.status, std::optional<int>(0));
    // The stream closes at the end of the statement, so the summary is complete before the second
    // run reads it.
    std::ofstream(dir_ / "other.json") << saved.out.back() << '\n';
    std::vector<std::string> args = Games(4, "2");
    // With the same seed and bot the two runs would have nothing to tell them apart.
    args.at(4) = "6";  // another seed
    for (const char* a : {"--bot", "greedy", "--report"})
        args.emplace_back(a);
    args.push_back((dir_ / "r.html").string());
    args.emplace_back("--compare");
    args.push_back((dir_ / "other.json").string());
    const Result r = Run(args);
    ASSERT_EQ(r.status, std::optional<int>(0));
    std::ifstream in(dir_ / "r.html");
    std::stringstream page;
    page << in.rdbuf();
    // The page has to name the compared file and the options of the run, and contain no script
    // element.
    EXPECT_NE(page.str().find("other.json"), std::string::npos);
    EXPECT_NE(page.str().find("--bot greedy"), std::string::npos);
    EXPECT_EQ(page.str().find("<script"), std::string::npos);
}

TEST_F(SimulatorProgram, ACompareFileWithoutASummaryIsRefusedBeforeAnyGame) {
    // Well-formed JSON that looks like a game line, so the refusal is due to the absent summary
    // and not to a parse error.
    std::ofstream(dir_ / "other.json") << "{\"game\":1}\n";
    const Result r = Run({"--headless", "--autoplay", "2", "--report", (dir_ / "r.html").string(),
                          "--compare", (dir_ / "other.json").string()});
    EXPECT_EQ(r.status, std::optional<int>(2));
    // Empty output shows that the check comes before the first game, as each game would print a
    // line.
    EXPECT_TRUE(r.out.empty());
    ASSERT_FALSE(r.err.empty());
    EXPECT_NE(r.err.back().find("holds no summary line"), std::string::npos) << r.err.back();
    // A refused run must not leave a report behind either.
    EXPECT_FALSE(fs::exists(dir_ / "r.html"));
}

}  // namespace
