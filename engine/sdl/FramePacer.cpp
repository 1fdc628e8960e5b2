/*
 * Keeps a due time that moves on by one period per Wait, and separately measures the real time
 * between Step calls.
 */
#include "engine/sdl/FramePacer.h"

#include <algorithm>
#include <thread>

namespace Engine {

void FramePacer::SetRate(double fps) noexcept {
    period_ =
        fps > 0
            ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps))
            : Clock::duration::zero();
    due_ = Clock::now();
}

void FramePacer::Wait() {
    if (period_ == Clock::duration::zero()) return;
    auto now = Clock::now();
    due_ += period_;
    // Lateness of up to one period is kept, so the next sleeps are shorter and the average rate
    // holds; beyond that the schedule restarts here.
    if (due_ < now - period_) due_ = now;  // too far behind: do not rush to catch up
    if (due_ > now) std::this_thread::sleep_until(due_);
}

double FramePacer::Step(double fallback, double max) noexcept {
    auto now = Clock::now();
    double step = stepped_ ? std::chrono::duration<double>(now - lastStep_).count() : fallback;
    lastStep_ = now;
    stepped_ = true;
    return std::clamp(step, 0.0, max);
}

void FramePacer::Restart() noexcept {
    stepped_ = false;
    due_ = Clock::now();
}

}  // namespace Engine
