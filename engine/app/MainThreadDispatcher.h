#pragma once
// Runs steps posted from any thread on the main loop.
//
// A step posted from any thread (the main one included) runs at the start of the next frame,
// in posting order. Steps posted while the posted steps run wait for the following frame.

#include <functional>

namespace Engine {

class MainThreadDispatcher {
  public:
    static void Post(std::function<void()> step);
    // Main loop only: runs the steps posted before this call.
    static void RunPending();
    [[nodiscard]] static std::size_t PendingCount();
    // Drops every posted step (a new runtime).
    static void Clear();
};

}  // namespace Engine
