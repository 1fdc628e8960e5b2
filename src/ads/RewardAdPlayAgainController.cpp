/*
 * Logs the SDK's play-again question and answers it through the callback before returning; a count
 * of 2 gives the amount "2个".
 */
#include "src/ads/RewardAdPlayAgainController.h"

#include "engine/log/Log.h"

void GroMoreAds::RewardAdPlayAgainController::GetPlayAgainCondition(int nextPlayAgainCount,
                                                                    AnswerCallback callback) {
    Engine::Log::Info(std::string(LOG_TAG) + "Reward GetPlayAgainCondition");
    MNextPlayAgainCount = nextPlayAgainCount;
    // The count above is kept even when there is nobody to answer.
    if (!callback) return;
    callback({.isAllow = true,
              .rewardName = "金币",
              .rewardAmount = std::to_string(nextPlayAgainCount) + "个"});
}
