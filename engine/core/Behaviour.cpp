#include "engine/core/Behaviour.h"

#include "engine/core/Player.h"
#include "engine/log/Log.h"

namespace Engine {

Behaviour::~Behaviour() = default;

void Behaviour::Start() {
    if (Player::Exists()) Player::Current().StartWasEmpty(*this);
}

void Behaviour::Update() {
    updateIsEmpty_ = true;
    if (Player::Exists()) Player::Current().UpdateWasEmpty(*this);
}

void Behaviour::SetEnabled(bool enabled) {
    if (this->enabled() == enabled) return;
    SetSitOut(kDisabled, !enabled);
    if (IsAlive() && Player::Exists()) Player::Current().EnableChanged(*this);
}

TaskHandle Behaviour::StartTask(StepTask task) {
    if (!IsAlive() || !owner_ || !owner_->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" + name() +
                   "' is inactive!");
        return {};
    }
    // Keep the state before the first step runs, so that the step can stop its own task.
    TaskState* state = Player::Current().scheduler().Adopt(std::move(task), this);
    // Listed before the first step runs, so a StopAllTasks call made inside that step reaches this
    // task too.
    tasks_.Add(state);
    state->Resume();
    return TaskHandle(state);
}

void Behaviour::StopTask(const TaskHandle& handle) noexcept {
    if (handle.state()) handle.state()->Stop();
}

void Behaviour::PauseUpdates() noexcept {
    SetSitOut(kUpdatesPaused, true);
    if (Player::Exists()) Player::Current().UpdatesPaused();
}

void Behaviour::ResumeUpdates() {
    if (!SitsOut(kUpdatesPaused)) return;
    SetSitOut(kUpdatesPaused, false);
    // If the player has not yet dropped it from the per-frame list, clearing the bit is enough;
    // adding it again is needed only once it is out.
    if (!inUpdatables_ && IsAlive() && Player::Exists()) Player::Current().ResumeUpdates(*this);
}

void Behaviour::StopAllTasks() noexcept {
    tasks_.StopAll();
}

}  // namespace Engine
