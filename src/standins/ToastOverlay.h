#pragma once
// The toasts on the desktop phone's screen: a queue of texts shown one after another, each for
// its duration of real time, over the window.
//
// The simulated Toast.show puts a toast in the queue (from the Android UI thread); the main
// loop advances the overlay once per frame by the frame's real-time step (DriveFrom); the
// window's back end draws Current() after the frame. A toast becomes current at the first
// Advance after it was queued and stays for exactly its duration of real time from then; time
// left over when it ends counts toward the next one, so a series keeps its rhythm.
// Thread-safe. One overlay serves the process (Instance).

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace Engine {
class Player;
}

namespace Standins {

class ToastOverlay {
  public:
    // A toast on the screen and the real time it has left.
    struct Shown {
        std::string text;
        double remainingSeconds = 0;
    };

    ToastOverlay() = default;
    ToastOverlay(const ToastOverlay&) = delete;
    ToastOverlay& operator=(const ToastOverlay&) = delete;

    [[nodiscard]] static ToastOverlay& Instance();

    // Queues `text` to be shown for `seconds` after the toasts queued before it.
    void Show(std::string text, double seconds);
    // Lets `realSeconds` of real time pass (main loop, once per frame).
    void Advance(double realSeconds);
    // The toast on the screen now, if any.
    [[nodiscard]] std::optional<Shown> Current() const;
    // Toasts waiting behind the current one.
    [[nodiscard]] std::size_t QueuedCount() const;
    // Removes every toast, shown or queued.
    void Clear();
    // Advances this overlay at the end of every frame of `player` by the frame's unscaled step.
    // Call once per player; the overlay must outlive it (Instance() does).
    void DriveFrom(Engine::Player& player);

  private:
    struct Entry {
        std::string text;
        double seconds = 0;
    };

    mutable std::mutex mutex_;
    std::deque<Entry> queue_;
    std::optional<Shown> current_;
};

}  // namespace Standins
