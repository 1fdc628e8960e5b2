#pragma once
// Answers the SDK's play-again question: every offer is accepted, for the reward "金币" and
// the amount nextPlayAgainCount + "个"; MNextPlayAgainCount keeps the count asked about.

#include "src/ads/GroMoreAds.h"
#include "src/standins/mediation/MediationListeners.h"

class GroMoreAds::RewardAdPlayAgainController final
    : public Standins::Mediation::IRewardAdPlayAgainController {
  public:
    void GetPlayAgainCondition(int nextPlayAgainCount, AnswerCallback callback) override;
};
