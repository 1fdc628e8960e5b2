/*
 * Drives rewarded video through the mediation SDK. Init configures and starts the SDK, whose
 * callback sets isInitFinished; before that, LoadRewardAd does nothing. OnRewardLoad marks the ad
 * ready, ShowRewardAd attaches the listeners and opens a view, OnRewardAdReward records the
 * reward, and OnAdClose ends the view, runs the caller's callback and asks for the next ad. The
 * flags isRewardAdReady, viewOpen and isRewarded carry the state between these steps.
 */
#include "src/ads/GroMoreAds.h"

#include <utility>

#include "engine/app/Application.h"
#include "engine/app/MainThreadDispatcher.h"
#include "engine/log/Log.h"
#include "src/ads/AdManager.h"
#include "src/ads/AppDownloadListener.h"
#include "src/ads/DecimalText.h"
#include "src/ads/LogUtils.h"
#include "src/ads/MediationLocalConfig.h"
#include "src/ads/RewardAdInteractionListener.h"
#include "src/ads/RewardAdPlayAgainController.h"
#include "src/ads/RewardAgainAdInteractionListener.h"
#include "src/ads/RewardVideoAdListener.h"
#include "src/ads/SimpleSdkManager.h"
#include "src/standins/mediation/MediationSdk.h"

namespace Mediation = Standins::Mediation;

namespace {

// SdkInitCallback compares this text with "False", so the spelling matters beyond the log.
std::string Flag(bool value) {
    return value ? "True" : "False";
}

}  // namespace

// ---- initialisation ----

void GroMoreAds::Init(std::shared_ptr<AdConfig> adConfig) {
    AdsSDKBase::Init(std::move(adConfig));
    // ThreadFlag treats the thread that runs Init as the main one, so this must be set before the
    // SDK starts and can call back.
    MainThreadId = std::this_thread::get_id();
    // Copied before the first DebugLine, which stays silent while the flag is false.
    isDebug = FacadeIsDebug();
    DebugLine(std::string(LOG_TAG) + "开始初始化sdk " + AppId);
    auto config = Mediation::SdkConfigurationBuilder()
                      .SetAppId(AppId)
                      .SetAppName(Engine::Application::productName())
                      .SetUseMediation(useMediation)
                      .SetDebug(isDebug)
                      .SetThemeStatus(0)
                      .SetAllowShowNotify(true)
                      .SetSupportMultiProcess(false)
                      .SetPrivacyConfig(GetPrivacyConfiguration())
                      .Build();
    Mediation::MediationSdk::Init(config);
    DebugLine(std::string(LOG_TAG) + "初始化sdk调用结束 " + AppId);
    StartMediationSdk();
}

void GroMoreAds::StartMediationSdk() {
    Engine::Ref<GroMoreAds> self = Engine::RefTo(this);
    Mediation::MediationSdk::Start([self](bool success, const std::string& message) {
        self.get()->SdkInitCallback(success, message);
    });
    DebugLine(std::string(LOG_TAG) + "sdk start 已调用 " + AppId);
}

void GroMoreAds::SdkInitCallback(bool success, const std::string& message) {
    // A failed start stores false, and LoadRewardAd then keeps returning early.
    isInitFinished.store(success);
    const std::string onMain = ThreadFlag();
    Engine::Log::Info(std::string(LOG_TAG) + "sdk初始化完成回调：success: " + Flag(success) +
                      ", message: " + message + "on main thread:" + onMain);
    if (success && FacadeIsVip() && onMain == "False") Engine::MainThreadDispatcher::Post([] {});
}

// Init puts these permissions into the SDK configuration, so a change here counts only from the
// next Init.
Mediation::PrivacyConfiguration GroMoreAds::GetPrivacyConfiguration() {
    Mediation::PrivacyConfiguration privacy;
    privacy.canUseWifiState = true;
    privacy.canUseLocation = true;
    privacy.canUsePhoneState = true;
    privacy.canUseWriteExternal = true;
    privacy.canUseAndroidId = true;
    privacy.mediationPrivacy.limitPersonalAds = false;
    privacy.mediationPrivacy.programmaticRecommend = true;
    return privacy;
}

Mediation::MediationConfig GroMoreAds::GetMediationConfig() {
    Mediation::UserInfoForSegment user;
    user.age = 18;
    user.gender = "male";
    user.channel = "msdk-channel";
    user.subChannel = "msdk-sub-channel";
    user.userId = "msdk-user-id";
    user.userValueGroup = "msdk-user-value-group";
    user.customInfos = {{"customKey", "customValue"}};
    return {MediationLocalConfig::CONFIG_JSON_STR, user};
}

// ---- loading and showing ----

bool GroMoreAds::IsRewardAdReady() {
    return isRewardAdReady;
}

void GroMoreAds::LoadRewardAd() {
    DebugLine(std::string(LOG_TAG) + RewardedAdid + "加载1 " + Flag(isInitFinished.load()));
    DebugLine("加载广告" + RewardedAdid);
    // A ready ad blocks a further load, so repeated requests cannot dispose of an ad that is
    // waiting to be shown.
    if (!isInitFinished.load() || IsRewardAdReady()) return;
    // The old ad is released before its successor is requested. Until a new one is stored,
    // ShowRewardAd finds none and takes its error branch.
    if (rewardAd) {
        rewardAd->Dispose();
        rewardAd.reset();
    }
    auto loader = Mediation::MediationSdk::CreateAdNative();
    // The slot id is read anew for each load, so a changed RewardedAdid applies from the next
    // request, not to an ad already loaded.
    auto slot = BuildRewardAdlost(RewardedAdid);
    auto listener = std::make_shared<RewardVideoAdListener>(Engine::RefTo(this));
    loader->LoadRewardVideoAd(slot, listener, true);
    DebugLine(std::string(LOG_TAG) + "加载2 " + RewardedAdid);
}

Mediation::AdSlot GroMoreAds::BuildRewardAdlost(const std::string& codeId) const {
    return Mediation::AdSlotBuilder()
        .SetCodeId(codeId)
        .SetOrientation(Mediation::AdOrientation::Vertical)
        .SetMediationAdSlot({.muted = false, .bidNotify = true})
        .Build();
}

void GroMoreAds::ShowRewardAd(std::string /*pos*/) {
    // Cleared for each view; otherwise the reward of the previous view would count for one that is
    // skipped.
    isRewarded = false;
    if (!rewardAd) {
        Engine::Log::Error(std::string(LOG_TAG) + "请先加载广告" + std::to_string(count++));
        LoadRewardAd();
        return;
    }
    auto self = Engine::RefTo(this);
    // All listeners are attached before the ad is shown, so that events from the start of the view
    // have a receiver.
    rewardAd->SetRewardAdInteractionListener(std::make_shared<RewardAdInteractionListener>(self),
                                             true);
    rewardAd->SetAgainRewardAdInteractionListener(
        std::make_shared<RewardAgainAdInteractionListener>(self), true);
    rewardAd->SetDownloadListener(std::make_shared<AppDownloadListener>(self), true);
    rewardAd->SetRewardPlayAgainController(std::make_shared<RewardAdPlayAgainController>(), true);
    rewardAd->ShowRewardVideoAd();
    // Arms OnAdClose for exactly one pass; a close that arrives while this is false is only
    // logged.
    viewOpen = true;
    DebugLine("正在展示广告" + std::to_string(count++));
    // The ad is used up. With the flag still set, the load requested by OnAdClose would return
    // without doing anything.
    isRewardAdReady = false;
}

void GroMoreAds::ShowRewardAd(std::string pos, AdCallback callBack) {
    // Stored before the show, because OnAdClose takes the callback from this field. The overload
    // without a callback leaves the field as it is.
    actionCallback = std::move(callBack);
    ShowRewardAd(std::move(pos));
}

void GroMoreAds::Rewarded() {
    isRewarded = true;
}

// ---- reports ----

void GroMoreAds::OnRewardLoad() {
    // Set before the facade is told, so that a readiness query made during its handling already
    // gets true.
    isRewardAdReady = true;
    if (auto sdk = SimpleSdkManager::instance()) sdk->OnAdLoadCallBack();
}

// The eCPM text is only logged here; recording it in the totals is the work of SaveEcpm.
void GroMoreAds::OnRewardAdReward(const std::string& ecpm) {
    isRewarded = true;
    Engine::Log::Info("OnRewardAdReward " + ecpm);
}

void GroMoreAds::OnAdClose() {
    // A view ends once: an SDK that reports a skip and then a close ends it at the skip.
    if (!viewOpen) {
        Engine::Log::Info(std::string(LOG_TAG) + "rewardVideoAd close: view already finished");
        return;
    }
    viewOpen = false;
    // Taken out first: the callback may ask for the next view, which brings its own.
    AdCallback callback = std::exchange(actionCallback, {});
    // The caller's callback runs before the facade's report. The report needs a callback, a facade
    // with isVip set and an AdManager; its figures are those of the last recorded ad, not
    // arguments of this close.
    if (callback) {
        callback(isRewarded);
        auto sdk = SimpleSdkManager::instance();
        auto manager = AdManager::instance();
        if (sdk && sdk->isVip && manager)
            sdk->OnAdsCloseCallBack(isRewarded, manager->lastEcpm, AdManager::GetLastAdPlatform(),
                                    AdManager::GetLastAdid());
    }
    // Requests the next ad whether or not a callback was set; LoadRewardAd also disposes of the ad
    // just closed.
    LoadRewardAd();
    Engine::Log::Info("rewardVideoAd close " + Flag(isRewarded) + GetEcpmInfo(this));
}

// Records the eCPM, slot id and network name of the shown ad and returns the SDK's own eCPM text,
// or "" when something needed is absent. All checks come before the first write, so a rejected
// value changes neither the sums nor the last ad's details.
std::string GroMoreAds::SaveEcpm(const GroMoreAds* example) {
    if (!example || !example->rewardAd) return "";
    auto info = example->rewardAd->GetMediationManager().GetShowEcpm();
    if (!info) return "";
    auto manager = AdManager::instance();
    if (!manager) return "";
    // Either separator is accepted: "12,50" is recorded as 12.5, while "1e3" is no plain decimal
    // and ends in the error line.
    auto value = DecimalText::Parse(info->ecpm);
    if (!value) {
        Engine::Log::Error(std::string(LOG_TAG) + "SaveEcpm: not a number: " + info->ecpm);
        return "";
    }
    manager->SaveEcpm(*value);
    AdManager::SaveLastAdid(info->slotId);
    AdManager::SaveLastAdPlatform(info->sdkName);
    return info->ecpm;
}

// ---- helpers ----

void GroMoreAds::OnDestroy() {
    // Nothing to release before the first load or after LoadRewardAd has emptied the field.
    if (!rewardAd) return;
    rewardAd->Dispose();
    rewardAd.reset();
}

std::string GroMoreAds::ThreadFlag() {
    return Flag(std::this_thread::get_id() == MainThreadId);
}

void GroMoreAds::DebugLine(const std::string& line) const {
    if (isDebug) Engine::Log::Debug(line);
}

bool GroMoreAds::FacadeIsDebug() {
    // Without a facade the answer is false, so Init can run before one exists, just without debug
    // lines.
    auto sdk = SimpleSdkManager::instance();
    return sdk && sdk->isDebug;
}

bool GroMoreAds::FacadeIsVip() {
    auto sdk = SimpleSdkManager::instance();
    return sdk && sdk->isVip;
}
