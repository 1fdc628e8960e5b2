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
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

class Behaviour;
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
    enum class Kind { None, Frame, GameTime, RealTime, Until, While, Custom, Task };
    Kind kind = Kind::None;
    double until = 0;                   // GameTime, RealTime
    std::int64_t setFrame = 0;          // frame in which the wait began
    std::function<bool()> cond;         // Until, While
    CustomWait* custom = nullptr;       // Custom: lives in the awaiting frame
    std::shared_ptr<TaskState> target;  // Task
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
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };

    StepTask() = default;
    StepTask(StepTask&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    StepTask& operator=(StepTask&& o) noexcept;
    StepTask(const StepTask&) = delete;
    StepTask& operator=(const StepTask&) = delete;
    ~StepTask();

    [[nodiscard]] bool IsValid() const noexcept { return static_cast<bool>(h_); }

  private:
    friend class TaskState;
    explicit StepTask(Handle h) noexcept : h_(h) {}
    Handle h_;
};

// The shared state of a started task. Reached through TaskHandle.
class TaskState : public std::enable_shared_from_this<TaskState> {
  public:
    TaskState(StepTask task, Behaviour* owner, TaskScheduler* scheduler);
    TaskState(const TaskState&) = delete;
    TaskState& operator=(const TaskState&) = delete;
    ~TaskState();

    [[nodiscard]] bool finished() const noexcept { return finished_; }
    [[nodiscard]] bool stopRequested() const noexcept { return stopRequested_; }
    [[nodiscard]] Behaviour* owner() const noexcept { return owner_; }

    // Runs the next step (the scheduler and StartTask call this).
    void Resume();
    // Asks the task to end (see the rules above).
    void Stop() noexcept;
    // Called by an awaiter: records the wait, or ends the task when a stop was requested.
    void BeginWait(WaitSpec&& wait) noexcept;
    // The same for a wait of frames or time (Frame, GameTime, RealTime), which holds no more.
    void BeginWait(WaitSpec::Kind kind, double until) noexcept;
    // True when the recorded wait is over.
    [[nodiscard]] bool WaitIsOver() const;
    // Frees the coroutine frame of an ended task.
    void ReleaseFrame() noexcept;
    [[nodiscard]] std::exception_ptr error() const noexcept { return error_; }
    void OwnerGone() noexcept { owner_ = nullptr; }

  private:
    friend struct StepTask::FinalAwaiter;
    friend struct StepTask::promise_type;
    void Finish() noexcept;

    StepTask::Handle h_;
    Behaviour* owner_;
    TaskScheduler* scheduler_;
    WaitSpec wait_;
    std::vector<std::weak_ptr<TaskState>> waiters_;
    std::exception_ptr error_;
    bool finished_ = false;
    bool stopRequested_ = false;
    bool running_ = false;

    friend class TaskHandle;
    friend struct TaskAwaiter;
};

// A handle to a started task; none by default. Copyable: copies refer to the same task.
class TaskHandle {
  public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> s) noexcept : state_(std::move(s)) {}

    // True when the handle refers to a task that has not ended.
    [[nodiscard]] bool IsRunning() const noexcept { return state_ && !state_->finished(); }
    [[nodiscard]] bool IsSet() const noexcept { return state_ != nullptr; }
    explicit operator bool() const noexcept { return IsSet(); }
    [[nodiscard]] const std::shared_ptr<TaskState>& state() const noexcept { return state_; }
    void Reset() noexcept { state_.reset(); }
    bool operator==(const TaskHandle& o) const noexcept { return state_ == o.state_; }

  private:
    std::shared_ptr<TaskState> state_;
};

// ---- awaitables -------------------------------------------------------------

// Suspends the awaiting task for frames or time.
struct WaitAwaiter {
    WaitSpec::Kind kind = WaitSpec::Kind::Frame;
    double until = 0;  // GameTime, RealTime
    bool await_ready() const noexcept { return false; }
    void await_suspend(StepTask::Handle h) noexcept;
    void await_resume() const noexcept {}
};

// Suspends the task of `h` with `spec` (the awaiters of conditions and wait objects).
void SuspendWith(StepTask::Handle h, WaitSpec&& spec) noexcept;

// Waits `seconds` of game time.
[[nodiscard]] WaitAwaiter Seconds(float seconds);
// Waits `seconds` of real time.
[[nodiscard]] WaitAwaiter RealSeconds(float seconds);
// Waits one frame.
[[nodiscard]] WaitAwaiter NextFrame();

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
        WaitSpec spec;
        spec.kind = WaitSpec::Kind::Custom;
        spec.custom = &wait;
        SuspendWith(h, std::move(spec));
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
    std::shared_ptr<TaskState> target;
    bool await_ready() const noexcept { return !target || target->finished(); }
    void await_suspend(StepTask::Handle h) noexcept;
    void await_resume() const;
};
inline TaskAwaiter operator co_await(const TaskHandle& handle) {
    return {handle.state()};
}

// ---- scheduler --------------------------------------------------------------

// All running tasks of one runtime, checked once per frame in start order.
class TaskScheduler {
  public:
    TaskScheduler() = default;
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;
    ~TaskScheduler();

    // Takes `task` for `owner` without running it; Run then runs its first step.
    std::shared_ptr<TaskState> Adopt(StepTask task, Behaviour* owner);
    // Starts `task` for `owner` (none for tasks of the runtime itself): Adopt, then the first step.
    TaskHandle Start(StepTask task, Behaviour* owner);
    // Resumes every task whose wait is over, then frees the frames of ended tasks.
    void Tick();
    // Stops every task (runtime shutdown).
    void StopAll() noexcept;
    [[nodiscard]] std::size_t RunningCount() const noexcept;

  private:
    std::vector<std::shared_ptr<TaskState>> tasks_;
};

}  // namespace Engine
