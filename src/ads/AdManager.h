#pragma once
// The operator-driven reward-ad loop: the countdown of the waiting period after each view, the
// load request, the view on the operator's button, the counters of rewarded views per day and
// per month against the daily limit, the eCPM of the last shown ad and the month's sum, the
// operator's slot id and channel, and the game's extra-time ad.
//
// A behaviour on its own scene object; its creation step registers it as the one AdManager (the
// last one created wins). The loop first runs when the operator panel is shown (VipPanel:
// ReLoadAdCount, UpdateUI, TryLoadAd(SaveTime::LoadTime())).
//
// Persisted (PrefsStore; every write here is saved at once):
//   "PlayAdCount" + yyyyMMdd / + yyyyMM   int   rewarded views of that local day / month
//   lastEcpmKey ("lastEcpmKey")           text  eCPM of the last shown ad, two decimals
//   "MonthEcpmKey" + yyyyMM               text  that month's eCPM sum, two decimals
//   "DiyAdId", "channel"                  text  the operator's slot id and channel
//   "LastAdid", "LastAdPlatform"          text  slot id and name of the network of the last ad
// Two-decimal texts use the device's decimal separator (DecimalText) and read back with either
// separator. The waiting period is SaveTime's "SavedTime"; a finished view writes it in the
// same save as the counters, so a crash never keeps a count without its waiting period.
//
// Status line (the panel's adStatusText, skipped while missing): the countdown "HH:MM:SS",
// "正在加载广告", "已加载", "看太快了，等会再看吧", "请稍等，广告还在路上", "观看广告超出今日上限".
// Log lines: info "观看广告超出今日上限", "请稍等，广告还在路上", "观看次数：" + count,
// "SimpleSdkManager.instance = null ", "SimpleSdkManager.instance.toponAds = null ", "没准备好",
// "加时 True" / "结束 False"; debug (facade's isDebug) "TryLoadAd " + time, "OnAdFinish " +
// True/False, "CommitAdIndex " + id + " = " + slot, "CommitAdChannel " + channel + " = " + slot.
//
// A view asked for with PlayVideoAd is counted at most once: further completions of the same
// view (an SDK that reports a skip and then a close) are dropped with the info line
// "OnAdFinish ignored: view already finished".
//
// Threads: main loop only (the adapter delivers its callbacks there).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/task/StepTask.h"
#include "src/ads/AdCallback.h"

class AdManager : public Engine::Behaviour {
  public:
    // The one reward-ad loop (none before its object was created or after it was destroyed).
    [[nodiscard]] static Engine::Ref<AdManager> instance() noexcept { return _instance; }

    // ---- fields ----
    // Seconds of the waiting period after each finished view (scene data).
    float delayTime = 90;
    // Daily limit of rewarded views (not scene data).
    std::int32_t maxAdCount = 100;
    std::int32_t playAdCount = 0;
    std::int32_t playAdMonthCount = 0;
    // Kept with the data; nothing reads or writes it.
    float lastTime = 0;
    // Keys of the day's and the month's counters, set by ReLoadAdCount.
    std::string todayPlayAdCountKey;
    std::string playAdMonthCountKey;
    // Key of the last eCPM (scene data).
    std::string lastEcpmKey = "lastEcpmKey";
    // Key of the month's eCPM sum; ReLoadAdCount puts the month stamp on it.
    std::string MonthEcpmKey = "MonthEcpmKey";
    double lastEcpm = 0;
    double monthEcpm = 0;

    // ---- properties ----
    [[nodiscard]] std::int32_t PlayAdCount() const noexcept { return playAdCount; }
    void SetPlayAdCount(std::int32_t value) noexcept { playAdCount = value; }
    [[nodiscard]] std::int32_t PlayAdMonthCount() const noexcept { return playAdMonthCount; }
    void SetPlayAdMonthCount(std::int32_t value) noexcept { playAdMonthCount = value; }

    // ---- the loop ----
    // Keys from the device's local date; counters and eCPM figures read back.
    void ReLoadAdCount();
    // Under the daily limit: stops every task of this manager and starts the countdown of
    // `delayTime` seconds (first step at once). At the limit: the limit message.
    void TryLoadAd(float delayTime);
    // Asks the facade for a reward ad unless one is ready ("已加载").
    void LoadRewardAd();
    // The SDK's readiness (false without facade or SDK).
    [[nodiscard]] bool HasRewardAdReady();
    // The operator's button: refused during the waiting period ("看太快了，等会再看吧") and once
    // the day's count has reached the limit (the limit message; the counters follow the date
    // first); plays the ready ad with OnAdFinish as its completion; else "请稍等，广告还在路上"
    // and a new load.
    void PlayVideoAd();
    // The completion of a view asked for with PlayVideoAd.
    void OnAdFinish(bool isReward);

    // ---- extra time ----
    // Plays a ready ad with `callBack`; else "没准备好" and a load request.
    void PlayReliveVideoAd(AdCallback callBack);
    // Plays a ready ad with OnReliveAdFinish; else nothing.
    void PlayReliveVideoAd();
    void OnReliveAdFinish(bool isReward);

    // ---- the operator's slot id and channel ----
    // Takes `adid` as the slot only when it is exactly as long as the current one.
    void CommitAdIndex(const std::string& adid);
    void CommitAdid(const std::string& id);
    void CommitAdChannel(const std::string& channel);
    void SaveChannel(const std::string& channel);
    // "channel", default "Default".
    [[nodiscard]] std::string GetChannel();

    // ---- eCPM ----
    // lastEcpm <- ecpm, monthEcpm += ecpm, both stored with two decimals. A value that is not
    // finite is refused with an error line.
    void SaveEcpm(double ecpm);
    // The same for a decimal text; throws Engine::FormatError when it is not a number.
    void SaveEcpm(const std::string& ecpm);
    // The decimal text at `key` (default "0"); a text that does not parse gives 0 with an
    // error line naming the key and the text.
    [[nodiscard]] double LoadDouble(const std::string& key);
    // How many eCPM values this manager has recorded since it was created.
    [[nodiscard]] std::uint64_t ecpmSaveCount() const noexcept { return ecpmSaves_; }

    // ---- the last ad's network (written when an ad starts showing) ----
    static void SaveLastAdid(const std::string& id);
    // "LastAdid", default the current reward slot id.
    [[nodiscard]] static std::string GetLastAdid();
    static void SaveLastAdPlatform(const std::string& platform);
    // "LastAdPlatform", default the current reward slot id.
    [[nodiscard]] static std::string GetLastAdPlatform();

    // ---- small helpers ----
    [[nodiscard]] std::int32_t LoadPlayAdCount();
    void SavePlayAdCount(std::int32_t count);
    [[nodiscard]] std::int32_t LoadInt(const std::string& key);
    void SaveInt(const std::string& key, std::int32_t count);
    void SaveString(const std::string& key, const std::string& value);

  protected:
    void Awake() override;

  private:
    // The countdown: "HH:MM:SS" once a second, then "正在加载广告" and LoadRewardAd.
    Engine::StepTask LoadRewardAdDelay(float time);
    void ToastEcpm(const std::string& ecpm);
    Engine::StepTask ShowToast(std::string msg);
    void InitAd();

    void SetStatus(const std::string& text);
    void CountRewardedView();
    [[nodiscard]] AdCallback OneShotFinish();
    [[nodiscard]] bool DailyLimitReached();

    static inline Engine::Ref<AdManager> _instance;
    std::uint64_t ecpmSaves_ = 0;
    std::uint64_t viewSerial_ = 0;  // the view asked for last by PlayVideoAd
};
