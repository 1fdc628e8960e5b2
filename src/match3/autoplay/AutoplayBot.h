#pragma once
// The bot of the headless autoplay: plays the game as a person would, through the same inputs.
//
// After every frame it looks at the game. When the board takes touches (a game is running, the
// board is still, touch input is on, no finger is down) it chooses a move in its style
// (BotStyle) and drags that gem onto its partner with the scripted touch source: a finger goes
// down on the gem, moves onto the partner one frame later, and is lifted one frame after that;
// the screen positions come from the main camera. So the whole path from finger to score runs.
// After a game over it presses the game-over card's "Home" as soon as the card shows, waits
// until the home screen has faded in and, while more games are wanted, presses the home
// screen's start button.
//
// With the extra-time ad it takes one view of the game screen's "+120 s" control per game: it
// presses the control at the first frame with 10 s or less (but some) left; when no ad was
// ready then (the loop only asks for one to be loaded, as the game does), it presses again as
// soon as one is ready while time is still left. `extraSeconds` counts what the clock gained
// while the game ran. The press goes through the game's PlayAd to the reward-ad
// loop; the bot counts the views it started and watches the completions the loop reports.
//
// Its GameTally counts each game's swaps, undone swaps, cascades, shuffles, special gems, goals
// and the extra-time figures, and keeps one record per finished game.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/ui/UiElements.h"
#include "src/match3/autoplay/BotStyle.h"
#include "src/match3/autoplay/GameTally.h"

class BaseGem;

class AutoplayBot final {
  public:
    using GameRecord = GameTally::GameRecord;

    struct Settings {
        BotStyle style = BotStyle::Hints;
        // Take the extra-time ad once per game.
        bool extraTime = false;
        // The game number of the first game (its record's `game`).
        int firstGame = 1;
        // Whether the ad layer has a reward ad ready; none: never.
        std::function<bool()> rewardAdReady;
    };

    // The path of the game screen's extra-time control.
    static constexpr const char* kAdButtonPath = "Canvas/GameScreen/AdButton";
    // The extra-time control is pressed at the first frame with this many seconds or fewer left.
    static constexpr float kExtraTimeAt = 10;

    // `seed` drives the bot's own choices; `games` is how many games it plays; `startButton`
    // is the home screen's start control.
    AutoplayBot(std::uint64_t seed, int games, Engine::Ref<Engine::Button> startButton);
    AutoplayBot(std::uint64_t seed, int games, Engine::Ref<Engine::Button> startButton,
                Settings settings);
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    // Looks at the game after a frame and scripts the next input.
    void AfterFrame();
    [[nodiscard]] const std::vector<GameRecord>& records() const noexcept {
        return tally_.records();
    }
    // True once every wanted game has ended (asked after every frame).
    [[nodiscard]] bool done() const noexcept {
        return static_cast<int>(tally_.gamesEnded()) >= wanted_;
    }

  private:
    enum class Gesture { None, Down, Dragged };
    // A chosen move: the gem and the neighbour it is dragged onto.
    struct Move {
        Engine::Ref<BaseGem> gem;
        Engine::Ref<BaseGem> partner;
    };

    // AfterFrame's look at the game, for a frame that may call for something.
    [[gnu::noinline]] void LookAtFrame();
    // LookAtFrame's steps.
    void LookAndAct();
    [[nodiscard]] static bool BoardTakesTouches();
    [[nodiscard]] static bool HomeScreenShown();
    [[nodiscard]] bool ChooseMove(Move& move);
    [[nodiscard]] bool ChooseHintsMove(Move& move);
    [[nodiscard]] bool ChooseRandomMove(Move& move);
    [[nodiscard]] bool ChooseGreedyMove(Move& move);
    // The hint controller shows a hint with a partner (the idle style's move).
    [[nodiscard]] static bool HintShown();
    [[noreturn, gnu::cold, gnu::noinline]] static void NoHintController();
    [[nodiscard]] static bool ChooseShownHint(Move& move);
    void StartMove();
    // StartMove once a move may be there: chooses it and puts the finger down on its gem.
    [[gnu::noinline]] void MakeMove();
    void ContinueGesture();
    void TakeExtraTimeWhenDue();
    void PressExtraTime();

    std::mt19937_64 rng_;
    int wanted_;
    Engine::Ref<Engine::Button> startButton_;
    Settings settings_;
    GameTally tally_;
    // Set while the bot lives: completions that come back later find it gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::size_t seen_ = 0;
    bool waitingForHome_ = false;
    // Something of the bot's own is under way: the card or home screen is awaited, the extra
    // time is to be taken, or a gesture goes on (the frame's test reads it in one).
    bool busy_ = false;
    // The idle style: it moves only once the hint shows.
    bool idle_ = false;
    // This game's extra-time press: none yet, pressed without a ready ad, a view started.
    enum class ExtraTime { Due, Asked, Started };
    ExtraTime extraTime_ = ExtraTime::Due;
    Gesture gesture_ = Gesture::None;
    Engine::Vector2 partnerScreen_{};
};
