#include "src/match3/GameController.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/input/Camera.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Sprite.h"
#include "engine/time/Time.h"
#include "src/match3/AdSeam.h"
#include "src/match3/BaseGem.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameData.h"
#include "src/match3/GameObservers.h"
#include "src/match3/GameOverCard.h"
#include "src/match3/HintController.h"
#include "src/match3/SoundController.h"
#include "src/match3/TouchController.h"
#include "src/match3/UIController.h"
#include "src/utilities/Miscellaneous.h"

namespace {

// The pause between the reset of a game and the creation of its board.
constexpr float kStartDelay = 1;
// How long the home screen waits after the last gem of a finished game is gone.
constexpr float kGameOverLinger = 0.5f;
// The camera width at which the home screen's gem display has scale 2.
constexpr float kGemMenuReferenceWidth = 7;

// 32-bit arithmetic that wraps on overflow, as the game's integer counters do.
std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) noexcept {
    // Adding as unsigned makes overflow well defined, where signed overflow would not be:
    // 2147483647 + 1 gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t WrappingSub(std::int32_t a, std::int32_t b) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The goal after `g`: about two and a half times it (g + g + g / 2).
std::int32_t NextGoal(std::int32_t g) noexcept {
    // The half is cut to a whole number: 50 gives 50 + 50 + 25 = 125, and 125 gives 125 + 125 + 62
    // = 312.
    return WrappingAdd(WrappingAdd(g, g), g / 2);
}

}  // namespace

// ---- properties ----

std::int32_t GameController::score() {
    return instance()->_score;
}

void GameController::SetScore(std::int32_t v) {
    const auto& self = instance();
    // The gain must be worked out before `_score` is overwritten. A reset to 0 therefore sends a
    // gain of minus the old score.
    UIController::UpdateComboScore(WrappingSub(v, self->_score), BoardController::matchCounter());
    self->_score = v;
    UIController::UpdateScore(self->_score);
    if (highscore() < v) SetHighscore(v);
}

std::int32_t GameController::highscore() {
    return Engine::PrefsStore::GetInt(kHighscoreKey, 0);
}

void GameController::SetHighscore(std::int32_t v) {
    Engine::PrefsStore::SetInt(kHighscoreKey, v);
    UIController::UpdateHighScore(v);
}

std::int32_t GameController::currentGoalScore() {
    return instance()->_currentGoalScore;
}

void GameController::SetCurrentGoalScore(std::int32_t v) {
    const auto& self = instance();
    self->_currentGoalScore = v;
    UIController::UpdateGoalScore(self->_currentGoalScore);
}

float GameController::timeLeft() {
    return instance()->_timeLeft;
}

void GameController::PutTimeLeft(float v) {
    _timeLeft = std::max(v, 0.0f);
    UIController::UpdateTimeLeft(_timeLeft);
}

void GameController::SetTimeLeft(float v) {
    instance()->PutTimeLeft(v);
}

// ---- scene start and the timer ----

void GameController::Start() {
    // FitCamera has to come first: it may change `cameraWidth` and sets the camera's size, and
    // both the background and the gem display are scaled from these.
    FitCamera();
    CoverViewWithBackground();
    const float s = 2 * cameraWidth / kGemMenuReferenceWidth;
    gemMenu->SetLocalScale({s, s, s});
    gem = gemMenu->GetComponentInChildren<BaseGem>();
    SoundController::PlayMusic(GameData::GetAudioClip("bgm"), 1);
    StartTask(IEStartGame());
}

void GameController::FitCamera() {
    Engine::Ref<Engine::Camera> camera = Engine::Camera::main();
    // A board 8 cells wide with an aspect of 0.5 gives a width of 8 + 2 * 0.5 = 9.
    if (autoCameraWidth)
        cameraWidth = static_cast<float>(BoardController::width()) + 2 * camera->aspect();
    Utilities::Miscellaneous::SetCameraOrthographicSizeByWidth(*camera, cameraWidth);
}

void GameController::CoverViewWithBackground() {
    const Engine::Vector2 size = bg->GetComponent<Engine::SpriteRenderer>()->sprite()->worldSize();
    const float viewHeight = 2 * Engine::Camera::main()->orthographicSize;
    // The larger of the two ratios covers the view both ways. A 10 by 10 picture in a view 7 wide
    // and 14 high needs max(0.7, 1.4) = 1.4; the smaller one would leave bare strips.
    const float s = std::max(cameraWidth / size.x, viewHeight / size.y);
    bg->SetLocalScale({s, s, s});
}

void GameController::Update() {
    if (state != GameState::Playing) return;
    // Every frame of a game: the registered controller is reached once, and a frame that writes
    // no text, gives no warning, reaches no goal and ends no game is told in line.
    GameController* self = instance().get();
    if (!self) NoController();
    self->_timeLeft = std::max(self->_timeLeft - Engine::Time::deltaTime(), 0.0f);
    if (UIController::UpdateQuietTimeLeft(self->_timeLeft) &&
        self->_score < self->_currentGoalScore && self->_timeLeft > 0)
        return;
    TimerStep(*self);
}

void GameController::TimerStep(GameController& self) {
    UIController::UpdateTimeLeft(self._timeLeft);
    if (self._score >= self._currentGoalScore) ReachGoal();
    if (self._timeLeft <= 0) GameOver();
}

void GameController::NoController() {
    throw Engine::NullReferenceError();
}

void GameController::ReachGoal() {
    SetCurrentGoalScore(NextGoal(currentGoalScore()));
    SetTimeLeft(kGameSeconds);
    ++goalsReached_;
    // The observers are told after the change, so they receive the next goal, not the one just
    // reached.
    GameObservers::Notify([](GameObserver& o) { o.OnGoalReached(currentGoalScore()); });
}

// ---- a game ----

void GameController::StartGame() {
    StartTask(IEStartGame());
}

Engine::StepTask GameController::IEStartGame() {
    // Saved now because SetScore raises the stored best during play; by the end, comparing the
    // score with highscore() could no longer show a new record.
    bestAtStart_ = highscore();
    goalsReached_ = 0;
    SetScore(0);
    SetCurrentGoalScore(kFirstGoal);
    SetTimeLeft(kGameSeconds);
    BoardController::SetMatchCounter(0);
    UIController::ShowMsg(std::nullopt);  // the last game's "Game Over" goes
    UIController::ShowGameScreen();
    co_await Engine::Seconds(kStartDelay);

    // Touches stay off while the gems land, and the clock stands still until the state is Playing.
    // The board update started below turns touches on again when it ends.
    TouchController::cancel = true;
    const float landed = BoardController::CreateBoard();
    co_await Engine::Seconds(landed);

    state = GameState::Playing;
    BoardController::UpdateBoard();
    GameObservers::Notify([](GameObserver& o) { o.OnGameStarted(); });
}

void GameController::GameOver() {
    // A pending game over keeps its handle until it ends, so at most one runs.
    if (gameOver.IsRunning()) return;
    gameOver = StartTask(IEGameOver());
}

Engine::StepTask GameController::IEGameOver() {
    // Matches still running can score after the time is out. The state is still Playing, so Update
    // may reach a goal and refill the clock, or a rewarded ad may add time; the check below then
    // calls the game over off.
    co_await Engine::Until([] { return !BoardController::updatingBoard; });
    if (timeLeft() > 0) {
        gameOver.Reset();
        co_return;
    }
    TouchController::cancel = true;
    state = GameState::Menu;
    HintController::StopCurrentHint();
    HintController::StopHinting();
    UIController::ShowMsg("Game Over");
    const float cleared = BoardController::DestroyGems(std::nullopt, false);
    GameObservers::Notify([](GameObserver& o) { o.OnGameOver(score()); });
    co_await Engine::Seconds(cleared + kGameOverLinger);

    if (GameOverCard::Present()) {
        GameOverCard::Show({score(), goalsReached_, highscore(), score() > bestAtStart_});
        co_await Engine::Until([] { return !GameOverCard::Showing(); });
    }
    if (GameOverCard::choice() == GameOverCard::Choice::PlayAgain) {
        // The handle is released before the next game starts, so that game's own GameOver call is
        // not taken for one already pending.
        gameOver.Reset();
        StartGame();
        co_return;
    }
    UIController::ShowMainScreen();
    gameOver.Reset();
}

// ---- the decorative gem ----

void GameController::ShowGemMenu(bool show) {
    const auto& self = instance();
    if (show) {
        self->changeGem = self->StartTask(self->IEChangeGem());
    } else {
        self->gem->Matched(0);
        if (self->changeGem.IsSet()) {
            self->StopTask(self->changeGem);
            self->changeGem.Reset();
        }
    }
    if (AdSeam::VipMode()) AdSeam::VipPanelObject()->SetActive(true);
}

// The last step starts the routine again as a new task; clang 16 takes that for a call of the
// coroutine to itself on every path.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winfinite-recursion"
#endif
Engine::StepTask GameController::IEChangeGem() {
    gemMenu->SetActive(true);
    gem->SetType(GameData::RandomGem());
    // The gem stays for three times its creation time: 0.4 s gives a wait of 1.2 s before it goes.
    const float shown = 3 * gem->Creating(0);
    co_await Engine::Seconds(shown);
    const float gone = gem->Matched(0);
    co_await Engine::Seconds(gone);
    // Each round stores the handle of the next one, so ShowGemMenu(false) stops the round that is
    // running now, not the first.
    changeGem = StartTask(IEChangeGem());
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// ---- the revive ad ----

void GameController::PlayAd() {
    if (GameOverCard::Showing()) {
        Engine::Log::Info("GameController: no extra time for a game that is over");
        return;
    }
    if (!AdSeam::playReliveVideoAd) throw Engine::NullReferenceError();
    Engine::Ref<GameController> self = Engine::RefTo(this);
    AdSeam::playReliveVideoAd([self](bool isReward) { self->PlayFinish(isReward); });
}

void GameController::PlayFinish(bool isReward) {
    // Adds to the time left, where a reached goal sets it back: 15 s left become 135 s.
    if (isReward) SetTimeLeft(timeLeft() + kGameSeconds);
}
