#include "src/simulator/ExtraTimeStage.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "src/ads/SimpleSdkManager.h"
#include "src/services/ServiceSettings.h"
#include "src/shell/AdShell.h"

namespace {

// Whether the settings name a reporting server rather than leaving the default.
bool ServerConfigured(const ServiceSettings::LoadResult& loaded) {
    if (std::getenv("MATCH3_SERVER_URL") != nullptr) return true;
    if (loaded.file.empty()) return false;
    std::ifstream in(loaded.file);
    const nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
    return file.is_object() && file.contains("serverUrl");
}

}  // namespace

ExtraTimeStage::ExtraTimeStage(const HeadlessSession::Settings& settings) : shell_(settings) {}

std::optional<std::string> ExtraTimeStage::ConfigureServices() {
    ServiceSettings::LoadResult loaded = ServiceSettings::Load();
    if (!loaded.Ok()) return loaded.error;
    ServiceSettings settings = *loaded.settings;
    settings.ntpServers.clear();
    AdShell::Apply(settings);
    reportsPosted_ = ServerConfigured(loaded);
    return std::nullopt;
}

void ExtraTimeStage::AfterFrame() {
    if (reportsPosted_) return;
    if (Engine::Ref<SimpleSdkManager> facade = SimpleSdkManager::instance()) facade->isPost = false;
}
