// Recording the shown ad's price and the mediation diagnostics.
#include "engine/prefs/PrefsStore.h"
#include "src/standins/mediation/MediationSdk.h"
#include "tests/ads/GroMoreAdsFixture.h"

namespace {

namespace Mediation = Standins::Mediation;
using GroMoreAdsEcpm = GroMoreAdsFixture;

// A loaded ad whose winning network reported `ecpm`, already on the screen.
std::shared_ptr<Mediation::RewardVideoAd> ShownAdWithPrice(const std::string& ecpm) {
    // The ad is shown directly, without the adapter's ShowRewardAd, so SaveEcpm can be tested
    // without the events of a full view.
    Mediation::RewardVideoAd::Content content;
    content.records.winner = {.sdkName = "Sigmob", .slotId = "e8f1c2a9b73d4e50", .ecpm = ecpm};
    content.records.bidders = {content.records.winner};
    auto ad = std::make_shared<Mediation::RewardVideoAd>(content);
    ad->ShowRewardVideoAd();
    return ad;
}

// SaveEcpm returns the price text as reported, puts the number on the AdManager, and writes the
// slot and network to the preferences.
TEST_F(GroMoreAdsEcpm, ShownPriceNetworkAndSlotAreRecorded) {
    ads->rewardAd = ShownAdWithPrice("87.125");
    EXPECT_EQ(GroMoreAds::SaveEcpm(ads.get()), "87.125");
    EXPECT_DOUBLE_EQ(manager->lastEcpm, 87.125);
    EXPECT_EQ(Engine::PrefsStore::GetString("LastAdid", ""), "e8f1c2a9b73d4e50");
    EXPECT_EQ(Engine::PrefsStore::GetString("LastAdPlatform", ""), "Sigmob");
}

TEST_F(GroMoreAdsEcpm, NothingIsRecordedForATextThatIsNotAFiniteNumber) {
    // "nan" and "inf" are here because the standard number conversions accept them, and "12.5x"
    // because a lenient one would stop at the x and return 12.5.
    for (const char* text : {"", "abc", "12.5x", "nan", "inf"}) {
        ads->rewardAd = ShownAdWithPrice(text);
        EXPECT_EQ(GroMoreAds::SaveEcpm(ads.get()), "") << text;
        // The ad of this pass was shown and never closed, so the SDK is cleared before the next
        // one goes up.
        Mediation::MediationSdk::Reset();
    }
    EXPECT_DOUBLE_EQ(manager->lastEcpm, 0);
    EXPECT_FALSE(Engine::PrefsStore::HasKey("LastAdid"));
    EXPECT_FALSE(Engine::PrefsStore::HasKey("LastAdPlatform"));
}

TEST_F(GroMoreAdsEcpm, NothingIsRecordedBeforeTheAdIsShownOrWithoutAnAd) {
    EXPECT_EQ(GroMoreAds::SaveEcpm(ads.get()), "");
    EXPECT_EQ(GroMoreAds::SaveEcpm(nullptr), "");
    // The price is present in the records, yet it stays unread because the ad has not been shown.
    // The two calls above cover an adapter without an ad and no adapter at all.
    Mediation::RewardVideoAd::Content content;
    content.records.winner.ecpm = "10.00";
    ads->rewardAd = std::make_shared<Mediation::RewardVideoAd>(content);
    EXPECT_EQ(GroMoreAds::SaveEcpm(ads.get()), "");
    EXPECT_EQ(ads->GetEcpmInfo(ads.get()), "");
    EXPECT_EQ(ads->GetShowEcpmInfo(ads.get()), "");
}

TEST_F(GroMoreAdsEcpm, WithoutTheLoopTheCloseCallsBackButSendsNoReport) {
    // Leaves the manager reference empty. The player's callback must still come, while the close
    // report and the stored slot depend on the AdManager.
    Restart(false);
    LoadAd();
    ShowAndWatch();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(log->Count("Sdk  OnAdsCloseCallBack True"), 0);
    EXPECT_FALSE(Engine::PrefsStore::HasKey("LastAdid"));
}

TEST_F(GroMoreAdsEcpm, DiagnosticsDescribeTheShownAdsRecords) {
    LoadAd();
    EXPECT_EQ(ads->GetShowEcpmInfo(ads.get()), "");  // loaded, not shown
    ads->ShowRewardAd("", [](bool) {});
    // The diagnostics are logged after the show has been reported, so a couple of frames have to
    // run first.
    rt->Step(2);
    EXPECT_TRUE(log->HasFragment("GroMoreAds GetShowEcpm: sdkName=chuanshanjia"));
    EXPECT_TRUE(log->HasFragment("GroMoreAds GetBestEcpm: sdkName=chuanshanjia"));
    EXPECT_TRUE(log->HasFragment("GroMoreAds GetMultiBiddingEcpm: sdkName=chuanshanjia"));
    EXPECT_TRUE(log->HasFragment("GroMoreAds GetCacheList: sdkName=chuanshanjia"));
    EXPECT_TRUE(
        log->HasFragment("GroMoreAds AdLoadInfo: mediationRit=957381264 adnName=chuanshanjia"));
    EXPECT_EQ(ads->GetEcpmInfo(ads.get()), " sdkName=chuanshanjia slotId=957381264 ecpm=123.45");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(ads->GetShowEcpmInfo(ads.get()).rfind("GetShowEcpm: sdkName=chuanshanjia", 0), 0u);
    const std::string once = ads->GetLoadInfo();
    EXPECT_NE(once.find("adnName=chuanshanjia"), std::string::npos);
    // A second call appends the same records again, so the text doubles.
    EXPECT_EQ(ads->GetLoadInfo(), once + once);  // the collected text is never cleared
    RunUntilViewClosed();
}

}  // namespace
