#pragma once
// The mediation adapter: the system's one ad SDK adapter, on the facade's scene object.
//
// It initialises and starts the mediation SDK with the chosen configuration's application id,
// loads one rewarded video at a time for `RewardedAdid`, shows it, follows the SDK's events
// through its listener objects (each created per use), keeps the readiness and reward flags,
// records each shown ad's eCPM, network slot id and network name with the reward-ad loop
// (AdManager), and reports loads and closes to the facade (SimpleSdkManager). Of the SDK
// interface it overrides Init(AdConfig), IsRewardAdReady, LoadRewardAd, both ShowRewardAd forms
// and Rewarded; everything else keeps the base version (auto reward ads, banners and the other
// formats do nothing).
//
// States: not started -> (start result true) no ad -> (LoadRewardAd) loading -> (loaded or
// cached) ready -> (ShowRewardAd) showing -> (closed or skipped) no ad. A failed start is never
// retried. The end of every view starts the next load at once.
// There is no flag for a load in progress: a second LoadRewardAd before the first answer asks
// again.
//
// One view, one completion, in every mode: the first skip or close of a shown ad ends its view.
// The end invokes the completion callback of that view's ShowRewardAd(pos, callBack) once with
// the reward flag (a view shown without a callback has none: the callback is not kept for later
// views), sends the facade's close report in operator mode only, and asks for the next ad. A
// close that follows a skip only writes its log lines.
//
// Log lines start with LOG_TAG where noted; the thread flag is "True" on the main thread. Debug
// lines are written only when isDebug (copied from the facade at Init) is set.
//
// Threads: everything on the main thread, except SdkInitCallback, which the SDK may call on
// another thread; it only sets isInitFinished (atomic) and logs.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "src/ads/AdsSDKBase.h"
#include "src/standins/mediation/AdSlot.h"
#include "src/standins/mediation/MediationConfig.h"
#include "src/standins/mediation/PrivacyConfiguration.h"
#include "src/standins/mediation/RewardVideoAd.h"

class GroMoreAds : public AdsSDKBase {
  public:
    // The adapter's listener objects (RewardVideoAdListener.h etc.).
    class RewardVideoAdListener;
    class RewardAdInteractionListener;
    class RewardAgainAdInteractionListener;
    class RewardAdPlayAgainController;

    static constexpr const char* LOG_TAG = "GroMoreAds ";

    // A loaded reward ad waits to be shown; this flag (not the base's) answers IsRewardAdReady.
    bool isRewardAdReady = false;
    // The loaded ad; null when none is loaded.
    std::shared_ptr<Standins::Mediation::RewardVideoAd> rewardAd;
    // The main thread, taken on it at Init before the SDK is initialised.
    static inline std::thread::id MainThreadId;
    // Number of the current play-again view; nothing changes it.
    static inline std::int32_t MNowPlayAgainCount = 0;
    // The play-again count the SDK asked about last.
    static inline std::int32_t MNextPlayAgainCount = 0;
    // The SDK configuration's use-mediation setting.
    static inline bool useMediation = true;

    using AdsSDKBase::Init;
    // The base version (ids), then initialise and start the SDK.
    void Init(std::shared_ptr<AdConfig> adConfig) override;
    // Starts the SDK with SdkInitCallback.
    void StartMediationSdk();
    // The SDK's start result (possibly on another thread): isInitFinished <- success, the
    // result line, and an empty step posted to the main thread in operator mode off it.
    void SdkInitCallback(bool success, const std::string& message);
    [[nodiscard]] static Standins::Mediation::PrivacyConfiguration GetPrivacyConfiguration();
    // The mediation configuration with the account's local configuration and the user segment;
    // start-up does not use it.
    [[nodiscard]] static Standins::Mediation::MediationConfig GetMediationConfig();

    [[nodiscard]] bool IsRewardAdReady() override;
    // Requests one ad for RewardedAdid; ignored before a successful start and while an ad is
    // ready.
    void LoadRewardAd() override;
    // The slot of a load request: `codeId`, vertical, not muted, with bid notification.
    [[nodiscard]] Standins::Mediation::AdSlot BuildRewardAdlost(const std::string& codeId) const;
    // Shows the loaded ad; without one: the error line "请先加载广告" + count and a new load.
    void ShowRewardAd(std::string pos) override;
    // Keeps `callBack` as the completion callback, then ShowRewardAd(pos).
    void ShowRewardAd(std::string pos, AdCallback callBack) override;
    void Rewarded() override;

    // A reward ad has loaded: ready, and the facade's OnAdLoadCallBack.
    void OnRewardLoad();
    // The reward arrived: isRewarded <- true.
    void OnRewardAdReward(const std::string& ecpm);
    // The end of the shown view (its first skip or close): callback, close report (operator
    // mode), next load, close line. Later calls for the same view only log.
    void OnAdClose();

    // Records the shown ad's eCPM (AdManager.SaveEcpm), network slot id and network name;
    // returns the eCPM text. Nothing is recorded, and the empty text returned, without a shown
    // ad's record, without AdManager, or when the text is not a finite number.
    static std::string SaveEcpm(const GroMoreAds* example);
    // Writes the mediation diagnostics of the loaded ad (LogUtils).
    static void LogMediationInfo(const GroMoreAds* example);
    // A one-text summary of the shown ad's eCPM record; empty without an ad or record.
    [[nodiscard]] std::string GetEcpmInfo(const GroMoreAds* example) const;
    // The shown ad's eCPM record labelled "GetShowEcpm"; empty without an ad or record.
    [[nodiscard]] std::string GetShowEcpmInfo(const GroMoreAds* example) const;
    // Appends the load information records to the collected text and returns all of it.
    [[nodiscard]] std::string GetLoadInfo();

    // Whether the SDK's start has finished successfully (safe from any thread).
    [[nodiscard]] bool initFinished() const noexcept { return isInitFinished.load(); }
    // "True" on the main thread, else "False".
    [[nodiscard]] static std::string ThreadFlag();
    // A shown ad's view has not ended yet.
    [[nodiscard]] bool viewShowing() const noexcept { return viewOpen; }

  protected:
    // Disposes the loaded ad: the ad's listeners refer back to this adapter.
    void OnDestroy() override;

  private:
    // Writes a debug line when isDebug is set.
    void DebugLine(const std::string& line) const;
    // The facade's flags, false without a facade.
    [[nodiscard]] static bool FacadeIsDebug();
    [[nodiscard]] static bool FacadeIsVip();

    std::atomic<bool> isInitFinished{false};
    AdCallback actionCallback;  // the completion of the view now showing
    bool viewOpen = false;
    static inline std::int32_t count = 0;
    std::string sb;
};
