#pragma once
// Runs steps posted from any thread on the main loop.
//
// A step posted from any thread (the main one included) runs at the start of the next frame,
// in posting order. Steps posted while the posted steps run wait for the following frame.

#include <atomic>
#include <functional>

namespace Engine {

namespace detail {
// Set under the dispatcher's lock with every post, cleared when the queue is taken: a frame
// with nothing posted takes no lock.
inline constinit std::atomic<bool> dispatcherPosted{false};
}  // namespace detail

class MainThreadDispatcher {
  public:
    static void Post(std::function<void()> step);
    // Main loop only: runs the steps posted before this call. In line up to the steps: every
    // frame calls it, and mostly nothing was posted.
    static void RunPending() {
        if (detail::dispatcherPosted.load(std::memory_order_acquire)) RunPosted();
    }
    [[nodiscard]] static std::size_t PendingCount();
    // Drops every posted step (a new runtime).
    static void Clear();

  private:
    // RunPending's steps, once something was posted.
    static void RunPosted();
};

}  // namespace Engine
