#pragma once
// The headless runtime: a player stepped on a virtual clock, as fast as the CPU allows.
//
// Each frame stands for a fixed step of real time (1/60 s by default); game time advances by
// that step times the time scale, and the device clock (virtual, starting at `startTime`, by
// default the real now) advances with it. Tests and the simulation modes build the app in it,
// then step frames, run for a span of virtual time, or run until a condition holds.
// Only one runtime (one Player) may exist at a time.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Backend.h"
#include "engine/core/Player.h"

namespace Engine {

struct HeadlessOptions {
    double step = 1.0 / 60.0;
    std::optional<std::uint64_t> seed;                               // none: seeded from entropy
    std::optional<std::chrono::system_clock::time_point> startTime;  // none: the real now
    bool isAndroid = false;
};

class HeadlessRuntime final : public Backend {
  public:
    explicit HeadlessRuntime(HeadlessOptions options = {});
    ~HeadlessRuntime() override;
    HeadlessRuntime(const HeadlessRuntime&) = delete;
    HeadlessRuntime& operator=(const HeadlessRuntime&) = delete;

    [[nodiscard]] Player& player() noexcept { return *player_; }
    [[nodiscard]] double step() const noexcept { return options_.step; }
    // The step of the frames from now on (a replay sets each frame's own).
    void SetStep(double step) noexcept { options_.step = step; }

    // Runs `frames` frames.
    void Step(int frames = 1);
    // Runs frames until `seconds` of real (virtual) time have passed.
    void RunFor(double seconds);
    // Runs frames until `done` holds (checked after each frame) or `maxSeconds` of virtual time
    // have passed; true when `done` held.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 600);

    // Backend
    bool PollEvents() override { return true; }
    double NextStep() override { return options_.step; }
    void Present(Player&) override {}
    void WaitForNextFrame() override {}

  private:
    // Step for any number of frames but one.
    [[gnu::noinline]] void RunFrames(int frames);

    HeadlessOptions options_;
    std::unique_ptr<Player> player_;
};

// Resets the engine's process-wide state (time, input, dispatcher, quit flag) for a new runtime.
void ResetEngineState();

}  // namespace Engine
