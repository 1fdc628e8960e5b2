#pragma once
// Puts the ad shell into the program: the ad layer's assets and scene, and the services'
// settings. Called once by the program before its runtime and the game's scenes are made.
//
// Assets under `assetDir`/data: adslots.json (the ad configuration, registered as the asset
// ShellScenes::kAdSlotAsset), mediation_local_config.json and mediation_sim.json when present,
// scenes/Sdk.json. Settings: ServiceSettings::Load (default file, then the environment), given
// to the reporting client, the device identity, the network clock and the device overrides.

#include <filesystem>
#include <optional>
#include <string>

struct ServiceSettings;

namespace Engine {
class Player;
}

class AdShell {
  public:
    AdShell() = delete;

    // Loads the ad assets and registers the ad scene and the shell's component kinds. Throws
    // AdConfigError, SceneDataError, Standins::Mediation::SimulationConfigError.
    static void RegisterAssets(const std::filesystem::path& assetDir);
    // Loads the settings and hands them on; the error text when they are broken (the program
    // must then not start). The access token never appears in it.
    [[nodiscard]] static std::optional<std::string> ConfigureServices();
    // Hands `settings` on.
    static void Apply(const ServiceSettings& settings);
    // Where the program plays the phone (Application::isAndroid): installs the simulated
    // Android (the Java bridge with its toast), the device-identifier library for this device
    // with the settings' device profile, and the toast view over the window, driven by `player`.
    // Elsewhere toasts are only logged and nothing is installed. Call once the runtime exists.
    static void InstallPhone(Engine::Player& player);
};
