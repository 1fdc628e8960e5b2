#include "src/shell/AdShell.h"

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "src/ads/AdSlotManager.h"
#include "src/ads/MediationLocalConfig.h"
#include "src/services/DeviceTool.h"
#include "src/services/NetManager.h"
#include "src/services/SaveTime.h"
#include "src/services/ServiceSettings.h"
#include "src/shell/ShellScenes.h"
#include "src/standins/SimulatedAndroid.h"
#include "src/standins/SimulatedOaidLibrary.h"
#include "src/standins/ToastOverlay.h"
#include "src/standins/ToastView.h"
#include "src/standins/mediation/MediationSdk.h"

namespace {

// The device profile of the settings last applied (the device-identifier library answers from it).
nlohmann::json& DeviceProfileSetting() {
    static nlohmann::json profile = nlohmann::json::object();
    return profile;
}

// The ad configuration asset, registered once under its name.
void RegisterAdSlots(const std::filesystem::path& file) {
    for (const auto& asset : Engine::Resources::FindObjectsOfTypeAll<AdSlotManager>())
        if (asset->name() == ShellScenes::kAdSlotAsset) return;
    std::shared_ptr<AdSlotManager> slots = AdSlotManager::LoadFromFile(file);
    slots->SetName(ShellScenes::kAdSlotAsset);
    Engine::Resources::AddAsset(slots);
}

}  // namespace

void AdShell::RegisterAssets(const std::filesystem::path& assetDir) {
    const std::filesystem::path data = assetDir / "data";
    RegisterAdSlots(data / "adslots.json");
    if (std::filesystem::exists(data / "mediation_local_config.json"))
        MediationLocalConfig::Load(data / "mediation_local_config.json");
    if (std::filesystem::exists(data / "mediation_sim.json"))
        Standins::Mediation::MediationSdk::Configure(
            Standins::Mediation::SimulationConfig::LoadFromFile(data / "mediation_sim.json"));
    ShellScenes::RegisterSdkScene(assetDir);
}

std::optional<std::string> AdShell::ConfigureServices() {
    ServiceSettings::LoadResult loaded = ServiceSettings::Load();
    if (!loaded.Ok()) return loaded.error;
    Apply(*loaded.settings);
    Engine::Log::Info("settings: " + loaded.settings->RedactedDump());
    return std::nullopt;
}

void AdShell::Apply(const ServiceSettings& settings) {
    Assets::Scripts::NetManager::Configure(settings);
    DeviceTool::Configure(settings);
    SaveTime::Configure(settings.ntpServers);
    if (settings.deviceModel) Engine::Application::SetDeviceModel(*settings.deviceModel);
    if (settings.deviceName) Engine::Application::SetDeviceName(*settings.deviceName);
    if (settings.deviceUniqueId)
        Engine::Application::SetDeviceUniqueIdentifier(*settings.deviceUniqueId);
    DeviceProfileSetting() = settings.deviceProfile;
}

void AdShell::InstallPhone(Engine::Player& player) {
    if (!Engine::Application::isAndroid()) return;
    Standins::SimulatedAndroid& android = Standins::SimulatedAndroid::Install();
    std::string problem;
    if (!Standins::SimulatedOaidLibrary::InstallForDevice(
            android, Engine::Application::deviceUniqueIdentifier(), DeviceProfileSetting(),
            &problem)) {
        Engine::Log::Error("device profile: " + problem + "; the device identifiers stay empty");
    }
    Standins::ToastOverlay::Instance().DriveFrom(player);
    (void)Standins::ToastView::Create(Standins::ToastOverlay::Instance());
}
