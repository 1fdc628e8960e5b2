/*
 * Runs posted tasks one at a time, in order, on a thread of its own. The mutex guards the queue
 * and the two flags, and one condition variable wakes both the loop and WaitIdle.
 */
#include "src/standins/UiThread.h"

#include <exception>
#include <string>

#include "engine/log/Log.h"

namespace Standins {

UiThread::UiThread() : thread_([this] { Loop(); }) {
    id_ = thread_.get_id();
}

UiThread::~UiThread() {
    Stop();
}

void UiThread::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(task));
    }
    changed_.notify_all();
}

// Called from a task, it can only time out, because running_ stays true until that task returns.
bool UiThread::WaitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return queue_.empty() && !running_; });
}

void UiThread::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Tasks still queued are dropped, but one already running is waited for by the join. Stop
        // must therefore not be called from a task.
        queue_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void UiThread::Loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        // Set before unlocking, so WaitIdle does not take the emptied queue for idle while the
        // task runs.
        running_ = true;
        lock.unlock();
        try {
            task();
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("Android UI thread: task failed: ") + e.what());
        }
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace Standins
