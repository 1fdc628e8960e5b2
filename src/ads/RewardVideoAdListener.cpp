/*
 * Carries the answers to a load request into the adapter: a loaded ad is stored in rewardAd, and
 * each load or cached event then calls OnRewardLoad. One ad can therefore be reported several
 * times, and OnRewardLoad must bear repetition.
 */
#include "src/ads/RewardVideoAdListener.h"

#include "engine/log/Log.h"

namespace {

std::string Tagged(const std::string& text) {
    return std::string(GroMoreAds::LOG_TAG) + text;
}

}  // namespace

// In this body `example` names the parameter, already moved from, and not the member.
GroMoreAds::RewardVideoAdListener::RewardVideoAdListener(Engine::Ref<GroMoreAds> example)
    : example(std::move(example)) {
    Engine::Log::Info("RewardVideoAdListener");
}

// Only logs: rewardAd and the ready flag stay as they are, and no new load is requested here.
void GroMoreAds::RewardVideoAdListener::OnError(int code, const std::string& message) {
    Engine::Log::Error(Tagged("OnRewardError:[" + std::to_string(code) + "]:" + message +
                              " on main thread:" + ThreadFlag() + " ") +
                       example->RewardedAdid);
}

void GroMoreAds::RewardVideoAdListener::OnRewardVideoAdLoad(
    std::shared_ptr<Standins::Mediation::RewardVideoAd> ad) {
    Engine::Log::Info(Tagged("OnRewardVideoAdLoad(ad) on main thread: " + ThreadFlag()));
    // Stored before OnRewardLoad, so that the ad is in place when the load is reported.
    example->rewardAd = std::move(ad);
    example->OnRewardLoad();
}

// The ad passed here is not kept; this listener sets rewardAd only in OnRewardVideoAdLoad.
void GroMoreAds::RewardVideoAdListener::OnExpressRewardVideoAdLoad(
    std::shared_ptr<Standins::Mediation::RewardVideoAd> /*ad*/) {
    example->isRewardAdReady = true;
    Engine::Log::Info(Tagged("OnExpressRewardVideoAdLoad(ad) on main thread: " + ThreadFlag()));
    example->OnRewardLoad();
}

void GroMoreAds::RewardVideoAdListener::OnRewardVideoCached() {
    example->isRewardAdReady = true;
    Engine::Log::Info(Tagged("OnRewardVideoCached() on main thread: " + ThreadFlag()));
    example->OnRewardLoad();
}

void GroMoreAds::RewardVideoAdListener::OnRewardVideoCached(
    std::shared_ptr<Standins::Mediation::RewardVideoAd> /*ad*/) {
    example->isRewardAdReady = true;
    Engine::Log::Info(
        Tagged("OnRewardVideoCached RewardVideoAd ad on main thread: " + ThreadFlag()));
    example->OnRewardLoad();
}
