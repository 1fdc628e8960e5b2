// The simulator's runs: the same bytes for any number of worker processes, each game the same
// alone as in a run, the run's best score, and the frame limit.
#include <gtest/gtest.h>

#include <sstream>

#include "src/match3/autoplay/Autoplay.h"
#include "src/simulator/Simulator.h"

namespace {

// Runs the real simulator with small option sets and compares its output across worker counts,
// against single games and against its own running best. Options() supplies a coarse step of 0.1,
// and Play() returns the text of a run so that whole runs can be compared as strings. These
// comparisons hold only while a game depends on its options and its own seed, not on the process
// that plays it or the games played before it.
AutoplayOptions Options(int games, std::uint64_t seed) {
    AutoplayOptions o;
    o.games = games;
    o.seed = seed;
    o.step = 0.1;
    o.assetDir = MATCH3_ASSET_DIR;
    return o;
}

std::string Play(const AutoplayOptions& options, int jobs) {
    std::ostringstream out;
    (void)Simulator::Play(options, jobs, out);
    return out.str();
}

TEST(SimulatorRun, AnyNumberOfWorkersWritesTheSameBytesInGameOrder) {
    const AutoplayOptions options = Options(6, 5);
    const std::string one = Play(options, 1);
    // One line for each of the six games; without this check, empty outputs would also compare
    // equal below.
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 6);
    for (int jobs : {2, 4, 6})
        EXPECT_EQ(Play(options, jobs), one) << jobs << " workers";
}

TEST(SimulatorRun, AGameAloneIsTheSameGameAsInTheRun) {
    const AutoplayOptions options = Options(3, 9);
    std::istringstream lines(Play(options, 1));
    std::vector<std::string> run;
    for (std::string line; std::getline(lines, line);)
        run.push_back(line);
    ASSERT_EQ(run.size(), 3u);
    // Game numbers start at 1, so index 2 holds game 3.
    auto third = Autoplay::FromJsonLine(run[2]);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->seed, Autoplay::GameSeed(9, 3));
    // Played alone, seeded with its own seed: the same game as the run's third.
    auto alone = Autoplay::PlayGame(Options(1, 0), third->seed, 1);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->score, third->score);
    EXPECT_EQ(alone->swaps, third->swaps);
    EXPECT_EQ(alone->cascades, third->cascades);
}

TEST(SimulatorRun, TheBestScoreRunsOverTheGamesInOrder) {
    std::istringstream lines(Play(Options(5, 21), 3));
    std::int32_t best = 0;
    for (std::string line; std::getline(lines, line);) {
        auto r = Autoplay::FromJsonLine(line);
        ASSERT_TRUE(r);
        // The best includes the current game, so a new record shows on its own line. Three workers
        // finish in no fixed order, so this must be worked out in game order.
        best = std::max(best, r->score);
        EXPECT_EQ(r->best, best);
    }
}

TEST(SimulatorRun, GameSeedsDifferPerGameAndTheFirstIsTheRunsSeed) {
    EXPECT_EQ(Autoplay::GameSeed(77, 1), 77u);
    EXPECT_NE(Autoplay::GameSeed(77, 2), Autoplay::GameSeed(77, 3));
    // Neighbouring run seeds must not give the same game either, or two runs would share games.
    EXPECT_NE(Autoplay::GameSeed(77, 2), Autoplay::GameSeed(78, 2));
}

TEST(SimulatorRun, TheFrameLimitStopsTheLinesAtTheFirstGameItCut) {
    AutoplayOptions options = Options(3, 2);
    // 100 frames of 0.1 are 10 seconds of play, too short for a game to finish, so already the
    // first game is cut and nothing is written.
    options.maxFrames = 100;
    std::ostringstream out;
    EXPECT_TRUE(Simulator::Play(options, 2, out).empty());
    EXPECT_EQ(out.str(), "");
}

TEST(SimulatorRun, JobsZeroMeansOnePerCoreAndNeverMoreThanTheGames) {
    // The core count differs between machines, so only the lower bound can be checked.
    EXPECT_GE(Simulator::Workers(0, 1000), 1);
    EXPECT_EQ(Simulator::Workers(8, 3), 3);
    EXPECT_EQ(Simulator::Workers(1, 3), 1);
}

}  // namespace
