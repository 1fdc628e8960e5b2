/*
 * Holds the simulated SDK's shared state and runs its delayed work. After queues a timer and makes
 * sure a hidden driver object exists, whose Update calls Tick each frame to run what is due.
 * Listener events go through Deliver, either posted to the main thread or run on a worker that the
 * caller waits for.
 */
#include "src/standins/mediation/SimulatedSdk.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "engine/app/MainThreadDispatcher.h"
#include "engine/core/Player.h"
#include "engine/log/Log.h"
#include "engine/random/Random.h"
#include "engine/time/Time.h"
#include "src/standins/mediation/AdView.h"
#include "src/standins/mediation/ScriptedAdViewer.h"

namespace Standins::Mediation {
namespace {

// Mixes the runtime's seed so the SDK's draws differ from the game's own.
std::uint64_t Mix(std::uint64_t x) {
    // These are the steps of SplitMix64. Each can be undone, so two different seeds cannot mix to
    // the same value.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Runs the SDK's timers once per frame.
class SdkDriver final : public Engine::Behaviour {
  protected:
    void Update() override { SimulatedSdk::Instance().Tick(); }
};

}  // namespace

SimulatedSdk::SimulatedSdk() : viewer(std::make_shared<ScriptedAdViewer>()) {}

SimulatedSdk& SimulatedSdk::Instance() {
    static SimulatedSdk sdk;
    return sdk;
}

SimRandom& SimulatedSdk::random() {
    if (!seeded_) {
        random_.Seed(Mix(Engine::Random::CurrentSeed() ^ 0x6d656469615f7364ULL));
        seeded_ = true;
    }
    return random_;
}

void SimulatedSdk::After(double seconds, std::function<void()> fn) {
    EnsureDriver();
    timers_.push_back({Engine::Time::realtimeAsDouble() + seconds, nextOrder_++, std::move(fn)});
}

void SimulatedSdk::Tick() {
    // The small margin lets a timer run this frame when rounding puts its due time just past now.
    const double now = Engine::Time::realtimeAsDouble() + 1e-9;
    for (;;) {
        auto due =
            std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
                // Equal due times fall back to the order of setting: of two timers due at 5.0 with
                // orders 3 and 4, 3 runs first.
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (due == timers_.end() || due->due > now) return;
        // Taken out of the list before the call, because fn may call After or Reset, which change
        // timers_. For the same reason the search starts afresh on each pass.
        auto fn = std::move(due->fn);
        timers_.erase(due);
        fn();
    }
}

void SimulatedSdk::Deliver(bool onMainThread, std::function<void()> event) {
    if (onMainThread) {
        Engine::MainThreadDispatcher::Post(std::move(event));
        return;
    }
    RunOnWorker(event);
}

void SimulatedSdk::RunOnWorker(const std::function<void()>& fn) {
    // An exception leaving a thread function would end the process, so it is caught and logged
    // here.
    std::thread worker([&fn] {
        try {
            fn();
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("mediation sdk: a callback failed: ") + e.what());
        } catch (...) {
            Engine::Log::Error("mediation sdk: a callback failed");
        }
    });
    // The wait keeps the captured reference to fn valid. fn must not itself wait for main-thread
    // work, as the caller is blocked here.
    worker.join();
}

void SimulatedSdk::Reset() {
    if (Engine::Player::Exists()) {
        if (driver_) Engine::Destroy(Engine::Ref<Engine::Object>(driver_));
        if (view) Engine::Destroy(Engine::Ref<Engine::Object>(view->gameObject()));
    }
    simulation = SimulationConfig{};
    configuration.reset();
    started = false;
    viewer = std::make_shared<ScriptedAdViewer>();
    view = {};
    seeded_ = false;
    // Pending timers are dropped without running, so a Start callback still waiting is not called.
    timers_.clear();
    nextOrder_ = 0;
    driver_ = {};
}

void SimulatedSdk::EnsureDriver() {
    if (driver_) return;
    driver_ = Engine::GameObject::Create("MediationSdk");
    // Without this a scene load would remove the driver and the timers would stop.
    driver_->DontDestroyOnLoad();
    driver_->AddComponent<SdkDriver>();
}

}  // namespace Standins::Mediation
