#pragma once
// The simulated Android UI thread: one worker that runs posted tasks one at a time, in posting
// order. A task that throws is logged as an error line; the thread goes on with the next.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Standins {

class UiThread {
  public:
    UiThread();
    // Stop().
    ~UiThread();
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    // Queues `task` after every task posted before; dropped once Stop was called.
    void Post(std::function<void()> task);
    // Waits until nothing is queued or running, or `limit` has passed; true when idle.
    bool WaitIdle(std::chrono::milliseconds limit);
    // Drops the queued tasks, lets a running one finish and ends the thread. Idempotent.
    void Stop();

    [[nodiscard]] std::thread::id id() const noexcept { return id_; }

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    bool running_ = false;  // a task is being run
    bool stopping_ = false;
    std::thread thread_;
    std::thread::id id_;
};

}  // namespace Standins
