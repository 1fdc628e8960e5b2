/*
 * Builds the small scene in which the adapter tests run and moves it through start, load and show.
 * SetUp installs the fixed simulation and calls Restart, which replaces the runtime, the log and
 * the scene objects. A test that needs other conditions configures the SDK first and then calls
 * Restart, which carries that configuration over. LoadAd starts the adapter if needed, and
 * ShowAndWatch expects an ad that LoadAd has made ready.
 */
#include "tests/ads/GroMoreAdsFixture.h"

#include "engine/app/Application.h"
#include "engine/prefs/PrefsStore.h"
#include "src/standins/mediation/AdView.h"
#include "src/standins/mediation/MediationSdk.h"
#include "src/standins/stats/UsageStatsSdk.h"

namespace Mediation = Standins::Mediation;

Mediation::SimulationConfig FixedSimulation() {
    // Ranges have equal ends, such as {1, 1}, and rates are 0 or 1, so random draws cannot change
    // the outcome.
    Mediation::SimulationConfig sim;
    sim.start = {.delaySeconds = 1, .success = true, .message = "ok", .onWorkerThread = true};
    sim.load.latencySeconds = {1, 1};
    sim.load.fillRate = 1;
    sim.load.events = {Mediation::LoadEvent::Loaded, Mediation::LoadEvent::CachedWithAd};
    sim.bidders = {1, 1};
    sim.networks = {{"chuanshanjia", "", {"957381264"}, {123.45, 123.45}, {2, 2}, 1, "bidding"}};
    sim.video = {
        .lengthSeconds = {20, 20}, .skippable = true, .skipAfterSeconds = 5, .errorRate = 0};
    sim.reward.validRate = 1;
    sim.playAgain.rate = 0;
    sim.download.appRate = 0;
    sim.skipThenClose = true;
    return sim;
}

void GroMoreAdsFixture::SetUp() {
    Mediation::MediationSdk::Reset();
    Mediation::MediationSdk::Configure(FixedSimulation());
    Restart();
}

void GroMoreAdsFixture::TearDown() {
    // The scene goes before the SDK is reset, so no adapter is still running against a cleared
    // SDK.
    rt.reset();
    Mediation::MediationSdk::Reset();
    Standins::Stats::UsageStatsSdk::Reset();
}

void GroMoreAdsFixture::Restart(bool withAdManager) {
    // Copied before the reset and configured again after it; otherwise a test's own settings would
    // be lost.
    auto simulation = Mediation::MediationSdk::simulation();
    rt.reset();
    Mediation::MediationSdk::Reset();
    Mediation::MediationSdk::Configure(simulation);
    Engine::PrefsStore::DeleteAll();
    Engine::Application::SetIdentifier("com.example.match3.ops");
    Engine::Application::SetProductName("宝石消消乐");
    // A fresh capture for each restart makes the log counts start at zero, which tests that
    // restart inside a loop rely on. It is created before the runtime and the scene so that their
    // lines are caught too.
    log = std::make_unique<Engine::LogCapture>();
    rt = std::make_unique<Engine::HeadlessRuntime>(Engine::HeadlessOptions{.seed = seed});
    auto object = Engine::GameObject::Create("SimpleSdkManager");
    facade = object->AddComponent<SimpleSdkManager>();
    facade->SetEnabled(false);  // its start-up is not under test here
    ads = object->AddComponent<GroMoreAds>();
    facade->adsSdk = ads;
    manager = withAdManager ? Engine::GameObject::Create("AdManager")->AddComponent<AdManager>()
                            : Engine::Ref<AdManager>();
    callbacks = 0;
    rewardedCallbacks = 0;
    // Every restart ends in operator mode with debug on, so a test that wants another mode must
    // call SetMode after Restart.
    SetMode(true);
}

void GroMoreAdsFixture::SetMode(bool isVip, bool isDebug) {
    facade->isVip = isVip;
    facade->isDebug = isDebug;
    facade->isTapTap = !isVip;
}

void GroMoreAdsFixture::InitAdapter() {
    auto row = std::make_shared<AdConfig>();
    row->packageName = "com.example.match3.ops";
    row->AppID = kAppId;
    row->RewardedAdid = kSlot;
    row->sdkConfig = 4;
    ads->Init(row);
}

void GroMoreAdsFixture::StartAdapter() {
    InitAdapter();
    // A failed ASSERT leaves only this helper; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(rt->RunUntil([&] { return ads->initFinished(); }, 5));
}

void GroMoreAdsFixture::LoadAd() {
    if (!ads->initFinished()) StartAdapter();
    ads->LoadRewardAd();
    // Both conditions are needed, because some load events mark the adapter ready without handing
    // over an ad.
    ASSERT_TRUE(rt->RunUntil([&] { return ads->IsRewardAdReady() && ads->rewardAd; }, 10));
    rt->RunFor(1);  // the cached event too
}

void GroMoreAdsFixture::ShowAndWatch(Mediation::ScriptedAdViewer::Options options) {
    Mediation::MediationSdk::SetViewer(std::make_shared<Mediation::ScriptedAdViewer>(options));
    ads->ShowRewardAd("", [this](bool isReward) {
        ++callbacks;
        if (isReward) ++rewardedCallbacks;
    });
    RunUntilViewClosed();
}

void GroMoreAdsFixture::RunUntilViewClosed(double maxSeconds) {
    // This also holds at once when no view was ever opened, so passing here does not prove that an
    // ad was shown.
    ASSERT_TRUE(rt->RunUntil([] { return !Mediation::MediationSdk::currentView(); }, maxSeconds));
    rt->Step(3);
}
