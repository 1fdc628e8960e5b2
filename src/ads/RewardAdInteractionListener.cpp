#include "src/ads/RewardAdInteractionListener.h"

#include "engine/log/Log.h"

namespace {

std::string Tagged(const std::string& text) {
    return std::string(GroMoreAds::LOG_TAG) + text;
}
std::string Flag(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void GroMoreAds::RewardAdInteractionListener::OnAdShow() {
    example->DebugLine(Tagged("rewardVideoAd show on main thread: " + ThreadFlag()));
    LogMediationInfo(example.get());
    SaveEcpm(example.get());
    example->isRewardAdReady = false;
}

void GroMoreAds::RewardAdInteractionListener::OnAdVideoBarClick() {
    example->DebugLine(Tagged("rewardVideoAd bar click on main thread: " + ThreadFlag()));
}

void GroMoreAds::RewardAdInteractionListener::OnAdClose() {
    Engine::Log::Info(
        Tagged("rewardVideoAd close on main thread: " + ThreadFlag() + " 完成激励？") +
        Flag(example->isRewarded));
    // A close after a skip finds the view finished and a next ad perhaps on its way.
    if (example->viewOpen && example->rewardAd) {
        example->rewardAd->Dispose();
        example->rewardAd.reset();
        // The flag speaks of the ad just disposed (a cached event may have arrived while it
        // showed); left set, it would refuse every later load.
        example->isRewardAdReady = false;
    }
    example->OnAdClose();
}

void GroMoreAds::RewardAdInteractionListener::OnVideoSkip() {
    example->DebugLine(Tagged("rewardVideoAd skip on main thread: " + ThreadFlag()));
    example->OnAdClose();
}

void GroMoreAds::RewardAdInteractionListener::OnVideoComplete() {
    example->DebugLine(Tagged("rewardVideoAd complete on main thread: " + ThreadFlag()));
}

void GroMoreAds::RewardAdInteractionListener::OnVideoError() {
    if (example->isDebug)
        Engine::Log::Error(Tagged("rewardVideoAd error on main thread: " + ThreadFlag()));
}

void GroMoreAds::RewardAdInteractionListener::OnRewardArrived(
    bool isRewardValid, int rewardType, const Standins::Mediation::RewardExtraInfo* extraInfo) {
    const std::string extra = extraInfo ? extraInfo->ToString() : "";
    example->DebugLine(Tagged("OnRewardArrived verify:" + Flag(isRewardValid) +
                              " rewardType:" + std::to_string(rewardType) + " extraInfo: " + extra +
                              " on main thread: " + ThreadFlag()));
    example->OnRewardAdReward(extraInfo ? extraInfo->ecpm : "");
}
