#include "engine/task/StepTask.h"

#include <algorithm>
#include <string>

#include "engine/log/Log.h"
#include "engine/task/FramePool.h"
#include "engine/time/Time.h"

namespace Engine {

// ---- StepTask ----------------------------------------------------------------

StepTask& StepTask::operator=(StepTask&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = std::exchange(o.h_, {});
    }
    return *this;
}

StepTask::~StepTask() {
    if (h_) h_.destroy();
}

void* StepTask::promise_type::operator new(std::size_t size) {
    return FramePool::Allocate(size);
}

void StepTask::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    FramePool::Free(frame, size);
}

void StepTask::promise_type::unhandled_exception() noexcept {
    if (state) state->error_ = std::current_exception();
}

void StepTask::FinalAwaiter::await_suspend(Handle h) noexcept {
    TaskState* s = h.promise().state;
    if (s) s->Finish();
}

// ---- TaskState ---------------------------------------------------------------

TaskState::TaskState(StepTask task, Behaviour* owner, TaskScheduler* scheduler)
    : h_(std::exchange(task.h_, {})), owner_(owner), scheduler_(scheduler) {
    if (h_) h_.promise().state = this;
}

TaskState::~TaskState() {
    ReleaseFrame();
}

void TaskState::Resume() {
    if (finished_ || !h_ || running_) return;
    // The wait is over: forget it (only the parts a wait of its kind set need clearing).
    wait_.kind = WaitSpec::Kind::None;
    wait_.custom = nullptr;
    if (wait_.cond) wait_.cond = nullptr;
    if (wait_.target) wait_.target.reset();
    running_ = true;
    h_.resume();
    running_ = false;
}

void TaskState::Stop() noexcept {
    if (finished_) return;
    stopRequested_ = true;
    // A suspended task ends where it waits; a running one ends at its next co_await.
    if (!running_) finished_ = true;
}

void TaskState::BeginWait(WaitSpec::Kind kind, double until) noexcept {
    if (stopRequested_) {
        finished_ = true;
        return;
    }
    // The condition, wait object and task of the last wait were let go when it ended.
    wait_.kind = kind;
    wait_.until = until;
    wait_.setFrame = Time::frameCount();
}

void TaskState::BeginWait(WaitSpec&& wait) noexcept {
    if (stopRequested_) {
        finished_ = true;
        return;
    }
    wait_.kind = wait.kind;
    wait_.until = wait.until;
    wait_.setFrame = Time::frameCount();
    wait_.custom = wait.custom;
    if (wait.cond || wait_.cond) wait_.cond = std::move(wait.cond);
    if (wait.target || wait_.target) wait_.target = std::move(wait.target);
}

bool TaskState::WaitIsOver() const {
    using K = WaitSpec::Kind;
    switch (wait_.kind) {
        case K::None:
            return false;
        case K::Frame:
            return Time::frameCount() > wait_.setFrame;
        case K::GameTime:
            return Time::frameCount() > wait_.setFrame && Time::timeAsDouble() >= wait_.until;
        case K::RealTime:
            return Time::frameCount() > wait_.setFrame && Time::realtimeAsDouble() >= wait_.until;
        case K::Until:
            return wait_.cond();
        case K::While:
            return !wait_.cond();
        case K::Custom:
            return !wait_.custom->keepWaiting();
        case K::Task:
            return !wait_.target || wait_.target->finished();
    }
    return false;
}

void TaskState::ReleaseFrame() noexcept {
    if (h_ && !running_) {
        h_.destroy();
        h_ = {};
    }
}

void TaskState::Finish() noexcept {
    finished_ = true;
    running_ = false;
    std::vector<std::shared_ptr<TaskState>> resume;
    for (auto& w : waiters_)
        if (auto s = w.lock()) resume.push_back(std::move(s));
    waiters_.clear();
    if (error_ && resume.empty()) {
        try {
            std::rethrow_exception(error_);
        } catch (const std::exception& e) {
            Log::Error(std::string("exception in step task: ") + e.what());
        } catch (...) {
            Log::Error("exception in step task: unknown");
        }
    }
    for (auto& s : resume) {
        if (s->wait_.kind == WaitSpec::Kind::Task && s->wait_.target.get() == this) s->Resume();
    }
}

// ---- awaiters ----------------------------------------------------------------

void WaitAwaiter::await_suspend(StepTask::Handle h) noexcept {
    if (TaskState* s = h.promise().state) s->BeginWait(kind, until);
}

void SuspendWith(StepTask::Handle h, WaitSpec&& spec) noexcept {
    if (TaskState* s = h.promise().state) s->BeginWait(std::move(spec));
}

WaitAwaiter Seconds(float seconds) {
    return {WaitSpec::Kind::GameTime, Time::timeAsDouble() + seconds};
}

WaitAwaiter RealSeconds(float seconds) {
    return {WaitSpec::Kind::RealTime, Time::realtimeAsDouble() + seconds};
}

WaitAwaiter NextFrame() {
    return {WaitSpec::Kind::Frame, 0};
}

void CondAwaiter::await_suspend(StepTask::Handle h) noexcept {
    WaitSpec w;
    w.kind = resumeWhen ? WaitSpec::Kind::Until : WaitSpec::Kind::While;
    w.cond = std::move(cond);
    SuspendWith(h, std::move(w));
}

CondAwaiter Until(std::function<bool()> cond) {
    return {std::move(cond), true};
}
CondAwaiter While(std::function<bool()> cond) {
    return {std::move(cond), false};
}

void TaskAwaiter::await_suspend(StepTask::Handle h) noexcept {
    TaskState* self = h.promise().state;
    if (!self) return;
    WaitSpec w;
    w.kind = WaitSpec::Kind::Task;
    w.target = target;
    self->BeginWait(std::move(w));
    if (!self->finished()) {
        // The scheduler holds every running task, so the waiter can be found again.
        target->waiters_.push_back(self->weak_from_this());
    }
}

void TaskAwaiter::await_resume() const {
    if (target && target->error()) std::rethrow_exception(target->error());
}

// ---- TaskScheduler -----------------------------------------------------------

TaskScheduler::~TaskScheduler() {
    StopAll();
}

std::shared_ptr<TaskState> TaskScheduler::Adopt(StepTask task, Behaviour* owner) {
    auto state = std::allocate_shared<TaskState>(FramePool::Allocator<TaskState>(), std::move(task),
                                                 owner, this);
    tasks_.push_back(state);
    return state;
}

TaskHandle TaskScheduler::Start(StepTask task, Behaviour* owner) {
    auto state = Adopt(std::move(task), owner);
    state->Resume();
    return TaskHandle(std::move(state));
}

void TaskScheduler::Tick() {
    const std::size_t n = tasks_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Resuming may start tasks, which grows the vector; the state itself stays where it is,
        // held by the vector until the sweep below.
        TaskState* s = tasks_[i].get();
        if (!s->finished() && s->WaitIsOver()) s->Resume();
    }
    auto ended = std::remove_if(tasks_.begin(), tasks_.end(), [](const auto& s) {
        if (!s->finished()) return false;
        s->ReleaseFrame();
        return true;
    });
    tasks_.erase(ended, tasks_.end());
}

void TaskScheduler::StopAll() noexcept {
    for (auto& s : tasks_)
        s->Stop();
    for (auto& s : tasks_)
        s->ReleaseFrame();
    tasks_.clear();
}

std::size_t TaskScheduler::RunningCount() const noexcept {
    return static_cast<std::size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& s) { return !s->finished(); }));
}

}  // namespace Engine
