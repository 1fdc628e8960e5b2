/*
 * Plays a rewarded video on a full-screen canvas, driven by a phase that moves between video and
 * end card until the view closes. Open builds the widgets and starts the first video; Update then
 * advances the clocks and ends, fails or makes the video skippable, while button handlers make the
 * remaining moves. The phase also decides which listener hears an event, so an event's listener
 * must be chosen before the phase changes. Listener calls go through the SDK's delivery, and
 * play-again answers are posted back to the main loop before they touch the view.
 */
#include "src/standins/mediation/AdView.h"

#include <cmath>

#include "engine/app/MainThreadDispatcher.h"
#include "engine/core/Player.h"
#include "engine/time/Time.h"
#include "src/standins/mediation/AdViewer.h"
#include "src/standins/mediation/RewardVideoAd.h"
#include "src/standins/mediation/SimulatedSdk.h"

namespace Standins::Mediation {
namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Ref;
using Engine::Vector2;

constexpr int kSortingOrder = 32000;
// In seconds of real time, compared with the moment the question was asked.
constexpr double kOfferAnswerTimeout = 1.0;

// Places a child by anchors, given as fractions of the parent, plus offsets from them. Anchors {0,
// 0} and {1, 1} with zero offsets cover the whole parent.
Ref<GameObject> Rect(const Ref<GameObject>& parent, const char* name, Vector2 anchorMin,
                     Vector2 anchorMax, Vector2 offsetMin, Vector2 offsetMax) {
    auto obj = GameObject::Create(name, parent);
    auto rt = obj->AddComponent<Engine::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->offsetMin = offsetMin;
    rt->offsetMax = offsetMax;
    return obj;
}

Ref<GameObject> Centered(const Ref<GameObject>& parent, const char* name, Vector2 anchor,
                         Vector2 pos, Vector2 size) {
    auto obj = GameObject::Create(name, parent);
    obj->AddComponent<Engine::RectTransform>()->SetCentered(anchor, pos, size);
    return obj;
}

void Fill(const Ref<GameObject>& obj, Color color, float radius) {
    auto image = obj->AddComponent<Engine::Image>();
    image->color = color;
    image->cornerRadius = radius;
}

Ref<Engine::Text> Label(const Ref<GameObject>& parent, const std::string& text, int size,
                        Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter) {
    auto obj = Rect(parent, "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto label = obj->AddComponent<Engine::Text>();
    label->SetText(text);
    label->fontSize = size;
    label->alignment = alignment;
    return label;
}

// The button starts hidden, so a caller must Show it when it applies. Its corner radius is half
// the height, which rounds the ends fully: 48 for a height of 96.
template <class F>
Ref<Engine::Button> MakeButton(const Ref<GameObject>& parent, const char* name, Vector2 anchor,
                               Vector2 pos, Vector2 size, Color color, const std::string& text,
                               F onClick) {
    auto obj = Centered(parent, name, anchor, pos, size);
    Fill(obj, color, size.y / 2);
    auto button = obj->AddComponent<Engine::Button>();
    button->onClick.AddListener(std::move(onClick));
    Label(obj, text, 44);
    obj->SetActive(false);
    return button;
}

// Delivers `event` to the listener of `attached`, as its delivery mode says.
template <class L, class F>
void Emit(const RewardVideoAd::Attached<L>& attached, F event) {
    // An event without an attached listener is dropped.
    if (!attached.listener) return;
    // The lambda holds its own share of the listener and a copy of the event, so a delivery still
    // pending when the view goes away stays valid.
    SimulatedSdk::Deliver(attached.onMainThread,
                          [listener = attached.listener, event] { event(*listener); });
}

// Compares the button's own flag, not its visibility in the hierarchy, so a button inside a hidden
// parent is handled correctly. Calls that change nothing are skipped, which lets Update call this
// on every frame.
void Show(const Ref<Engine::Button>& button, bool visible) {
    if (button && button->gameObject()->activeSelf() != visible)
        button->gameObject()->SetActive(visible);
}

}  // namespace

Ref<AdView> AdView::Open(std::shared_ptr<RewardVideoAd> ad) {
    auto root = GameObject::Create("MediationAdView");
    root->DontDestroyOnLoad();
    root->AddComponent<Engine::Canvas>()->sortingOrder = kSortingOrder;
    auto view = root->AddComponent<AdView>(std::move(ad));
    // Build must come first: StartVideo shows and hides the buttons and writes to the labels made
    // there.
    view->Build();
    view->StartVideo(Phase::Playing);
    return view;
}

bool AdView::IsVisible(const Ref<Engine::Button>& button) {
    // Checks the parents too: the accept and decline buttons stay active themselves but are not
    // visible while the offer panel is hidden.
    return button && button->gameObject()->activeInHierarchy();
}

bool AdView::offerVisible() const {
    return offer_ && offer_->activeInHierarchy();
}

void AdView::Build() {
    auto root = gameObject();
    auto backdrop = Rect(root, "Backdrop", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Fill(backdrop, {0.02f, 0.02f, 0.05f, 0.94f}, 0);
    // The view takes every touch, as the SDK's own activity does: none reaches the game.
    backdrop->AddComponent<Engine::Button>();
    auto video = Rect(root, "Video", {0.05f, 0.32f}, {0.95f, 0.74f}, {0, 0}, {0, 0});
    Fill(video, {0.13f, 0.16f, 0.24f, 1}, 28);
    title_ = Label(video, "", 60);
    auto bar = Rect(video, "Progress", {0.05f, 0.06f}, {0.95f, 0.06f}, {0, 0}, {0, 22});
    Fill(bar, {0.3f, 0.3f, 0.35f, 1}, 11);
    // Starts with zero width; Refresh widens it by moving the right anchor from 0 towards 1.
    auto fill = Rect(bar, "Fill", {0, 0}, {0, 1}, {0, 0}, {0, 0});
    Fill(fill, {0.98f, 0.62f, 0.12f, 1}, 11);
    progressFill_ = fill->GetComponent<Engine::RectTransform>();
    countdown_ = Label(Centered(root, "Countdown", {0.5f, 1}, {0, -100}, {360, 100}), "", 48);
    rewardText_ = Label(Centered(root, "Reward", {0.5f, 0.28f}, {0, 0}, {800, 90}), "", 48);
    skip_ = MakeButton(root, "SkipButton", {0, 1}, {170, -100}, {260, 96}, {0.25f, 0.25f, 0.3f, 1},
                       "跳过", [this] { OnSkip(); });
    close_ = MakeButton(root, "CloseButton", {1, 1}, {-170, -100}, {260, 96},
                        {0.25f, 0.25f, 0.3f, 1}, "关闭", [this] { OnClose(); });
    const std::string& app = ad_->content().appName;
    bar_ =
        MakeButton(root, "DownloadBar", {0.5f, 0}, {0, 260}, {860, 140}, {0.16f, 0.55f, 0.95f, 1},
                   app.empty() ? "了解详情" : "立即下载 " + app, [this] { OnBar(); });
    offer_ = Centered(root, "PlayAgainOffer", {0.5f, 0.5f}, {0, -40}, {920, 420});
    Fill(offer_, {0.96f, 0.96f, 0.98f, 1}, 36);
    offerText_ = Label(Rect(offer_, "Message", {0, 0.5f}, {1, 1}, {30, 0}, {-30, 0}), "", 50);
    offerText_->color = {0.1f, 0.1f, 0.12f, 1};
    accept_ = MakeButton(offer_, "AcceptButton", {0.27f, 0.28f}, {0, 0}, {380, 120},
                         {0.98f, 0.45f, 0.1f, 1}, "再看一个", [this] { OnAccept(); });
    decline_ = MakeButton(offer_, "DeclineButton", {0.73f, 0.28f}, {0, 0}, {380, 120},
                          {0.55f, 0.55f, 0.6f, 1}, "不了", [this] { OnDecline(); });
    // These two are switched on once and from then on appear and vanish with the offer panel
    // around them.
    Show(accept_, true);
    Show(decline_, true);
    offer_->SetActive(false);
}

void AdView::SetPhase(Phase phase) {
    phase_ = phase;
    phaseSeconds_ = 0;
}

void AdView::StartVideo(Phase phase) {
    SimRandom& rng = SimulatedSdk::Instance().random();
    const SimulationConfig& sim = SimulatedSdk::Instance().simulation;
    SetPhase(phase);
    videoSeconds_ = 0;
    // The first video's length belongs to the ad; a play-again video draws a new one.
    videoLength_ = phase == Phase::Playing
                       ? ad_->content().lengthSeconds
                       : rng.Range(sim.video.lengthSeconds.min, sim.video.lengthSeconds.max);
    // The error falls between 20% and 90% of the video, so before its end: a draw of 0.5 on a
    // 30-second video fails it at 15 seconds. The value -1 switches the check in Update off.
    errorAt_ = rng.Chance(sim.video.errorRate) ? rng.Range(0.2, 0.9) * videoLength_ : -1;
    Show(skip_, false);
    Show(close_, false);
    Show(bar_, true);
    if (phase == Phase::PlayingAgain) ++againViews_;
    Emit(phase == Phase::Playing ? ad_->interaction() : ad_->again(),
         [](IRewardAdInteractionListener& l) { l.OnAdShow(); });
    Refresh();
}

void AdView::Update() {
    // Unscaled time, because game time stands still while the ad is in front.
    const double dt = Engine::Time::unscaledDeltaTime();
    phaseSeconds_ += dt;
    // This clears the flag alone; an answer that comes later can still open the offer while the
    // end card is up.
    if (offerPending_ && Engine::Time::realtimeAsDouble() - offerAskedAt_ > kOfferAnswerTimeout)
        offerPending_ = false;
    if (phase_ == Phase::Playing || phase_ == Phase::PlayingAgain) {
        videoSeconds_ += dt;
        const auto& video = SimulatedSdk::Instance().simulation.video;
        // The error is tested before the end, so one long frame that passes both points counts as
        // a failure. Either outcome leaves the playing phase, which keeps it from being reported
        // again on the next frame.
        if (errorAt_ >= 0 && videoSeconds_ >= errorAt_) {
            FailVideo();
        } else if (videoSeconds_ >= videoLength_) {
            EndVideo();
        } else if (video.skippable && videoSeconds_ >= video.skipAfterSeconds) {
            Show(skip_, true);
        }
    }
    Refresh();
    auto viewer = SimulatedSdk::Instance().viewer;
    if (phase_ != Phase::Closed && viewer) viewer->Watch(*this);
}

void AdView::EndVideo() {
    SimRandom& rng = SimulatedSdk::Instance().random();
    const auto& reward = SimulatedSdk::Instance().simulation.reward;
    const bool valid = rng.Chance(reward.validRate);
    RewardExtraInfo extra{
        reward.name, reward.amount, 1.0f, 0, "", ad_->content().records.winner.ecpm};
    // Chosen before EnterEndCard, after which InAgainVideo is false and the events would go to the
    // wrong listener.
    const auto& listener = InAgainVideo() ? ad_->again() : ad_->interaction();
    // The pointer refers to the lambda's own copy of `extra` and is valid just for the duration of
    // the call; a listener that needs the data later must copy it.
    Emit(listener, [valid, type = reward.type, extra](IRewardAdInteractionListener& l) {
        l.OnRewardArrived(valid, type, &extra);
    });
    Emit(listener, [](IRewardAdInteractionListener& l) { l.OnVideoComplete(); });
    if (!InAgainVideo()) rewardGiven_ = true;
    EnterEndCard();
}

void AdView::FailVideo() {
    Emit(InAgainVideo() ? ad_->again() : ad_->interaction(),
         [](IRewardAdInteractionListener& l) { l.OnVideoError(); });
    // A reward already given for the first video stays marked when a play-again video fails.
    EnterEndCard();
}

void AdView::EnterEndCard() {
    // Set before the question goes out, because an answer is ignored unless the view is in the end
    // card.
    SetPhase(Phase::EndCard);
    Show(skip_, false);
    Show(close_, true);
    AskPlayAgain();
    Refresh();
}

void AdView::AskPlayAgain() {
    SimRandom& rng = SimulatedSdk::Instance().random();
    const auto& rule = SimulatedSdk::Instance().simulation.playAgain;
    const auto& controller = ad_->playAgain();
    // The chance is drawn last, and just when a controller is attached and questions remain. The
    // limit counts questions asked, not offers accepted: with a maximum of 2, the third end card
    // asks nothing.
    if (!controller.listener || offersMade_ >= rule.maxCount || !rng.Chance(rule.rate)) return;
    const int next = ++offersMade_;
    offerPending_ = true;
    offerAskedAt_ = Engine::Time::realtimeAsDouble();
    Ref<AdView> self = Engine::RefTo(this);
    SimulatedSdk::Deliver(controller.onMainThread, [c = controller.listener, next, self] {
        c->GetPlayAgainCondition(next, [self](const PlayAgainAnswer& answer) {
            // The answer may come from any thread; the view changes on the main loop.
            Engine::MainThreadDispatcher::Post([self, answer] {
                // By the time the answer runs on the main loop, the view may be gone or in another
                // phase, so both are checked here.
                if (!self || self->phase() != Phase::EndCard) return;
                self->offerPending_ = false;
                if (answer.isAllow) self->ShowOffer(answer.rewardName, answer.rewardAmount);
            });
        });
    });
}

void AdView::ShowOffer(const std::string& rewardName, const std::string& rewardAmount) {
    // Amount and name are joined without a space: "10" and "金币" end the message with "10金币".
    offerText_->SetText("再看一个视频，可获得" + rewardAmount + rewardName);
    offer_->SetActive(true);
}

void AdView::OnSkip() {
    // The handler repeats the visibility and phase checks, so a click on a hidden button or in the
    // wrong phase does nothing.
    if (!IsVisible(skip_) || (phase_ != Phase::Playing && phase_ != Phase::PlayingAgain)) return;
    // Skipping a play-again video returns to the end card; skipping the first video closes the
    // whole view without a reward.
    if (InAgainVideo()) {
        Emit(ad_->again(), [](IRewardAdInteractionListener& l) { l.OnVideoSkip(); });
        EnterEndCard();
        return;
    }
    Emit(ad_->interaction(), [](IRewardAdInteractionListener& l) { l.OnVideoSkip(); });
    if (SimulatedSdk::Instance().simulation.skipThenClose)
        Emit(ad_->interaction(), [](IRewardAdInteractionListener& l) { l.OnAdClose(); });
    Finish();
}

void AdView::OnClose() {
    if (!IsVisible(close_) || phase_ != Phase::EndCard) return;
    // The count, not the phase, tells whether a play-again video was shown, since the phase is
    // back at the end card by now.
    if (againViews_ > 0) Emit(ad_->again(), [](IRewardAdInteractionListener& l) { l.OnAdClose(); });
    Emit(ad_->interaction(), [](IRewardAdInteractionListener& l) { l.OnAdClose(); });
    Finish();
}

void AdView::OnAccept() {
    if (!offerVisible() || phase_ != Phase::EndCard) return;
    // StartVideo does not touch the offer panel, so it has to be hidden here or it would cover the
    // new video.
    offer_->SetActive(false);
    StartVideo(Phase::PlayingAgain);
}

void AdView::OnDecline() {
    // The end card stays open with its close button, and no listener is told of the refusal.
    if (offerVisible()) offer_->SetActive(false);
}

void AdView::OnBar() {
    if (phase_ == Phase::Closed) return;
    // On an end card this is the first listener, even after a play-again video.
    Emit(InAgainVideo() ? ad_->again() : ad_->interaction(),
         [](IRewardAdInteractionListener& l) { l.OnAdVideoBarClick(); });
    // Each click is reported, but the download starts at most once per view, and just for an ad
    // with an app name.
    if (!barClicked_ && !ad_->content().appName.empty()) StartDownload();
    barClicked_ = true;
}

void AdView::StartDownload() {
    auto& sdk = SimulatedSdk::Instance();
    // A copy, and the callbacks below capture it instead of the view, so the download keeps
    // reporting after the view has closed.
    const auto download = ad_->download();
    if (!download.listener) return;
    const std::string app = ad_->content().appName;
    const std::string file = app + ".apk";
    // Whole mebibytes: a draw of 8 gives 8,388,608 bytes. The 64-bit first factor keeps the
    // product in the type the listener takes.
    const std::int64_t total = std::int64_t{1024} * 1024 * sdk.random().Int(8, 60);
    const double seconds = sdk.simulation.download.seconds;
    Emit(download,
         [total, file, app](IAppDownloadListener& l) { l.OnDownloadActive(total, 0, file, app); });
    // With a duration of 4 seconds, the listener hears of 0 bytes at once, half the total at 2
    // seconds, the finish at 4 and the installation at 5.
    sdk.After(seconds / 2, [download, total, file, app] {
        Emit(download, [total, file, app](IAppDownloadListener& l) {
            l.OnDownloadActive(total, total / 2, file, app);
        });
    });
    sdk.After(seconds, [download, total, file, app] {
        Emit(download, [total, file, app](IAppDownloadListener& l) {
            l.OnDownloadFinished(total, file, app);
        });
    });
    sdk.After(seconds + 1, [download, file, app] {
        Emit(download, [file, app](IAppDownloadListener& l) { l.OnInstalled(file, app); });
    });
}

void AdView::Finish() {
    SetPhase(Phase::Closed);
    auto& sdk = SimulatedSdk::Instance();
    // Cleared just if it still points to this view, so that another view opened in the meantime is
    // kept.
    if (sdk.view.get() == this) sdk.view = {};
    Engine::Destroy(Engine::Ref<Engine::Object>(gameObject()));
}

void AdView::OnDestroy() {
    // Releases the hold on the player here rather than whenever the component's memory is freed.
    // OnDestroy repeats the cleanup of `sdk.view` because the object can also be destroyed without
    // Finish.
    inFront_.reset();
    auto& sdk = SimulatedSdk::Instance();
    if (sdk.view.get() == this) sdk.view = {};
    ad_->OffScreen();
}

void AdView::Refresh() {
    const auto& winner = ad_->content().records.winner;
    title_->SetText(winner.sdkName + (InAgainVideo() ? " · 再看一个" : "") + "\n激励视频");
    const bool playing = phase_ == Phase::Playing || phase_ == Phase::PlayingAgain;
    // Outside a video the bar is full, and a length of zero also counts as full, which avoids
    // dividing by zero. At 12 of 30 seconds the value is 0.4.
    const double progress = !playing || videoLength_ <= 0 ? 1 : videoSeconds_ / videoLength_;
    progressFill_->anchorMax.x = static_cast<float>(progress < 1 ? progress : 1);
    // Rounded up, so the countdown shows 18 with 17.7 seconds left and reaches 1 during the last
    // second; at zero or on the end card the text is blank.
    const double left = std::ceil(videoLength_ - videoSeconds_);
    countdown_->SetText(playing && left > 0 ? std::to_string(static_cast<int>(left)) + " 秒" : "");
    rewardText_->SetText(rewardGiven_ ? "已获得奖励" : "");
}

}  // namespace Standins::Mediation
