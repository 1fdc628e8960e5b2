#pragma once
// The simulated ad mediation SDK: configuration, initialisation, start with a callback, the ad
// loader. It stands in for the phone's mediation SDK with the same operations, so a real one
// could replace it without touching its caller (GroMoreAds).
//
// Behaviour comes from a SimulationConfig (Configure; built-in defaults otherwise). Every draw
// comes from the SDK's own generator, seeded once from the runtime's seed when the SDK is
// initialised (it takes no draws from the game's source), and every delay is real time on the
// engine clock, so a headless run under one seed repeats exactly. The loads, the ad view and
// its events run on the main loop, driven by a hidden object kept across scene loads; only
// the start result may arrive on another thread (start.onWorkerThread): a worker thread started
// on the main loop when the start delay has passed, which the main loop waits for.
//
// The SDK operations are main-thread only; the stand-in's controls too.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "src/standins/mediation/AdNative.h"
#include "src/standins/mediation/AdView.h"
#include "src/standins/mediation/SdkConfiguration.h"
#include "src/standins/mediation/SimulationConfig.h"

namespace Standins::Mediation {

class AdViewer;

class MediationSdk {
  public:
    MediationSdk() = delete;

    using StartCallback = std::function<void(bool success, const std::string& message)>;

    // Initialises the SDK with `config` (the first call counts; later ones write an error line
    // and change nothing). The outcome is reported through Start's callback.
    static void Init(const SdkConfiguration& config);
    // Starts the SDK: `callback` is called once, start.delaySeconds later, with the simulated
    // outcome (false with a message when Init was not called). A second Start gets the same
    // outcome once the first is known.
    static void Start(StartCallback callback);
    // A new ad loader.
    [[nodiscard]] static std::shared_ptr<AdNative> CreateAdNative();

    // ---- the stand-in's controls ----
    // The behaviour of the SDK from now on (call before Init for the start-up settings).
    static void Configure(SimulationConfig config);
    [[nodiscard]] static const SimulationConfig& simulation();
    // Who watches shown ads; none: the ad view waits for the person at the screen. A scripted
    // viewer with default options is set until this is called.
    static void SetViewer(std::shared_ptr<AdViewer> viewer);
    [[nodiscard]] static std::shared_ptr<AdViewer> viewer();
    // The configuration given to Init; null before.
    [[nodiscard]] static const SdkConfiguration* configuration();
    // True once the start result was delivered as a success.
    [[nodiscard]] static bool started();
    // The ad view on the screen, or none.
    [[nodiscard]] static Engine::Ref<AdView> currentView();
    // Forgets the configuration, the start, the generator, pending loads, the viewer (back to
    // the default) and the simulation (back to the defaults): for a new runtime.
    static void Reset();
};

}  // namespace Standins::Mediation
