#pragma once
// The simulated SDK's process-wide state behind MediationSdk, AdNative, RewardVideoAd and
// AdView: the simulation settings, the configuration given to Init, the start result, the
// random source, the viewer, the ad view on the screen and the timers on the engine's real
// time. Timers run on the main loop (a hidden behaviour kept across scene loads), due ones
// in the order of their due time, then of their setting. Main thread only, except Deliver's
// worker threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "src/standins/mediation/SdkConfiguration.h"
#include "src/standins/mediation/SimRandom.h"
#include "src/standins/mediation/SimulationConfig.h"

namespace Standins::Mediation {

class AdView;
class AdViewer;

class SimulatedSdk {
  public:
    [[nodiscard]] static SimulatedSdk& Instance();

    SimulationConfig simulation;
    std::optional<SdkConfiguration> configuration;
    bool started = false;
    std::shared_ptr<AdViewer> viewer;
    Engine::Ref<AdView> view;

    // The random source, seeded from the runtime's seed on first use after a reset.
    [[nodiscard]] SimRandom& random();
    // Runs `fn` on the main loop `seconds` of real time from now.
    void After(double seconds, std::function<void()> fn);
    // Runs the due timers (the driver, once per frame).
    void Tick();
    // Runs `event` for a listener: posted to the main thread (a following frame) when
    // `onMainThread`, else on a worker thread that this call waits for.
    static void Deliver(bool onMainThread, std::function<void()> event);
    // Runs `fn` on a new thread and waits for it; an exception is logged.
    static void RunOnWorker(const std::function<void()>& fn);
    // Back to the initial state (see MediationSdk::Reset).
    void Reset();

  private:
    SimulatedSdk();
    struct Timer {
        double due = 0;
        std::uint64_t order = 0;
        std::function<void()> fn;
    };
    void EnsureDriver();

    SimRandom random_;
    bool seeded_ = false;
    std::vector<Timer> timers_;
    std::uint64_t nextOrder_ = 0;
    Engine::Ref<Engine::GameObject> driver_;
};

}  // namespace Standins::Mediation
