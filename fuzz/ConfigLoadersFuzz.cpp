// The configuration loaders: every input is offered to each of them. A loader may refuse it only
// with its own error type; anything else (another exception, a crash, a sanitizer report) is a
// finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/log/Log.h"
#include "src/ads/AdConfigError.h"
#include "src/ads/AdSlotManager.h"
#include "src/ads/MediationLocalConfig.h"
#include "src/ads/TalvexConfig.h"
#include "src/match3/GameData.h"
#include "src/match3/GemPrefabs.h"
#include "src/standins/mediation/SimulationConfig.h"

namespace {

template <class Error, class Load>
void Offer(Load load) {
    try {
        load();
    } catch (const Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Engine::Log::SetStderrEnabled(false), true);  // refusals log
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Offer<GameDataError>([&] { (void)GameData::FromJson(text, "gamedata.json"); });
    Offer<GameDataError>([&] { (void)GemPrefabAssets::FromJson(text, "gemprefabs.json"); });
    Offer<AdConfigError>([&] { (void)AdSlotManager::FromJson(text, "adslots.json"); });
    Offer<AdConfigError>([&] { (void)TalvexConfig::FromJson(text, "talvexconfig.json"); });
    Offer<AdConfigError>([&] { MediationLocalConfig::Set(text, "mediation_local_config.json"); });
    Offer<Standins::Mediation::SimulationConfigError>(
        [&] { (void)Standins::Mediation::SimulationConfig::FromJson(text, "mediation_sim.json"); });
    return 0;
}
