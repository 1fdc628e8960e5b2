#include "src/match3/autoplay/AutoplayBot.h"

#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/Physics2D.h"
#include "engine/time/Time.h"
#include "src/match3/BaseGem.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameController.h"
#include "src/match3/GameObservers.h"
#include "src/match3/GameOverCard.h"
#include "src/match3/HintController.h"
#include "src/match3/TouchController.h"
#include "src/match3/UIController.h"

namespace {

// The bot's only finger.
constexpr int kFinger = 0;

Engine::Vector2 ScreenPositionOf(const Engine::Ref<BaseGem>& gem) {
    Engine::Vector3 p = Engine::Camera::main()->WorldToScreenPoint(gem->gameObject()->position());
    return {p.x, p.y};
}

// True when a touch at the gem lands on the gem itself: a gem just cleared may still lie on top
// of it for a few frames while it plays out, and would take the touch.
bool TouchReaches(const Engine::Ref<BaseGem>& gem) {
    Engine::Vector3 at = gem->gameObject()->position();
    Engine::RaycastHit2D hit = Engine::Physics2D::Raycast({at.x, at.y});
    return hit && hit.collider->gameObject() == gem->gameObject();
}

}  // namespace

AutoplayBot::AutoplayBot(std::uint64_t seed, int games, Engine::Ref<Engine::Button> startButton)
    : rng_(seed), wanted_(games), startButton_(std::move(startButton)) {
    current_.game = 1;
    GameObservers::Add(this);
}

AutoplayBot::~AutoplayBot() {
    GameObservers::Remove(this);
}

bool AutoplayBot::done() const noexcept {
    return static_cast<int>(records_.size()) >= wanted_;
}

void AutoplayBot::AfterFrame() {
    // The card's way home, after the last game too, keeps every game as it was before the
    // card: "Play again" would skip the home screen and its decorative gem's random draws.
    if (waitingForHome_ && GameOverCard::Showing()) {
        GameOverCard::instance()->homeButton->Click();
        return;
    }
    if (done()) return;
    if (gesture_ != Gesture::None) {
        ContinueGesture();
        return;
    }
    if (waitingForHome_) {
        if (!HomeScreenShown()) return;
        waitingForHome_ = false;
        startButton_->Click();
        return;
    }
    if (BoardTakesTouches()) StartMove();
}

bool AutoplayBot::BoardTakesTouches() {
    return GameController::state == GameState::Playing && !BoardController::updatingBoard &&
           !TouchController::cancel && Engine::Input::touchCount() == 0 &&
           HintController::hasHints();
}

bool AutoplayBot::HomeScreenShown() {
    auto ui = UIController::instance();
    return !GameController::instance()->gameOver.IsRunning() &&
           ui->currentScreen == ui->mainScreen && ui->mainScreen->alpha() >= 1;
}

void AutoplayBot::StartMove() {
    const auto& hints = HintController::instance()->hints;
    const auto& hint = hints[rng_() % hints.size()];
    const auto& partner = hint->swaps[rng_() % hint->swaps.size()];
    if (!TouchReaches(hint->gem)) return;  // a person waits until the gem is free too
    partnerScreen_ = ScreenPositionOf(partner);
    Engine::Input::FingerDown(kFinger, ScreenPositionOf(hint->gem));
    gesture_ = Gesture::Down;
}

void AutoplayBot::ContinueGesture() {
    if (gesture_ == Gesture::Down) {
        Engine::Input::FingerMove(kFinger, partnerScreen_);
        gesture_ = Gesture::Dragged;
    } else {
        Engine::Input::FingerUp(kFinger, partnerScreen_);
        gesture_ = Gesture::None;
    }
}

void AutoplayBot::OnGameStarted() {
    playStartedAt_ = Engine::Time::timeAsDouble();
}

void AutoplayBot::OnGoalReached(std::int32_t /*newGoal*/) {
    ++current_.goals;
}

void AutoplayBot::OnGameOver(std::int32_t score) {
    current_.score = score;
    current_.best = GameController::highscore();
    current_.gameSeconds = Engine::Time::timeAsDouble() - playStartedAt_;
    records_.push_back(current_);
    current_ = GameRecord{};
    current_.game = static_cast<int>(records_.size()) + 1;
    waitingForHome_ = true;
}
