// The SDK interface's base versions: no ad is ever ready, loads and shows are ignored, callbacks
// are never invoked; Init(AdConfig) copies the two ids or logs the empty configuration.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
#include "src/ads/AdsSDKBase.h"

namespace {

class AdsSDKBaseTest : public ::testing::Test {
  protected:
    Engine::HeadlessRuntime rt{Engine::HeadlessOptions{.seed = 1}};
    Engine::Ref<AdsSDKBase> sdk = Engine::GameObject::Create("sdk")->AddComponent<AdsSDKBase>();
    Engine::LogCapture log;
};

TEST_F(AdsSDKBaseTest, EveryReadinessQuestionIsAnsweredNo) {
    const std::vector<std::function<bool(AdsSDKBase&)>> questions = {
        [](AdsSDKBase& s) { return s.IsRewardAdReady(); },
        [](AdsSDKBase& s) { return s.IsFullScreenAdReady(); },
        [](AdsSDKBase& s) { return s.IsInterstitialAdReady(); },
        [](AdsSDKBase& s) { return s.IsBannerAdReady(); },
        [](AdsSDKBase& s) { return s.IsSplashAdReady(); },
        [](AdsSDKBase& s) { return s.IsNativeAdReady(); },
    };
    sdk->isRewardAdReady = true;  // the base's own flag does not make an ad ready
    for (std::size_t i = 0; i < questions.size(); ++i)
        EXPECT_FALSE(questions[i](*sdk)) << "question " << i;
}

TEST_F(AdsSDKBaseTest, LoadsAndShowsAreIgnoredAndNoCallbackIsInvoked) {
    int invoked = 0;
    AdCallback count = [&](bool) { ++invoked; };
    sdk->actionCallback = count;
    sdk->Init();
    sdk->LoadRewardAd();
    sdk->LoadAutoRewardAd();
    sdk->LoadFullScreenAd();
    sdk->LoadInterstitialAd();
    sdk->LoadBannerAd();
    sdk->LoadSplashAd();
    sdk->LoadNativeAd();
    sdk->ShowRewardAd("");
    sdk->ShowRewardAd("", count);
    sdk->ShowAutoRewardAd("");
    sdk->ShowAutoRewardAd("", count);
    sdk->ShowFullScreenAd("");
    sdk->ShowFullScreenAd("", count);
    sdk->ShowInterstitialAd("");
    sdk->ShowInterstitialAd("", count);
    sdk->ShowBannerAd("");
    sdk->HideBannerAd("");
    sdk->RemoveBannerAd("");
    sdk->ShowSplashAd("");
    sdk->ShowNativeAd("");
    sdk->HideNativeAd("");
    sdk->RemoveNativeAd("");
    rt.Step(5);
    EXPECT_EQ(invoked, 0);
    EXPECT_FALSE(sdk->IsRewardAdReady());
    EXPECT_FALSE(sdk->isRewarded);
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(AdsSDKBaseTest, RewardedMarksTheViewRewarded) {
    sdk->Rewarded();
    EXPECT_TRUE(sdk->isRewarded);
}

TEST_F(AdsSDKBaseTest, InitWithoutConfigurationLogsAndKeepsTheIds) {
    sdk->AppId = "5000001";
    sdk->RewardedAdid = "900000001";
    sdk->Init(nullptr);
    EXPECT_EQ(sdk->AppId, "5000001");
    EXPECT_EQ(sdk->RewardedAdid, "900000001");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"初始化配置为空"});
}

TEST_F(AdsSDKBaseTest, InitWithConfigurationCopiesAppAndRewardSlotOnly) {
    auto row = std::make_shared<AdConfig>();
    row->AppID = "5318207";
    row->RewardedAdid = "102694513";
    row->BannerAdid = "102694587";
    sdk->BannerAdId = "kept";
    sdk->Init(row);
    EXPECT_EQ(sdk->AppId, "5318207");
    EXPECT_EQ(sdk->RewardedAdid, "102694513");
    EXPECT_EQ(sdk->BannerAdId, "kept");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"5318207初始化配置102694513"});
}

}  // namespace
