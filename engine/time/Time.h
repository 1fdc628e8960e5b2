#pragma once
// Game time and real time, as the behaviours read them.
//
// The runtime advances both once per frame, before any behaviour of that frame runs:
// real time by the frame's unscaled step, game time by that step times `timeScale`.
// Within one frame every read returns the same values. The headless back end feeds a
// fixed virtual step; the windowed back end feeds the measured step, clamped so a
// stall (a dragged window, a debugger) never makes the game jump more than a few frames.

#include <cstdint>

namespace Engine {

class Time {
  public:
    // Seconds of game time since the runtime started (scaled).
    [[nodiscard]] static float time() noexcept { return static_cast<float>(time_); }
    [[nodiscard]] static double timeAsDouble() noexcept { return time_; }
    // Game-time step of the current frame.
    [[nodiscard]] static float deltaTime() noexcept { return static_cast<float>(deltaTime_); }
    // Seconds of real time since the runtime started (unscaled).
    [[nodiscard]] static float realtimeSinceStartup() noexcept {
        return static_cast<float>(realTime_);
    }
    [[nodiscard]] static double realtimeAsDouble() noexcept { return realTime_; }
    [[nodiscard]] static float unscaledDeltaTime() noexcept {
        return static_cast<float>(unscaledDeltaTime_);
    }
    [[nodiscard]] static float timeScale() noexcept { return timeScale_; }
    static void SetTimeScale(float scale) noexcept { timeScale_ = scale < 0 ? 0 : scale; }
    // Number of frames begun since the runtime started (the first frame is 1).
    [[nodiscard]] static std::int64_t frameCount() noexcept { return frameCount_; }

    // Runtime only: begins a frame that lasted `realStep` seconds; with `gamePaused` game time
    // stands still (a step of 0) while real time advances.
    // Inline: the frame calls it once, and it is a few additions.
    static void BeginFrame(double realStep, bool gamePaused = false) noexcept {
        if (realStep < 0) realStep = 0;
        unscaledDeltaTime_ = realStep;
        realTime_ += realStep;
        deltaTime_ = gamePaused ? 0 : realStep * timeScale_;
        time_ += deltaTime_;
        ++frameCount_;
    }
    // Runtime only: back to zero (a new runtime).
    static void Reset() noexcept;

  private:
    static inline double time_ = 0;
    static inline double deltaTime_ = 0;
    static inline double realTime_ = 0;
    static inline double unscaledDeltaTime_ = 0;
    static inline float timeScale_ = 1;
    static inline std::int64_t frameCount_ = 0;
};

}  // namespace Engine
