#pragma once
// Counts what happens in the games played on the board (a game observer): each game's swaps,
// undone swaps, cascades, shuffles, special gems and goals, and keeps one record per finished
// game. The autoplay bot keeps one; so does the window, which prints each game's line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/match3/GameObserver.h"

class GameTally final : public GameObserver {
  public:
    // The extra-time ad's figures of one game.
    struct ExtraTime {
        // Views of the extra-time ad asked of the reward-ad loop.
        int ads = 0;
        // Those views that earned their reward.
        int rewarded = 0;
        // Seconds the game's clock gained from them.
        double seconds = 0;
    };

    // One finished game.
    struct GameRecord {
        int game = 0;
        // The seed that plays this game again (`--autoplay 1 --seed N`).
        std::uint64_t seed = 0;
        std::int32_t score = 0;
        std::int32_t best = 0;
        int goals = 0;
        int swaps = 0;
        int failedSwaps = 0;
        int cascades = 0;
        int shuffles = 0;
        int specialsMade = 0;
        // Game time from the start of play to the game over.
        double gameSeconds = 0;
        // Only in runs where the player takes the extra-time ad.
        std::optional<ExtraTime> extraTime;
    };

    // Registers with GameObservers; the first game gets number `firstGame`.
    explicit GameTally(int firstGame = 1);
    ~GameTally() override;
    GameTally(const GameTally&) = delete;
    GameTally& operator=(const GameTally&) = delete;

    [[nodiscard]] const std::vector<GameRecord>& records() const noexcept { return records_; }
    // How many games have ended.
    [[nodiscard]] std::size_t gamesEnded() const noexcept { return records_.size(); }
    // The game being played (its counts so far).
    [[nodiscard]] GameRecord& current() noexcept { return current_; }
    // The extra-time figures of game `game` (being played or finished); none for another game
    // or a record without them.
    [[nodiscard]] ExtraTime* ExtraTimeOf(int game) noexcept;

    void OnSwapTried() override { ++current_.swaps; }
    void OnSwapUndone() override { ++current_.failedSwaps; }
    void OnCascade() override { ++current_.cascades; }
    void OnShuffle() override { ++current_.shuffles; }
    void OnSpecialGemMade() override { ++current_.specialsMade; }
    void OnGameStarted() override;
    void OnGoalReached(std::int32_t newGoal) override;
    void OnGameOver(std::int32_t score) override;

  private:
    std::vector<GameRecord> records_;
    GameRecord current_;
    double playStartedAt_ = 0;
};
