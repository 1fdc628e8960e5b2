#include "engine/app/MainThreadDispatcher.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log/Log.h"

namespace Engine {
namespace {

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

std::vector<std::function<void()>>& Queue() {
    static std::vector<std::function<void()>> q;
    return q;
}

std::atomic<bool>& posted = detail::dispatcherPosted;

}  // namespace

void MainThreadDispatcher::Post(std::function<void()> step) {
    std::lock_guard lock(Mutex());
    Queue().push_back(std::move(step));
    posted.store(true, std::memory_order_release);
}

void MainThreadDispatcher::RunPosted() {
    std::vector<std::function<void()>> steps;
    {
        std::lock_guard lock(Mutex());
        steps.swap(Queue());
        posted.store(false, std::memory_order_relaxed);
    }
    for (auto& step : steps) {
        try {
            step();
        } catch (const std::exception& e) {
            Log::Error(std::string("exception in a dispatched step: ") + e.what());
        }
    }
}

std::size_t MainThreadDispatcher::PendingCount() {
    std::lock_guard lock(Mutex());
    return Queue().size();
}

void MainThreadDispatcher::Clear() {
    std::lock_guard lock(Mutex());
    // The flag may stay set, which only costs the next RunPending one lock and an empty swap.
    Queue().clear();
}

}  // namespace Engine
