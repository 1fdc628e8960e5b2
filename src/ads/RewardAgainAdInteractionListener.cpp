/*
 * Logs the events of play-again views without touching the adapter's state, so the reward flag and
 * the completion of the first view stay as they were. The lines do not depend on isDebug, unlike
 * most of those for the first view. ThreadFlag is evaluated inside each handler that prints it, so
 * it tells which thread delivered the event.
 */
#include "src/ads/RewardAgainAdInteractionListener.h"

#include "engine/log/Log.h"

namespace {

std::string Tagged(const std::string& text) {
    return std::string(GroMoreAds::LOG_TAG) + text;
}
std::string Flag(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void GroMoreAds::RewardAgainAdInteractionListener::OnAdShow() {
    Engine::Log::Info(Tagged("again rewardVideoAd show on main thread: " + ThreadFlag()));
}

void GroMoreAds::RewardAgainAdInteractionListener::OnAdVideoBarClick() {
    Engine::Log::Info(Tagged("again rewardVideoAd bar click on main thread: " + ThreadFlag()));
}

void GroMoreAds::RewardAgainAdInteractionListener::OnAdClose() {
    // This line has neither the "again" mark nor the thread flag, which matters when searching the
    // log.
    Engine::Log::Info(Tagged("OnAdClose"));
}

void GroMoreAds::RewardAgainAdInteractionListener::OnVideoSkip() {
    Engine::Log::Info(Tagged("again rewardVideoAd skip on main thread: " + ThreadFlag()));
}

void GroMoreAds::RewardAgainAdInteractionListener::OnVideoComplete() {
    Engine::Log::Info(Tagged("again rewardVideoAd complete on main thread: " + ThreadFlag()));
}

void GroMoreAds::RewardAgainAdInteractionListener::OnVideoError() {
    Engine::Log::Error(Tagged("again rewardVideoAd error on main thread: " + ThreadFlag()));
}

// extraInfo may be null and then prints as empty text.
void GroMoreAds::RewardAgainAdInteractionListener::OnRewardArrived(
    bool isRewardValid, int rewardType, const Standins::Mediation::RewardExtraInfo* extraInfo) {
    Engine::Log::Info(Tagged("again OnRewardArrived verify:" + Flag(isRewardValid) +
                             " rewardType:" + std::to_string(rewardType) +
                             " extraInfo:" + (extraInfo ? extraInfo->ToString() : "") +
                             " on main thread: " + ThreadFlag()));
}
