// Scene control: the ad scene loaded once beside the first scene, the diagnostics and the
// guarded additive load.
#include "src/shell/SceneCtroller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "src/shell/Sdk.h"
#include "src/shell/StartSdk.h"

namespace {

// An ad SDK object that counts its parameterless Init.
class CountingAds : public AdsSDKBase {
  public:
    int inits = 0;
    // Overriding one Init hides the base class's other overloads, so the using line below brings
    // them back.
    void Init() override { ++inits; }
    using AdsSDKBase::Init;
};

// Raised each time the ad scene's builder runs, so it shows a second load even if the objects look
// the same afterwards.
int sdkBuilds = 0;

// Clears the registry and registers four scenes holding just the objects the checks need. A
// builder runs when its scene is loaded, not here. HomeScene carries the StartSdk whose start step
// brings in the ad scene.
void RegisterScenes() {
    Engine::SceneManager::ClearRegistry();
    Engine::SceneManager::Register("HomeScene", [](Engine::Scene&) {
        auto canvas = Engine::GameObject::Create("Canvas");
        Engine::GameObject::Create("StartSdk", canvas)->AddComponent<StartSdk>();
    });
    Engine::SceneManager::Register("GameScene",
                                   [](Engine::Scene&) { Engine::GameObject::Create("Board"); });
    Engine::SceneManager::Register("Sdk", [](Engine::Scene&) {
        ++sdkBuilds;
        auto manager = Engine::GameObject::Create("SdkManager");
        auto ads = manager->AddComponent<CountingAds>();
        // The SDK object is assigned right after the component is added, in time for the start
        // step in which Sdk calls Init.
        Engine::GameObject::Create("Sdk")->AddComponent<Sdk>()->adsSdk = ads;
        Engine::GameObject::Create("AdManager");
    });
    Engine::SceneManager::Register("Extra",
                                   [](Engine::Scene&) { Engine::GameObject::Create("X"); });
}

// Every check of the first start, in a process of its own (the controller is one per process):
// returns the first failed check, or nothing.
std::string FirstStartScenario() {
    Engine::HeadlessRuntime rt;
    Engine::LogCapture log;
    RegisterScenes();
    if (SceneCtroller::InstanceNotAutoCreate() != nullptr) return "controller made too early";
    Engine::SceneManager::LoadScene("HomeScene");
    // Several frames, because the home scene has to be loaded and started before its StartSdk can
    // bring in the ad scene.
    rt.Step(3);
    if (sdkBuilds != 1) return "ad scene built " + std::to_string(sdkBuilds) + " times";
    if (log.Count("InstanceNotAutoCreate = null") != 1) return "first start line missing";
    if (!SceneCtroller::isLoadSdk) return "isLoadSdk not set";
    // Two scenes show that the ad scene was added beside the home scene and did not replace it.
    if (Engine::SceneManager::sceneCount() != 2) return "home and ad scene not both loaded";
    if (!Engine::SceneManager::GetSceneByName("HomeScene").isLoaded) return "home scene gone";
    const Engine::Ref<Sdk> first = Sdk::instance();
    if (!first) return "Sdk not registered";
    if (dynamic_cast<CountingAds*>(first->adsSdk.get())->inits != 1) return "Init not called once";
    // The home scene again, as after LoadHomeScene.
    SceneCtroller::Instance().LoadHomeScene();
    rt.Step(3);
    // The reloaded home scene has a new StartSdk that starts as well; the count must stay at 1
    // because the controller already exists.
    if (sdkBuilds != 1) return "ad scene loaded again";
    if (log.Count("InstanceNotAutoCreate = null") != 1) return "controller made again";
    // The registered object must be the one from the first start, and the reference to it must
    // still be alive.
    if (!(Sdk::instance() == first) || !first) return "the surviving Sdk object is gone";
    if (!first->gameObject()->dontDestroyOnLoad()) return "Sdk not kept across scenes";
    // Any later additive load is taken as done.
    log.Clear();
    // Extra was never loaded in this process. The refusal comes from isLoadSdk, which the first
    // start has set, and the message still calls the scene loaded.
    SceneCtroller::Instance().LoadSceneAdditively("Extra");
    rt.Step(2);
    if (!log.Has("Scene Extra is already loaded.")) return "additive load not refused";
    if (Engine::SceneManager::GetSceneByName("Extra").isValid) return "Extra was loaded";
    return "";
}

TEST(StartSdkDeathTest, TheAdSceneIsLoadedOnceHoweverOftenTheHomeSceneStarts) {
    // The threadsafe style runs the test binary anew for the child, so the controller, isLoadSdk
    // and sdkBuilds start fresh whatever tests ran before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = FirstStartScenario();
            std::cerr << failure;
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Calls the controller's operations on a local object inside a runtime of its own. isLoadSdk is
// static, so it is saved before each test and put back afterwards; otherwise the value one test
// leaves would decide whether the next one's additive load is refused.
class SceneCtrollerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterScenes();
        savedFlag_ = SceneCtroller::isLoadSdk;
        Engine::PrefsStore::DeleteAll();
    }
    void TearDown() override {
        SceneCtroller::isLoadSdk = savedFlag_;
        Engine::PrefsStore::DeleteAll();
    }
    Engine::HeadlessRuntime rt;
    Engine::LogCapture log;
    SceneCtroller controller;  // a plain object: the operations need no instance
    bool savedFlag_ = false;
};

TEST_F(SceneCtrollerTest, DebugSceneOfASceneThatIsNotLoadedSaysSo) {
    // The number is stored under the scene's own name, which is the key DebugScene reads: it
    // prints "GetInt: 5" here and 0 in the tests that store nothing.
    Engine::PrefsStore::SetInt("Nowhere", 5);
    controller.DebugScene("Nowhere");
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"1 Scene object: Nowhere", "IsValid: False",
                                        "isLoaded: False", "isSubScene: False", "GetInt: 5"}));
}

TEST_F(SceneCtrollerTest, DebugSceneOfALoadedScene) {
    controller.LoadGameScene();
    rt.Step(1);
    // Drops what the load itself logged, so the exact list below holds only DebugScene's lines.
    log.Clear();
    controller.DebugScene("GameScene");
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"1 Scene object: GameScene", "IsValid: True",
                                        "isLoaded: True", "isSubScene: False", "GetInt: 0"}));
}

// Starts with the flag down, so Extra is loaded and the flag goes up within the call, before the
// frame that the test steps to find the scene loaded. GameScene is then refused although it was
// never loaded: the flag stands for any additive load, not for one scene.
TEST_F(SceneCtrollerTest, TheFirstAdditiveLoadLoadsAndLaterOnesAreRefused) {
    SceneCtroller::isLoadSdk = false;
    controller.LoadSceneAdditively("Extra");
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"Scene object: Extra", "IsValid: False", "isLoaded: False",
                                        "isSubScene: False", "GetInt: 0",
                                        "Scene Extra loaded additively."}));
    EXPECT_TRUE(SceneCtroller::isLoadSdk);
    rt.Step(1);
    EXPECT_TRUE(Engine::SceneManager::GetSceneByName("Extra").isLoaded);
    log.Clear();
    controller.LoadSceneAdditively("GameScene");
    rt.Step(1);
    EXPECT_TRUE(log.Has("Scene GameScene is already loaded."));
    EXPECT_FALSE(Engine::SceneManager::GetSceneByName("GameScene").isValid);
}

// The second guard: the scene itself is already loaded while the flag is down. The refusal leaves
// the flag down, so it does not use up the one additive load.
TEST_F(SceneCtrollerTest, ALoadedSceneIsNotLoadedTwiceEvenBeforeTheFlag) {
    controller.LoadGameScene();
    rt.Step(1);
    SceneCtroller::isLoadSdk = false;
    log.Clear();
    controller.LoadSceneAdditively("GameScene");
    EXPECT_TRUE(log.Has("Scene GameScene is already loaded."));
    EXPECT_FALSE(SceneCtroller::isLoadSdk);
}

TEST_F(SceneCtrollerTest, SingleLoadsReplaceTheLoadedScenes) {
    controller.LoadGameScene();
    rt.Step(1);
    controller.LoadHomeScene();
    rt.Step(1);
    EXPECT_TRUE(Engine::SceneManager::GetSceneByName("HomeScene").isLoaded);
    // Once the home scene is in, the earlier scene is no longer even valid, unlike after an
    // additive load.
    EXPECT_FALSE(Engine::SceneManager::GetSceneByName("GameScene").isValid);
    controller.LoadScene("GameScene");
    rt.Step(1);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name, "GameScene");
}

}  // namespace
