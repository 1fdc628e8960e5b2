// Showing: the flags around a show, the end of a view in and out of operator mode, skips and
// the one callback each view gives.
#include <regex>

#include "engine/prefs/PrefsStore.h"
#include "src/ads/RewardAdInteractionListener.h"
#include "src/standins/mediation/MediationSdk.h"
#include "tests/ads/GroMoreAdsFixture.h"

namespace {

namespace Mediation = Standins::Mediation;
using GroMoreAdsShow = GroMoreAdsFixture;

// The index of the first line equal to `text` (-1 when absent).
int IndexOf(const std::vector<std::string>& lines, const std::string& text) {
    // Takes the first match, so a line logged more than once is placed at its earliest position.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == text) return static_cast<int>(i);
    return -1;
}

TEST_F(GroMoreAdsShow, ShowWithoutAdLogsTheRunningCountAndAsksForALoad) {
    StartAdapter();
    // Set by hand so that the check below can see the show clear it, even though no ad was there
    // to show.
    ads->isRewarded = true;
    ads->ShowRewardAd("");
    ads->ShowRewardAd("");
    EXPECT_FALSE(ads->isRewarded);
    std::vector<int> counts;
    const std::regex line("GroMoreAds 请先加载广告(\\d+)");
    for (const auto& text : log->Texts(Engine::LogLevel::Error)) {
        std::smatch m;
        // regex_match must cover the whole line, so other errors are passed over and only the
        // number at the end is kept.
        if (std::regex_match(text, m, line)) counts.push_back(std::stoi(m[1]));
    }
    ASSERT_EQ(counts.size(), 2u);
    // Only the step between the two numbers is checked, so the test does not depend on where the
    // count stood before.
    EXPECT_EQ(counts[1], counts[0] + 1);
    // No load is marked as under way, so each show asks for one.
    EXPECT_EQ(log->Count("RewardVideoAdListener"), 2);
    EXPECT_EQ(log->Count("GroMoreAds 加载2 102702841"), 2);
}

// Follows one full view: the reward arrives, the price is stored, the close calls back and reports
// once, and the next load begins.
TEST_F(GroMoreAdsShow, WatchedViewInOperatorModeCallsBackOnceReportsAndReloads) {
    LoadAd();
    ShowAndWatch();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(rewardedCallbacks, 1);
    EXPECT_EQ(log->Count("Sdk  OnAdsCloseCallBack True"), 1);
    EXPECT_DOUBLE_EQ(manager->lastEcpm, 123.45);
    EXPECT_EQ(Engine::PrefsStore::GetString("LastAdid", ""), "957381264");
    EXPECT_EQ(Engine::PrefsStore::GetString("LastAdPlatform", ""), "chuanshanjia");
    EXPECT_TRUE(log->Has("rewardVideoAd close True"));
    EXPECT_TRUE(log->Has("GroMoreAds rewardVideoAd close on main thread: True 完成激励？True"));
    const auto lines = log->Texts();
    const int shown = IndexOf(lines, "GroMoreAds rewardVideoAd show on main thread: True");
    const int reward = IndexOf(lines, "OnRewardAdReward 123.45");
    const int complete = IndexOf(lines, "GroMoreAds rewardVideoAd complete on main thread: True");
    const int closed =
        IndexOf(lines, "GroMoreAds rewardVideoAd close on main thread: True 完成激励？True");
    // IndexOf gives -1 for a missing line, and since the chain starts at shown >= 0 it also proves
    // that the other three lines exist.
    EXPECT_TRUE(shown >= 0 && shown < reward && reward < complete && complete < closed);
    EXPECT_TRUE(rt->RunUntil([&] { return ads->IsRewardAdReady(); }, 3));  // the next ad
}

TEST_F(GroMoreAdsShow, ShownAdIsNoLongerReadyAndIsNotShownTwice) {
    LoadAd();
    ads->ShowRewardAd("", [](bool) {});
    // The flag drops within the call itself, before any frame has run.
    EXPECT_FALSE(ads->IsRewardAdReady());
    EXPECT_TRUE(log->HasFragment("正在展示广告"));
    ads->ShowRewardAd("");  // the same ad object: the SDK refuses it
    EXPECT_TRUE(log->Has("mediation sdk: this ad was shown before"));
    RunUntilViewClosed();
}

// One combination of mode and viewer behaviour; reports is the number of close reports expected in
// the log, which only operator mode sends.
struct CloseCase {
    const char* name;
    bool isVip;
    bool skip;
    bool skipThenClose;
    int reports;
};

// A skip may or may not be followed by a close event, and either way the view must end exactly
// once. For "operator, skip then close" the skip gives one callback without reward and one False
// report, and the close that follows only logs that the view has already finished.
TEST_F(GroMoreAdsShow, EveryViewEndsOnceWithOneCallbackAndTheNextLoad) {
    const CloseCase cases[] = {
        {"operator, skip then close", true, true, true, 1},
        {"operator, skip alone", true, true, false, 1},
        {"operator, watched", true, false, true, 1},
        {"store, skip then close", false, true, true, 0},
        {"store, skip alone", false, true, false, 0},
        {"store, watched", false, false, true, 0},
    };
    for (const auto& c : cases) {
        auto sim = FixedSimulation();
        sim.skipThenClose = c.skipThenClose;
        Mediation::MediationSdk::Configure(sim);
        Restart();
        // Has to follow Restart, which always sets operator mode.
        SetMode(c.isVip);
        LoadAd();
        ShowAndWatch({.skipWhenAllowed = c.skip});
        EXPECT_EQ(callbacks, 1) << c.name;
        EXPECT_EQ(rewardedCallbacks, c.skip ? 0 : 1) << c.name;
        EXPECT_EQ(
            log->Count(c.skip ? "Sdk  OnAdsCloseCallBack False" : "Sdk  OnAdsCloseCallBack True"),
            c.reports)
            << c.name;
        // Expected only when both events come; after a skip alone or a watched video there is no
        // second ending to refuse.
        EXPECT_EQ(log->Count("GroMoreAds rewardVideoAd close: view already finished"),
                  c.skip && c.skipThenClose ? 1 : 0)
            << c.name;
        EXPECT_FALSE(ads->viewShowing()) << c.name;
        // The load requested at the end of the view is answered after 1 s, so 3 s is ample.
        EXPECT_TRUE(rt->RunUntil([&] { return ads->IsRewardAdReady(); }, 3)) << c.name;
    }
}

TEST_F(GroMoreAdsShow, CloseAfterASkipLeavesTheNextLoadedAdAlone) {
    auto sim = FixedSimulation();
    // The SDK now sends no close after the skip, which lets the test deliver one by hand at a
    // moment of its choosing.
    sim.skipThenClose = false;
    Mediation::MediationSdk::Configure(sim);
    Restart();
    LoadAd();
    ShowAndWatch({.skipWhenAllowed = true});
    ASSERT_TRUE(rt->RunUntil([&] { return ads->IsRewardAdReady(); }, 3));
    // A late close of the skipped view arrives after the next ad has loaded.
    GroMoreAds::RewardAdInteractionListener late(ads);
    // If this were taken for the end of a view, it would discard the ad just loaded, call back a
    // second time and send another report.
    late.OnAdClose();
    EXPECT_TRUE(ads->IsRewardAdReady());
    EXPECT_TRUE(ads->rewardAd);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(log->Count("Sdk  OnAdsCloseCallBack False"), 1);
}

TEST_F(GroMoreAdsShow, RewardMarkedInvalidStillCountsAsRewarded) {
    auto sim = FixedSimulation();
    // Every reward now arrives with verify set to False. The adapter goes by the arrival of the
    // reward, not by that flag, so the view still counts as rewarded.
    sim.reward.validRate = 0;
    Mediation::MediationSdk::Configure(sim);
    Restart();
    LoadAd();
    ShowAndWatch();
    EXPECT_TRUE(
        log->HasFragment("GroMoreAds OnRewardArrived verify:False rewardType:0 extraInfo: {"));
    EXPECT_EQ(rewardedCallbacks, 1);
    EXPECT_EQ(log->Count("Sdk  OnAdsCloseCallBack True"), 1);
}

TEST_F(GroMoreAdsShow, RewardWithoutExtraInformationIsStillRecorded) {
    StartAdapter();
    GroMoreAds::RewardAdInteractionListener listener(ads);
    // Called directly with no ad and no extra information: both log lines must then hold empty
    // text where the price and the details would stand, and the reward must still be noted.
    listener.OnRewardArrived(true, 0, nullptr);
    EXPECT_TRUE(ads->isRewarded);
    EXPECT_TRUE(log->Has("OnRewardAdReward "));
    EXPECT_TRUE(log->Has(
        "GroMoreAds OnRewardArrived verify:True rewardType:0 extraInfo:  on main thread: True"));
}

TEST_F(GroMoreAdsShow, AutoRewardAdsNeverPlay) {
    LoadAd();
    int invoked = 0;
    ads->ShowAutoRewardAd("", [&](bool) { ++invoked; });
    // Longer than the 20 s video, so an ad that did play would have finished and called back by
    // now.
    rt->RunFor(30);
    EXPECT_EQ(invoked, 0);
    EXPECT_FALSE(Mediation::MediationSdk::currentView());
    EXPECT_TRUE(ads->IsRewardAdReady());
}

// A callback belongs to one view. The second show passes none, so the count stays at 1 although
// two close lines prove that both views ended.
TEST_F(GroMoreAdsShow, ALaterViewWithoutItsOwnCallbackInvokesNoEarlierOne) {
    LoadAd();
    ShowAndWatch();
    ASSERT_TRUE(rt->RunUntil([&] { return ads->IsRewardAdReady(); }, 3));
    // Lets the cached event that follows the load arrive before the ad is shown.
    rt->RunFor(1);
    ads->ShowRewardAd("");
    RunUntilViewClosed();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(log->Count("rewardVideoAd close True"), 2);
}

}  // namespace
