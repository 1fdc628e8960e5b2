/*
 * Keeps the life cycle of one rewarded video: listeners are attached, the ad is shown at most
 * once, then disposed. Showing it opens the ad view and stores it as the SDK's current view.
 * Dispose and OffScreen may come in either order, and the later one drops the listeners.
 */
#include "src/standins/mediation/RewardVideoAd.h"

#include "engine/log/Log.h"
#include "src/standins/mediation/AdView.h"
#include "src/standins/mediation/SimulatedSdk.h"

namespace Standins::Mediation {

// manager_ copies its records from content_, since the parameter has been moved from. This relies
// on content_ being declared before manager_.
RewardVideoAd::RewardVideoAd(Content content)
    : content_(std::move(content)), manager_(content_.records) {}

void RewardVideoAd::SetRewardAdInteractionListener(
    std::shared_ptr<IRewardAdInteractionListener> listener, bool callbackOnMainThread) {
    interaction_ = {std::move(listener), callbackOnMainThread};
}

void RewardVideoAd::SetAgainRewardAdInteractionListener(
    std::shared_ptr<IRewardAdInteractionListener> listener, bool callbackOnMainThread) {
    again_ = {std::move(listener), callbackOnMainThread};
}

void RewardVideoAd::SetDownloadListener(std::shared_ptr<IAppDownloadListener> listener,
                                        bool callbackOnMainThread) {
    download_ = {std::move(listener), callbackOnMainThread};
}

void RewardVideoAd::SetRewardPlayAgainController(
    std::shared_ptr<IRewardAdPlayAgainController> controller, bool callbackOnMainThread) {
    playAgain_ = {std::move(controller), callbackOnMainThread};
}

void RewardVideoAd::ShowRewardVideoAd() {
    if (disposed_ || shown_) {
        Engine::Log::Error(disposed_ ? "mediation sdk: show of a disposed ad"
                                     : "mediation sdk: this ad was shown before");
        return;
    }
    if (SimulatedSdk::Instance().view) {
        Engine::Log::Error("mediation sdk: another ad is on the screen");
        return;
    }
    // The flags are set before the view opens, so anything asking during Open sees a shown ad.
    // shared_from_this needs the ad to be owned by a shared_ptr and throws otherwise.
    shown_ = true;
    onScreen_ = true;
    manager_.MarkShown();
    SimulatedSdk::Instance().view = AdView::Open(shared_from_this());
}

void RewardVideoAd::Dispose() {
    disposed_ = true;
    manager_.MarkDisposed();
    ReleaseListenersWhenDone();
}

void RewardVideoAd::OffScreen() {
    onScreen_ = false;
    ReleaseListenersWhenDone();
}

void RewardVideoAd::ReleaseListenersWhenDone() {
    // A disposed ad still on the screen keeps its listeners for the view's remaining events.
    if (!disposed_ || onScreen_) return;
    interaction_ = {};
    again_ = {};
    download_ = {};
    playAgain_ = {};
}

}  // namespace Standins::Mediation
