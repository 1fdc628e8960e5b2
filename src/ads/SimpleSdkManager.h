#pragma once
// The ad facade: the one object through which the application uses ads.
//
// A behaviour on the ad scene's facade object, beside the ad SDK object (an AdsSDKBase; the
// mediation adapter GroMoreAds) and, when reporting is on, the reporting client (NetManager).
// Its creation step registers it as the one facade (the last one created wins) and keeps its
// object across scene changes. Its start step runs the start-up sequence:
//   1. adsSdk <- the AdsSDKBase on its own object; none: "adsSdk == null" and stop;
//   2. the AdConfig row of the running package (adSoltManager->GetAdConfig);
//   3. adsSdk->Init(row) (also without a row); 4. no row: stop;
//   5. ChangeTalvexConfig(this, row.sdkConfig) (the mode table);
//   6. isTapTap: LoadRewardAd(); 7. isEditAdid: adsSdk->RewardedAdid <- "DiyAdId" (default the
//   current slot); 8. statsAppKey of 11 or more characters: the usage-statistics SDK starts
//   with that key and the slot as channel id; 9. hasBanner: ShowBanner();
//   10. isPost: netManager <- the NetManager on its own object (none if absent).
// The flags are final after step 5.
//
// Reports from the adapter (main loop): OnAdLoadCallBack after a reward ad has loaded;
// OnAdsCloseCallBack when a shown ad has closed (panel status, eCPM, the AdData report, the
// expected-gain toast). A view is reported once: a second close report before the next
// PlayRewardAd is dropped with the info line LOG_TAG + "close already reported", and the eCPM
// is recorded at the close only when nothing recorded it since the view was asked for (the
// adapter records it when the ad is shown).
//
// Threads: main loop only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "src/ads/AdCallback.h"
#include "src/ads/AdConfig.h"
#include "src/ads/AdSlotManager.h"
#include "src/ads/AdsSDKBase.h"
#include "src/services/AdData.h"
#include "src/services/NetManager.h"

class SimpleSdkManager : public Engine::Behaviour {
  public:
    // The one facade (none before its object was created or after it was destroyed).
    [[nodiscard]] static Engine::Ref<SimpleSdkManager> instance() noexcept { return _instance; }

    // ---- fields (scene data unless noted) ----
    // The SDK object; replaced at start-up by the one on the facade's own object.
    Engine::Ref<AdsSDKBase> adsSdk;
    // The asset with the configuration rows.
    std::shared_ptr<AdSlotManager> adSoltManager;
    // The reporting client; replaced at start-up (isPost) by the one on the facade's object.
    Engine::Ref<Assets::Scripts::NetManager> netManager;
    bool isDebug = false;
    bool isTapTap = true;
    bool isEditAdid = true;
    bool isVip = true;
    bool isShowEcpm = true;
    bool isPost = false;
    bool hasBanner = true;
    // The usage-statistics SDK's app key; none: the SDK is not started.
    std::optional<std::string> statsAppKey;
    // Prefix of the facade's log lines.
    std::string LOG_TAG = "Sdk ";

    // ---- requests of the reward-ad loop (without an SDK object: not ready, nothing done) ----
    // adsSdk->IsRewardAdReady() (false without an SDK object).
    [[nodiscard]] bool HasRewardAdReady();
    // The same: auto reward ads have no readiness of their own.
    [[nodiscard]] bool HasAutoRewardAdReady();
    // Asks the SDK to load when no reward ad is ready.
    void LoadRewardAd();
    // adsSdk->ShowRewardAd("").
    void PlayRewardAd();
    // Debug line LOG_TAG + RewardedAdid + ") PlayRewardAd ", then adsSdk->ShowRewardAd(pos, cb).
    void PlayRewardAd(std::string pos, AdCallback callBack);
    // Debug line LOG_TAG + RewardedAdid + ") PlayAutoRewardAd ", then ShowAutoRewardAd.
    void PlayAutoRewardAd(std::string pos, AdCallback callBack);
    // On the instance: plays a reward ad with `callback` when one is ready.
    static void PlayAllRewardAd(AdCallback callback);

    // ---- banner ----
    // False without an SDK object or without hasBanner; else adsSdk->IsBannerAdReady().
    [[nodiscard]] bool HasBannerReady();
    void LoadBannerAd();
    // Shows the banner when ready, else asks for one.
    void ShowBanner();

    // ---- reports of the adapter ----
    // A reward ad has loaded: asks for the next load (ignored while one is ready) and sets the
    // panel's status to "已加载".
    void OnAdLoadCallBack();
    // A shown ad has closed (network named by text).
    void OnAdsCloseCallBack(bool isReward, double ecpm, std::string adchannel, std::string adid);
    // The same with the network given by number (named by GetAdPlatformName).
    void OnAdsCloseCallBack(bool isReward, double ecpm, std::int32_t adchannel, std::string adid);
    // 9 "Sigmob", 13 "chuanshanjia", 16 "tenxun", 19 "kuaishou", 21 "baidu", 22 "gromore";
    // any other number as its decimal text.
    [[nodiscard]] static std::string GetAdPlatformName(std::int32_t adchannel);
    // Debug error line LOG_TAG + " (" + errorCode + ")" + errorMessage.
    void OnAdError(const std::string& errorCode, const std::string& errorMessage);

    // The mode table (AdConfig::FlagsForMode) applied to `sdk`'s five flags; nothing when
    // `sdk` is none or `type` is not a mode.
    static void ChangeTalvexConfig(const Engine::Ref<SimpleSdkManager>& sdk, std::int32_t type);

    // The configuration row chosen at start-up (none before, or when none matched).
    [[nodiscard]] const std::shared_ptr<AdConfig>& chosenConfig() const noexcept {
        return adConfig;
    }
    // The report record (none before the first report).
    [[nodiscard]] const Assets::Scripts::AdData* reportRecord() const noexcept {
        return adData.get();
    }

  protected:
    void Awake() override;
    void Start() override;

  private:
    void ReportClose(bool isReward, double ecpm, const std::string& appPlatform,
                     const std::string& adid);
    void RecordCloseEcpm(double ecpm);
    void SendReport(double ecpm, const std::string& appPlatform, const std::string& adid);
    void ToastGain(double ecpm);
    void StartUsageStatistics();
    void MarkViewRequested();

    static inline Engine::Ref<SimpleSdkManager> _instance;

    // The report record: made at the first report and reused.
    std::unique_ptr<Assets::Scripts::AdData> adData;
    std::shared_ptr<AdConfig> adConfig;
    // Close bookkeeping of the view asked for last (see the header comment).
    bool closeReported_ = false;
    std::optional<std::uint64_t> ecpmSavesAtRequest_;
};
