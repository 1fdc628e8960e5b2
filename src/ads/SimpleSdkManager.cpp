/*
 * Stands between the game and the ad adapter: requests go down to adsSdk, and the adapter's load
 * and close reports come back to update the panel, record the eCPM, post it and show a toast.
 * Start must find adsSdk before requests have an effect, and it applies the mode flags that choose
 * among these steps. Every play request goes through MarkViewRequested, which reopens the close
 * report and notes the eCPM save count; ReportClose relies on both to handle a view once.
 */
#include "src/ads/SimpleSdkManager.h"

#include "engine/app/Application.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "src/ads/AdManager.h"
#include "src/ads/DecimalText.h"
#include "src/ads/VipPanel.h"
#include "src/match3/AdSeam.h"
#include "src/services/AndroidToast.h"
#include "src/standins/stats/UsageStatsSdk.h"

namespace {

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// The panel's text `field`, or none when the panel or the text is missing.
Engine::Ref<Engine::Text> PanelText(Engine::Ref<Engine::Text> VipPanel::*field) {
    Engine::Ref<VipPanel> panel = VipPanel::instance();
    if (!panel) return {};
    return (*panel).*field;
}

}  // namespace

// ---- lifecycle ----

void SimpleSdkManager::Awake() {
    _instance = Engine::RefTo(this);
    gameObject()->DontDestroyOnLoad();
    // The instance is looked up at each call instead of capturing this, so the answer is false
    // when there is no facade.
    AdSeam::isVip = [] {
        Engine::Ref<SimpleSdkManager> sdk = instance();
        return sdk && sdk->isVip;
    };
}

void SimpleSdkManager::Start() {
    adsSdk = GetComponent<AdsSDKBase>();
    if (!adsSdk) {
        Engine::Log::Info("adsSdk == null");
        return;
    }
    if (adSoltManager) adConfig = adSoltManager->GetAdConfig(Engine::Application::identifier());
    // Init runs even with a null configuration; the steps after the return below depend on one.
    adsSdk->Init(adConfig);
    if (!adConfig) return;
    // Must come before the lines below, which read the flags it sets.
    ChangeTalvexConfig(Engine::RefTo(this), adConfig->sdkConfig);
    if (isTapTap) LoadRewardAd();
    if (isEditAdid)
        adsSdk->RewardedAdid = Engine::PrefsStore::GetString("DiyAdId", adsSdk->RewardedAdid);
    StartUsageStatistics();
    if (hasBanner) ShowBanner();
    if (isPost) netManager = GetComponent<Assets::Scripts::NetManager>();
}

void SimpleSdkManager::StartUsageStatistics() {
    // A missing key, or one of up to 10 characters, starts nothing; 11 characters are enough.
    if (!statsAppKey || statsAppKey->size() <= 10) return;
    Standins::Stats::UsageStatsSdk::Start(*statsAppKey, adsSdk->RewardedAdid);
}

void SimpleSdkManager::ChangeTalvexConfig(const Engine::Ref<SimpleSdkManager>& sdk,
                                          std::int32_t type) {
    if (!sdk) return;
    std::optional<SdkModeFlags> flags = AdConfig::FlagsForMode(type);
    // An unknown mode leaves all five flags unchanged.
    if (!flags) return;
    sdk->isTapTap = flags->isTapTap;
    sdk->isEditAdid = flags->isEditAdid;
    sdk->isVip = flags->isVip;
    sdk->isShowEcpm = flags->isShowEcpm;
    sdk->isPost = flags->isPost;
}

// ---- reward ads ----

// Without an SDK object every request has nothing to forward to: readiness is false and
// loads and shows do nothing.

bool SimpleSdkManager::HasRewardAdReady() {
    return adsSdk && adsSdk->IsRewardAdReady();
}

bool SimpleSdkManager::HasAutoRewardAdReady() {
    // Auto ads have no readiness of their own here; the ordinary reward ad answers for them.
    return HasRewardAdReady();
}

void SimpleSdkManager::LoadRewardAd() {
    if (adsSdk && !adsSdk->IsRewardAdReady()) adsSdk->LoadRewardAd();
}

// Must run before the show call: a save made during the show would otherwise already be in the
// noted count, and RecordCloseEcpm would count the view again.
void SimpleSdkManager::MarkViewRequested() {
    closeReported_ = false;
    Engine::Ref<AdManager> manager = AdManager::instance();
    ecpmSavesAtRequest_ =
        manager ? std::optional<std::uint64_t>(manager->ecpmSaveCount()) : std::nullopt;
}

void SimpleSdkManager::PlayRewardAd() {
    if (!adsSdk) return;
    MarkViewRequested();
    adsSdk->ShowRewardAd("");
}

void SimpleSdkManager::PlayRewardAd(std::string pos, AdCallback callBack) {
    // Without an adapter the callback is dropped and never called, so a caller must not wait for
    // it.
    if (!adsSdk) return;
    if (isDebug) Engine::Log::Info(LOG_TAG + adsSdk->RewardedAdid + ") PlayRewardAd ");
    MarkViewRequested();
    adsSdk->ShowRewardAd(std::move(pos), std::move(callBack));
}

void SimpleSdkManager::PlayAutoRewardAd(std::string pos, AdCallback callBack) {
    if (!adsSdk) return;
    if (isDebug) Engine::Log::Info(LOG_TAG + adsSdk->RewardedAdid + ") PlayAutoRewardAd ");
    MarkViewRequested();
    adsSdk->ShowAutoRewardAd(std::move(pos), std::move(callBack));
}

void SimpleSdkManager::PlayAllRewardAd(AdCallback callback) {
    Engine::Ref<SimpleSdkManager> self = _instance;
    // The callback is likewise dropped when no ad is ready; unlike PlayRewardAd, this does not
    // reach the adapter, so no load is started.
    if (self && self->HasRewardAdReady()) self->PlayRewardAd("", std::move(callback));
}

// ---- banner ----

bool SimpleSdkManager::HasBannerReady() {
    if (!adsSdk || !hasBanner) return false;
    return adsSdk->IsBannerAdReady();
}

void SimpleSdkManager::LoadBannerAd() {
    if (adsSdk) adsSdk->LoadBannerAd();
}

void SimpleSdkManager::ShowBanner() {
    if (!adsSdk) return;
    if (HasBannerReady()) {
        adsSdk->ShowBannerAd("");
    } else {
        // Without a ready banner this call only asks for one.
        adsSdk->LoadBannerAd();
    }
}

// ---- reports of the adapter ----

void SimpleSdkManager::OnAdLoadCallBack() {
    // GroMoreAds ignores this request while an ad is ready, so reporting a load does not start
    // another one for the same ad.
    if (adsSdk) adsSdk->LoadRewardAd();
    if (auto status = PanelText(&VipPanel::adStatusText)) status->SetText("已加载");
}

void SimpleSdkManager::OnAdsCloseCallBack(bool isReward, double ecpm, std::string adchannel,
                                          std::string adid) {
    ReportClose(isReward, ecpm, adchannel, adid);
}

void SimpleSdkManager::OnAdsCloseCallBack(bool isReward, double ecpm, std::int32_t adchannel,
                                          std::string adid) {
    // Maps the numeric channel to a name first, so both overloads share one report path.
    ReportClose(isReward, ecpm, GetAdPlatformName(adchannel), adid);
}

void SimpleSdkManager::ReportClose(bool isReward, double ecpm, const std::string& appPlatform,
                                   const std::string& adid) {
    if (isDebug) Engine::Log::Info(LOG_TAG + " OnAdsCloseCallBack " + TrueFalse(isReward));
    // A second report for the same view stops here, before the panel, the record, the server and
    // the toast; the next play request clears the flag.
    if (closeReported_) {
        Engine::Log::Info(LOG_TAG + "close already reported");
        return;
    }
    closeReported_ = true;
    if (auto status = PanelText(&VipPanel::adStatusText))
        status->SetText(isReward ? "已完成奖励" : "跳过广告");
    // The message text serves only as a condition: without it, the close records no eCPM.
    if (PanelText(&VipPanel::adMessageText)) RecordCloseEcpm(ecpm);
    if (isPost && netManager) SendReport(ecpm, appPlatform, adid);
    if (!isTapTap && isShowEcpm) ToastGain(ecpm);
}

void SimpleSdkManager::RecordCloseEcpm(double ecpm) {
    Engine::Ref<AdManager> manager = AdManager::instance();
    if (!manager) return;
    // The adapter records the eCPM when the ad is shown; a view is counted once.
    if (ecpmSavesAtRequest_ && manager->ecpmSaveCount() > *ecpmSavesAtRequest_) return;
    manager->SaveEcpm(ecpm);
}

// The caller must have checked netManager, which is used here without a test.
void SimpleSdkManager::SendReport(double ecpm, const std::string& appPlatform,
                                  const std::string& adid) {
    if (!adData) adData = std::make_unique<Assets::Scripts::AdData>();
    // The report is read by the server: its number always uses ".".
    adData->ecpm = DecimalText::Fixed2Invariant(ecpm);
    adData->appPlatform = appPlatform;
    adData->adId = adid;
    // adData is kept between reports, so this logs the channel of the previous report; the new one
    // is set below.
    Engine::Log::Info("adData.sonChannel " + adData->sonChannel);
    const std::string channelName = adConfig ? adConfig->channelName : std::string();
    adData->sonChannel = Engine::PrefsStore::GetString("channel", channelName);
    Engine::Log::Info("adConfig.channelName " + channelName);
    netManager->SendJSONRequest(*adData);
}

void SimpleSdkManager::ToastGain(double ecpm) {
    // eCPM is the revenue of a thousand views, so one view earns a thousandth: 2500 gives 2.5.
    const float gain = static_cast<float>(ecpm) / 1000.0f;
    Assets::Scripts::Tools::AndroidToast::ShowToast("预计本次获得 " + DecimalText::Fixed2(gain) +
                                                    "米");
}

std::string SimpleSdkManager::GetAdPlatformName(std::int32_t adchannel) {
    switch (adchannel) {
        case 9:
            return "Sigmob";
        case 13:
            return "chuanshanjia";
        case 16:
            return "tenxun";
        case 19:
            return "kuaishou";
        case 21:
            return "baidu";
        case 22:
            return "gromore";
        default:
            // An unlisted channel keeps its number as text: 5 gives "5".
            return std::to_string(adchannel);
    }
}

void SimpleSdkManager::OnAdError(const std::string& errorCode, const std::string& errorMessage) {
    // Errors are only logged, and only in debug mode; no state changes and no load is retried.
    if (isDebug) Engine::Log::Error(LOG_TAG + " (" + errorCode + ")" + errorMessage);
}
