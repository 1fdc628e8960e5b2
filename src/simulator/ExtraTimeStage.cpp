#include "src/simulator/ExtraTimeStage.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "src/ads/AdsSDKBase.h"
#include "src/ads/SimpleSdkManager.h"
#include "src/services/ServiceSettings.h"
#include "src/shell/AdShell.h"
#include "src/shell/SceneCtroller.h"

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

ExtraTimeStage::ExtraTimeStage(const HeadlessSession::Settings& settings) : shell_(settings) {
    // The scene controller is one per process and loads the ad scene at its first start only;
    // a later game of this process asks for the ad scene as that first start did.
    if (SceneCtroller::InstanceNotAutoCreate()) SceneCtroller::LoadSdkScene();
}

std::optional<std::string> ExtraTimeStage::ConfigureServices() {
    ServiceSettings::LoadResult loaded = ServiceSettings::Load();
    if (!loaded.Ok()) return loaded.error;
    ServiceSettings settings = *loaded.settings;
    settings.ntpServers.clear();
    reportsPosted_ = ServerConfigured(loaded);
    // Without a configured server the reporting client has no address: nothing leaves.
    if (!reportsPosted_) settings.serverUrl.clear();
    AdShell::Apply(settings);
    return std::nullopt;
}

void ExtraTimeStage::AfterFrame() {
    if (reportsPosted_) return;
    if (Engine::Ref<SimpleSdkManager> facade = SimpleSdkManager::instance()) facade->isPost = false;
}

bool ExtraTimeStage::RewardAdReady() {
    Engine::Ref<SimpleSdkManager> facade = SimpleSdkManager::instance();
    return facade && facade->adsSdk && facade->adsSdk->IsRewardAdReady();
}
