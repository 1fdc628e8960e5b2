#pragma once
// The one interface through which the application drives an ad SDK: initialisation and the
// lifecycle of six ad formats (rewarded video with an auto variant, full-screen video,
// interstitial, banner, splash, native).
//
// A behaviour on the facade's scene object. Every operation has a base version that does nothing
// or answers that no ad is ready, so an adapter overrides only what its SDK supports. The
// declaration order of the virtual operations below is the order of the interface's slots.
// Main thread only.
//
// Adapter contract: after a successful load, report to the facade with OnAdLoadCallBack; when a
// shown ad closes, invoke the caller's callback with the reward flag and report with
// OnAdsCloseCallBack(isReward, ecpm, adchannel, adid). The base raises nothing.

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "src/ads/AdCallback.h"
#include "src/ads/AdConfig.h"

class AdsSDKBase : public Engine::Behaviour {
  public:
    // ---- fields (scene data unless noted) ----
    // Adapters write their debug lines only when set; the adapter copies it from the facade.
    bool isDebug = false;
    // Whether the view being shown has earned its reward.
    bool isRewarded = false;
    // Readiness flag of the base (the mediation adapter keeps its own).
    bool isRewardAdReady = false;
    // The SDK application id (from Init(AdConfig)).
    std::string AppId;
    // The rewarded-video slot that loads and shows use (from Init(AdConfig), later the
    // operator's slot).
    std::string RewardedAdid;
    // Banner and interstitial slot ids; Init(AdConfig) fills neither.
    std::string BannerAdId;
    std::string IntersititialAdId;
    // Slot for a caller's completion callback; the base never invokes it.
    AdCallback actionCallback;

    // ---- the overridable operations, in slot order; `pos` is a placement text ----
    // 1. Does nothing.
    virtual void Init();
    // 2. With none: the info line "初始化配置为空", ids unchanged. Otherwise AppId and
    //    RewardedAdid from the row and the info line AppId + "初始化配置" + RewardedAdid.
    virtual void Init(std::shared_ptr<AdConfig> adConfig);
    // 3-10: rewarded video. The base answers false and ignores loads and shows.
    [[nodiscard]] virtual bool IsRewardAdReady();
    virtual void LoadRewardAd();
    virtual void LoadAutoRewardAd();
    virtual void ShowRewardAd(std::string pos);
    virtual void ShowAutoRewardAd(std::string pos);
    virtual void ShowRewardAd(std::string pos, AdCallback callBack);
    virtual void ShowAutoRewardAd(std::string pos, AdCallback callBack);
    // 10. isRewarded <- true.
    virtual void Rewarded();
    // 11-14: full-screen video.
    [[nodiscard]] virtual bool IsFullScreenAdReady();
    virtual void LoadFullScreenAd();
    virtual void ShowFullScreenAd(std::string pos);
    virtual void ShowFullScreenAd(std::string pos, AdCallback callBack);
    // 15-18: interstitial.
    [[nodiscard]] virtual bool IsInterstitialAdReady();
    virtual void LoadInterstitialAd();
    virtual void ShowInterstitialAd(std::string pos);
    virtual void ShowInterstitialAd(std::string pos, AdCallback callBack);
    // 19-23: banner.
    [[nodiscard]] virtual bool IsBannerAdReady();
    virtual void LoadBannerAd();
    virtual void ShowBannerAd(std::string pos);
    virtual void HideBannerAd(std::string pos);
    virtual void RemoveBannerAd(std::string pos);
    // 24-26: splash.
    [[nodiscard]] virtual bool IsSplashAdReady();
    virtual void LoadSplashAd();
    virtual void ShowSplashAd(std::string pos);
    // 27-31: native.
    [[nodiscard]] virtual bool IsNativeAdReady();
    virtual void LoadNativeAd();
    virtual void ShowNativeAd(std::string pos);
    virtual void HideNativeAd(std::string pos);
    virtual void RemoveNativeAd(std::string pos);
};
