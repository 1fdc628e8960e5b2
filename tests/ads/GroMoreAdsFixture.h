#pragma once
// A headless runtime with the ad scene's pieces the adapter talks to: the facade (registered,
// its start step held back so each test sets the flags itself), the adapter on the facade's
// object, and the reward-ad loop. The simulated SDK runs a fixed, predictable simulation:
// start after 1 s on a worker thread, loads answered after 1 s by one network at eCPM 123.45,
// 20 s videos with skip after 5 s, valid rewards, no play-again offers, no downloads.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
#include "src/ads/AdManager.h"
#include "src/ads/GroMoreAds.h"
#include "src/ads/SimpleSdkManager.h"
#include "src/standins/mediation/ScriptedAdViewer.h"
#include "src/standins/mediation/SimulationConfig.h"

// The predictable simulation described above.
[[nodiscard]] Standins::Mediation::SimulationConfig FixedSimulation();

class GroMoreAdsFixture : public ::testing::Test {
  protected:
    static constexpr const char* kAppId = "5318264";
    static constexpr const char* kSlot = "102702841";

    void SetUp() override;
    void TearDown() override;

    // Rebuilds the runtime and the scene pieces (after changing the simulation).
    void Restart(bool withAdManager = true);
    // The facade's flags the adapter reads.
    void SetMode(bool isVip, bool isDebug = true);
    // Init with a row for kAppId / kSlot.
    void InitAdapter();
    // Init, then runs until the start result has arrived.
    void StartAdapter();
    // Starts (when not yet) and runs until a reward ad is ready.
    void LoadAd();
    // Shows the loaded ad with a callback that counts, watched by a scripted viewer with
    // `options`, and runs until the view is gone and its events are delivered.
    void ShowAndWatch(Standins::Mediation::ScriptedAdViewer::Options options = {});
    // Runs frames until the ad view is gone, then a few more for the posted events.
    void RunUntilViewClosed(double maxSeconds = 120);

    std::unique_ptr<Engine::HeadlessRuntime> rt;
    std::unique_ptr<Engine::LogCapture> log;
    Engine::Ref<SimpleSdkManager> facade;
    Engine::Ref<GroMoreAds> ads;
    Engine::Ref<AdManager> manager;
    std::uint64_t seed = 1;  // the runtime's seed at the next Restart
    int callbacks = 0;
    int rewardedCallbacks = 0;
};
