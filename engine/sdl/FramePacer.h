#pragma once
// Paces a loop to a frame rate by sleeping until each frame's due time. A loop that falls
// behind (a slow frame, a stall) starts again from now instead of rushing to catch up.

#include <chrono>

namespace Engine {

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    // `fps` 0 or less: no pacing.
    void SetRate(double fps) noexcept;
    // Sleeps until the next frame is due.
    void Wait();
    // Real seconds since the previous call (the first call answers `fallback`), at most `max`.
    [[nodiscard]] double Step(double fallback, double max) noexcept;
    // Forgets the previous frame (after a pause, the next step starts from now).
    void Restart() noexcept;

  private:
    Clock::duration period_{};
    Clock::time_point due_{};
    Clock::time_point lastStep_{};
    bool stepped_ = false;
};

}  // namespace Engine
