#pragma once
// The two screens of the game scene (home and game), the fade between them, and the texts of
// the game: score, combo gain and multiplier, goal, time left, best score and short messages.
// Every text that changes (except the best score and the multiplier) pulses: the trigger
// "pulse" on the animator of the text's object (for the score: of its parent object).
// All operations are static and work on the registered instance.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/task/StepTask.h"
#include "engine/time/Time.h"
#include "engine/ui/UiElements.h"
#include "src/utilities/SingletonBehaviour.h"

class UIController : public Utilities::SingletonBehaviour<UIController> {
  public:
    // The home screen and the game screen (screen groups).
    Engine::Ref<Engine::CanvasGroup> mainScreen;
    Engine::Ref<Engine::CanvasGroup> gameScreen;
    Engine::Ref<Engine::Text> scoreText;
    Engine::Ref<Engine::Text> comboScoreText;
    Engine::Ref<Engine::Text> comboMultiplierText;
    Engine::Ref<Engine::Text> goalScoreText;
    Engine::Ref<Engine::Text> timeLeftText;
    Engine::Ref<Engine::Text> highscoreText;
    Engine::Ref<Engine::Text> msgText;
    // The screen shown now; none until the first screen change.
    Engine::Ref<Engine::CanvasGroup> currentScreen;
    // Game time of the last time warning; 0 while more than 30 s are left.
    float timePulse = 0;

    // Shows the best score, then fades to the home screen; the decorative gem starts after.
    static void ShowMainScreen();
    // Shows score, goal and time, then fades to the game screen; the decorative gem stops first.
    static void ShowGameScreen();
    // The screen change: `executeBefore`, hide `screen`, fade the current screen out (if any),
    // fade `screen` in (2 x the frame step per frame each way), `executeAfter`.
    Engine::StepTask IEChangeScreen(Engine::Ref<Engine::CanvasGroup> screen,
                                    std::function<void()> executeBefore,
                                    std::function<void()> executeAfter);

    // "{0}" with the score; pulses the score's parent.
    static void UpdateScore(std::int32_t score);
    // "+{0}" with comboScore / max(multiplier, 1) (integer division) and " x{0}" with the
    // multiplier when above 1, else the empty text. A comboScore of 0 or less is no gain: both
    // texts are emptied, without a pulse.
    static void UpdateComboScore(std::int32_t comboScore, std::int32_t multiplier);
    // "High Score: {0}"; no pulse.
    static void UpdateHighScore(std::int32_t score);
    // "/{0}" with the goal.
    static void UpdateGoalScore(std::int32_t goalScore);
    // "mm:ss" of the time rounded to whole milliseconds; in the last 30 s a pulse and a click at
    // most once per second of game time.
    static void UpdateTimeLeft(float timeLeft) {
        // Every frame of a game comes here: the display and the warning change only now and
        // then, so both are written out of line.
        if (!UpdateQuietTimeLeft(timeLeft)) instance()->UpdateTimeLeftFully(timeLeft);
    }
    // UpdateTimeLeft when it writes no text and gives no warning: then its whole work (the
    // reset of the last warning's time above the last seconds) is done here and the answer is
    // true; otherwise the answer is false, and that reset may have been done. False as well while
    // no controller is registered.
    [[nodiscard]] static bool UpdateQuietTimeLeft(float timeLeft) noexcept {
        UIController* self = instance().get();
        if (!self) return false;
        if (timeLeft > kWarningSeconds)
            self->timePulse = 0;
        else if (Engine::Time::time() - self->timePulse > 1)  // at most once a second of game time
            return false;
        return self->ShowsTimeLeft(timeLeft);
    }
    // The message (empty for none), pulsed.
    static void ShowMsg(const std::optional<std::string>& msg);

    // The time display's text for `timeLeft` seconds ("02:00" for 120, "01:00" for 59.9996).
    [[nodiscard]] static std::string FormatTimeLeft(float timeLeft);

  private:
    // Starts a screen change in place of the one still running, if any: two changes at once
    // would fade the same screen in and out against each other for ever. The replaced change
    // stops where it is (its closing action does not run); the new one goes on from there.
    void ChangeScreen(Engine::Ref<Engine::CanvasGroup> screen, std::function<void()> executeBefore,
                      std::function<void()> executeAfter);

    // The last seconds of a game in which the time display warns.
    static constexpr float kWarningSeconds = 30;

    // Whole milliseconds of a time left, rounded as FormatTimeLeft rounds them.
    [[nodiscard]] static std::int64_t TimeLeftMillis(float timeLeft) noexcept;
    // Triggers "pulse" on the animator of `obj`; fails when it has none.
    void Pulse(const Engine::Ref<Engine::GameObject>& obj);
    // The display shows `timeLeft` as it is: within the shown second's range the whole seconds
    // are those shown (see ShowTimeLeft), on the same text object.
    [[nodiscard]] bool ShowsTimeLeft(float timeLeft) const noexcept {
        const double millis = static_cast<double>(timeLeft) * 1000.0;
        return millis >= shownFromMillis_ && millis < shownToMillis_ &&
               timeLeftText.get() == timeLeftShownOn_.get();
    }
    // UpdateTimeLeft's steps when it may write or warn: the warning of the last seconds or its
    // reset, and the display.
    [[gnu::noinline]] void UpdateTimeLeftFully(float timeLeft);
    // The last seconds' pulse and click (UpdateTimeLeft calls it at most once per second of game
    // time).
    void WarnTimeRunningOut();
    // The time display for `timeLeft` when its whole seconds or its text object may differ from
    // those shown.
    void UpdateTimeLeftText(float timeLeft);
    // Writes the time display for `timeLeft`, whose whole seconds are `shownSeconds`.
    void ShowTimeLeft(float timeLeft, std::int64_t shownSeconds);

    Engine::TaskHandle changeScreen_;
    // The time display as last written (its whole seconds, on which text object): the text
    // changes once a second, so the frames in between leave it as it is. Only this controller
    // writes the time display.
    std::int64_t timeLeftShownSeconds_ = -1;
    Engine::Ref<Engine::Text> timeLeftShownOn_;
    // The time left times 1000 (exact in double) for which TimeLeftMillis gives the shown whole
    // seconds, [from, to): empty until a time was shown and for negative seconds.
    double shownFromMillis_ = 0;
    double shownToMillis_ = 0;
    // The objects pulsed so far with their animators: a text pulses at every score change.
    std::vector<std::pair<Engine::Ref<Engine::GameObject>, Engine::Ref<Engine::Animator>>> pulsed_;
};
