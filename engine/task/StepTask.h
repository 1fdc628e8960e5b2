#pragma once
// Step tasks: routines that run on the main loop in steps (C++20 coroutines).
//
// A routine returns `StepTask` and waits between its steps with one `co_await`:
//     co_await Seconds(0.5f);        // game time (scaled)
//     co_await RealSeconds(1.0f);    // real time (unscaled)
//     co_await NextFrame();          // the next frame
//     co_await Until([&] { ... });   // until a condition holds
//     co_await While([&] { ... });   // while a condition holds
//     co_await WaitForX(...);        // a custom wait object (derives from CustomWait)
//     co_await handle;               // until another task has ended
//
// The rules, which the whole system relies on:
//   - A task belongs to the behaviour that starts it (`Behaviour::StartTask`). Starting runs
//     the routine's first step at once, before `StartTask` returns; a routine that never
//     waits has ended when `StartTask` returns.
//   - Waits are checked once per frame, after every behaviour's per-frame step, in the order
//     the tasks were started. A condition or custom wait that already holds when it is
//     awaited does not suspend. `Seconds(t)` resumes at the first frame whose game time is at
//     least the start time plus t; t <= 0 waits one frame. `NextFrame()` always waits one frame.
//   - When a task ends normally, every task awaiting it resumes at once, in the same frame.
//   - Stopping a task (`StopTask`, `StopAllTasks`, its owner's object destroyed or
//     deactivated) that is suspended ends it there. Stopping a task while it runs (including
//     from inside itself) lets the rest of the current step run; the task ends at its next
//     `co_await`. Tasks awaiting a stopped task resume at the next frame's check.
//   - Stopping a task does not stop the tasks it started and awaits: each is its own task on
//     the owner, stopped only by its own handle or by its owner.
//   - An exception that leaves a routine ends it. When another task awaits it, the exception
//     is rethrown in that task at its `co_await`; otherwise the runtime logs an error line.
//   - Disabling the owning behaviour does not stop its tasks (deactivating its object does).
//
// Lifetime: a routine's parameters are copied into its frame, but a lambda's captures are not:
// the frame refers to the lambda object. Write routines as member functions (the usual case:
// `StartTask(IEMoveTo(target, speed, delay))`), or keep a capturing lambda alive for as long as
// its tasks run.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/task/FramePool.h"
#include "engine/time/Time.h"

namespace Engine {

class Behaviour;
class TaskList;
class TaskState;
class TaskScheduler;

// A wait object polled once per frame; the task resumes at the first poll that answers false.
class CustomWait {
  public:
    virtual ~CustomWait() = default;
    [[nodiscard]] virtual bool keepWaiting() = 0;
};

// What a suspended task waits for.
struct WaitSpec {
    enum class Kind : std::uint8_t { None, Frame, GameTime, RealTime, Until, While, Custom, Task };
    Kind kind = Kind::None;
    double until = 0;              // GameTime, RealTime
    std::int64_t setFrame = 0;     // frame in which the wait began
    std::function<bool()> cond;    // Until, While
    CustomWait* custom = nullptr;  // Custom: lives in the awaiting frame
    TaskState* target = nullptr;   // Task: a reference held for as long as the wait lasts
};

class [[nodiscard]] StepTask {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        void await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        TaskState* state = nullptr;
        StepTask get_return_object() noexcept { return StepTask(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
        // Frames come from the task frame pool (FramePool.h).
        static void* operator new(std::size_t size) { return FramePool::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            FramePool::Free(frame, size);
        }
    };

    StepTask() = default;
    StepTask(StepTask&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    StepTask& operator=(StepTask&& o) noexcept;
    StepTask(const StepTask&) = delete;
    StepTask& operator=(const StepTask&) = delete;
    ~StepTask() {
        if (h_) h_.destroy();
    }

    [[nodiscard]] bool IsValid() const noexcept { return static_cast<bool>(h_); }

  private:
    friend class TaskState;
    explicit StepTask(Handle h) noexcept : h_(h) {}
    Handle h_;
};

// The state of a started task, reached through TaskHandle. It lives for as long as the
// scheduler runs the task or a handle refers to it. Tasks belong to the main thread: the
// references are counted without atomics.
class TaskState {
  public:
    TaskState(StepTask task, Behaviour* owner, TaskScheduler* scheduler)
        : h_(std::exchange(task.h_, {})), owner_(owner), scheduler_(scheduler) {
        if (h_) h_.promise().state = this;
    }
    TaskState(const TaskState&) = delete;
    TaskState& operator=(const TaskState&) = delete;
    ~TaskState();

    // States come from the task frame pool (FramePool.h).
    static void* operator new(std::size_t size) { return FramePool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept {
        FramePool::Free(block, size);
    }

    [[nodiscard]] bool finished() const noexcept { return finished_; }
    [[nodiscard]] bool stopRequested() const noexcept { return stopRequested_; }
    [[nodiscard]] Behaviour* owner() const noexcept { return owner_; }

    // Runs the next step (the scheduler and StartTask call this).
    void Resume() {
        if (finished_ || !h_ || running_) return;
        ClearWait();
        running_ = true;
        h_.resume();
        running_ = false;
    }
    // Asks the task to end (see the rules above).
    void Stop() noexcept;
    // Called by an awaiter: records a wait of frames or time (Frame, GameTime, RealTime), or
    // ends the task when a stop was requested.
    void BeginWait(WaitSpec::Kind kind, double until) noexcept {
        if (stopRequested_) {
            MarkFinished();
            return;
        }
        // The condition, wait object and task of the last wait were let go when it ended.
        wait_.kind = kind;
        wait_.until = until;
        wait_.setFrame = Time::frameCount();
    }
    // The same for a condition (Until, While).
    void BeginCondition(WaitSpec::Kind kind, std::function<bool()>&& cond) noexcept;
    // The same for a wait object.
    void BeginCustom(CustomWait* wait) noexcept;
    // The same for the end of another task; this task resumes when `target` ends.
    void BeginTaskWait(TaskState* target) noexcept;
    // True when the recorded wait is over.
    [[nodiscard]] bool WaitIsOver() const {
        using K = WaitSpec::Kind;
        switch (wait_.kind) {
            case K::None:
                return false;
            case K::Frame:
                return Time::frameCount() > wait_.setFrame;
            // The time is tested first: a wait of time is mostly not over, and its frame seldom
            // the one it began in.
            case K::GameTime:
                return Time::timeAsDouble() >= wait_.until && Time::frameCount() > wait_.setFrame;
            case K::RealTime:
                return Time::realtimeAsDouble() >= wait_.until &&
                       Time::frameCount() > wait_.setFrame;
            case K::Until:
                return wait_.cond();
            case K::While:
                return !wait_.cond();
            case K::Custom:
                return !wait_.custom->keepWaiting();
            case K::Task:
                return !wait_.target || wait_.target->finished_;
        }
        __builtin_unreachable();  // every kind is handled above
    }
    // Frees the coroutine frame of an ended task.
    void ReleaseFrame() noexcept;
    [[nodiscard]] std::exception_ptr error() const noexcept { return error_; }
    void OwnerGone() noexcept { owner_ = nullptr; }

    void AddRef() noexcept { ++refs_; }
    void Release() noexcept {
        if (--refs_ == 0) delete this;
    }

  private:
    friend struct StepTask::FinalAwaiter;
    friend struct StepTask::promise_type;
    friend class TaskList;
    friend class TaskScheduler;

    // The end of the routine: wakes its waiters, or logs an error nobody awaits.
    void Finish() noexcept;
    void MarkFinished() noexcept;
    // Forgets the wait that ended (or will never end): its condition, wait object and task.
    void ClearWait() noexcept {
        using K = WaitSpec::Kind;
        const K kind = std::exchange(wait_.kind, K::None);
        // No wait, or a wait of frames or time, holds nothing (each wait lets go of what it held
        // when it ends). These are the kinds up to RealTime.
        static_assert(K::None < K::Frame && K::Frame < K::GameTime && K::GameTime < K::RealTime);
        if (kind > K::RealTime) ReleaseWaitHold();
    }
    // ClearWait's part for a condition, a wait object or a task.
    void ReleaseWaitHold() noexcept;
    void AddWaiter(TaskState* waiter) noexcept;
    void RemoveWaiter(TaskState* waiter) noexcept;

    StepTask::Handle h_;
    Behaviour* owner_;
    TaskScheduler* scheduler_;  // none once the scheduler let the task go
    WaitSpec wait_;
    std::exception_ptr error_;
    // The tasks awaiting this one, in the order they began to wait; each link holds a reference.
    TaskState* firstWaiter_ = nullptr;
    TaskState* nextWaiter_ = nullptr;  // the next task awaiting the same task as this one
    // The owner's list of its tasks (TaskList).
    TaskList* list_ = nullptr;
    TaskState* listPrev_ = nullptr;
    TaskState* listNext_ = nullptr;
    std::uint32_t refs_ = 0;
    bool finished_ = false;
    bool stopRequested_ = false;
    bool running_ = false;
    bool waiterListed_ = false;  // in its target's list of waiters
};

// A counted reference to a task state.
class TaskRef {
  public:
    TaskRef() = default;
    explicit TaskRef(TaskState* s) noexcept : p_(s) {
        if (p_) p_->AddRef();
    }
    TaskRef(const TaskRef& o) noexcept : TaskRef(o.p_) {}
    TaskRef(TaskRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    TaskRef& operator=(TaskRef o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~TaskRef() {
        if (p_) p_->Release();
    }
    [[nodiscard]] TaskState* get() const noexcept { return p_; }
    TaskState* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void Reset() noexcept { TaskRef().Swap(*this); }
    void Swap(TaskRef& o) noexcept { std::swap(p_, o.p_); }

  private:
    TaskState* p_ = nullptr;
};

// The tasks one behaviour started that still exist, so that the behaviour can stop them all and
// they can forget it when it goes. Holds no references: a task leaves the list when it is freed.
class TaskList {
  public:
    TaskList() = default;
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;
    // The tasks outlive their owner: they are told it is gone.
    ~TaskList();

    void Add(TaskState* task) noexcept;
    void StopAll() noexcept;

  private:
    friend class TaskState;
    void Remove(TaskState* task) noexcept;
    TaskState* first_ = nullptr;
};

inline void TaskList::Add(TaskState* task) noexcept {
    task->list_ = this;
    task->listPrev_ = nullptr;
    task->listNext_ = first_;
    if (first_) first_->listPrev_ = task;
    first_ = task;
}

// A handle to a started task; none by default. Copyable: copies refer to the same task.
class TaskHandle {
  public:
    TaskHandle() = default;
    explicit TaskHandle(TaskState* s) noexcept : state_(s) {}

    // True when the handle refers to a task that has not ended.
    [[nodiscard]] bool IsRunning() const noexcept { return state_ && !state_->finished(); }
    [[nodiscard]] bool IsSet() const noexcept { return static_cast<bool>(state_); }
    explicit operator bool() const noexcept { return IsSet(); }
    [[nodiscard]] TaskState* state() const noexcept { return state_.get(); }
    void Reset() noexcept { state_.Reset(); }
    bool operator==(const TaskHandle& o) const noexcept { return state_.get() == o.state_.get(); }

  private:
    TaskRef state_;
};

// ---- awaitables -------------------------------------------------------------

// Suspends the awaiting task for frames or time.
struct WaitAwaiter {
    WaitSpec::Kind kind = WaitSpec::Kind::Frame;
    double until = 0;  // GameTime, RealTime
    bool await_ready() const noexcept { return false; }
    void await_suspend(StepTask::Handle h) noexcept {
        if (TaskState* s = h.promise().state) s->BeginWait(kind, until);
    }
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time.
[[nodiscard]] inline WaitAwaiter Seconds(float seconds) {
    return {WaitSpec::Kind::GameTime, Time::timeAsDouble() + seconds};
}
// Waits `seconds` of real time.
[[nodiscard]] inline WaitAwaiter RealSeconds(float seconds) {
    return {WaitSpec::Kind::RealTime, Time::realtimeAsDouble() + seconds};
}
// Waits one frame.
[[nodiscard]] inline WaitAwaiter NextFrame() {
    return {WaitSpec::Kind::Frame, 0};
}

// Waits until `cond` holds (checked at once, then once per frame).
struct CondAwaiter {
    std::function<bool()> cond;
    bool resumeWhen;  // resume when cond() == resumeWhen
    bool await_ready() const { return cond() == resumeWhen; }
    void await_suspend(StepTask::Handle h) noexcept;
    void await_resume() const noexcept {}
};
[[nodiscard]] CondAwaiter Until(std::function<bool()> cond);
[[nodiscard]] CondAwaiter While(std::function<bool()> cond);

// Waits for a custom wait object; the object is kept inside the awaiting routine.
template <class W>
struct CustomAwaiter {
    W wait;
    bool await_ready() { return !wait.keepWaiting(); }
    void await_suspend(StepTask::Handle h) noexcept {
        if (TaskState* s = h.promise().state) s->BeginCustom(&wait);
    }
    void await_resume() const noexcept {}
};
template <class W>
requires std::is_base_of_v<CustomWait, std::remove_cvref_t<W>> CustomAwaiter<std::remove_cvref_t<W>>
operator co_await(W&& wait) {
    return {std::forward<W>(wait)};
}

// Waits until another task has ended.
struct TaskAwaiter {
    TaskRef target;
    bool await_ready() const noexcept { return !target || target->finished(); }
    void await_suspend(StepTask::Handle h) noexcept {
        if (TaskState* s = h.promise().state) s->BeginTaskWait(target.get());
    }
    void await_resume() const;
};
inline TaskAwaiter operator co_await(const TaskHandle& handle) {
    return {TaskRef(handle.state())};
}

// ---- scheduler --------------------------------------------------------------

// All running tasks of one runtime, checked once per frame in start order.
class TaskScheduler {
  public:
    TaskScheduler() = default;
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;
    ~TaskScheduler();

    // Takes `task` for `owner` without running it; Resume then runs its first step. The
    // scheduler holds the state until the task has ended.
    TaskState* Adopt(StepTask task, Behaviour* owner) {
        auto* state = new TaskState(std::move(task), owner, this);
        state->AddRef();
        tasks_.push_back(state);
        return state;
    }
    // Starts `task` for `owner` (none for tasks of the runtime itself): Adopt, then the first step.
    TaskHandle Start(StepTask task, Behaviour* owner);
    // Resumes every task whose wait is over, then frees the frames of ended tasks.
    void Tick();
    // Stops every task (runtime shutdown).
    void StopAll() noexcept;
    [[nodiscard]] std::size_t RunningCount() const noexcept;

  private:
    friend class TaskState;
    // Lets go of the tasks that have ended, in start order: their frames, then their states.
    void Sweep();

    std::vector<TaskState*> tasks_;  // in start order; each holds a reference
    std::vector<TaskState*> ended_;  // scratch of Sweep, kept for its capacity
    std::size_t endedCount_ = 0;     // tasks that ended since the last sweep (an upper bound)
};

inline void TaskState::MarkFinished() noexcept {
    if (finished_) return;
    finished_ = true;
    if (scheduler_) ++scheduler_->endedCount_;
}

inline void StepTask::FinalAwaiter::await_suspend(Handle h) noexcept {
    TaskState* s = h.promise().state;
    if (!s) return;
    // Most tasks end with nobody awaiting them and no error: nothing to wake or log.
    if (!s->firstWaiter_ && !s->error_) {
        s->MarkFinished();
        s->running_ = false;
        return;
    }
    s->Finish();
}

}  // namespace Engine
