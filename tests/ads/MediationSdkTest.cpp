// The simulated mediation SDK: start-up, reproducible runs under one seed, load outcomes and
// the records of a load.
#include <algorithm>
#include <set>

#include "engine/random/Random.h"
#include "src/standins/mediation/AdView.h"
#include "src/standins/mediation/MediationSdk.h"
#include "tests/ads/GroMoreAdsFixture.h"

namespace {

namespace Mediation = Standins::Mediation;

// Runs the simulated SDK through the fixture's adapter on the headless runtime and reads the
// results from the log, the listener or the records of the loaded ad. Tests that change the
// simulation call Configure, then Restart, then start the adapter or load an ad. Loads and views
// advance while the runtime runs, so the tests wait with RunUntil or RunFor before they check.
class MediationSdkTest : public GroMoreAdsFixture {
  protected:
    // Eight operator-mode views with the shipped simulation under `runSeed`; the adapter's and
    // the SDK's lines, without the process-wide running counts.
    std::vector<std::string> Scenario(std::uint64_t runSeed) {
        Mediation::MediationSdk::Configure(
            Mediation::SimulationConfig::LoadFromFile(MATCH3_ASSET_DIR "/data/mediation_sim.json"));
        // The seed has to be in place before Restart, so that the new run starts from it.
        seed = runSeed;
        Restart();
        StartAdapter();
        Mediation::MediationSdk::SetViewer(std::make_shared<Mediation::ScriptedAdViewer>(
            Mediation::ScriptedAdViewer::Options{.clickDownloadBar = true}));
        for (int view = 0; view < 8; ++view) {
            // A load may fail under the shipped simulation, so it is asked again until the ready
            // flag and the ad object are both there. The twenty-first pass gives up instead of
            // looping for ever.
            for (int tries = 0; !ads->IsRewardAdReady() || !ads->rewardAd; ++tries) {
                if (tries == 20) {
                    ADD_FAILURE() << "no ad after 20 loads";
                    return {};
                }
                ads->LoadRewardAd();
                rt->RunUntil([&] { return ads->IsRewardAdReady(); }, 4);
            }
            ads->ShowRewardAd("", [](bool) {});
            RunUntilViewClosed();
            // Without this time the lines of a download started by the click could land in the
            // next view or be missing from the result.
            rt->RunFor(6);  // downloads finish
        }
        std::vector<std::string> lines;
        for (const auto& text : log->Texts())
            if (text.find("正在展示广告") == std::string::npos) lines.push_back(text);
        return lines;
    }
};

TEST_F(MediationSdkTest, SameSeedGivesTheSameRunAndLeavesTheGamesRandomSourceAlone) {
    const auto first = Scenario(7);
    // The simulation must draw from a source of its own. A single draw from Engine::Random would
    // shift the game's random sequence and raise this count above 0.
    EXPECT_EQ(Engine::Random::DrawCount(), 0u);
    const auto second = Scenario(7);
    EXPECT_EQ(first, second);
    // A simulation that ignored its seed would pass the equality above, so another seed has to
    // give other lines.
    EXPECT_NE(first, Scenario(8));
    // The run went through the whole ad lifecycle.
    for (const char* fragment :
         {"rewardVideoAd show on main thread: True", "rewardVideoAd close on main thread: True",
          "GroMoreAds GetShowEcpm: sdkName=", "下载完成"})
        EXPECT_NE(std::count_if(
                      first.begin(), first.end(),
                      [&](const std::string& l) { return l.find(fragment) != std::string::npos; }),
                  0)
            << fragment;
}

TEST_F(MediationSdkTest, StartBeforeInitFailsAndLoadsBeforeTheStartAreRefused) {
    bool answered = false;
    // Starts as true, so the check for false below also proves that the callback wrote it.
    bool result = true;
    Mediation::MediationSdk::Start([&](bool success, const std::string& message) {
        answered = true;
        result = success;
        EXPECT_EQ(message, "sdk not initialised");
    });
    struct Listener final : Mediation::IRewardVideoAdListener {
        int code = 0;
        void OnError(int c, const std::string&) override { code = c; }
        void OnRewardVideoAdLoad(std::shared_ptr<Mediation::RewardVideoAd>) override {}
        void OnExpressRewardVideoAdLoad(std::shared_ptr<Mediation::RewardVideoAd>) override {}
        void OnRewardVideoCached() override {}
        void OnRewardVideoCached(std::shared_ptr<Mediation::RewardVideoAd>) override {}
    };
    auto listener = std::make_shared<Listener>();
    Mediation::MediationSdk::CreateAdNative()->LoadRewardVideoAd(
        Mediation::AdSlotBuilder().SetCodeId(kSlot).Build(), listener, true);
    // Both answers are checked after this run, which gives the start callback and the refused load
    // time to arrive.
    rt->RunFor(2);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(result);
    EXPECT_FALSE(Mediation::MediationSdk::started());
    EXPECT_EQ(listener->code, 40000);
}

TEST_F(MediationSdkTest, RecordsOfALoadNameEveryBidderAndTheBestWins) {
    auto sim = FixedSimulation();
    // Ranges with equal ends leave nothing to chance: three bidders, and prices of exactly 300,
    // 100 and 50.
    sim.bidders = {3, 3};
    sim.networks = {{"chuanshanjia", "", {"957381264"}, {300, 300}, {2, 2}, 1, "bidding"},
                    {"tenxun", "", {"8031546279104856"}, {100, 100}, {3, 3}, 1, "bidding"},
                    {"baidu", "", {"8615729"}, {50, 50}, {2, 2}, 1, "P1"}};
    Mediation::MediationSdk::Configure(sim);
    Restart();
    LoadAd();
    const auto ad = ads->rewardAd;  // kept past the close, which lets the adapter drop it
    const auto& records = ad->GetMediationManager();
    // Before the show there is a best price but no shown price. The shown one appears after
    // ShowRewardAd and is gone again after the close.
    EXPECT_FALSE(records.GetShowEcpm().has_value());
    ASSERT_TRUE(records.GetBestEcpm().has_value());
    // 300 beats 100 and 50. The price is text with the network's own number of decimals: {2, 2}
    // gives "300.00", and {3, 3} gives "100.000" for tenxun below.
    EXPECT_EQ(records.GetBestEcpm()->sdkName, "chuanshanjia");
    EXPECT_EQ(records.GetBestEcpm()->ecpm, "300.00");
    EXPECT_EQ(records.GetCacheList().size(), 3u);
    EXPECT_EQ(records.GetMultiBiddingEcpm().size(), 2u);  // the waterfall network is not bidding
    EXPECT_EQ(records.GetAdLoadInfo().size(), 3u);
    for (const auto& bid : records.GetCacheList()) {
        if (bid.sdkName == "tenxun") {
            EXPECT_EQ(bid.ecpm, "100.000");
        }
    }
    ads->ShowRewardAd("", [](bool) {});
    ASSERT_TRUE(records.GetShowEcpm().has_value());
    // The shown record carries the slot of the winning network, not the slot the game asked for.
    EXPECT_EQ(records.GetShowEcpm()->slotId, "957381264");
    RunUntilViewClosed();
    EXPECT_FALSE(records.GetShowEcpm().has_value());  // disposed at the close
}

TEST_F(MediationSdkTest, DrawnPricesStayInTheirRangeWithTwoOrThreeDecimals) {
    auto sim = FixedSimulation();
    sim.networks = {{"kuaishou", "", {"7142000187"}, {80, 330}, {2, 3}, 1, "bidding"}};
    Mediation::MediationSdk::Configure(sim);
    Restart();
    StartAdapter();
    std::set<std::size_t> decimals;
    for (int i = 0; i < 40; ++i) {
        // Clears the adapter's ready flag so that the next request is not taken as already served.
        ads->isRewardAdReady = false;
        ads->LoadRewardAd();
        ASSERT_TRUE(rt->RunUntil([&] { return ads->rewardAd != nullptr; }, 3));
        const std::string ecpm = ads->rewardAd->GetMediationManager().GetBestEcpm()->ecpm;
        const double value = std::stod(ecpm);
        EXPECT_TRUE(value >= 80 && value <= 330) << ecpm;
        // Counts the characters after the point: "80.123" has 6 characters with the point at index
        // 2, so 6 - 2 - 1 = 3.
        decimals.insert(ecpm.size() - ecpm.find('.') - 1);
    }
    // A set keeps one entry for each distinct length, so this holds when both lengths turned up in
    // the forty rounds and no other length did.
    EXPECT_EQ(decimals, (std::set<std::size_t>{2, 3}));
}

}  // namespace
