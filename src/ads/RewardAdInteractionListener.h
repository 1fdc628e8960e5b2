#pragma once
// The adapter's listener for the events of a shown ad: the eCPM is recorded when it shows, the
// reward event sets the reward flag whatever its valid flag says, a close disposes the ad (and
// clears the ready flag with it) and runs the close handling, a skip invokes the completion
// callback and runs the close handling.

#include "engine/core/Object.h"
#include "src/ads/GroMoreAds.h"
#include "src/standins/mediation/MediationListeners.h"

class GroMoreAds::RewardAdInteractionListener final
    : public Standins::Mediation::IRewardAdInteractionListener {
  public:
    explicit RewardAdInteractionListener(Engine::Ref<GroMoreAds> example)
        : example(std::move(example)) {}

    void OnAdShow() override;
    void OnAdVideoBarClick() override;
    void OnAdClose() override;
    void OnVideoSkip() override;
    void OnVideoComplete() override;
    void OnVideoError() override;
    void OnRewardArrived(bool isRewardValid, int rewardType,
                         const Standins::Mediation::RewardExtraInfo* extraInfo) override;

    Engine::Ref<GroMoreAds> example;
};
