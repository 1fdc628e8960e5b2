// Loading: one request per LoadRewardAd, the load events and what they report to the facade.
#include "src/standins/mediation/MediationSdk.h"
#include "tests/ads/GroMoreAdsFixture.h"

namespace {

namespace Mediation = Standins::Mediation;
using GroMoreAdsLoad = GroMoreAdsFixture;

TEST_F(GroMoreAdsLoad, LoadedAdIsKeptMarkedReadyAndReportedToTheFacade) {
    StartAdapter();
    ads->LoadRewardAd();
    EXPECT_EQ(log->Count("RewardVideoAdListener"), 1);
    // Stops just short of the simulated latency of 1 s, so an adapter that marked itself ready on
    // the request would be caught.
    rt->RunFor(0.95);
    EXPECT_FALSE(ads->IsRewardAdReady());  // the answer takes the simulated second
    ASSERT_TRUE(rt->RunUntil([&] { return ads->IsRewardAdReady(); }, 1));
    EXPECT_NE(ads->rewardAd, nullptr);
    EXPECT_TRUE(log->Has("GroMoreAds OnRewardVideoAdLoad(ad) on main thread: True"));
    rt->RunFor(1);
    EXPECT_TRUE(log->Has("GroMoreAds OnRewardVideoCached RewardVideoAd ad on main thread: True"));
    // Each report makes the facade ask again, which the ready adapter ignores.
    EXPECT_EQ(log->Count("GroMoreAds 102702841加载1 True"), 3);
    // Three load calls, one by the test and one after each of the two load events, led to a single
    // request to the SDK.
    EXPECT_EQ(log->Count("RewardVideoAdListener"), 1);
}

// Only a ready ad holds a request back, not one still waiting for its answer, so two calls give
// two requests and two loaded events.
TEST_F(GroMoreAdsLoad, SecondRequestBeforeTheAnswerAsksAgain) {
    StartAdapter();
    ads->LoadRewardAd();
    ads->LoadRewardAd();
    EXPECT_EQ(log->Count("RewardVideoAdListener"), 2);
    rt->RunFor(2);
    EXPECT_EQ(log->Count("GroMoreAds OnRewardVideoAdLoad(ad) on main thread: True"), 2);
}

TEST_F(GroMoreAdsLoad, RequestWhileReadyIsIgnored) {
    LoadAd();
    auto loaded = ads->rewardAd;
    ads->LoadRewardAd();
    rt->RunFor(2);
    EXPECT_EQ(log->Count("RewardVideoAdListener"), 1);
    // Comparing the pointers shows that the ad already held was not replaced.
    EXPECT_EQ(ads->rewardAd, loaded);
}

// One way for a load to fail, with the exact error line it must log.
struct ErrorCase {
    const char* name;
    double fillRate;
    const char* slot;
    const char* line;
};

TEST_F(GroMoreAdsLoad, LoadErrorsAreLoggedOnlyAndNotRetried) {
    // The first row has a valid slot but a fill rate of 0; the second would be filled, but the
    // letter in its slot makes the SDK reject the id.
    const ErrorCase cases[] = {
        {"no fill", 0, kSlot,
         "GroMoreAds OnRewardError:[20001]:没有广告填充 on main thread:True 102702841"},
        {"bad code id", 1, "10270x841",
         "GroMoreAds OnRewardError:[40006]:代码位ID不合法 on main thread:True 10270x841"},
    };
    for (const auto& c : cases) {
        auto sim = FixedSimulation();
        sim.load.fillRate = c.fillRate;
        // Must come before Restart, which keeps whatever simulation is configured at that moment.
        Mediation::MediationSdk::Configure(sim);
        Restart();
        StartAdapter();
        // Set after the start because InitAdapter fills in kSlot and would overwrite it.
        ads->RewardedAdid = c.slot;
        ads->LoadRewardAd();
        // Five times the load latency, long enough for a retry to show up as a second listener
        // line.
        rt->RunFor(5);
        auto errors = log->Texts(Engine::LogLevel::Error);
        // Comparing the whole list also rules out any further error.
        EXPECT_EQ(errors, std::vector<std::string>{c.line}) << c.name;
        EXPECT_FALSE(ads->IsRewardAdReady()) << c.name;
        EXPECT_EQ(log->Count("RewardVideoAdListener"), 1) << c.name;
    }
}

// These two events carry no ad object, so the adapter ends up ready with rewardAd still null.
TEST_F(GroMoreAdsLoad, ExpressAndPlainCachedEventsMarkReadyWithoutKeepingAnAd) {
    const std::pair<Mediation::LoadEvent, const char*> cases[] = {
        {Mediation::LoadEvent::ExpressLoaded,
         "GroMoreAds OnExpressRewardVideoAdLoad(ad) on main thread: True"},
        {Mediation::LoadEvent::Cached, "GroMoreAds OnRewardVideoCached() on main thread: True"},
    };
    for (const auto& [event, line] : cases) {
        auto sim = FixedSimulation();
        // The event replaces the usual pair, since CachedWithAd would hand over an ad.
        sim.load.events = {event};
        Mediation::MediationSdk::Configure(sim);
        Restart();
        StartAdapter();
        ads->LoadRewardAd();
        rt->RunFor(2);
        EXPECT_TRUE(log->Has(line));
        EXPECT_TRUE(ads->IsRewardAdReady());
        EXPECT_EQ(ads->rewardAd, nullptr);
        // Being ready is not enough to show: without an ad object the call ends in the "load
        // first" error.
        ads->ShowRewardAd("");
        EXPECT_TRUE(log->HasFragment("GroMoreAds 请先加载广告"));
    }
}

}  // namespace

namespace {

using GroMoreAdsLateCache = GroMoreAdsFixture;

TEST_F(GroMoreAdsLateCache, CachedEventDuringTheShowDoesNotBlockTheNextLoad) {
    auto sim = FixedSimulation();
    // The ad is shown as soon as it has loaded and plays for 20 s, so an event 2 s after loading
    // falls well inside the view.
    sim.load.cachedDelaySeconds = 2;  // arrives while the ad already shows
    Mediation::MediationSdk::Configure(sim);
    Restart();
    // Restart switched operator mode on, so store mode has to be chosen after it.
    SetMode(false);
    StartAdapter();
    ads->LoadRewardAd();
    ASSERT_TRUE(rt->RunUntil([&] { return ads->rewardAd != nullptr; }, 3));
    ShowAndWatch();
    EXPECT_TRUE(log->Has("GroMoreAds OnRewardVideoCached RewardVideoAd ad on main thread: True"));
    // Had the late event marked the adapter ready, the load requested at the end of the view would
    // have been ignored. The next answer takes a second, and only a few frames have run since the
    // view closed.
    EXPECT_FALSE(ads->IsRewardAdReady());
    // The end of the view asked for the next ad, and the late event did not refuse it.
    EXPECT_EQ(log->Count("RewardVideoAdListener"), 2);
    EXPECT_TRUE(rt->RunUntil([&] { return ads->rewardAd != nullptr; }, 3));
}

}  // namespace
