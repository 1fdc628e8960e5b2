/*
 * Supplies the neutral behaviour an adapter inherits for each operation it does not override.
 * Readiness questions answer false, and loads and shows return at once. State changes in two
 * places only: Init with a row copies the ids that later loads use, and Rewarded raises the reward
 * flag.
 */
#include "src/ads/AdsSDKBase.h"

#include "engine/log/Log.h"

void AdsSDKBase::Init() {}

void AdsSDKBase::Init(std::shared_ptr<AdConfig> adConfig) {
    if (!adConfig) {
        Engine::Log::Info("初始化配置为空");
        return;
    }
    // The ids are copied as text, so a later change to the row has no effect until Init runs
    // again.
    AppId = adConfig->AppID;
    RewardedAdid = adConfig->RewardedAdid;
    Engine::Log::Info(AppId + "初始化配置" + RewardedAdid);
}

// Answers a constant, not the isRewardAdReady field; setting that field alone does not make the
// base report an ad.
bool AdsSDKBase::IsRewardAdReady() {
    return false;
}
void AdsSDKBase::LoadRewardAd() {}
void AdsSDKBase::LoadAutoRewardAd() {}
void AdsSDKBase::ShowRewardAd(std::string /*pos*/) {}
void AdsSDKBase::ShowAutoRewardAd(std::string /*pos*/) {}
// The callback is dropped without being run, so a caller must not rely on it to continue its flow.
void AdsSDKBase::ShowRewardAd(std::string /*pos*/, AdCallback /*callBack*/) {}
void AdsSDKBase::ShowAutoRewardAd(std::string /*pos*/, AdCallback /*callBack*/) {}
void AdsSDKBase::Rewarded() {
    isRewarded = true;
}

bool AdsSDKBase::IsFullScreenAdReady() {
    return false;
}
void AdsSDKBase::LoadFullScreenAd() {}
void AdsSDKBase::ShowFullScreenAd(std::string /*pos*/) {}
void AdsSDKBase::ShowFullScreenAd(std::string /*pos*/, AdCallback /*callBack*/) {}

bool AdsSDKBase::IsInterstitialAdReady() {
    return false;
}
void AdsSDKBase::LoadInterstitialAd() {}
void AdsSDKBase::ShowInterstitialAd(std::string /*pos*/) {}
void AdsSDKBase::ShowInterstitialAd(std::string /*pos*/, AdCallback /*callBack*/) {}

bool AdsSDKBase::IsBannerAdReady() {
    return false;
}
void AdsSDKBase::LoadBannerAd() {}
void AdsSDKBase::ShowBannerAd(std::string /*pos*/) {}
void AdsSDKBase::HideBannerAd(std::string /*pos*/) {}
void AdsSDKBase::RemoveBannerAd(std::string /*pos*/) {}

bool AdsSDKBase::IsSplashAdReady() {
    return false;
}
void AdsSDKBase::LoadSplashAd() {}
void AdsSDKBase::ShowSplashAd(std::string /*pos*/) {}

bool AdsSDKBase::IsNativeAdReady() {
    return false;
}
void AdsSDKBase::LoadNativeAd() {}
void AdsSDKBase::ShowNativeAd(std::string /*pos*/) {}
void AdsSDKBase::HideNativeAd(std::string /*pos*/) {}
void AdsSDKBase::RemoveNativeAd(std::string /*pos*/) {}
