#pragma once
// The ad shell's part of the scene data: the component kinds of the ad layer and the shell
// (SimpleSdkManager, GroMoreAds, NetManager, Sdk, AdManager, VipPanel, StartSdk, InputField),
// the calls "StartSdk.StartGame" and "StartSdk.BackHome", and the ad scene "Sdk"
// (data/scenes/Sdk.json).
//
// RegisterKinds must run before any scene file that names these kinds is read (the game's
// scenes hold StartSdk); it may run more than once. The facade's "adSoltManager" field names a
// loaded AdSlotManager asset (by its name); the "Sdk" component's "adsSdk" names the object
// that holds the ad SDK object. Bad data throws SceneDataError naming the file, the entry and
// the problem.

#include <filesystem>

class ShellScenes {
  public:
    ShellScenes() = delete;

    static constexpr const char* kSdkScene = "Sdk";
    // The name the ad configuration asset is registered under.
    static constexpr const char* kAdSlotAsset = "AdSlotManagerConfigs";

    static void RegisterKinds();
    // Loads and registers the ad scene from `assetDir`/data/scenes/Sdk.json. Throws
    // SceneDataError.
    static void RegisterSdkScene(const std::filesystem::path& assetDir);
};
