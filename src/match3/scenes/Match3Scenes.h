#pragma once
// The puzzle's assets and scenes, read from the asset folder at start-up:
//   data/gemprefabs.json       the gem templates (RegisterGemPrefabs)
//   data/gamedata.json         the configuration asset (GameData), made findable by type
//   data/scenes/GameScene.json the game scene: home and game screens, board, controllers
//   data/scenes/HomeScene.json the home scene
// plus the sound emitter template. "GameScene" is registered first: it is the scene the program
// starts in. Everything is checked before the first frame: bad data throws SceneDataError or
// GameDataError naming the file, the entry and the problem. A scene file is parsed once per
// process (SceneFileCache); each session builds its own objects from the parsed form.

#include <filesystem>
#include <memory>

#include "src/match3/scenes/SceneFile.h"

class GameData;

class Match3Scenes {
  public:
    Match3Scenes() = delete;

    static constexpr const char* kGameScene = "GameScene";
    static constexpr const char* kHomeScene = "HomeScene";

    // Loads the assets and registers both scenes. Throws SceneDataError, GameDataError.
    static void Register(const std::filesystem::path& assetDir);
    // Unloads the configuration assets that Register loaded (while the runtime still exists).
    static void UnloadAssets();
    // Loads and checks one scene file and registers it under `name`. Throws SceneDataError.
    static void RegisterScene(const std::string& name, const std::filesystem::path& file);
    // Checks what a scene file needs beyond its own shape: its templates are registered, and
    // the configuration suits its game controller's settings. Throws SceneDataError,
    // GameDataError.
    static void CheckAgainstAssets(const SceneFile& scene);
};
