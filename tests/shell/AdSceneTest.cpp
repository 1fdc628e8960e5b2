// The whole application headless with the shipped data: the ad scene beside the game scene, the
// panel's widgets by their child paths, the facade in the package's mode, one view end to end
// against no server, the game's extra-time seam and the simulated operator.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/UiElements.h"
#include "src/ads/AdManager.h"
#include "src/ads/GroMoreAds.h"
#include "src/ads/SimpleSdkManager.h"
#include "src/ads/VipPanel.h"
#include "src/match3/AdSeam.h"
#include "src/match3/GameController.h"
#include "src/services/NetManager.h"
#include "src/services/SaveTime.h"
#include "src/shell/SceneCtroller.h"
#include "src/shell/Sdk.h"
#include "src/shell/ShellSession.h"
#include "src/shell/SimulatedOperator.h"
#include "src/shell/StartSdk.h"
#include "src/standins/mediation/MediationSdk.h"

namespace {

// Each test runs a complete ShellSession in 0.1-second steps, started from emptied preferences and
// with network settings that lead to no server. SetUp waits for the ad facade and panel to exist
// before a test uses them. Tests then press buttons or call the game's controller, let simulated
// time pass, and read the outcome from the singletons, the panel's texts and the captured log.
class AdSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        // A store left open by an earlier test is closed before everything is deleted, so no
        // counts or times saved there carry over.
        if (Engine::PrefsStore::IsOpen()) Engine::PrefsStore::Close();
        Engine::PrefsStore::DeleteAll();
        // Set before the session is built, so that its start-up code already finds these settings.
        Assets::Scripts::NetManager::Configure(
            Assets::Scripts::NetManager::Settings{"http://127.0.0.1:9", "token"});
        shell = std::make_unique<ShellSession>(
            HeadlessSession::Settings{.seed = 11,
                                      .step = 0.1,
                                      .package = "com.example.match3.vip",
                                      .storeFile = {},
                                      .assetDir = MATCH3_ASSET_DIR,
                                      .startTime = std::nullopt});
        // The scene controller is one per process and loads the ad scene once; a later runtime
        // of this test process asks for it as that first start did.
        if (SceneCtroller::InstanceNotAutoCreate()) SceneCtroller::LoadSdkScene();
        // The tests use both instances without checking them. If either fails to appear in time,
        // this fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(shell->runtime().RunUntil(
            [] { return SimpleSdkManager::instance() && VipPanel::instance(); }, 5));
        shell->runtime().Step(2);  // the start steps
    }
    void TearDown() override {
        // The session ends while stderr logging is still off, which keeps its closing messages out
        // of the test output.
        shell.reset();
        Engine::Log::SetStderrEnabled(true);
    }
    // Declared before shell, so it exists before SetUp builds the session and is destroyed after
    // it; start-up messages are captured too.
    Engine::LogCapture log;
    std::unique_ptr<ShellSession> shell;
};

TEST_F(AdSceneTest, TheAdSceneJoinsTheGameSceneWithEveryObjectItNeeds) {
    EXPECT_TRUE(Engine::SceneManager::GetSceneByName("GameScene").isLoaded);
    EXPECT_TRUE(Engine::SceneManager::GetSceneByName("Sdk").isLoaded);
    // Exactly two scenes also shows that SetUp's conditional request did not leave a second copy
    // of the ad scene.
    EXPECT_EQ(Engine::SceneManager::sceneCount(), 2);
    auto facade = SimpleSdkManager::instance();
    EXPECT_TRUE(facade->gameObject()->dontDestroyOnLoad());
    EXPECT_TRUE(Sdk::instance()->gameObject()->dontDestroyOnLoad());
    // RefCast gives an empty reference for any other type, so this checks which ad implementation
    // was chosen. The next line checks that Sdk and the facade share that one object.
    EXPECT_TRUE(Engine::RefCast<GroMoreAds>(facade->adsSdk));
    EXPECT_EQ(Sdk::instance()->adsSdk, facade->adsSdk);
    EXPECT_TRUE(facade->netManager);
    EXPECT_TRUE(AdManager::instance());
    // Mode 8 of the package's row.
    EXPECT_TRUE(facade->isVip && facade->isEditAdid && facade->isShowEcpm && facade->isPost);
    EXPECT_FALSE(facade->isTapTap);
    EXPECT_EQ(facade->adsSdk->RewardedAdid, "102715096");
}

TEST_F(AdSceneTest, ThePanelFindsEachWidgetAtItsChildPath) {
    auto panel = VipPanel::instance();
    for (const auto& text :
         {panel->adCountText, panel->adCountMonthText, panel->userIdText, panel->ecpmText,
          panel->ecpmTotalText, panel->adStatusText, panel->adMessageText, panel->adIndexText,
          panel->finishTimeText, panel->currentTimeText})
        EXPECT_TRUE(text);
    EXPECT_TRUE(panel->adInput);
    EXPECT_TRUE(panel->channelInput);
    EXPECT_TRUE(panel->adButton);
    // Comparing the game objects proves that the field is bound to the text at this path, not
    // merely to some text.
    EXPECT_EQ(panel->adCountText->gameObject(), panel->gameObject()->Find("List/adCountText"));
    EXPECT_EQ(panel->ecpmTotalText->text(), "本月总价：0.00");
}

TEST_F(AdSceneTest, TheHomeScreensPlaceholderCarriesStartSdk) {
    // The roots are searched through the engine's Scene object, picked by name from the player's
    // loaded scenes. The pointer stays null if the game scene is not there.
    Engine::Scene* game = nullptr;
    for (Engine::Scene* scene : Engine::Player::Current().loadedScenes())
        if (scene->name() == "GameScene") game = scene;
    ASSERT_NE(game, nullptr);
    auto canvas = game->FindRoot("Canvas");
    ASSERT_TRUE(canvas);
    auto placeholder = canvas->Find("MainScreen/StartSdk");
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->GetComponent<StartSdk>());
    EXPECT_TRUE(AdSeam::VipMode());
    // The game reaches the panel through AdSeam as a plain game object; it must be the very object
    // that carries VipPanel.
    EXPECT_EQ(AdSeam::VipPanelObject(), VipPanel::instance()->gameObject());
}

TEST_F(AdSceneTest, AGameStartedFromTheHomeScreenPlaysWithoutThePanel) {
    Engine::Scene* game = nullptr;
    for (Engine::Scene* scene : Engine::Player::Current().loadedScenes())
        if (scene->name() == "GameScene") game = scene;
    ASSERT_NE(game, nullptr);
    auto play = game->FindRoot("Canvas")->Find("MainScreen/PlayButton");
    ASSERT_TRUE(play);
    auto panel = VipPanel::instance()->gameObject();
    panel->SetActive(true);  // as on the home screen after a game over
    // The panel was switched on first so that the click has something to hide; on an inactive
    // panel the check would pass even if the button did nothing.
    play->GetComponent<Engine::Button>()->Click();
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(AdSceneTest, TheGamesExtraTimeButtonReachesTheRewardAdLoop) {
    GameController::instance()->PlayAd();
    // What gets logged depends on whether an ad is ready at this moment: "not ready" or one of the
    // showing messages. Any one of them proves that the call left the game and reached the ad
    // code.
    EXPECT_TRUE(log.Has("没准备好") || log.HasFragment("PlayRewardAd") ||
                log.HasFragment("正在展示广告") || log.HasFragment("rewardVideoAd show"));
}

TEST_F(AdSceneTest, AViewIsCountedWhenTheOperatorPressesOnALoadedAd) {
    auto panel = VipPanel::instance();
    // The first load was asked for before the SDK had started; a press asks again.
    shell->runtime().RunFor(3);
    // No ad is loaded yet, so this press only logs "please wait, the ad is still on its way". The
    // second press, after the status reads "loaded", opens the view.
    panel->adButton->Click();
    EXPECT_TRUE(log.Has("请稍等，广告还在路上"));
    ASSERT_TRUE(
        shell->runtime().RunUntil([&] { return panel->adStatusText->text() == "已加载"; }, 120));
    shell->runtime().RunFor(2);
    panel->adButton->Click();
    ASSERT_TRUE(Standins::Mediation::MediationSdk::currentView());
    // The request error marks the end of the chain: the view has run and its report was tried
    // against no server. Waiting for it keeps the checks below from reading half-finished state.
    ASSERT_TRUE(
        shell->runtime().RunUntil([&] { return log.HasFragment("webRequest Error: "); }, 180));
    // Counted when rewarded, and a waiting period started either way.
    EXPECT_EQ(AdManager::instance()->playAdCount, log.Count("观看次数：1"));
    EXPECT_GT(SaveTime::LoadTime(), 0);
    // The fragment includes the opening brace, so ecpm must remain the first key of the logged
    // report.
    EXPECT_TRUE(log.HasFragment("webRequest:json= {\"ecpm\":\""));
}

TEST_F(AdSceneTest, TheSimulatedOperatorKeepsTheWaitingPeriodAndCountsEachView) {
    SimulatedOperator watcher(60, 1.5);
    auto& rt = shell->runtime();
    // 1200 simulated seconds at 0.1 per step make 12000 rounds. The watcher gets one Frame after
    // each step, so it acts on the state that step left behind.
    for (int i = 0; i < static_cast<int>(1200 / rt.step()); ++i) {
        rt.Step(1);
        watcher.Frame();
    }
    const auto counts = watcher.counts();
    EXPECT_GE(counts.rewarded, 3);
    // A view may end without a reward, so views can exceed rewards but never fall below them.
    EXPECT_GE(counts.views, counts.rewarded);
    // The watcher and AdManager keep separate counts; equality shows that no reward was missed or
    // counted twice.
    EXPECT_EQ(counts.rewarded, AdManager::instance()->playAdCount);
    // The gap is optional and dereferenced below, so its presence is asserted first. Being the
    // shortest gap, it fails the check if even one view came too early.
    ASSERT_TRUE(counts.minGapSeconds);
    EXPECT_GE(*counts.minGapSeconds, AdManager::instance()->delayTime);
    EXPECT_EQ(counts.reportsSent, counts.reportsFailed);  // no server at that address
    EXPECT_FALSE(log.HasFragment("this ad was shown before"));
}

}  // namespace
