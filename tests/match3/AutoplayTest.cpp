// The headless autoplay: whole games played by the bot through the touch input, their lines,
// and the same bytes for the same seed.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/PrefsStore.h"
#include "src/match3/GameController.h"
#include "src/match3/autoplay/Autoplay.h"

namespace {

// Runs the autoplay bot through complete games and checks the JSON lines it writes, the stored
// best score, repeatability and the frame limit. The fixture builds the options, plays a run into
// a string and removes the store file afterwards; this helper parses that string into one JSON
// value per line, and a line that is not valid JSON throws and fails the test. The last test
// formats a hand-filled record without playing.
std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

class AutoplayRun : public ::testing::Test {
  protected:
    // Only a test that set a store path has files to remove. SQLite may leave its write-ahead log
    // and shared-memory files beside the database; removing one that does not exist is no error.
    void TearDown() override {
        if (!store.empty()) {
            for (const char* suffix : {"", "-wal", "-shm"})
                std::filesystem::remove(store.string() + suffix);
        }
    }
    static AutoplayOptions Options(int games, std::uint64_t seed) {
        AutoplayOptions o;
        o.games = games;
        o.seed = seed;
        o.assetDir = MATCH3_ASSET_DIR;
        return o;
    }
    static std::string Play(const AutoplayOptions& options) {
        std::ostringstream out;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns a string.
        EXPECT_EQ(Autoplay::Run(options, out), options.games);
        return out.str();
    }
    std::filesystem::path store;
};

TEST_F(AutoplayRun, AWholeGameScoresReachesGoalsEndsAndStoresTheBestScore) {
    // The process id keeps test processes running side by side from sharing one database.
    store = std::filesystem::temp_directory_path() /
            ("match3-autoplay-" + std::to_string(::getpid()) + ".sqlite");
    AutoplayOptions options = Options(1, 7);
    options.storeFile = store;
    const auto lines = Lines(Play(options));
    ASSERT_EQ(lines.size(), 1u);
    const auto& game = lines[0];
    EXPECT_EQ(game["game"], 1);
    EXPECT_EQ(game["seed"], 7);
    EXPECT_GT(game["score"].get<int>(), 0);
    EXPECT_GE(game["goals"].get<int>(), 1);
    EXPECT_GT(game["swaps"].get<int>(), 0);
    EXPECT_EQ(game["failedSwaps"], 0);  // the bot only plays the hints' moves
    EXPECT_GE(game["cascades"].get<int>(), 0);
    // Holds because the store starts out new, with no earlier best to beat.
    EXPECT_EQ(game["best"], game["score"]);
    // 120 s plus every goal's refill; the last goal's 120 s run out in full.
    EXPECT_GE(game["gameSeconds"].get<double>(), 120.0);
    EXPECT_EQ(GameController::state, GameState::Menu);

    // The file is opened again after the run, so the score is read from what was stored and not
    // from the game's memory.
    Engine::PrefsStore::Open(store);
    EXPECT_EQ(Engine::PrefsStore::GetInt(GameController::kHighscoreKey), game["score"].get<int>());
    Engine::PrefsStore::Close();
}

TEST_F(AutoplayRun, BetweenGamesTheBotPressesTheHomeScreensStartButton) {
    AutoplayOptions options = Options(2, 3);
    options.step = 1.0 / 30;
    const auto lines = Lines(Play(options));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["game"], 2);
    EXPECT_GT(lines[1]["score"].get<int>(), 0);
    // The best score carries over within a run, so the second line shows the higher of the two.
    EXPECT_EQ(lines[1]["best"].get<int>(),
              std::max(lines[0]["score"].get<int>(), lines[1]["score"].get<int>()));
}

TEST_F(AutoplayRun, TheSameSeedGivesTheSameBytes) {
    AutoplayOptions options = Options(2, 11);
    options.step = 1.0 / 20;
    const std::string first = Play(options);
    // The second run is in the same process, so state left over from the first would show up as a
    // difference too.
    const std::string second = Play(options);
    EXPECT_EQ(first, second);
    options.seed = 12;
    EXPECT_NE(Play(options), first);
}

TEST_F(AutoplayRun, AFrameLimitStopsTheRunBeforeTheGamesEnd) {
    AutoplayOptions options = Options(1, 1);
    options.maxFrames = 200;
    std::ostringstream out;
    // A game cut off by the limit is neither counted nor written.
    EXPECT_EQ(Autoplay::Run(options, out), 0);
    EXPECT_EQ(out.str(), "");
}

TEST(AutoplayLine, IsOneCompactObjectWithTheFieldsInOrder) {
    AutoplayBot::GameRecord r;
    r.game = 2;
    r.seed = 42;
    r.score = 1234;
    r.best = 2000;
    r.goals = 4;
    r.swaps = 170;
    r.failedSwaps = 1;
    r.cascades = 40;
    r.shuffles = 2;
    r.specialsMade = 5;
    // Has more decimals than the line keeps: 372.01666666 is rounded to 372.017.
    r.gameSeconds = 372.01666666;
    EXPECT_EQ(
        Autoplay::ToJsonLine(r),
        R"({"game":2,"seed":42,"score":1234,"best":2000,"goals":4,"swaps":170,)"
        R"("failedSwaps":1,"cascades":40,"shuffles":2,"specialsMade":5,"gameSeconds":372.017})");
}

}  // namespace
