/*
 * Declares a listener with the same interface as the first view's, so the SDK can deliver
 * play-again events separately from those that end a view.
 */
#pragma once
// The adapter's listener for play-again views: log lines only (no flag, no callback, no
// report).

#include "engine/core/Object.h"
#include "src/ads/GroMoreAds.h"
#include "src/standins/mediation/MediationListeners.h"

class GroMoreAds::RewardAgainAdInteractionListener final
    : public Standins::Mediation::IRewardAdInteractionListener {
  public:
    explicit RewardAgainAdInteractionListener(Engine::Ref<GroMoreAds> example)
        : example(std::move(example)) {}

    void OnAdShow() override;
    void OnAdVideoBarClick() override;
    void OnAdClose() override;
    void OnVideoSkip() override;
    void OnVideoComplete() override;
    void OnVideoError() override;
    void OnRewardArrived(bool isRewardValid, int rewardType,
                         const Standins::Mediation::RewardExtraInfo* extraInfo) override;

    // Set by the constructor but read by none of the handlers, which need only GroMoreAds' static
    // members.
    Engine::Ref<GroMoreAds> example;
};
