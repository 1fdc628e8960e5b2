#pragma once
// Scene control: the scene names, the loads between the home and the game scene, and the
// one-time additive load of the ad scene.
//
// A plain object (Game::Singleton). Its one-time initialisation (OnInit, run when the first
// StartSdk creates it) loads the ad scene "Sdk" beside the scenes already loaded. isLoadSdk is
// one flag for every name: once set, LoadSceneAdditively reports any scene as already loaded.
// Log lines (info), exactly:
//   DebugScene(n):  sceneCount + " Scene object: " + n, "IsValid: " + True/False,
//                   "isLoaded: " + ..., "isSubScene: " + ..., "GetInt: " + PrefsStore int at n
//   LoadSceneAdditively(n): "Scene object: " + n, the last four lines above, then
//                   "Scene " + n + " is already loaded." or "Scene " + n + " loaded additively."
// Main thread only.

#include <string>

#include "engine/core/Scene.h"
#include "src/utilities/Singleton.h"

class SceneCtroller : public Game::Singleton<SceneCtroller> {
  public:
    SceneCtroller() = default;

    // Declared with the data; no operation uses them.
    Engine::SceneInfo homeScene;
    Engine::SceneInfo gameScene;
    std::string HomeSceneStr = "HomeScene";
    std::string gameSceneStr = "GameScene";
    static inline std::string SdkStr = "Sdk";
    // Set once an additive load was issued; never reset in a process.
    static inline bool isLoadSdk = false;

    // Sets isLoadSdk and loads SdkStr additively.
    static void LoadSdkScene();
    // Loads `name` in single mode (objects kept across scene changes stay).
    void LoadScene(const std::string& name);
    void LoadGameScene();
    void LoadHomeScene();
    // Diagnostics, then an additive load unless the scene is taken as loaded (see above).
    void LoadSceneAdditively(const std::string& sceneNameToAdditively);
    // The five diagnostic lines of `sceneName`.
    void DebugScene(const std::string& sceneName);

  protected:
    void OnInit() override;

  private:
    static void WriteSceneState(const std::string& sceneName);
};
