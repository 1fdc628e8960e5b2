#pragma once
// The bot of the headless autoplay: plays the game as a person would, through the same inputs.
//
// After every frame it looks at the game. When the board takes touches (a game is running, the
// board is still, touch input is on, no finger is down) it picks one of the hint controller's
// moves at random and drags that gem onto its partner with the scripted touch source: a finger
// goes down on the gem, moves onto the partner one frame later, and is lifted one frame after
// that; the screen positions come from the main camera. So the whole path from finger to score
// runs. After a game over it presses the game-over card's "Home" as soon as the card shows,
// waits until the home screen has faded in and, while more games are wanted, presses the home
// screen's start button.
//
// It is a game observer: it counts each game's swaps, undone swaps, cascades, shuffles, special
// gems and goals, and keeps one record per finished game.

#include <cstdint>
#include <random>
#include <vector>

#include "engine/ui/UiElements.h"
#include "src/match3/GameObserver.h"

class AutoplayBot final : public GameObserver {
  public:
    // One finished game.
    struct GameRecord {
        int game = 0;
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
    };

    // `seed` drives the bot's own choices; `games` is how many games it plays; `startButton`
    // is the home screen's start control. Registers with GameObservers.
    AutoplayBot(std::uint64_t seed, int games, Engine::Ref<Engine::Button> startButton);
    ~AutoplayBot() override;
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    // Looks at the game after a frame and scripts the next input.
    void AfterFrame();
    // True once every wanted game has ended.
    [[nodiscard]] bool done() const noexcept;
    [[nodiscard]] const std::vector<GameRecord>& records() const noexcept { return records_; }

    void OnSwapTried() override { ++current_.swaps; }
    void OnSwapUndone() override { ++current_.failedSwaps; }
    void OnCascade() override { ++current_.cascades; }
    void OnShuffle() override { ++current_.shuffles; }
    void OnSpecialGemMade() override { ++current_.specialsMade; }
    void OnGameStarted() override;
    void OnGoalReached(std::int32_t newGoal) override;
    void OnGameOver(std::int32_t score) override;

  private:
    enum class Gesture { None, Down, Dragged };

    [[nodiscard]] static bool BoardTakesTouches();
    [[nodiscard]] static bool HomeScreenShown();
    void StartMove();
    void ContinueGesture();

    std::mt19937_64 rng_;
    int wanted_;
    Engine::Ref<Engine::Button> startButton_;
    std::vector<GameRecord> records_;
    GameRecord current_;
    double playStartedAt_ = 0;
    bool waitingForHome_ = false;
    Gesture gesture_ = Gesture::None;
    Engine::Vector2 partnerScreen_{};
};
