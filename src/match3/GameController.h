#pragma once
// The timed game: fits the camera and the background when the game scene starts, starts the
// music and a game, counts the time down, raises the goal and sets the time back to 120 s when
// the score reaches it, ends the game when the time is out, keeps the best score in the settings
// store under "match3-highscore", animates the home screen's decorative gem and grants extra time
// after a rewarded ad. The one game controller of the game scene.
//
// The board reads `instance()->swapSpeed`, `instance()->fallSpeed`,
// `instance()->preventInitialMatches` and `timeLeft()`, and writes the score with `SetScore`.
// Each property write refreshes its UI text at once (UIController).

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/task/StepTask.h"
#include "src/match3/GameState.h"
#include "src/utilities/SingletonBehaviour.h"

class BaseGem;
class GameData;

class GameController : public Utilities::SingletonBehaviour<GameController> {
  public:
    // The time a game starts with and that each reached goal sets back, in seconds.
    static constexpr float kGameSeconds = 120;
    // The goal a game starts with.
    static constexpr std::int32_t kFirstGoal = 50;
    // The settings key of the best score.
    static constexpr const char* kHighscoreKey = "match3-highscore";

    // The running IEChangeGem.
    Engine::TaskHandle changeGem;
    // The running IEGameOver; none when no game over is pending.
    Engine::TaskHandle gameOver;
    // World units visible across the screen (one board cell is one unit).
    float cameraWidth = 7;
    // True: cameraWidth is the board width plus twice the camera's aspect, set at scene start.
    bool autoCameraWidth = false;
    // The background picture (carries a sprite renderer).
    Engine::Ref<Engine::GameObject> bg;
    // The decorative gem display of the home screen; a BaseGem sits on it or on a child.
    Engine::Ref<Engine::GameObject> gemMenu;
    // The decorative gem, taken from gemMenu at scene start.
    Engine::Ref<BaseGem> gem;
    // World units per second of the two gems of a swap.
    float swapSpeed = 0;
    // World units per second of falling and dropping gems.
    float fallSpeed = 0;
    // True: a new board starts without matches.
    bool preventInitialMatches = false;
    std::int32_t _score = 0;
    std::int32_t _currentGoalScore = 0;
    float _timeLeft = 0;
    // Whether a game is running; static, so it outlives the scene.
    static inline GameState state = GameState::Menu;
    // The configuration asset, referenced so that it is loaded with the scene; no code reads it.
    Engine::Ref<GameData> gameData;

    // The score. Writing it shows the gain on the combo display (with the board's combo
    // counter), shows the new score and raises the best score when beaten.
    [[nodiscard]] static std::int32_t score();
    static void SetScore(std::int32_t v);
    // The best score, read from the settings store at every read (0 when absent). Writing it
    // stores it (no explicit save) and shows it.
    [[nodiscard]] static std::int32_t highscore();
    static void SetHighscore(std::int32_t v);
    // The goal score; writing it shows it.
    [[nodiscard]] static std::int32_t currentGoalScore();
    static void SetCurrentGoalScore(std::int32_t v);
    // Seconds left; writing keeps it at 0 or above and shows it.
    [[nodiscard]] static float timeLeft();
    static void SetTimeLeft(float v);

    // Starts a new game (IEStartGame) on this object; for the home screen's start control.
    void StartGame();
    // The start of a game: reset, wait 1 s, create the board, wait until it has landed, play.
    Engine::StepTask IEStartGame();
    // Starts IEGameOver unless one is pending.
    void GameOver();
    // The end of a game: waits for a still board, then (time still out) stops the game, shows
    // "Game Over", clears the board, shows the game-over card (GameOverCard) and waits for its
    // choice, then starts the next game ("Play again") or fades to the home screen.
    Engine::StepTask IEGameOver();
    // Starts (true) or stops (false) the decorative gem; then shows the operator panel in
    // operator mode.
    static void ShowGemMenu(bool show);
    // One round of the decorative gem: a random kind comes in, stays, goes; then the next round.
    Engine::StepTask IEChangeGem();
    // Asks the reward-ad loop for a revive ad with PlayFinish as the callback; for a control of
    // the game screen. Nothing while the game-over card shows. Throws NullReferenceError while
    // the ad layer does not exist.
    void PlayAd();
    // A rewarded view adds 120 s to the time left; an unrewarded one adds nothing.
    void PlayFinish(bool isReward);

  protected:
    // Scene start: camera, background, gem display, music, first game.
    void Start() override;
    // The timer, the goal and the end of the time, while a game is running.
    void Update() override;

  private:
    // The goal is reached: the next goal, the full time again, and the observers told.
    void ReachGoal();
    // The time left, kept at 0 or above and shown (SetTimeLeft on this controller).
    void PutTimeLeft(float v);
    // Update's steps after the registered controller `self` took its new time left, for a frame
    // that may write the time or warn, reach the goal or end the game.
    [[gnu::noinline]] void TimerStep(GameController& self);
    // No controller is registered (a reference that was never set).
    [[noreturn, gnu::cold, gnu::noinline]] static void NoController();
    void FitCamera();
    void CoverViewWithBackground();

    // The best score when the running (or last) game started, and the goals it has reached.
    std::int32_t bestAtStart_ = 0;
    int goalsReached_ = 0;
};
