#pragma once
// A loaded rewarded video. Attach the listeners, then show it once; dispose it when done.
//
// Show puts the SDK's full-screen ad view on the screen (AdView) and delivers the events of the
// view to the attached listeners: shown, then at the end of the video the reward event and
// completed, or skipped, or a video error; play-again views report to the play-again listener;
// the close of the view reports closed. Showing a disposed ad, an ad shown before, or while
// another ad is on the screen writes an error line and does nothing. Disposing an ad that is on
// the screen leaves the view running (its events still arrive) and clears its records. The ad
// lets go of its listeners once it is both disposed and off the screen (listeners usually refer
// back to whoever holds the ad).
// Main thread only.

#include <memory>
#include <string>

#include "src/standins/mediation/MediationListeners.h"
#include "src/standins/mediation/MediationManager.h"

namespace Standins::Mediation {

class RewardVideoAd : public std::enable_shared_from_this<RewardVideoAd> {
  public:
    // The SDK's side: an ad filled by `records.winner`'s network; `appAd` names the advertised
    // app when the ad offers an app download (empty otherwise); `lengthSeconds` is the video's
    // length.
    struct Content {
        MediationManager::Records records;
        std::string appName;
        float lengthSeconds = 15;
    };
    explicit RewardVideoAd(Content content);
    RewardVideoAd(const RewardVideoAd&) = delete;
    RewardVideoAd& operator=(const RewardVideoAd&) = delete;

    void SetRewardAdInteractionListener(std::shared_ptr<IRewardAdInteractionListener> listener,
                                        bool callbackOnMainThread);
    void SetAgainRewardAdInteractionListener(std::shared_ptr<IRewardAdInteractionListener> listener,
                                             bool callbackOnMainThread);
    void SetDownloadListener(std::shared_ptr<IAppDownloadListener> listener,
                             bool callbackOnMainThread);
    void SetRewardPlayAgainController(std::shared_ptr<IRewardAdPlayAgainController> controller,
                                      bool callbackOnMainThread);
    // Plays the ad full-screen.
    void ShowRewardVideoAd();
    // Releases the ad.
    void Dispose();
    [[nodiscard]] const MediationManager& GetMediationManager() const noexcept { return manager_; }

    // ---- the SDK's side ----
    template <class L>
    struct Attached {
        std::shared_ptr<L> listener;
        bool onMainThread = true;
    };
    [[nodiscard]] const Attached<IRewardAdInteractionListener>& interaction() const noexcept {
        return interaction_;
    }
    [[nodiscard]] const Attached<IRewardAdInteractionListener>& again() const noexcept {
        return again_;
    }
    [[nodiscard]] const Attached<IAppDownloadListener>& download() const noexcept {
        return download_;
    }
    [[nodiscard]] const Attached<IRewardAdPlayAgainController>& playAgain() const noexcept {
        return playAgain_;
    }
    [[nodiscard]] const Content& content() const noexcept { return content_; }
    [[nodiscard]] bool disposed() const noexcept { return disposed_; }
    [[nodiscard]] bool shown() const noexcept { return shown_; }
    // The ad's view has left the screen.
    void OffScreen();

  private:
    Content content_;
    MediationManager manager_;
    Attached<IRewardAdInteractionListener> interaction_;
    Attached<IRewardAdInteractionListener> again_;
    Attached<IAppDownloadListener> download_;
    Attached<IRewardAdPlayAgainController> playAgain_;
    void ReleaseListenersWhenDone();

    bool shown_ = false;
    bool onScreen_ = false;
    bool disposed_ = false;
};

}  // namespace Standins::Mediation
