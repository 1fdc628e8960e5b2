// The adapter's initialisation and the SDK's start result, which arrives on another thread.
#include "engine/app/MainThreadDispatcher.h"
#include "src/standins/mediation/MediationSdk.h"
#include "tests/ads/GroMoreAdsFixture.h"

namespace {

namespace Mediation = Standins::Mediation;
using GroMoreAdsStart = GroMoreAdsFixture;

TEST_F(GroMoreAdsStart, InitBuildsTheSdkConfigurationFromTheRow) {
    InitAdapter();
    // Read straight after Init with no frame run between, so the configuration must be handed over
    // within the call and not when the start result comes.
    const auto* config = Mediation::MediationSdk::configuration();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->appId, kAppId);
    EXPECT_EQ(config->appName, "宝石消消乐");
    EXPECT_TRUE(config->useMediation);
    EXPECT_TRUE(config->debug);  // the facade's isDebug
    EXPECT_EQ(config->themeStatus, 0);
    EXPECT_TRUE(config->allowShowNotify);
    EXPECT_FALSE(config->supportMultiProcess);
    // These optional settings must stay unset, which is different from being set to false.
    EXPECT_FALSE(config->mediationConfig.has_value());
    const auto& privacy = config->privacy;
    EXPECT_TRUE(privacy.canUseWifiState && privacy.canUseLocation && privacy.canUsePhoneState &&
                privacy.canUseWriteExternal && privacy.canUseAndroidId);
    EXPECT_FALSE(privacy.canReadAppList.has_value());
    EXPECT_FALSE(privacy.mediationPrivacy.limitPersonalAds);
    EXPECT_TRUE(privacy.mediationPrivacy.programmaticRecommend);
    EXPECT_EQ(ads->AppId, kAppId);
    EXPECT_EQ(ads->RewardedAdid, kSlot);
    EXPECT_TRUE(log->Has("5318264初始化配置102702841"));
    EXPECT_TRUE(log->Has("GroMoreAds 开始初始化sdk 5318264"));
    EXPECT_TRUE(log->Has("GroMoreAds 初始化sdk调用结束 5318264"));
}

TEST_F(GroMoreAdsStart, DebugLinesNeedTheFacadesDebugFlag) {
    // Must come before InitAdapter, because the flag is passed to the SDK configuration during
    // Init.
    SetMode(true, false);
    InitAdapter();
    EXPECT_FALSE(ads->isDebug);
    EXPECT_FALSE(Mediation::MediationSdk::configuration()->debug);
    EXPECT_TRUE(log->Texts(Engine::LogLevel::Debug).empty());
}

// A null row is logged and leaves the ids alone, so those assigned beforehand are the ones the SDK
// starts with.
TEST_F(GroMoreAdsStart, InitWithoutRowKeepsTheIdsAndStillStartsTheSdk) {
    ads->AppId = "5000001";
    ads->RewardedAdid = "900000001";
    ads->Init(nullptr);
    EXPECT_TRUE(log->Has("初始化配置为空"));
    EXPECT_EQ(Mediation::MediationSdk::configuration()->appId, "5000001");
    EXPECT_TRUE(rt->RunUntil([&] { return ads->initFinished(); }, 3));
}

// The start result comes 1 s after Init: at 0.9 s the adapter is not finished, at 1.1 s it is. A
// load asked for in between is dropped, not queued, so the caller has to ask again.
TEST_F(GroMoreAdsStart, LoadIsIgnoredUntilTheStartResultArrivesFromAnotherThread) {
    InitAdapter();
    ads->LoadRewardAd();
    EXPECT_TRUE(log->Has("GroMoreAds 102702841加载1 False"));
    EXPECT_TRUE(log->Has("加载广告102702841"));
    EXPECT_FALSE(log->HasFragment("加载2"));
    rt->RunFor(0.9);
    EXPECT_FALSE(ads->initFinished());
    rt->RunFor(0.2);
    EXPECT_TRUE(ads->initFinished());
    // The message is joined to the next words without a space, so "ok" appears as "okon".
    EXPECT_TRUE(
        log->Has("GroMoreAds sdk初始化完成回调：success: True, message: okon main thread:False"));
    // An early request that had been queued would have been made and answered within this time.
    rt->RunFor(3);
    EXPECT_EQ(log->Count("RewardVideoAdListener"), 0);  // the early request was never made
    EXPECT_FALSE(ads->IsRewardAdReady());
    ads->LoadRewardAd();
    EXPECT_TRUE(log->Has("GroMoreAds 加载2 102702841"));
    EXPECT_TRUE(rt->RunUntil([&] { return ads->IsRewardAdReady(); }, 3));
}

TEST_F(GroMoreAdsStart, FailedStartIsNotRetriedAndNothingEverLoads) {
    auto sim = FixedSimulation();
    sim.start.success = false;
    sim.start.message = "network down";
    // No Restart is needed, since the adapter has not been initialised yet and the start will use
    // this simulation.
    Mediation::MediationSdk::Configure(sim);
    InitAdapter();
    rt->RunFor(2);
    EXPECT_TRUE(log->Has(
        "GroMoreAds sdk初始化完成回调：success: False, message: network downon main thread:False"));
    // Each request stops at the unfinished start, so no listener is ever created, and the pauses
    // leave time for a retry to show itself.
    for (int i = 0; i < 3; ++i) {
        ads->LoadRewardAd();
        rt->RunFor(3);
    }
    EXPECT_FALSE(ads->initFinished());
    EXPECT_FALSE(ads->IsRewardAdReady());
    EXPECT_EQ(log->Count("RewardVideoAdListener"), 0);
}

// One combination of mode and callback thread, with the thread flag expected in the log and the
// number of steps left waiting for the main thread.
struct HandOffCase {
    bool isVip;
    bool onWorkerThread;
    const char* threadFlag;
    std::size_t posted;
};

// A step is posted only when both conditions hold, operator mode and a result from a worker
// thread; each of the other rows drops one of them and expects 0.
TEST_F(GroMoreAdsStart, OperatorModeOffTheMainThreadPostsOneEmptyStep) {
    const HandOffCase cases[] = {
        {true, true, "False", 1}, {false, true, "False", 0}, {true, false, "True", 0}};
    for (const auto& c : cases) {
        auto sim = FixedSimulation();
        sim.start.onWorkerThread = c.onWorkerThread;
        Mediation::MediationSdk::Configure(sim);
        // Also clears the step left waiting by the first row, which would otherwise be counted in
        // the second.
        Restart();
        SetMode(c.isVip);
        InitAdapter();
        // The wait ends as soon as the result is in, and the pending count is read with no further
        // frame run, so a posted step is still in the queue.
        ASSERT_TRUE(rt->RunUntil([&] { return ads->initFinished(); }, 3));
        EXPECT_TRUE(log->Has(std::string("GroMoreAds sdk初始化完成回调：success: True, message: ok"
                                         "on main thread:") +
                             c.threadFlag));
        EXPECT_EQ(Engine::MainThreadDispatcher::PendingCount(), c.posted)
            << "vip " << c.isVip << " worker " << c.onWorkerThread;
    }
}

}  // namespace
