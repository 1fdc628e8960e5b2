/*
 * Forwards the static SDK operations to the single SimulatedSdk instance, which holds the shared
 * state. Init stores the configuration and seeds the generator; Start works out its result at once
 * but delivers it through a timer, and that delivery sets the started flag.
 */
#include "src/standins/mediation/MediationSdk.h"

#include "engine/log/Log.h"
#include "src/standins/mediation/AdView.h"
#include "src/standins/mediation/SimulatedSdk.h"

namespace Standins::Mediation {
namespace {

SimulatedSdk& Sim() {
    return SimulatedSdk::Instance();
}

}  // namespace

void MediationSdk::Init(const SdkConfiguration& config) {
    if (Sim().configuration) {
        Engine::Log::Error("mediation sdk: already initialised, the new configuration is ignored");
        return;
    }
    Sim().configuration = config;
    (void)Sim().random();  // seeded now, before any load draws
    Engine::Log::Info("mediation sdk: initialised for app " + config.appId);
}

void MediationSdk::Start(StartCallback callback) {
    if (!callback) return;
    const auto& start = Sim().simulation.start;
    // The result is fixed here, not when the timer fires: an Init or Configure made during the
    // delay does not alter it. Without Init it is false even if the simulation asks for success.
    const bool initialised = Sim().configuration.has_value();
    const bool success = initialised && start.success;
    const std::string message = initialised ? start.message : "sdk not initialised";
    const bool onWorker = start.onWorkerThread;
    Sim().After(start.delaySeconds, [callback, success, message, onWorker] {
        // Set before the callback runs, so a callback that asks started() already sees true. A
        // failed start does not clear an earlier success.
        if (success) Sim().started = true;
        if (onWorker) {
            SimulatedSdk::RunOnWorker([&] { callback(success, message); });
        } else {
            callback(success, message);
        }
    });
}

std::shared_ptr<AdNative> MediationSdk::CreateAdNative() {
    return std::make_shared<AdNative>();
}

void MediationSdk::Configure(SimulationConfig config) {
    Sim().simulation = std::move(config);
}

const SimulationConfig& MediationSdk::simulation() {
    return Sim().simulation;
}

void MediationSdk::SetViewer(std::shared_ptr<AdViewer> viewer) {
    Sim().viewer = std::move(viewer);
}

std::shared_ptr<AdViewer> MediationSdk::viewer() {
    return Sim().viewer;
}

const SdkConfiguration* MediationSdk::configuration() {
    // The pointer leads into the shared optional, so do not keep it across Reset.
    return Sim().configuration ? &*Sim().configuration : nullptr;
}

bool MediationSdk::started() {
    return Sim().started;
}

Engine::Ref<AdView> MediationSdk::currentView() {
    return Sim().view ? Sim().view : Engine::Ref<AdView>();
}

void MediationSdk::Reset() {
    Sim().Reset();
}

}  // namespace Standins::Mediation
