/*
 * Stops and restarts game time and sound together, with paused_ deciding whether a call acts.
 * Pause saves the time scale that Resume later writes back. Both values are static, so they do not
 * depend on a live instance.
 */
#include "src/match3/GamePause.h"

#include "engine/app/Application.h"
#include "engine/audio/AudioListener.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "src/match3/UIController.h"

void GamePause::Awake() {
    SingletonBehaviour<GamePause>::Awake();
    paused_ = false;
}

void GamePause::OnDestroy() {
    // Does nothing unless paused. Time and sound are restored even if instance() is already empty,
    // since only the overlay needs it.
    Resume();
}

bool GamePause::GameRunning() {
    Engine::Ref<UIController> ui = UIController::instance();
    return ui && ui->currentScreen && ui->currentScreen == ui->gameScreen;
}

bool GamePause::HomeShown() {
    Engine::Ref<UIController> ui = UIController::instance();
    return ui && ui->currentScreen && ui->currentScreen == ui->mainScreen &&
           ui->mainScreen->alpha() >= 1;
}

void GamePause::Pause() {
    if (paused_ || !GameRunning()) return;
    paused_ = true;
    // Must be read before the scale becomes 0. The paused_ check above stops a second Pause from
    // saving that 0, which would leave time standing still after Resume.
    scaleBefore_ = Engine::Time::timeScale();
    Engine::Time::SetTimeScale(0);
    Engine::AudioListener::SetPause(true);
    if (auto self = instance(); self && self->overlay) self->overlay->SetActive(true);
    Engine::Log::Info("GamePause: paused");
}

void GamePause::Resume() {
    if (!paused_) return;
    paused_ = false;
    Engine::Time::SetTimeScale(scaleBefore_);
    Engine::AudioListener::SetPause(false);
    if (auto self = instance(); self && self->overlay) self->overlay->SetActive(false);
    Engine::Log::Info("GamePause: resumed");
}

void GamePause::Toggle() {
    if (paused_)
        Resume();
    else
        Pause();
}

void GamePause::Quit() {
    Engine::Application::Quit();
}
