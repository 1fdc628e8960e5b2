/*
 * Runs the rewarded-ad loop: a waiting period, a load, then a view whose finish starts the next
 * wait. InitAd reads the stored counters and enters through TryLoadAd, which starts the countdown
 * task only while the day's count is below maxAdCount. PlayVideoAd gives the facade a one-use
 * callback, and OnAdFinish records the result and calls TryLoadAd again, except in isTapTap mode.
 * Count keys carry the local date, so a new day or month starts at zero. The facade and the panel
 * are looked up at each use because either may be absent.
 */
#include "src/ads/AdManager.h"

#include <cmath>
#include <cstdio>

#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/time/DeviceClock.h"
#include "engine/ui/UiElements.h"
#include "src/ads/DecimalText.h"
#include "src/ads/SimpleSdkManager.h"
#include "src/ads/VipPanel.h"
#include "src/match3/AdSeam.h"
#include "src/services/AndroidToast.h"
#include "src/services/SaveTime.h"
#include "src/utilities/FormatText.h"

namespace {

using Engine::PrefsStore;

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// "PlayAdCount20240131" style stamps of the device's local date.
std::string DayStamp(const Engine::LocalDateTime& t) {
    // Zero padding keeps the stamps distinct: 5 March 2024 gives 20240305 here and 202403 in
    // MonthStamp, so the day and month counts can share the "PlayAdCount" prefix.
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", t.year, t.month, t.day);
    return text;
}

std::string MonthStamp(const Engine::LocalDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d", t.year, t.month);
    return text;
}

// Debug lines of the ad layer follow the facade's isDebug.
void DebugLine(const std::string& line) {
    Engine::Ref<SimpleSdkManager> sdk = SimpleSdkManager::instance();
    if (sdk && sdk->isDebug) Engine::Log::Debug(line);
}

// The SDK interface behind the facade, or none.
Engine::Ref<AdsSDKBase> SdkInterface() {
    Engine::Ref<SimpleSdkManager> sdk = SimpleSdkManager::instance();
    return sdk ? sdk->adsSdk : Engine::Ref<AdsSDKBase>();
}

// The current reward slot id, empty without facade or SDK interface.
std::string CurrentRewardedAdid() {
    Engine::Ref<AdsSDKBase> ads = SdkInterface();
    return ads ? ads->RewardedAdid : std::string();
}

// The facade and its SDK interface, or none after the log line that says which is missing.
Engine::Ref<SimpleSdkManager> ReadyFacade() {
    Engine::Ref<SimpleSdkManager> sdk = SimpleSdkManager::instance();
    if (!sdk) {
        Engine::Log::Info("SimpleSdkManager.instance = null ");
        return {};
    }
    if (!sdk->adsSdk) {
        Engine::Log::Info("SimpleSdkManager.instance.toponAds = null ");
        return {};
    }
    return sdk;
}

void UpdatePanel() {
    if (Engine::Ref<VipPanel> panel = VipPanel::instance()) panel->UpdateUI();
}

}  // namespace

// ---- lifecycle ----

void AdManager::Awake() {
    _instance = Engine::RefTo(this);
    // The game's extra-time control reaches the loop through its seam.
    AdSeam::playReliveVideoAd = [](AdSeam::Completion callBack) {
        // Looked up when the seam is called, not captured in Awake, so a missing manager raises
        // NullReferenceError.
        Engine::Ref<AdManager> manager = instance();
        if (!manager) throw Engine::NullReferenceError();
        manager->PlayReliveVideoAd(std::move(callBack));
    };
}

void AdManager::SetStatus(const std::string& text) {
    Engine::Ref<VipPanel> panel = VipPanel::instance();
    if (panel && panel->adStatusText) panel->adStatusText->SetText(text);
}

// ---- counters ----

void AdManager::ReLoadAdCount() {
    // One clock reading serves all the keys, so they cannot fall on different sides of midnight.
    const Engine::LocalDateTime now = Engine::DeviceClock::LocalNow();
    todayPlayAdCountKey = "PlayAdCount" + DayStamp(now);
    playAdCount = PrefsStore::GetInt(todayPlayAdCountKey, 0);
    playAdMonthCountKey = "PlayAdCount" + MonthStamp(now);
    MonthEcpmKey = "MonthEcpmKey" + MonthStamp(now);
    playAdMonthCount = PrefsStore::GetInt(playAdMonthCountKey, 0);
    lastEcpm = LoadDouble(lastEcpmKey);
    monthEcpm = LoadDouble(MonthEcpmKey);
}

// ---- the loop ----

void AdManager::TryLoadAd(float delayTime) {
    DebugLine(Framework::FormatText("TryLoadAd {0}", {delayTime}));
    if (playAdCount < maxAdCount) {
        // A new call replaces the running countdown; otherwise two of them would write the status
        // and load in parallel.
        StopAllTasks();
        StartTask(LoadRewardAdDelay(delayTime));
        return;
    }
    SetStatus("观看广告超出今日上限");
    Engine::Log::Info("观看广告超出今日上限");
}

Engine::StepTask AdManager::LoadRewardAdDelay(float time) {
    Engine::Ref<VipPanel> panel = VipPanel::instance();
    // Gives a missing panel one second to appear, once only. The loop goes on without it, since
    // SetStatus ignores an absent panel.
    if (!panel || !panel->adStatusText) co_await Engine::Seconds(1);
    // The fraction is dropped for display but still waited out: 2.5 shows 2, 1 and 0 over three
    // waits. A delay of zero or less loads at once.
    while (time > 0) {
        SetStatus(SaveTime::TimeToString(static_cast<int>(time)));
        co_await Engine::Seconds(1);
        time -= 1;
    }
    SetStatus("正在加载广告");
    LoadRewardAd();
}

void AdManager::LoadRewardAd() {
    Engine::Ref<SimpleSdkManager> sdk = ReadyFacade();
    if (!sdk) return;
    if (HasRewardAdReady()) {
        SetStatus("已加载");
        return;
    }
    sdk->LoadRewardAd();
}

bool AdManager::HasRewardAdReady() {
    Engine::Ref<AdsSDKBase> ads = SdkInterface();
    return ads && ads->IsRewardAdReady();
}

void AdManager::PlayVideoAd() {
    // The waiting period is tested first, then the daily limit, then readiness, and the first that
    // fails decides the message.
    if (SaveTime::LoadTime() > 0) {
        SetStatus("看太快了，等会再看吧");
        return;
    }
    if (DailyLimitReached()) {
        SetStatus("观看广告超出今日上限");
        Engine::Log::Info("观看广告超出今日上限");
        return;
    }
    Engine::Ref<SimpleSdkManager> sdk = SimpleSdkManager::instance();
    if (sdk && sdk->HasRewardAdReady()) {
        sdk->PlayRewardAd("", OneShotFinish());
        return;
    }
    SetStatus("请稍等，广告还在路上");
    Engine::Log::Info("请稍等，广告还在路上");
    // The wait was found to be over above, so this normally loads without a countdown.
    TryLoadAd(SaveTime::LoadTime());
}

bool AdManager::DailyLimitReached() {
    // The day may have changed since the counters were read.
    const std::string todayKey = "PlayAdCount" + DayStamp(Engine::DeviceClock::LocalNow());
    // If the game stays open past midnight on 31 January 2024, the key in memory still ends in
    // 20240131 while today's ends in 20240201, and the counters are read again.
    if (todayKey != todayPlayAdCountKey) {
        ReLoadAdCount();
        UpdatePanel();
    }
    return playAdCount >= maxAdCount;
}

AdCallback AdManager::OneShotFinish() {
    // Shared by all copies of the returned function, so a second call through any copy is ignored
    // and one view cannot be counted twice.
    auto finished = std::make_shared<bool>(false);
    return [self = Engine::RefTo(this), finished](bool isReward) {
        if (*finished) {
            Engine::Log::Info("OnAdFinish ignored: view already finished");
            return;
        }
        *finished = true;
        if (self) self->OnAdFinish(isReward);
    };
}

void AdManager::OnAdFinish(bool isReward) {
    DebugLine(std::string("OnAdFinish ") + TrueFalse(isReward));
    Engine::Ref<SimpleSdkManager> sdk = SimpleSdkManager::instance();
    // In this mode the next ad is loaded at once, with no count and no waiting period.
    if (sdk && sdk->isTapTap) {
        sdk->LoadRewardAd();
        return;
    }
    playAdCount = PrefsStore::GetInt(todayPlayAdCountKey, 0);
    if (isReward) {
        CountRewardedView();
    } else {
        // A view without reward still costs the waiting period but leaves the counts alone.
        SaveTime::SaveTimes(delayTime);
        PrefsStore::Save();
    }
    // Runs after counting, so the view that reaches maxAdCount ends in the limit message instead
    // of another load.
    TryLoadAd(delayTime);
}

void AdManager::CountRewardedView() {
    // Must come before the increments: it renews the dated keys, so a view that ends after
    // midnight counts for the new day.
    ReLoadAdCount();
    playAdCount += 1;
    playAdMonthCount += 1;
    Engine::Log::Info("观看次数：" + std::to_string(playAdCount));
    // The day's count, the month's count and the waiting period reach the file in one save
    // (one transaction), so a kill can never keep one without the others.
    SaveTime::SaveTimes(delayTime);
    PrefsStore::SetInt(todayPlayAdCountKey, playAdCount);
    PrefsStore::SetInt(playAdMonthCountKey, playAdMonthCount);
    PrefsStore::Save();
    UpdatePanel();
}

// ---- extra time ----

void AdManager::PlayReliveVideoAd(AdCallback callBack) {
    Engine::Ref<SimpleSdkManager> sdk = ReadyFacade();
    if (!sdk) return;
    // Extra-time views skip the waiting period and the daily limit, and are not added to the
    // counts. With no ad ready the callback is not kept; the load only prepares for a later
    // request.
    if (sdk->adsSdk->IsRewardAdReady()) {
        sdk->PlayRewardAd("", std::move(callBack));
        return;
    }
    Engine::Log::Info("没准备好");
    sdk->adsSdk->LoadRewardAd();
}

void AdManager::PlayReliveVideoAd() {
    Engine::Ref<SimpleSdkManager> sdk = ReadyFacade();
    if (!sdk || !sdk->adsSdk->IsRewardAdReady()) return;
    sdk->PlayRewardAd("", [self = Engine::RefTo(this)](bool isReward) {
        if (self) self->OnReliveAdFinish(isReward);
    });
}

void AdManager::OnReliveAdFinish(bool isReward) {
    DebugLine(std::string("OnAdFinish ") + TrueFalse(isReward));
    Engine::Log::Info(std::string(isReward ? "加时 " : "结束 ") + TrueFalse(isReward));
}

// ---- slot id and channel ----

void AdManager::CommitAdIndex(const std::string& adid) {
    Engine::Ref<AdsSDKBase> ads = SdkInterface();
    if (!ads) {
        // Called only for its log line naming the missing part.
        ReadyFacade();
        return;
    }
    DebugLine("CommitAdIndex " + adid + " = " + ads->RewardedAdid);
    // Only an id with as many characters as the current one is accepted; otherwise the slot, the
    // stored id and the loop stay as they are.
    if (Engine::Utf8Length(adid) != Engine::Utf8Length(ads->RewardedAdid)) return;
    Engine::Ref<VipPanel> panel = VipPanel::instance();
    if (panel && panel->adIndexText) panel->adIndexText->SetText(adid);
    CommitAdid(adid);
}

void AdManager::CommitAdid(const std::string& id) {
    // Without an SDK interface the id is still stored, though no live slot changes.
    if (Engine::Ref<AdsSDKBase> ads = SdkInterface()) ads->RewardedAdid = id;
    PrefsStore::SetString("DiyAdId", id);
    PrefsStore::Save();
    // Restarts the loop with the remaining wait, so changing the id does not shorten it.
    TryLoadAd(SaveTime::LoadTime());
}

void AdManager::CommitAdChannel(const std::string& channel) {
    DebugLine("CommitAdChannel " + channel + " = " + CurrentRewardedAdid());
    SaveChannel(channel);
}

void AdManager::SaveChannel(const std::string& channel) {
    PrefsStore::SetString("channel", channel);
    PrefsStore::Save();
    TryLoadAd(SaveTime::LoadTime());
}

std::string AdManager::GetChannel() {
    return PrefsStore::GetString("channel", "Default");
}

// ---- eCPM ----

void AdManager::SaveEcpm(double ecpm) {
    // A single NaN or infinity would spoil the month's sum for every later addition.
    if (!std::isfinite(ecpm)) {
        Engine::Log::Error("SaveEcpm: not a price: " + Framework::FormatText("{0}", {ecpm}));
        return;
    }
    ++ecpmSaves_;
    lastEcpm = ecpm;
    // Needs ReLoadAdCount to have run, which loads this sum and sets MonthEcpmKey. The next reload
    // replaces the sum with the value of the stored text.
    monthEcpm += ecpm;
    PrefsStore::SetString(lastEcpmKey, DecimalText::Fixed2(lastEcpm));
    PrefsStore::Save();
    PrefsStore::SetString(MonthEcpmKey, DecimalText::Fixed2(monthEcpm));
    PrefsStore::Save();
}

void AdManager::SaveEcpm(const std::string& ecpm) {
    std::optional<double> value = DecimalText::Parse(ecpm);
    // Bad text from a caller throws before anything is saved, whereas LoadDouble logs bad stored
    // text and goes on with 0.
    if (!value) throw Engine::FormatError("SaveEcpm: '" + ecpm + "' is not a number");
    SaveEcpm(*value);
}

double AdManager::LoadDouble(const std::string& key) {
    const std::string text = PrefsStore::GetString(key, "0");
    if (std::optional<double> value = DecimalText::Parse(text)) return *value;
    Engine::Log::Error("LoadDouble: the text at " + key + " is not a number: '" + text + "'");
    return 0;
}

// ---- the last ad's network ----

void AdManager::SaveLastAdid(const std::string& id) {
    PrefsStore::SetString("LastAdid", id);
    PrefsStore::Save();
}

std::string AdManager::GetLastAdid() {
    // Until a network has been saved, the current reward slot id stands in, or an empty text
    // without an SDK interface.
    return PrefsStore::GetString("LastAdid", CurrentRewardedAdid());
}

void AdManager::SaveLastAdPlatform(const std::string& platform) {
    PrefsStore::SetString("LastAdPlatform", platform);
    PrefsStore::Save();
}

std::string AdManager::GetLastAdPlatform() {
    return PrefsStore::GetString("LastAdPlatform", CurrentRewardedAdid());
}

// ---- small helpers ----

std::int32_t AdManager::LoadPlayAdCount() {
    return PrefsStore::GetInt(todayPlayAdCountKey, 0);
}

void AdManager::SavePlayAdCount(std::int32_t count) {
    // Changes the store only; playAdCount keeps its value until it is next read back.
    PrefsStore::SetInt(todayPlayAdCountKey, count);
    PrefsStore::Save();
}

std::int32_t AdManager::LoadInt(const std::string& key) {
    return PrefsStore::GetInt(key, 0);
}

void AdManager::SaveInt(const std::string& key, std::int32_t count) {
    PrefsStore::SetInt(key, count);
    PrefsStore::Save();
}

void AdManager::SaveString(const std::string& key, const std::string& value) {
    PrefsStore::SetString(key, value);
    PrefsStore::Save();
}

void AdManager::ToastEcpm(const std::string& ecpm) {
    Engine::Log::Info("ToastEcpm " + ecpm);
}

Engine::StepTask AdManager::ShowToast(std::string msg) {
    Assets::Scripts::Tools::AndroidToast::ShowToast(msg);
    co_await Engine::NextFrame();
}

void AdManager::InitAd() {
    // The counters must be read first, because TryLoadAd compares playAdCount with the limit.
    // Passing the saved wait means a restart does not skip it.
    ReLoadAdCount();
    UpdatePanel();
    TryLoadAd(SaveTime::LoadTime());
}
