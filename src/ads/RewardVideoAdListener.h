#pragma once
// The adapter's listener for one load request: the error line, or the loaded ad kept and
// reported (OnRewardLoad); cached events mark the adapter ready and report again.

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "src/ads/GroMoreAds.h"
#include "src/standins/mediation/MediationListeners.h"

class GroMoreAds::RewardVideoAdListener final : public Standins::Mediation::IRewardVideoAdListener {
  public:
    // Writes the info line "RewardVideoAdListener".
    explicit RewardVideoAdListener(Engine::Ref<GroMoreAds> example);

    void OnError(int code, const std::string& message) override;
    void OnRewardVideoAdLoad(std::shared_ptr<Standins::Mediation::RewardVideoAd> ad) override;
    void OnExpressRewardVideoAdLoad(
        std::shared_ptr<Standins::Mediation::RewardVideoAd> ad) override;
    void OnRewardVideoCached() override;
    void OnRewardVideoCached(std::shared_ptr<Standins::Mediation::RewardVideoAd> ad) override;

    Engine::Ref<GroMoreAds> example;
};
