// The reward-ad loop: countdown, daily limit, counters per day and month, waiting period,
// eCPM accounting, slot and channel commits, extra-time ads.
#include "src/ads/AdManager.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/prefs/PrefsStore.h"
#include "src/ads/DecimalText.h"
#include "src/match3/AdSeam.h"
#include "src/services/SaveTime.h"
#include "tests/ads/AdShellFixture.h"

namespace {

using Engine::PrefsStore;

constexpr const char* kToday = "PlayAdCount20240131";
constexpr const char* kMonth = "PlayAdCount202401";

class LoopTest : public AdShellFixture {
  protected:
    void SetUp() override {
        AdShellFixture::SetUp();
        BuildAll();
        rt->RunFor(1.5);  // the panel's set-up, and the first showing's countdown has ended
        loadsBefore_ = ads->loads;
    }
    // Runs until the countdown has ended with a load request.
    void FinishCountdown() {
        ASSERT_TRUE(rt->RunUntil([&] { return Status() == "正在加载广告"; }, 200));
    }
    // An ad is loaded and the operator presses the button: the view starts.
    void StartView() {
        ads->ready = true;
        panel->adButton->Click();
        ASSERT_EQ(ads->shows, 1 + showsBefore_);
        showsBefore_ = ads->shows;
    }
    int showsBefore_ = 0;
    int loadsBefore_ = 0;
};

// The status line's texts, each once in the order they appeared, while running `seconds`.
std::vector<std::string> Watch(Engine::HeadlessRuntime& rt, const Engine::Ref<Engine::Text>& text,
                               double seconds) {
    std::vector<std::string> seen{text->text()};
    const int frames = static_cast<int>(seconds / rt.step());
    for (int i = 0; i < frames; ++i) {
        rt.Step(1);
        if (text->text() != seen.back()) seen.push_back(text->text());
    }
    return seen;
}

TEST_F(LoopTest, TheCountdownShowsEachSecondThenAsksForAnAd) {
    manager->TryLoadAd(90);
    std::vector<std::string> expected;
    for (int left = 90; left > 0; --left)
        expected.push_back(SaveTime::TimeToString(left));
    expected.push_back("正在加载广告");
    const auto seen = Watch(*rt, panel->adStatusText, 89.5);
    EXPECT_EQ(ads->loads, loadsBefore_);  // not before 90 s of game time
    const auto rest = Watch(*rt, panel->adStatusText, 20);
    std::vector<std::string> all = seen;
    all.insert(all.end(), rest.begin() + 1, rest.end());
    EXPECT_EQ(all, expected);
    EXPECT_EQ(ads->loads, loadsBefore_ + 1);
}

TEST_F(LoopTest, ACountdownEndingOnAReadyAdSaysItIsLoaded) {
    ads->ready = true;
    manager->TryLoadAd(0);
    EXPECT_EQ(Status(), "已加载");
    EXPECT_EQ(ads->loads, loadsBefore_);
}

TEST_F(LoopTest, HalfASecondShowsZeroForOneSecond) {
    manager->TryLoadAd(0.5f);
    EXPECT_EQ(Status(), "00:00:00");
    rt->RunFor(0.95);
    EXPECT_EQ(Status(), "00:00:00");
    rt->RunFor(0.2);
    EXPECT_EQ(Status(), "正在加载广告");
}

TEST_F(LoopTest, OnlyOneCountdownRunsAtATime) {
    manager->TryLoadAd(5);
    manager->TryLoadAd(90);
    rt->RunFor(10);
    EXPECT_EQ(ads->loads, loadsBefore_);
    EXPECT_EQ(Status().substr(0, 7), "00:01:2");
}

TEST_F(LoopTest, TheHundredthViewReachesTheLimitAndTheCountdownStops) {
    PrefsStore::SetInt(kToday, 99);
    manager->ReLoadAdCount();
    StartView();
    ads->Close(true, 50);
    EXPECT_EQ(PrefsStore::GetInt(kToday), 100);
    EXPECT_EQ(PrefsStore::GetInt(kMonth), 1);
    EXPECT_TRUE(log->Has("观看次数：100"));
    EXPECT_TRUE(log->Has("观看广告超出今日上限"));
    rt->RunFor(1.1);  // no countdown overwrites the close report's text
    EXPECT_EQ(Status(), "已完成奖励");
    rt->RunFor(200);
    EXPECT_EQ(ads->loads, loadsBefore_);
}

TEST_F(LoopTest, NinetyEightViewsStillCountDown) {
    PrefsStore::SetInt(kToday, 98);
    manager->ReLoadAdCount();
    StartView();
    ads->Close(true, 50);
    EXPECT_EQ(PrefsStore::GetInt(kToday), 99);
    rt->RunFor(1.1);
    EXPECT_EQ(Status(), "00:01:29");
}

TEST_F(LoopTest, AtTheLimitAReadyAdIsNotShownUntilTheNextDay) {
    PrefsStore::SetInt(kToday, 100);
    manager->ReLoadAdCount();
    ads->ready = true;
    panel->adButton->Click();
    EXPECT_EQ(ads->shows, 0);
    EXPECT_EQ(Status(), "观看广告超出今日上限");
    Engine::DeviceClock::SetVirtualNow(LocalTime(2024, 2, 1, 0, 0, 5));
    panel->adButton->Click();
    EXPECT_EQ(ads->shows, 1);
    EXPECT_EQ(manager->todayPlayAdCountKey, "PlayAdCount20240201");
}

TEST_F(LoopTest, AnUnrewardedFinishCountsNothingButStartsAFullWaitingPeriod) {
    StartView();
    ads->Close(false, 50);
    EXPECT_FALSE(PrefsStore::HasKey(kToday));
    EXPECT_FALSE(PrefsStore::HasKey(kMonth));
    const float left = SaveTime::LoadTime();
    EXPECT_GT(left, 89);
    EXPECT_LE(left, 90);
    EXPECT_EQ(Status(), "跳过广告");
    rt->RunFor(1.05);
    EXPECT_EQ(Status(), "00:01:29");
}

TEST_F(LoopTest, PressingTenSecondsAfterAViewIsRefusedAndChangesNothing) {
    StartView();
    ads->Close(true, 50);
    rt->RunFor(10);
    ads->ready = true;
    const std::string saved = PrefsStore::GetString("SavedTime");
    panel->adButton->Click();
    EXPECT_EQ(Status(), "看太快了，等会再看吧");
    EXPECT_EQ(ads->shows, 1);
    EXPECT_EQ(PrefsStore::GetString("SavedTime"), saved);
    EXPECT_EQ(PrefsStore::GetInt(kToday), 1);
}

TEST_F(LoopTest, PressingWithoutAReadyAdAsksForOneAtOnce) {
    const int loads = ads->loads;
    panel->adButton->Click();
    EXPECT_TRUE(log->Has("请稍等，广告还在路上"));
    EXPECT_EQ(Status(), "正在加载广告");
    EXPECT_EQ(ads->loads, loads + 1);
}

TEST_F(LoopTest, AViewThatEndsTwiceIsCountedOnce) {
    StartView();
    ads->lastCallback(true);  // a skip ...
    ads->Close(true, 50);     // ... then the close
    EXPECT_EQ(PrefsStore::GetInt(kToday), 1);
    EXPECT_TRUE(log->Has("OnAdFinish ignored: view already finished"));
}

TEST_F(LoopTest, TheFirstViewAfterMidnightCountsUnderTheNewDay) {
    Engine::DeviceClock::SetVirtualNow(LocalTime(2024, 1, 31, 23, 58, 0));
    PrefsStore::SetInt(kToday, 42);
    PrefsStore::SetInt(kMonth, 42);
    manager->ReLoadAdCount();  // the panel was shown before midnight, not since
    Engine::DeviceClock::SetVirtualNow(LocalTime(2024, 2, 1, 0, 1, 0));
    StartView();
    ads->Close(true, 50);
    EXPECT_EQ(PrefsStore::GetInt("PlayAdCount20240201"), 1);
    EXPECT_EQ(PrefsStore::GetInt("PlayAdCount202402"), 1);
    EXPECT_EQ(PrefsStore::GetInt(kToday), 42);
    EXPECT_EQ(PrefsStore::GetInt(kMonth), 42);
    EXPECT_EQ(manager->MonthEcpmKey, "MonthEcpmKey202402");
}

TEST_F(LoopTest, InStoreModeAFinishedViewOnlyAsksForTheNextAd) {
    facade->isTapTap = true;
    StartView();
    const int loads = ads->loads;
    ads->lastCallback(true);
    EXPECT_EQ(ads->loads, loads + 1);
    EXPECT_FALSE(PrefsStore::HasKey(kToday));
    EXPECT_FALSE(PrefsStore::HasKey("SavedTime"));
}

TEST_F(LoopTest, TheWaitingPeriodIsSavedTogetherWithTheCount) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("adshell-loop-" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::remove(file);
    ASSERT_TRUE(PrefsStore::Open(file));
    manager->ReLoadAdCount();
    StartView();
    ads->lastCallback(true);
    EXPECT_FALSE(PrefsStore::HasUnsavedWrites());
    PrefsStore::Close();  // what a killed process leaves is what was saved
    ASSERT_TRUE(PrefsStore::Open(file));
    EXPECT_EQ(PrefsStore::GetInt(kToday), 1);
    EXPECT_GT(SaveTime::LoadTime(), 89);
    PrefsStore::Close();
    std::filesystem::remove(file);
}

// ---- eCPM ----

TEST_F(LoopTest, PricesAreStoredWithTwoDecimalsAndSummedForTheMonth) {
    manager->ReLoadAdCount();
    manager->SaveEcpm(12.5);
    EXPECT_EQ(PrefsStore::GetString("lastEcpmKey"), "12.50");
    manager->SaveEcpm(7.25);
    EXPECT_EQ(PrefsStore::GetString("lastEcpmKey"), "7.25");
    EXPECT_EQ(PrefsStore::GetString("MonthEcpmKey202401"), "19.75");
}

TEST_F(LoopTest, PricesUseTheDevicesSeparatorAndReadBack) {
    DecimalText::SetDecimalSeparator(",");
    manager->ReLoadAdCount();
    manager->SaveEcpm(12.5);
    EXPECT_EQ(PrefsStore::GetString("lastEcpmKey"), "12,50");
    manager->lastEcpm = 0;
    manager->ReLoadAdCount();
    EXPECT_DOUBLE_EQ(manager->lastEcpm, 12.5);
    DecimalText::SetDecimalSeparator(".");  // the device's language changed since
    manager->ReLoadAdCount();
    EXPECT_DOUBLE_EQ(manager->monthEcpm, 12.5);
}

TEST_F(LoopTest, AStoredPriceThatIsNotANumberReadsAsZero) {
    PrefsStore::SetString("lastEcpmKey", "12.5x");
    PrefsStore::SetInt(kToday, 3);
    manager->ReLoadAdCount();
    EXPECT_DOUBLE_EQ(manager->lastEcpm, 0);
    EXPECT_EQ(manager->playAdCount, 3);
    EXPECT_TRUE(log->Has("LoadDouble: the text at lastEcpmKey is not a number: '12.5x'"));
}

TEST_F(LoopTest, APriceThatIsNotFiniteIsRefused) {
    manager->ReLoadAdCount();
    manager->SaveEcpm(std::numeric_limits<double>::quiet_NaN());
    manager->SaveEcpm(std::numeric_limits<double>::infinity());
    EXPECT_FALSE(PrefsStore::HasKey("lastEcpmKey"));
    EXPECT_EQ(manager->ecpmSaveCount(), 0u);
    EXPECT_THROW(manager->SaveEcpm(std::string("abc")), Engine::FormatError);
    manager->SaveEcpm(std::string("3.5"));
    EXPECT_DOUBLE_EQ(manager->lastEcpm, 3.5);
}

// ---- slot id and channel ----

TEST_F(LoopTest, ASlotIdOfAnotherLengthIsIgnored) {
    manager->TryLoadAd(90);
    manager->CommitAdIndex("10271509");  // one character short
    manager->CommitAdIndex("1027150960");
    EXPECT_EQ(ads->RewardedAdid, kSlot);
    EXPECT_FALSE(PrefsStore::HasKey("DiyAdId"));
    EXPECT_EQ(panel->adIndexText->text(), "");
}

TEST_F(LoopTest, ASlotIdOfTheSameLengthIsTakenStoredShownAndRestartsTheCountdown) {
    StartView();
    ads->Close(true, 50);
    rt->RunFor(30);
    panel->adInput->Focus();
    panel->adInput->SetText("");
    panel->adInput->Type("555666777");
    panel->adInput->EndEdit();
    EXPECT_EQ(ads->RewardedAdid, "555666777");
    EXPECT_EQ(PrefsStore::GetString("DiyAdId"), "555666777");
    EXPECT_EQ(panel->adIndexText->text(), "555666777");
    const int left = std::stoi(Status().substr(6)) + 60 * std::stoi(Status().substr(3, 2));
    EXPECT_GE(left, 58);
    EXPECT_LE(left, 60);
}

TEST_F(LoopTest, TheChannelIsStoredAsTypedEvenEmpty) {
    panel->channelInput->Focus();
    panel->channelInput->Type("shop-7");
    panel->channelInput->EndEdit();
    EXPECT_EQ(PrefsStore::GetString("channel"), "shop-7");
    EXPECT_EQ(manager->GetChannel(), "shop-7");
    panel->channelInput->Focus();
    panel->channelInput->SetText("");
    panel->channelInput->EndEdit();
    EXPECT_TRUE(PrefsStore::HasKey("channel"));
    EXPECT_EQ(manager->GetChannel(), "");
    PrefsStore::DeleteKey("channel");
    EXPECT_EQ(manager->GetChannel(), "Default");
}

TEST_F(LoopTest, TheLastNetworkDefaultsToTheCurrentSlot) {
    EXPECT_EQ(AdManager::GetLastAdid(), kSlot);
    EXPECT_EQ(AdManager::GetLastAdPlatform(), kSlot);
    AdManager::SaveLastAdid("957381264");
    AdManager::SaveLastAdPlatform("chuanshanjia");
    EXPECT_EQ(AdManager::GetLastAdid(), "957381264");
    EXPECT_EQ(AdManager::GetLastAdPlatform(), "chuanshanjia");
}

// ---- extra time ----

TEST_F(LoopTest, TheGamesExtraTimeAdPlaysThroughTheSeamWithoutCounting) {
    ads->ready = true;
    int rewarded = 0;
    ASSERT_TRUE(AdSeam::playReliveVideoAd);
    AdSeam::playReliveVideoAd([&](bool isReward) { rewarded += isReward ? 1 : 0; });
    ASSERT_EQ(ads->shows, 1);
    ads->Close(true, 80);
    EXPECT_EQ(rewarded, 1);
    EXPECT_FALSE(PrefsStore::HasKey(kToday));
    EXPECT_FALSE(PrefsStore::HasKey("SavedTime"));
}

TEST_F(LoopTest, AnExtraTimeAdThatIsNotReadyIsAskedFor) {
    const int loads = ads->loads;
    manager->PlayReliveVideoAd([](bool) {});
    EXPECT_TRUE(log->Has("没准备好"));
    EXPECT_EQ(ads->loads, loads + 1);
    EXPECT_EQ(ads->shows, 0);
}

TEST_F(LoopTest, TheParameterlessExtraTimeAdLogsItsEnd) {
    ads->ready = true;
    manager->PlayReliveVideoAd();
    ads->Close(true, 80);
    EXPECT_TRUE(log->Has("加时 True"));
    manager->PlayReliveVideoAd();  // not ready: nothing
    EXPECT_EQ(ads->shows, 1);
}

TEST(LoopWithoutFacade, LoadingSaysWhichPartIsMissing) {
    Engine::HeadlessRuntime rt;
    Engine::LogCapture log;
    auto manager = Engine::GameObject::Create("AdManager")->AddComponent<AdManager>();
    manager->LoadRewardAd();
    EXPECT_TRUE(log.Has("SimpleSdkManager.instance = null "));
    auto facade = Engine::GameObject::Create("SdkManager")->AddComponent<SimpleSdkManager>();
    facade->SetEnabled(false);
    manager->LoadRewardAd();
    EXPECT_TRUE(log.Has("SimpleSdkManager.instance.toponAds = null "));
}

}  // namespace
