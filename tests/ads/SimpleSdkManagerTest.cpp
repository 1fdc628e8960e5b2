// The ad facade: the mode table, the start-up paths, the load and close reports.
#include "src/ads/SimpleSdkManager.h"

#include <gtest/gtest.h>

#include "engine/prefs/PrefsStore.h"
#include "src/ads/DecimalText.h"
#include "src/services/NetManager.h"
#include "src/standins/stats/UsageStatsSdk.h"
#include "tests/ads/AdShellFixture.h"

namespace {

using Engine::PrefsStore;
using Stats = Standins::Stats::UsageStatsSdk;

// Tests the ad facade: a mode number from the configuration row sets five flags, and those flags
// decide what start-up, requests and close reports do. Start-up runs inside rt->Step, so rows,
// stored preferences and keys are put in place before it. The close tests build on a finished
// start-up in mode 8 and read the outcome from the log, the preferences and the manager's sums.
// PlayRewardAd opens a new view, and a view is reported once, so tests with several closes call it
// in between.
struct Flags {
    bool isTapTap, isEditAdid, isVip, isShowEcpm, isPost;
    friend bool operator==(const Flags&, const Flags&) = default;
};

// Copies the flags into one value so that a mismatch in a single flag fails the whole comparison.
// The order has to follow the declaration in Flags, since five bools would swap places without an
// error.
Flags FlagsOf(const SimpleSdkManager& sdk) {
    return {sdk.isTapTap, sdk.isEditAdid, sdk.isVip, sdk.isShowEcpm, sdk.isPost};
}

class FacadeTest : public AdShellFixture {};

// ---- the mode table ----

TEST_F(FacadeTest, ModeNumbersSetTheFiveFlagsAndOtherNumbersKeepThePresets) {
    const Flags presets{true, true, true, true, false};  // the constructor's values
    // Modes are compared as whole numbers and not as bits: 12 is 8 + 4 and still keeps the
    // presets, as do -8 and 16.
    struct Case {
        int type;
        Flags expected;
    } cases[] = {{1, {true, false, false, false, false}},
                 {2, {true, false, false, false, false}},
                 {4, {false, false, true, false, true}},
                 {8, {false, true, true, true, true}},
                 {0, presets},
                 {3, presets},
                 {5, presets},
                 {12, presets},
                 {-8, presets},
                 {16, presets}};
    BuildFacade(true);
    for (const auto& c : cases) {
        // The same facade serves every row, so the flags go back to the presets first. Otherwise
        // mode 0 would be compared with what mode 8 left behind.
        facade->isTapTap = presets.isTapTap;
        facade->isEditAdid = presets.isEditAdid;
        facade->isVip = presets.isVip;
        facade->isShowEcpm = presets.isShowEcpm;
        facade->isPost = presets.isPost;
        // These two flags are outside the mode table and must come through each change as they
        // were set here.
        facade->isDebug = true;
        facade->hasBanner = false;
        SimpleSdkManager::ChangeTalvexConfig(facade, c.type);
        EXPECT_EQ(FlagsOf(*facade), c.expected) << "mode " << c.type;
        EXPECT_TRUE(facade->isDebug) << "mode " << c.type;
        EXPECT_FALSE(facade->hasBanner) << "mode " << c.type;
    }
    SimpleSdkManager::ChangeTalvexConfig({}, 8);  // none: nothing happens
}

// ---- start-up ----

TEST_F(FacadeTest, WithoutAnSdkObjectTheStartUpStopsAtOnce) {
    auto object = Engine::GameObject::Create("SdkManager");
    auto lone = object->AddComponent<SimpleSdkManager>();
    // The fixture's facade is replaced by this lone one so that UseConfigRow works on it.
    facade = lone;
    UseConfigRow(8);
    rt->Step(2);
    EXPECT_TRUE(log->Has("adsSdk == null"));
    EXPECT_FALSE(log->HasFragment("初始化配置"));
    // Start-up ends before the row is applied: mode 8 would have cleared isTapTap and set isPost.
    EXPECT_EQ(FlagsOf(*lone), (Flags{true, true, true, true, false}));
    EXPECT_EQ(Stats::startCount(), 0);
}

TEST_F(FacadeTest, WithoutARowTheSdkIsStillInitialisedAndTheFlagsStayAsPreset) {
    BuildFacade(false);
    facade->adSoltManager = std::make_shared<AdSlotManager>();  // no rows
    // 18 characters, long enough to start the statistics, so a start count of 0 below comes from
    // the missing row and not from a short key.
    facade->statsAppKey = "stats-app-key-0001";
    rt->Step(2);
    EXPECT_EQ(ads->configInits, 1);
    // The SDK is initialised once even so, but with a null configuration.
    EXPECT_EQ(ads->initWith, nullptr);
    EXPECT_TRUE(log->Has("初始化配置为空"));
    EXPECT_EQ(facade->chosenConfig(), nullptr);
    EXPECT_EQ(FlagsOf(*facade), (Flags{true, true, true, true, false}));
    EXPECT_EQ(ads->loads, 0);  // the preload of step 6 is not reached
    EXPECT_EQ(Stats::startCount(), 0);
    EXPECT_EQ(ads->bannerLoads, 0);
}

TEST_F(FacadeTest, EachModeStartsUpWithItsFlagsAndSteps) {
    struct Case {
        int mode;
        Flags flags;
        int preloads;
        bool reportingClient;
    } cases[] = {{1, {true, false, false, false, false}, 1, false},
                 {4, {false, false, true, false, true}, 0, true},
                 {8, {false, true, true, true, true}, 0, true}};
    for (const auto& c : cases) {
        // Start-up happens once per facade, so each mode gets a fresh fixture. Counters and
        // preferences of the previous mode would otherwise spoil the next.
        TearDown();
        SetUp();
        BuildFacade(false);
        // The client is present in every mode, so its absence from the facade in mode 1 follows
        // from isPost being false there.
        auto client = facadeObject->AddComponent<Assets::Scripts::NetManager>();
        UseConfigRow(c.mode);
        rt->Step(2);
        EXPECT_EQ(FlagsOf(*facade), c.flags) << "mode " << c.mode;
        // Mode 1 preloads an ad during start-up, while modes 4 and 8 leave the loading for later.
        EXPECT_EQ(ads->loads, c.preloads) << "mode " << c.mode;
        EXPECT_EQ(ads->RewardedAdid, kSlot) << "mode " << c.mode;
        EXPECT_EQ(static_cast<bool>(facade->netManager), c.reportingClient) << "mode " << c.mode;
        EXPECT_EQ(ads->bannerLoads, 1) << "mode " << c.mode;  // hasBanner: not ready, so load
    }
}

TEST_F(FacadeTest, TheStoredSlotIsRestoredAndGivenToTheStatisticsSdk) {
    // Stored before the step because start-up reads it there. It replaces the row's slot since
    // mode 8 sets isEditAdid.
    PrefsStore::SetString("DiyAdId", "987654321");
    BuildFacade(false);
    UseConfigRow(8);
    facade->statsAppKey = "12345678901";  // 11 characters
    rt->Step(2);
    EXPECT_EQ(ads->RewardedAdid, "987654321");
    ASSERT_EQ(Stats::startCount(), 1);
    EXPECT_EQ(Stats::appKey(), "12345678901");
    // The statistics channel is the restored slot, so the slot has to be settled before the
    // statistics SDK starts.
    EXPECT_EQ(Stats::channelId(), "987654321");
}

TEST_F(FacadeTest, TheStoredSlotIsIgnoredWithoutSlotEditing) {
    PrefsStore::SetString("DiyAdId", "987654321");
    BuildFacade(false);
    // Mode 4 leaves isEditAdid false, so the stored slot is passed over and the row's slot stays.
    UseConfigRow(4);
    rt->Step(2);
    EXPECT_EQ(ads->RewardedAdid, kSlot);
}

TEST_F(FacadeTest, AStatisticsKeyOfTenCharactersDoesNotStartTheStatisticsSdk) {
    BuildFacade(false);
    UseConfigRow(8);
    // Together with the test of 11 characters this fixes the limit: a key must be longer than ten
    // characters.
    facade->statsAppKey = "1234567890";
    rt->Step(2);
    EXPECT_EQ(Stats::startCount(), 0);
}

TEST_F(FacadeTest, AReadyBannerIsShownInsteadOfLoaded) {
    BuildFacade(false);
    UseConfigRow(8);
    ads->bannerReady = true;
    rt->Step(2);
    EXPECT_EQ(ads->bannerShows, 1);
    EXPECT_EQ(ads->bannerLoads, 0);
}

// ---- requests ----

TEST_F(FacadeTest, LoadRewardAdAsksOnlyWhenNoAdIsReady) {
    BuildFacade(true);
    facade->LoadRewardAd();
    ads->ready = true;
    facade->LoadRewardAd();
    // The first request loads, and the second finds an ad ready and asks for nothing.
    EXPECT_EQ(ads->loads, 1);
}

TEST_F(FacadeTest, WithoutAnSdkObjectRequestsAnswerNothingReady) {
    BuildFacade(true);
    facade->adsSdk = {};
    EXPECT_FALSE(facade->HasRewardAdReady());
    EXPECT_FALSE(facade->HasBannerReady());
    facade->LoadRewardAd();
    // The callback fails the test if it runs, so a caller gets no answer at all when there is no
    // SDK object.
    facade->PlayRewardAd("", [](bool) { FAIL() << "no view can end"; });
    facade->ShowBanner();
    facade->OnAdLoadCallBack();
    EXPECT_EQ(ads->loads + ads->shows + ads->bannerLoads, 0);
}

TEST_F(FacadeTest, NetworkNumbersAreNamedAsTheReportsExpect) {
    // Numbers without a name come back as their decimal text, including 0 and negative ones.
    const std::pair<int, const char*> cases[] = {
        {9, "Sigmob"}, {13, "chuanshanjia"}, {16, "tenxun"}, {19, "kuaishou"},
        {21, "baidu"}, {22, "gromore"},      {0, "0"},       {7, "7"},
        {-1, "-1"}};
    for (const auto& [number, name] : cases)
        EXPECT_EQ(SimpleSdkManager::GetAdPlatformName(number), name) << number;
}

// ---- the reports of the adapter ----

class CloseReportTest : public AdShellFixture {
  protected:
    void SetUp() override {
        AdShellFixture::SetUp();
        BuildAll(false);
        // The client must be on the object before the step, because start-up looks it up and
        // stores it in netManager.
        facadeObject->AddComponent<Assets::Scripts::NetManager>();
        UseConfigRow(8);
        rt->Step(2);
        // Every report goes through this client. Stopping here gives a clear failure instead of
        // empty reports in each test.
        ASSERT_TRUE(facade->netManager);
        manager->ReLoadAdCount();
    }
    // The JSON of the report sent last.
    [[nodiscard]] std::string LastReport() const {
        std::string last;
        // rfind with position 0 matches at the start of the line only, so it works as a prefix
        // test. With no report the result is an empty string.
        for (const auto& line : log->Texts())
            if (line.rfind("webRequest:json= ", 0) == 0) last = line;
        return last;
    }
};

TEST_F(CloseReportTest, AClosedViewIsReportedWithTwoDecimalsAndTheExpectedGainIsToasted) {
    // 250.256 is reported as 250.26. The toast shows a thousandth of the price, 250.256 / 1000 =
    // 0.250256, cut to two decimals as 0.25.
    facade->OnAdsCloseCallBack(true, 250.256, std::string("chuanshanjia"), "957381264");
    EXPECT_EQ(Status(), "已完成奖励");
    EXPECT_NE(LastReport().find("\"ecpm\":\"250.26\""), std::string::npos) << LastReport();
    EXPECT_NE(LastReport().find("\"appPlatform\":\"chuanshanjia\""), std::string::npos);
    EXPECT_NE(LastReport().find("\"adId\":\"957381264\""), std::string::npos);
    EXPECT_NE(LastReport().find("\"sonChannel\":\"vip_default\""), std::string::npos);
    EXPECT_TRUE(log->Has("预计本次获得 0.25米"));
    EXPECT_TRUE(log->Has("adData.sonChannel pelworth"));  // the record's first value
    EXPECT_TRUE(log->Has("adConfig.channelName vip_default"));
    // The stored price is the same rounded text as in the report.
    EXPECT_EQ(PrefsStore::GetString("lastEcpmKey"), "250.26");
}

TEST_F(CloseReportTest, TheReportKeepsAPointWhateverTheDevicesSeparator) {
    DecimalText::SetDecimalSeparator(",");
    facade->OnAdsCloseCallBack(true, 250.256, std::string("chuanshanjia"), "957381264");
    // The receiver of the JSON gets a point in any case, while the toast and the stored price
    // follow the device and use the comma.
    EXPECT_NE(LastReport().find("\"ecpm\":\"250.26\""), std::string::npos) << LastReport();
    EXPECT_TRUE(log->Has("预计本次获得 0,25米"));
    EXPECT_EQ(PrefsStore::GetString("lastEcpmKey"), "250,26");
}

TEST_F(CloseReportTest, ASkippedViewIsStillRecordedAndReported) {
    // The platform may be given as a number, which is turned into its name before it is sent: 22
    // becomes "gromore".
    facade->OnAdsCloseCallBack(false, 99.5, 22, "x1");
    EXPECT_EQ(Status(), "跳过广告");
    EXPECT_NE(LastReport().find("\"appPlatform\":\"gromore\""), std::string::npos);
    // Skipping changes the status text but not the bookkeeping, so the price is still kept as the
    // last one.
    EXPECT_DOUBLE_EQ(manager->lastEcpm, 99.5);
}

TEST_F(CloseReportTest, TheChannelIsReadAgainAtEveryReport) {
    // Opens a new view; without it the next close would count as a repeat and send nothing.
    facade->PlayRewardAd("", {});
    facade->OnAdsCloseCallBack(true, 10, std::string("tenxun"), "a");
    EXPECT_NE(LastReport().find("\"sonChannel\":\"vip_default\""), std::string::npos);
    PrefsStore::SetString("channel", "shop-7");
    facade->PlayRewardAd("", {});
    facade->OnAdsCloseCallBack(true, 10, std::string("tenxun"), "a");
    EXPECT_NE(LastReport().find("\"sonChannel\":\"shop-7\""), std::string::npos);
    // The log line prints the record's channel before it is overwritten, so at the second report
    // it still shows the first one's value.
    EXPECT_TRUE(log->Has("adData.sonChannel vip_default"));
}

TEST_F(CloseReportTest, ASecondCloseOfTheSameViewIsNotReportedAgain) {
    facade->PlayRewardAd("", {});
    facade->OnAdsCloseCallBack(true, 100, std::string("tenxun"), "a");
    // The same view closes twice without a new PlayRewardAd, so the guard drops the second call:
    // one toast (100 / 1000 = 0.10), and 100 in the month sum instead of 200.
    facade->OnAdsCloseCallBack(true, 100, std::string("tenxun"), "a");
    EXPECT_EQ(log->Count("预计本次获得 0.10米"), 1);
    EXPECT_TRUE(log->Has("Sdk close already reported"));
    EXPECT_DOUBLE_EQ(manager->monthEcpm, 100);
}

TEST_F(CloseReportTest, APriceRecordedWhenTheAdWasShownIsNotAddedAgainAtTheClose) {
    facade->PlayRewardAd("", {});
    manager->SaveEcpm(120.5);  // the adapter, when the ad starts showing
    facade->OnAdsCloseCallBack(true, 120.5, std::string("tenxun"), "a");
    // The price was added at show time, so the close must not make it 241.
    EXPECT_DOUBLE_EQ(manager->monthEcpm, 120.5);
    // The sum is stored under a key that ends in year and month, as text with two decimals.
    EXPECT_EQ(PrefsStore::GetString("MonthEcpmKey202401"), "120.50");
    // A view whose price nobody recorded at show time is recorded at the close.
    facade->PlayRewardAd("", {});
    facade->OnAdsCloseCallBack(true, 30, std::string("tenxun"), "b");
    // 120.5 + 30 = 150.5: the mark that a price was recorded must not carry over from the first
    // view.
    EXPECT_DOUBLE_EQ(manager->monthEcpm, 150.5);
}

TEST_F(CloseReportTest, NoToastInStoreModeOrWithoutPrices) {
    facade->isShowEcpm = false;
    facade->OnAdsCloseCallBack(true, 250, std::string("tenxun"), "a");
    facade->isShowEcpm = true;
    facade->isTapTap = true;
    // Without a new view the close would be dropped as a repeat, and the missing toast would prove
    // nothing about store mode.
    facade->PlayRewardAd("", {});
    facade->OnAdsCloseCallBack(true, 250, std::string("tenxun"), "a");
    EXPECT_FALSE(log->HasFragment("预计本次获得"));
}

TEST_F(CloseReportTest, WithoutReportingNothingIsSent) {
    facade->isPost = false;
    facade->OnAdsCloseCallBack(true, 250, std::string("tenxun"), "a");
    EXPECT_EQ(LastReport(), "");
    // No report record is created either, so the switch is checked before the report is put
    // together.
    EXPECT_EQ(facade->reportRecord(), nullptr);
}

TEST_F(CloseReportTest, ALoadedAdIsShownOnThePanelAndTheNextLoadIsAsked) {
    // Start-up may already have loaded, so the test counts from here and expects exactly one more.
    const int loads = ads->loads;
    facade->OnAdLoadCallBack();
    EXPECT_EQ(Status(), "已加载");
    EXPECT_EQ(ads->loads, loads + 1);
}

}  // namespace
