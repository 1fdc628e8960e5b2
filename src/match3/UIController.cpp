#include "src/match3/UIController.h"

#include "engine/anim/Animator.h"
#include "engine/time/Time.h"
#include "src/match3/GameController.h"
#include "src/match3/GameData.h"
#include "src/match3/SoundController.h"

namespace {

// Each fade changes the alpha by this much per second of game time.
constexpr float kFadeRate = 2;

// `label` followed by `n` in decimal: the text FormatText gives for "label{0}" and an integer,
// without parsing a format for every score change.
std::string Labelled(std::string_view label, std::int32_t n) {
    std::string text(label);
    text += std::to_string(n);
    return text;
}

// A minute or second figure (below 60 either way) as FormatText's "{0:D2}" writes it: at least
// two digits, a sign before them.
void AppendTwoDigits(std::string& out, std::int64_t v) {
    if (v < 0) out += '-';
    const std::int64_t magnitude = v < 0 ? -v : v;
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
}

}  // namespace

void UIController::ShowMainScreen() {
    UpdateHighScore(GameController::highscore());
    const auto& self = instance();
    self->ChangeScreen(self->mainScreen, {}, [] { GameController::ShowGemMenu(true); });
}

void UIController::ShowGameScreen() {
    UpdateScore(GameController::score());
    UpdateGoalScore(GameController::currentGoalScore());
    UpdateTimeLeft(GameController::timeLeft());
    const auto& self = instance();
    self->ChangeScreen(self->gameScreen, [] { GameController::ShowGemMenu(false); }, {});
}

void UIController::ChangeScreen(Engine::Ref<Engine::CanvasGroup> screen,
                                std::function<void()> executeBefore,
                                std::function<void()> executeAfter) {
    StopTask(changeScreen_);
    changeScreen_ = StartTask(
        IEChangeScreen(std::move(screen), std::move(executeBefore), std::move(executeAfter)));
}

Engine::StepTask UIController::IEChangeScreen(Engine::Ref<Engine::CanvasGroup> screen,
                                              std::function<void()> executeBefore,
                                              std::function<void()> executeAfter) {
    if (executeBefore) executeBefore();
    screen->SetAlpha(0);
    screen->gameObject()->SetActive(false);
    if (!currentScreen) {
        currentScreen = screen;
        currentScreen->gameObject()->SetActive(true);
    } else {
        while (currentScreen->alpha() > 0) {
            currentScreen->SetAlpha(currentScreen->alpha() - kFadeRate * Engine::Time::deltaTime());
            co_await Engine::NextFrame();
        }
        currentScreen->gameObject()->SetActive(false);
        currentScreen = screen;
        currentScreen->gameObject()->SetActive(true);
    }
    while (currentScreen->alpha() < 1) {
        currentScreen->SetAlpha(currentScreen->alpha() + kFadeRate * Engine::Time::deltaTime());
        co_await Engine::NextFrame();
    }
    if (executeAfter) executeAfter();
}

void UIController::UpdateScore(std::int32_t score) {
    auto& text = instance()->scoreText;
    text->SetText(std::to_string(score));
    instance()->Pulse(text->gameObject()->parent());
}

void UIController::UpdateComboScore(std::int32_t comboScore, std::int32_t multiplier) {
    const auto& self = instance();
    if (comboScore <= 0) {
        // No gain to show (a new game's reset of the score): the last gain goes, quietly.
        self->comboScoreText->SetText("");
        self->comboMultiplierText->SetText("");
        return;
    }
    const std::int32_t d = multiplier > 1 ? multiplier : 1;
    self->comboScoreText->SetText(Labelled("+", comboScore / d));
    self->comboMultiplierText->SetText(multiplier > 1 ? Labelled(" x", multiplier) : std::string());
    self->Pulse(self->comboScoreText->gameObject());
}

void UIController::UpdateHighScore(std::int32_t score) {
    instance()->highscoreText->SetText(Labelled("High Score: ", score));
}

void UIController::UpdateGoalScore(std::int32_t goalScore) {
    auto& text = instance()->goalScoreText;
    text->SetText(Labelled("/", goalScore));
    instance()->Pulse(text->gameObject());
}

void UIController::UpdateTimeLeftFully(float timeLeft) {
    if (timeLeft <= kWarningSeconds) {
        if (Engine::Time::time() - timePulse > 1) WarnTimeRunningOut();
    } else if (timeLeft > kWarningSeconds) {
        timePulse = 0;
    }
    if (!ShowsTimeLeft(timeLeft)) UpdateTimeLeftText(timeLeft);
}

void UIController::UpdateTimeLeftText(float timeLeft) {
    const std::int64_t shownSeconds = TimeLeftMillis(timeLeft) / 1000;
    if (shownSeconds != timeLeftShownSeconds_ || timeLeftText.get() != timeLeftShownOn_.get())
        ShowTimeLeft(timeLeft, shownSeconds);
}

void UIController::WarnTimeRunningOut() {
    const float now = Engine::Time::time();
    Pulse(timeLeftText->gameObject());
    timePulse = now;
    SoundController::PlaySfxInstance(GameData::GetAudioClip("click"), 1);
}

void UIController::ShowTimeLeft(float timeLeft, std::int64_t shownSeconds) {
    Engine::Text& text = *timeLeftText;
    text.SetText(FormatTimeLeft(timeLeft));
    timeLeftShownSeconds_ = shownSeconds;
    timeLeftShownOn_ = timeLeftText;
    // The times with these whole seconds: t * 1000 is exact in double and so is the rounding
    // sum, so whole milliseconds m = trunc(t * 1000 + 0.5) have m / 1000 == s for t >= 0 exactly
    // when s * 1000 - 0.5 <= t * 1000 < s * 1000 + 999.5; for t in [-0.0005, 0) m is 0 or -1 and
    // the seconds 0 as well. Other negative times are left to the full test.
    if (shownSeconds >= 0) {
        const double base = static_cast<double>(shownSeconds) * 1000.0;
        shownFromMillis_ = base - 0.5;
        shownToMillis_ = base + 999.5;
    } else {
        shownFromMillis_ = shownToMillis_ = 0;
    }
}

std::int64_t UIController::TimeLeftMillis(float timeLeft) noexcept {
    // Whole milliseconds, halves away from zero, as the platform's time span conversion does.
    const double scaled = static_cast<double>(timeLeft) * 1000.0;
    return static_cast<std::int64_t>(scaled + (timeLeft >= 0 ? 0.5 : -0.5));
}

std::string UIController::FormatTimeLeft(float timeLeft) {
    const std::int64_t millis = TimeLeftMillis(timeLeft);
    const std::int64_t minutes = (millis / 60000) % 60;
    const std::int64_t seconds = (millis / 1000) % 60;
    std::string text;
    AppendTwoDigits(text, minutes);
    text += ':';
    AppendTwoDigits(text, seconds);
    return text;
}

void UIController::ShowMsg(const std::optional<std::string>& msg) {
    auto& text = instance()->msgText;
    text->SetText(msg.value_or(""));
    instance()->Pulse(text->gameObject());
}

void UIController::Pulse(const Engine::Ref<Engine::GameObject>& obj) {
    static const Engine::AnimatorTrigger pulse{"pulse"};
    for (const auto& [pulsed, animator] : pulsed_) {
        // An animator stays on its object and first among its animators while it lives.
        if (pulsed.get() == obj.get() && animator) {
            animator->SetTrigger(pulse);
            return;
        }
    }
    Engine::Ref<Engine::Animator> animator = obj->GetComponent<Engine::Animator>();
    animator->SetTrigger(pulse);
    std::erase_if(pulsed_, [&](const auto& entry) { return entry.first.get() == obj.get(); });
    pulsed_.emplace_back(obj, std::move(animator));
}
