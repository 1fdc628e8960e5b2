/*
 * Builds a small scene from text and runs it in the headless player, so that the interface and the
 * sounds can be tested without a game. SetUp first fills a configuration asset with the sounds,
 * then registers and loads the scene and runs one frame, after which the controllers can be
 * reached through their static instances. TearDown stops the player before it removes the asset
 * and the registration. The helpers read the running scene: they find objects by path, count live
 * emitters and report animator states.
 */
#include "tests/match3/UiSceneFixture.h"

#include "engine/core/Player.h"
#include "engine/resources/Resources.h"
#include "engine/time/Time.h"
#include "src/match3/SFXInstance.h"
#include "src/match3/scenes/SceneBuild.h"

namespace gameplay_test {
namespace {

// Components name their targets by path from a root object, so renaming an object here means
// changing these paths and those in the tests. Main starts inactive and Game active. The score's
// animator is on ScoreBox, and Multiplier has none; tests rely on both. The pulse state plays for
// 0.25 s and then returns to idle by itself.
constexpr const char* kScene = R"({
  "animators": {"pulse": {"default": "idle",
                          "states": [{"name": "idle"},
                                     {"name": "pulse", "clip": {"name": "p", "length": 0.25}, "next": "idle"}],
                          "transitions": [{"to": "pulse", "trigger": "pulse"}]}},
  "objects": [
    {"name": "Sound", "components": [{"type": "SoundController"}]},
    {"name": "UI", "components": [{"type": "UIController",
        "mainScreen": "Canvas/Main", "gameScreen": "Canvas/Game",
        "scoreText": "Canvas/Game/ScoreBox/Score", "comboScoreText": "Canvas/Game/Combo",
        "comboMultiplierText": "Canvas/Game/Multiplier", "goalScoreText": "Canvas/Game/Goal",
        "timeLeftText": "Canvas/Game/Time", "highscoreText": "Canvas/Main/Best",
        "msgText": "Canvas/Game/Message"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Main", "active": false, "rect": {}, "components": [{"type": "CanvasGroup"}],
       "children": [
         {"name": "Best", "rect": {}, "components": [{"type": "Text"}]},
         {"name": "Play", "rect": {}, "components": [{"type": "Button"}, {"type": "UiEx.Button", "buttonName": "Canvas/Main/Play/Label"}],
          "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [7, 10], "offsetMax": [-3, -4]},
                        "components": [{"type": "Text", "text": "Play"}]}]}]},
      {"name": "Game", "rect": {}, "components": [{"type": "CanvasGroup"}],
       "children": [
         {"name": "ScoreBox", "rect": {}, "components": [{"type": "Animator", "controller": "pulse"}],
          "children": [{"name": "Score", "rect": {}, "components": [{"type": "Text"}]}]},
         {"name": "Combo", "rect": {}, "components": [{"type": "Text"}, {"type": "Animator", "controller": "pulse"}]},
         {"name": "Multiplier", "rect": {}, "components": [{"type": "Text"}]},
         {"name": "Goal", "rect": {}, "components": [{"type": "Text"}, {"type": "Animator", "controller": "pulse"}]},
         {"name": "Time", "rect": {}, "components": [{"type": "Text"}, {"type": "Animator", "controller": "pulse"}]},
         {"name": "Message", "rect": {}, "components": [{"type": "Text"}, {"type": "Animator", "controller": "pulse"}]}]}]}]})";

}  // namespace

void UiSceneFixture::SetUp() {
    // Static, so a test that mutes the sound would otherwise affect the next one.
    SoundController::soundMuted = false;
    SoundController::RegisterSfxPrefab();
    data = std::make_shared<GameData>();
    // At 0.1 s the click is short enough to end within the waits of the tests, while the other two
    // clips far outlast them.
    click = Engine::Ref<Engine::AudioClip>(std::make_shared<Engine::AudioClip>("click", 0.1f));
    bgm = Engine::Ref<Engine::AudioClip>(std::make_shared<Engine::AudioClip>("bgm", 60.0f));
    jingle = Engine::Ref<Engine::AudioClip>(std::make_shared<Engine::AudioClip>("jingle", 30.0f));
    data->audioClipInfos = {{"click", click}, {"bgm", bgm}};
    data->comboMessages = {"Good"};
    Engine::Resources::AddAsset(data);
    auto scene = std::make_shared<SceneFile>(SceneFile::Parse(kScene, "ui-test"));
    // The builder keeps its own share of the parsed scene, which therefore lives until the
    // registry is cleared.
    Engine::SceneManager::Register("UiTest",
                                   [scene](Engine::Scene&) { SceneBuild::Build(*scene); });
    Engine::SceneManager::LoadScene("UiTest");
    rt.Step(1);
}

void UiSceneFixture::TearDown() {
    rt.player().Shutdown();
    // The asset and the registry are global to the engine, so they are emptied here and the next
    // SetUp can add the same names again.
    Engine::DestroyImmediate(Engine::Ref<Engine::Object>(data));
    Engine::Resources::Clear();
    Engine::SceneManager::ClearRegistry();
    Engine::Time::SetTimeScale(1);
}

std::string UiSceneFixture::StateAfterAFrame(const Engine::Ref<Engine::GameObject>& obj) {
    // A trigger set by the test is acted on in a frame, so the state read before this step would
    // still be the old one.
    rt.Step(1);
    return obj->GetComponent<Engine::Animator>()->currentStateName();
}

int UiSceneFixture::Emitters() {
    int n = 0;
    // Emitters are recognised by their type, and those already destroyed but still listed are left
    // out.
    for (const auto& b : Engine::Player::Current().behaviours())
        if (b->IsAlive() && dynamic_cast<SFXInstance*>(b.get())) ++n;
    return n;
}

Engine::Ref<Engine::GameObject> UiSceneFixture::Find(const std::string& path) {
    // Without a slash, find returns npos and the whole path is the root. For "Canvas/Main/Play"
    // the root is "Canvas", and the search goes on from it with "Main/Play", skipping the slash.
    const std::string root = path.substr(0, path.find('/'));
    Engine::Ref<Engine::GameObject> obj(Engine::Player::Current().activeScene()->FindRoot(root));
    return root.size() == path.size() ? obj : obj->Find(path.substr(root.size() + 1));
}

}  // namespace gameplay_test
