#include "engine/task/StepTask.h"

#include <algorithm>
#include <string>

#include "engine/log/Log.h"

namespace Engine {

// ---- StepTask ----------------------------------------------------------------

StepTask& StepTask::operator=(StepTask&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = std::exchange(o.h_, {});
    }
    return *this;
}

void StepTask::promise_type::unhandled_exception() noexcept {
    // The final suspension follows this call, so Finish already finds the error and can log it or
    // leave it to the waiters.
    if (state) state->error_ = std::current_exception();
}

// ---- TaskState ---------------------------------------------------------------

TaskState::~TaskState() {
    // Every waiter link and every wait on another task holds a reference, so none is left here.
    if (list_) list_->Remove(this);
    ReleaseFrame();
}

void TaskState::Stop() noexcept {
    if (finished_) return;
    // The Begin functions read this flag, so a running task ends when it next suspends.
    stopRequested_ = true;
    // A suspended task ends where it waits; a running one ends at its next co_await.
    if (!running_) MarkFinished();
}

void TaskState::ReleaseWaitHold() noexcept {
    wait_.custom = nullptr;
    if (wait_.cond) wait_.cond = nullptr;
    if (TaskState* target = std::exchange(wait_.target, nullptr)) {
        if (waiterListed_) target->RemoveWaiter(this);
        target->Release();
    }
}

void TaskState::BeginCondition(WaitSpec::Kind kind, std::function<bool()>&& cond) noexcept {
    // The routine is already suspended at this point. Marking it finished without recording a wait
    // means it is not resumed again, and its frame can be freed.
    if (stopRequested_) {
        MarkFinished();
        return;
    }
    wait_.kind = kind;
    wait_.setFrame = Time::frameCount();
    wait_.cond = std::move(cond);
}

void TaskState::BeginCustom(CustomWait* wait) noexcept {
    if (stopRequested_) {
        MarkFinished();
        return;
    }
    wait_.kind = WaitSpec::Kind::Custom;
    wait_.setFrame = Time::frameCount();
    // The object lives in the suspended frame, so the pointer holds until the routine goes on;
    // Resume drops it first.
    wait_.custom = wait;
}

void TaskState::BeginTaskWait(TaskState* target) noexcept {
    if (stopRequested_) {
        MarkFinished();
        return;
    }
    wait_.kind = WaitSpec::Kind::Task;
    wait_.setFrame = Time::frameCount();
    // Waiter and target now hold references to each other. Finish or ClearWait must break this
    // cycle, or neither state would be freed.
    target->AddRef();
    wait_.target = target;
    target->AddWaiter(this);
}

void TaskState::AddWaiter(TaskState* waiter) noexcept {
    // Walking the links themselves makes an empty list and the tail the same case. Appending at
    // the tail keeps the waiters in the order they began to wait.
    TaskState** link = &firstWaiter_;
    while (*link)
        link = &(*link)->nextWaiter_;
    waiter->AddRef();
    waiter->nextWaiter_ = nullptr;
    waiter->waiterListed_ = true;
    *link = waiter;
}

void TaskState::RemoveWaiter(TaskState* waiter) noexcept {
    for (TaskState** link = &firstWaiter_; *link; link = &(*link)->nextWaiter_) {
        if (*link != waiter) continue;
        *link = waiter->nextWaiter_;
        waiter->nextWaiter_ = nullptr;
        waiter->waiterListed_ = false;
        // This may delete the waiter unless the caller holds another reference, so it is not
        // touched afterwards.
        waiter->Release();
        return;
    }
}

void TaskState::ReleaseFrame() noexcept {
    if (h_ && !running_) {
        h_.destroy();
        // The destructor calls this function again; the empty handle keeps the frame from being
        // destroyed twice.
        h_ = {};
    }
}

void TaskState::Finish() noexcept {
    MarkFinished();
    // The routine stands at its final suspension, although the resume call that led here has not
    // returned.
    running_ = false;
    // The waiters leave the list before any of them runs; each keeps the list's reference
    // until it has had its turn.
    TaskState* waiter = std::exchange(firstWaiter_, nullptr);
    // With a waiter present nothing is logged, as the error is rethrown at that task's co_await.
    if (error_ && !waiter) {
        try {
            std::rethrow_exception(error_);
        } catch (const std::exception& e) {
            Log::Error(std::string("exception in step task: ") + e.what());
        } catch (...) {
            Log::Error("exception in step task: unknown");
        }
    }
    while (waiter) {
        // Read before the waiter runs: its step may await another task, and AddWaiter then
        // overwrites this link.
        TaskState* next = std::exchange(waiter->nextWaiter_, nullptr);
        waiter->waiterListed_ = false;
        if (waiter->wait_.kind == WaitSpec::Kind::Task && waiter->wait_.target == this)
            waiter->Resume();
        waiter->Release();
        waiter = next;
    }
}

// ---- TaskList ----------------------------------------------------------------

TaskList::~TaskList() {
    while (TaskState* s = first_) {
        s->OwnerGone();
        Remove(s);
    }
}

void TaskList::Remove(TaskState* task) noexcept {
    if (task->listPrev_)
        task->listPrev_->listNext_ = task->listNext_;
    else
        first_ = task->listNext_;
    if (task->listNext_) task->listNext_->listPrev_ = task->listPrev_;
    // A state that outlives its owner must not reach back into the destroyed list from its own
    // destructor.
    task->list_ = nullptr;
    task->listPrev_ = task->listNext_ = nullptr;
}

void TaskList::StopAll() noexcept {
    // Stopping runs no code, so the list stays as it is while it is walked.
    for (TaskState* s = first_; s; s = s->listNext_)
        s->Stop();
}

// ---- awaiters ----------------------------------------------------------------

void CondAwaiter::await_suspend(StepTask::Handle h) noexcept {
    if (TaskState* s = h.promise().state)
        s->BeginCondition(resumeWhen ? WaitSpec::Kind::Until : WaitSpec::Kind::While,
                          std::move(cond));
}

CondAwaiter Until(std::function<bool()> cond) {
    return {std::move(cond), true};
}
// While the condition is true, await_ready compares true with false and the task suspends; a
// condition that is false at once lets it go on.
CondAwaiter While(std::function<bool()> cond) {
    return {std::move(cond), false};
}

void TaskAwaiter::await_resume() const {
    // This also runs when the target had ended before the await. The awaiter's own reference keeps
    // the error readable after the scheduler has released the target.
    if (target && target->error()) std::rethrow_exception(target->error());
}

// ---- TaskScheduler -----------------------------------------------------------

TaskScheduler::~TaskScheduler() {
    StopAll();
}

TaskHandle TaskScheduler::Start(StepTask task, Behaviour* owner) {
    TaskState* state = Adopt(std::move(task), owner);
    state->Resume();
    return TaskHandle(state);
}

void TaskScheduler::Tick() {
    // Tasks started during this pass are first polled in the next one. With three tasks, a fourth
    // started by the first is appended at index 3 and not visited.
    const std::size_t n = tasks_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Resuming may start tasks, which grows the vector; the state itself stays where it is,
        // held by the vector until the sweep below.
        TaskState* s = tasks_[i];
        if (!s->finished_ && s->WaitIsOver()) s->Resume();
    }
    if (endedCount_ > 0) Sweep();
}

void TaskScheduler::Sweep() {
    // Reset before any frame is freed, so that tasks ended by destructors below count towards the
    // next sweep.
    endedCount_ = 0;
    // Compacts in place and keeps the start order: of A, B and C with B ended, C moves from index
    // 2 to 1.
    std::size_t kept = 0;
    for (TaskState* s : tasks_) {
        if (s->finished_)
            ended_.push_back(s);
        else
            tasks_[kept++] = s;
    }
    tasks_.resize(kept);
    // Freeing a frame runs the destructors of its locals, which may stop or start tasks: the
    // list above is already whole again.
    for (std::size_t i = 0; i < ended_.size(); ++i) {
        TaskState* s = ended_[i];
        s->ClearWait();
        s->ReleaseFrame();
        // A handle may keep the state alive longer than the scheduler, so the pointer must not
        // remain.
        s->scheduler_ = nullptr;
        s->Release();
    }
    ended_.clear();
}

void TaskScheduler::StopAll() noexcept {
    for (TaskState* s : tasks_)
        s->Stop();
    std::vector<TaskState*> all;
    // The destructors of frame locals may start tasks, which must not change the vector being
    // walked. All frames go before any reference is dropped here.
    all.swap(tasks_);
    for (TaskState* s : all)
        s->ReleaseFrame();
    for (TaskState* s : all) {
        s->ClearWait();
        s->scheduler_ = nullptr;
        s->Release();
    }
    endedCount_ = 0;
}

std::size_t TaskScheduler::RunningCount() const noexcept {
    // Ended tasks stay in the vector until the next sweep, so its size alone could be too high.
    return static_cast<std::size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto* s) { return !s->finished(); }));
}

}  // namespace Engine
