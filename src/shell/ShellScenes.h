#pragma once
// The ad shell's part of the scene data: the component kinds of the ad layer and the shell
// (SimpleSdkManager, GroMoreAds, NetManager, Sdk, AdManager, VipPanel, StartSdk, InputField),
// the calls "StartSdk.StartGame" and "StartSdk.BackHome", and the ad scene "Sdk"
// (data/scenes/Sdk.json).
//
// RegisterKinds must run before any scene file that names these kinds is read; it may run more
// than once. The game's scenes keep an empty placeholder object for StartSdk on their home
// screen ("Canvas/MainScreen/StartSdk"); WrapGameScenes registers them again with a builder
// that puts StartSdk on it. The facade's "adSoltManager" field names a
// loaded AdSlotManager asset (by its name); the "Sdk" component's "adsSdk" names the object
// that holds the ad SDK object. Bad data throws SceneDataError naming the file, the entry and
// the problem.

#include <filesystem>

#include "engine/core/Scene.h"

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
    // Registers "GameScene" and "HomeScene" again (same data, same build order) so that each
    // build puts StartSdk on the placeholder. Call after the game's scenes and assets were
    // registered. Throws SceneDataError, GameDataError.
    static void WrapGameScenes(const std::filesystem::path& assetDir);
    // Puts StartSdk on the placeholder of `scene` when it has one without it.
    static void AttachStartSdk(Engine::Scene& scene);

    static constexpr const char* kStartSdkRoot = "Canvas";
    static constexpr const char* kStartSdkPlaceholder = "MainScreen/StartSdk";
    // The home screen's start control: besides starting a game it hides the operator panel.
    static constexpr const char* kPlayButton = "MainScreen/PlayButton";
};
