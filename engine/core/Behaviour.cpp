#include "engine/core/Behaviour.h"

#include <algorithm>

#include "engine/core/Player.h"
#include "engine/log/Log.h"

namespace Engine {

Behaviour::~Behaviour() {
    for (auto& t : tasks_)
        t->OwnerGone();
}

Ref<GameObject> Behaviour::gameObject() const noexcept {
    return Ref<GameObject>(owner_);
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (IsAlive() && Player::Exists()) Player::Current().EnableChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const noexcept {
    return IsAlive() && enabled_ && owner_ && owner_->activeInHierarchy();
}

TaskHandle Behaviour::StartTask(StepTask task) {
    if (!IsAlive() || !owner_ || !owner_->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" + name() +
                   "' is inactive!");
        return {};
    }
    if (tasks_.size() > 16) {
        tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                                    [](const auto& t) { return t->finished(); }),
                     tasks_.end());
    }
    // Keep the state before the first step runs, so that the step can stop its own task.
    auto state = Player::Current().scheduler().Adopt(std::move(task), this);
    tasks_.push_back(state);
    state->Resume();
    return TaskHandle(std::move(state));
}

void Behaviour::StopTask(const TaskHandle& handle) noexcept {
    if (handle.state()) handle.state()->Stop();
}

void Behaviour::PauseUpdates() noexcept {
    updatesPaused_ = true;
    if (Player::Exists()) Player::Current().UpdatesPaused();
}

void Behaviour::ResumeUpdates() {
    if (!updatesPaused_) return;
    updatesPaused_ = false;
    if (!inUpdatables_ && IsAlive() && Player::Exists()) Player::Current().ResumeUpdates(*this);
}

void Behaviour::StopAllTasks() noexcept {
    auto tasks = std::move(tasks_);
    tasks_.clear();
    for (auto& t : tasks)
        t->Stop();
}

}  // namespace Engine
