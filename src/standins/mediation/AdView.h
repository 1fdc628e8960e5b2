#pragma once
// The SDK's full-screen ad view: engine UI on a root canvas above everything else (a dark
// backdrop, the video area with the network's name and a moving progress bar, a countdown, a
// download bar, a skip button once skipping is allowed, a close button after the end, and the
// play-again offer with accept and decline buttons).
//
// The view plays the ad's video on real time and reports to the ad's listeners:
//   shown; at the end of the video the reward event, then completed; then the end card
//   (close button, perhaps a play-again offer, asked of the ad's play-again controller).
//   Skip: skipped, then (skipThenClose) closed, and the view is gone.
//   Video error (errorRate): video error, then the end card without a reward.
//   Accepting an offer plays one more video, reported to the play-again listener (shown,
//   reward, completed, or skipped / video error); then the end card again.
//   Close: the play-again listener's closed when a play-again view was shown, then closed.
// Each button press (a person's or a scripted viewer's Engine::Button::Click) takes effect at
// once; events reach the listeners as their delivery mode says (MediationListeners.h).
// As the SDK's own activity on the phone, the view pauses the player while it is on the screen
// (Engine::ActivityInFront: the pause notification, game time still, sound paused); the view
// itself runs on real time.

#include <memory>
#include <optional>
#include <string>

#include "engine/app/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/UiElements.h"

namespace Standins::Mediation {

class RewardVideoAd;

class AdView final : public Engine::Behaviour {
  public:
    enum class Phase { Playing, PlayingAgain, EndCard, Closed };

    // Puts a view for `ad` on the screen; the canvas survives scene loads.
    [[nodiscard]] static Engine::Ref<AdView> Open(std::shared_ptr<RewardVideoAd> ad);

    [[nodiscard]] Phase phase() const noexcept { return phase_; }
    // Real seconds since the current phase began.
    [[nodiscard]] double phaseSeconds() const noexcept { return phaseSeconds_; }
    // The running video's position and length (seconds).
    [[nodiscard]] double videoSeconds() const noexcept { return videoSeconds_; }
    [[nodiscard]] double videoLength() const noexcept { return videoLength_; }
    // Play-again views started so far.
    [[nodiscard]] int playAgainViews() const noexcept { return againViews_; }
    [[nodiscard]] bool offerVisible() const;
    // A play-again question is out and its answer not yet in (dropped after a second).
    [[nodiscard]] bool offerPending() const noexcept { return offerPending_; }
    [[nodiscard]] bool rewardGiven() const noexcept { return rewardGiven_; }
    [[nodiscard]] bool barClicked() const noexcept { return barClicked_; }

    // The view's buttons (always set; shown only when they apply).
    [[nodiscard]] Engine::Ref<Engine::Button> skipButton() const noexcept { return skip_; }
    [[nodiscard]] Engine::Ref<Engine::Button> closeButton() const noexcept { return close_; }
    [[nodiscard]] Engine::Ref<Engine::Button> acceptButton() const noexcept { return accept_; }
    [[nodiscard]] Engine::Ref<Engine::Button> declineButton() const noexcept { return decline_; }
    [[nodiscard]] Engine::Ref<Engine::Button> barButton() const noexcept { return bar_; }
    // True when `button` is on the screen (its object active in the hierarchy).
    [[nodiscard]] static bool IsVisible(const Engine::Ref<Engine::Button>& button);

    // Building only (Open).
    explicit AdView(std::shared_ptr<RewardVideoAd> ad) : ad_(std::move(ad)) {}

  protected:
    void Update() override;
    void OnDestroy() override;

  private:
    void Build();
    void StartVideo(Phase phase);
    void EndVideo();
    void FailVideo();
    void EnterEndCard();
    void AskPlayAgain();
    void ShowOffer(const std::string& rewardName, const std::string& rewardAmount);
    void StartDownload();
    void OnSkip();
    void OnClose();
    void OnAccept();
    void OnDecline();
    void OnBar();
    void Finish();
    void Refresh();
    void SetPhase(Phase phase);
    [[nodiscard]] bool InAgainVideo() const noexcept { return phase_ == Phase::PlayingAgain; }

    std::shared_ptr<RewardVideoAd> ad_;
    std::optional<Engine::ActivityInFront> inFront_{std::in_place};
    Phase phase_ = Phase::Playing;
    double phaseSeconds_ = 0;
    double videoSeconds_ = 0;
    double videoLength_ = 0;
    double errorAt_ = -1;  // position of a simulated video error; negative: none
    int againViews_ = 0;
    int offersMade_ = 0;
    bool offerPending_ = false;
    double offerAskedAt_ = 0;
    bool rewardGiven_ = false;
    bool barClicked_ = false;
    Engine::Ref<Engine::Button> skip_, close_, accept_, decline_, bar_;
    Engine::Ref<Engine::Text> title_, countdown_, offerText_, rewardText_;
    Engine::Ref<Engine::RectTransform> progressFill_;
    Engine::Ref<Engine::GameObject> offer_;
};

}  // namespace Standins::Mediation
