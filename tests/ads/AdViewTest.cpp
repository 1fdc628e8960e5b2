// The SDK's full-screen ad view: on the screen as UI above everything, its buttons appear when
// they apply, and a press takes the same path whoever makes it.
#include "engine/ui/UiElements.h"
#include "src/standins/mediation/AdView.h"
#include "src/standins/mediation/MediationSdk.h"
#include "tests/ads/GroMoreAdsFixture.h"

namespace {

namespace Mediation = Standins::Mediation;
using Mediation::AdView;

class AdViewTest : public GroMoreAdsFixture {
  protected:
    // Shows the loaded ad with nobody watching; returns its view.
    Engine::Ref<AdView> ShowUnwatched() {
        Mediation::MediationSdk::SetViewer(nullptr);
        LoadAd();
        ads->ShowRewardAd("", [this](bool isReward) {
            ++callbacks;
            if (isReward) ++rewardedCallbacks;
        });
        return Mediation::MediationSdk::currentView();
    }
    std::string TextAt(const Engine::Ref<AdView>& view, const char* path) {
        auto obj = view->gameObject()->Find(path);
        return obj ? obj->GetComponent<Engine::Text>()->text() : "<missing>";
    }
};

TEST_F(AdViewTest, ViewIsACanvasAboveEverythingWithTheNetworkAndAMovingProgressBar) {
    auto view = ShowUnwatched();
    ASSERT_TRUE(view);
    auto canvas = view->GetComponent<Engine::Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_GE(canvas->sortingOrder, 30000);
    EXPECT_TRUE(view->gameObject()->dontDestroyOnLoad());
    // A backdrop over the whole screen that takes every pointer.
    auto backdrop = view->gameObject()->Find("Backdrop");
    ASSERT_TRUE(backdrop);
    EXPECT_TRUE(backdrop->GetComponent<Engine::Button>());
    EXPECT_EQ(backdrop->GetComponent<Engine::RectTransform>()->anchorMax, (Engine::Vector2{1, 1}));
    rt->RunFor(2);
    EXPECT_EQ(TextAt(view, "Video/Text"), "chuanshanjia\n激励视频");
    EXPECT_EQ(TextAt(view, "Countdown/Text"), "18 秒");
    auto fill =
        view->gameObject()->Find("Video/Progress/Fill")->GetComponent<Engine::RectTransform>();
    const float early = fill->anchorMax.x;
    rt->RunFor(8);
    EXPECT_NEAR(early, 0.1f, 0.01f);
    EXPECT_NEAR(fill->anchorMax.x, 0.5f, 0.01f);
}

TEST_F(AdViewTest, SkipAppearsAfterFiveSecondsAndCloseOnlyAfterTheEnd) {
    auto view = ShowUnwatched();
    rt->RunFor(4.9);
    EXPECT_FALSE(AdView::IsVisible(view->skipButton()));
    view->skipButton()->Click();  // not on the screen yet: no effect
    EXPECT_EQ(view->phase(), AdView::Phase::Playing);
    rt->RunFor(0.2);
    EXPECT_TRUE(AdView::IsVisible(view->skipButton()));
    EXPECT_FALSE(AdView::IsVisible(view->closeButton()));
    view->closeButton()->Click();
    EXPECT_EQ(view->phase(), AdView::Phase::Playing);
    rt->RunFor(15);
    EXPECT_EQ(view->phase(), AdView::Phase::EndCard);
    EXPECT_FALSE(AdView::IsVisible(view->skipButton()));
    EXPECT_TRUE(AdView::IsVisible(view->closeButton()));
    EXPECT_EQ(TextAt(view, "Reward/Text"), "已获得奖励");
    rt->RunFor(60);  // nobody closes it: it stays
    EXPECT_TRUE(Mediation::MediationSdk::currentView());
    EXPECT_EQ(callbacks, 0);
    view->closeButton()->Click();  // a person's press, like the scripted viewer's
    EXPECT_FALSE(Mediation::MediationSdk::currentView());
    rt->Step(3);
    EXPECT_EQ(rewardedCallbacks, 1);
    EXPECT_FALSE(view);  // destroyed with its canvas
}

TEST_F(AdViewTest, VideoErrorEndsTheVideoWithoutReward) {
    auto sim = FixedSimulation();
    sim.video.errorRate = 1;
    Mediation::MediationSdk::Configure(sim);
    Restart();
    LoadAd();
    ShowAndWatch();
    EXPECT_TRUE(log->Has("GroMoreAds rewardVideoAd error on main thread: True"));
    EXPECT_FALSE(log->HasFragment("OnRewardAdReward"));
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(rewardedCallbacks, 0);
}

TEST_F(AdViewTest, DownloadBarReportsTheClickAndTheDownloadOfTheAdvertisedApp) {
    auto sim = FixedSimulation();
    sim.download = {.appRate = 1, .appNames = {"种菜小镇"}, .seconds = 4};
    Mediation::MediationSdk::Configure(sim);
    Restart();
    auto view = ShowUnwatched();
    rt->Step(2);
    view->barButton()->Click();
    view->barButton()->Click();  // one download per view
    rt->RunFor(6);
    EXPECT_EQ(log->Count("GroMoreAds rewardVideoAd bar click on main thread: True"), 2);
    EXPECT_EQ(log->Count("GroMoreAds 安装完成 fileName=种菜小镇.apk appName=种菜小镇"), 1);
    EXPECT_TRUE(log->HasFragment("GroMoreAds 下载完成 totalBytes="));
}

}  // namespace
