#include "src/shell/SceneCtroller.h"

#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"

namespace {

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void SceneCtroller::OnInit() {
    Game::Singleton<SceneCtroller>::OnInit();
    LoadSdkScene();
}

void SceneCtroller::LoadSdkScene() {
    isLoadSdk = true;
    Engine::SceneManager::LoadScene(SdkStr, Engine::LoadSceneMode::Additive);
}

void SceneCtroller::LoadScene(const std::string& name) {
    Engine::SceneManager::LoadScene(name, Engine::LoadSceneMode::Single);
}

void SceneCtroller::LoadGameScene() {
    LoadScene(gameSceneStr);
}

void SceneCtroller::LoadHomeScene() {
    LoadScene(HomeSceneStr);
}

void SceneCtroller::WriteSceneState(const std::string& sceneName) {
    const Engine::SceneInfo scene = Engine::SceneManager::GetSceneByName(sceneName);
    Engine::Log::Info(std::string("IsValid: ") + TrueFalse(scene.isValid));
    Engine::Log::Info(std::string("isLoaded: ") + TrueFalse(scene.isLoaded));
    Engine::Log::Info(std::string("isSubScene: ") + TrueFalse(scene.isSubScene));
    Engine::Log::Info("GetInt: " + std::to_string(Engine::PrefsStore::GetInt(sceneName, 0)));
}

void SceneCtroller::DebugScene(const std::string& sceneName) {
    Engine::Log::Info(std::to_string(Engine::SceneManager::sceneCount()) +
                      " Scene object: " + sceneName);
    WriteSceneState(sceneName);
}

void SceneCtroller::LoadSceneAdditively(const std::string& sceneNameToAdditively) {
    const std::string& name = sceneNameToAdditively;
    Engine::Log::Info("Scene object: " + name);
    WriteSceneState(name);
    const Engine::SceneInfo scene = Engine::SceneManager::GetSceneByName(name);
    if (scene.isValid || scene.isLoaded || isLoadSdk) {
        Engine::Log::Info("Scene " + name + " is already loaded.");
        return;
    }
    Engine::SceneManager::LoadScene(name, Engine::LoadSceneMode::Additive);
    Engine::Log::Info("Scene " + name + " loaded additively.");
    isLoadSdk = true;
}
