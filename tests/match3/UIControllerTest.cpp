// The game's texts, exactly as shown, their pulses, and the fades between the two screens.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/time/Time.h"
#include "engine/ui/UiElements.h"
#include "src/match3/GameController.h"
#include "src/utilities/FormatText.h"
#include "tests/match3/GameSceneFixture.h"
#include "tests/match3/UiSceneFixture.h"

namespace gameplay_test {
namespace {

using UiTexts = UiSceneFixture;

struct TimeCase {
    float seconds;
    const char* shown;
};

class TimeDisplay : public UiSceneFixture, public ::testing::WithParamInterface<TimeCase> {};

// Only the rounding to milliseconds goes up; the step to whole seconds cuts off. So 59.9994 s
// becomes 59999 ms and shows 59 seconds, while 0.4 s is 400 ms and shows none.
TEST_P(TimeDisplay, ShowsMinutesAndSecondsOfTheTimeRoundedToTheMillisecond) {
    UIController::UpdateTimeLeft(GetParam().seconds);
    EXPECT_EQ(Ui()->timeLeftText->text(), GetParam().shown) << GetParam().seconds;
}

// Minutes wrap at 60: 3661.5 s is 61 whole minutes, shown as 01, with 1 second left over.
INSTANTIATE_TEST_SUITE_P(
    Ui, TimeDisplay,
    ::testing::Values(TimeCase{120, "02:00"}, TimeCase{59.4f, "00:59"},
                      TimeCase{59.9996f, "01:00"},  // 59999.6 ms rounds up to a whole minute
                      TimeCase{59.9994f, "00:59"}, TimeCase{0, "00:00"}, TimeCase{0.4f, "00:00"},
                      TimeCase{0.9996f, "00:01"}, TimeCase{30, "00:30"}, TimeCase{90.5f, "01:30"},
                      TimeCase{3600, "00:00"},  // hours are not shown
                      TimeCase{3661.5f, "01:01"}, TimeCase{600, "10:00"}));

// The gain is the amount after multiplication. The display divides it by the multiplier to get
// back the plain gain, so 12 with a multiplier of 2 reads "+6" and " x2".
struct ComboCase {
    int gain;
    int multiplier;
    const char* score;
    const char* times;
};

class ComboDisplay : public UiSceneFixture, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(ComboDisplay, ShowsTheGainBeforeMultiplicationAndTheMultiplierAboveOne) {
    UIController::UpdateComboScore(GetParam().gain, GetParam().multiplier);
    EXPECT_EQ(Ui()->comboScoreText->text(), GetParam().score);
    EXPECT_EQ(Ui()->comboMultiplierText->text(), GetParam().times);
    EXPECT_EQ(StateAfterAFrame(Ui()->comboScoreText->gameObject()), "pulse");
}

// A multiplier of 0 must not be divided by: the gain of 9 is shown whole and the multiplier text
// stays empty. A gain of 1 with 3 gives "+0", since the text is emptied according to the gain
// itself and not the quotient.
INSTANTIATE_TEST_SUITE_P(Ui, ComboDisplay,
                         ::testing::Values(ComboCase{12, 2, "+6", " x2"}, ComboCase{5, 1, "+5", ""},
                                           ComboCase{7, 2, "+3", " x2"},  // integer division
                                           ComboCase{9, 0, "+9", ""},
                                           ComboCase{1, 3, "+0", " x3"}));

TEST_F(UiTexts, AGainOfZeroOrLessEmptiesTheComboTextsWithoutAPulse) {
    for (const int gain : {0, -7, -3073}) {
        // A real gain is shown first, so that the empty texts below result from clearing and not
        // from never having been written.
        UIController::UpdateComboScore(12, 2);
        rt.RunFor(1);  // the pulse of that gain has played out
        UIController::UpdateComboScore(gain, 2);
        EXPECT_EQ(Ui()->comboScoreText->text(), "") << gain;
        EXPECT_EQ(Ui()->comboMultiplierText->text(), "") << gain;
        EXPECT_EQ(StateAfterAFrame(Ui()->comboScoreText->gameObject()), "idle") << gain;
    }
}

TEST_F(UiTexts, ScoreGoalBestAndMessageTextsAreExact) {
    UIController::UpdateScore(-5);
    UIController::UpdateGoalScore(312);
    UIController::UpdateHighScore(780);
    UIController::ShowMsg("Game Over");
    EXPECT_EQ(Ui()->scoreText->text(), "-5");
    EXPECT_EQ(Ui()->goalScoreText->text(), "/312");
    EXPECT_EQ(Ui()->highscoreText->text(), "High Score: 780");
    EXPECT_EQ(Ui()->msgText->text(), "Game Over");
    // The four calls above only request their pulses; a single frame lets the animators act on
    // them.
    rt.Step(1);
    // The score's animator sits on the parent box, so the whole box pulses. The goal and message
    // texts carry their own.
    EXPECT_EQ(Ui()->scoreText->gameObject()
                  ->parent()
                  ->GetComponent<Engine::Animator>()
                  ->currentStateName(),
              "pulse");
    EXPECT_EQ(Ui()->goalScoreText->GetComponent<Engine::Animator>()->currentStateName(), "pulse");
    EXPECT_EQ(Ui()->msgText->GetComponent<Engine::Animator>()->currentStateName(), "pulse");
}

TEST_F(UiTexts, NumberTextsAreThoseOfTheCompositeFormats) {
    // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // before the minus sign is applied.
    for (const std::int32_t n : {0, 7, -5, 1000000, 2147483647, -2147483647 - 1}) {
        UIController::UpdateScore(n);
        UIController::UpdateGoalScore(n);
        UIController::UpdateHighScore(n);
        UIController::UpdateComboScore(n, 3);
        EXPECT_EQ(Ui()->scoreText->text(), Framework::FormatText("{0}", {n}));
        EXPECT_EQ(Ui()->goalScoreText->text(), Framework::FormatText("/{0}", {n}));
        EXPECT_EQ(Ui()->highscoreText->text(), Framework::FormatText("High Score: {0}", {n}));
        // For zero and negative gains the combo texts are emptied, so there is no number to
        // compare. For 7 the expected text is "+2", as 7 / 3 is cut to 2.
        if (n > 0) {
            EXPECT_EQ(Ui()->comboScoreText->text(), Framework::FormatText("+{0}", {n / 3}));
            EXPECT_EQ(Ui()->comboMultiplierText->text(), Framework::FormatText(" x{0}", {3}));
        }
    }
}

TEST_F(UiTexts, TheTimeIsWrittenOnceASecondAndOnAReplacedDisplayAtOnce) {
    UIController::UpdateTimeLeft(59.5f);
    EXPECT_EQ(Ui()->timeLeftText->text(), "00:59");
    UIController::UpdateTimeLeft(59.2f);  // the same second: the text stays as written
    EXPECT_EQ(Ui()->timeLeftText->text(), "00:59");
    UIController::UpdateTimeLeft(58.4f);
    EXPECT_EQ(Ui()->timeLeftText->text(), "00:58");

    const auto old = Ui()->timeLeftText;
    // The new display has not been written to, and 58.3 falls in the same second as 58.4.
    // Comparing seconds alone would leave it empty, so the controller must also notice that the
    // text object has changed.
    Ui()->timeLeftText = Engine::GameObject::Create("Other time")->AddComponent<Engine::Text>();
    UIController::UpdateTimeLeft(58.3f);
    EXPECT_EQ(Ui()->timeLeftText->text(), "00:58");
    Ui()->timeLeftText = old;
}

TEST_F(UiTexts, TheTimeIsRewrittenExactlyWhenItsWholeSecondsChangeEvenAtTheRoundingEdges) {
    // Times around the edges where the rounded milliseconds pass a whole second, float by
    // float, down and up across each, through zero into negative times and back up.
    std::vector<float> times;
    for (const float edge : {58.9995f, 0.9995f, 0.0005f, -0.0005f, -0.9995f, 59.9995f}) {
        float t = edge;
        for (int i = 0; i < 3; ++i)
            t = std::nextafter(t, 1000.0f);
        for (int i = 0; i < 7; ++i) {
            times.push_back(t);
            t = std::nextafter(t, -1000.0f);
        }
        for (int i = 0; i < 7; ++i) {
            times.push_back(t);
            t = std::nextafter(t, 1000.0f);
        }
    }
    for (const float t : {0.0f, -0.0f, -1.5f, -0.2f, 119.9996f, 119.9994f})
        times.push_back(t);
    // Whole seconds of the time rounded to the millisecond, halves away from zero.
    const auto seconds = [](float t) {
        return static_cast<std::int64_t>(static_cast<double>(t) * 1000.0 + (t >= 0 ? 0.5 : -0.5)) /
               1000;
    };
    std::int64_t shown = seconds(times.front()) + 1;
    for (const float t : times) {
        Ui()->timeLeftText->SetText("unchanged");
        UIController::UpdateTimeLeft(t);
        const bool written = seconds(t) != shown;
        EXPECT_EQ(Ui()->timeLeftText->text(),
                  written ? UIController::FormatTimeLeft(t) : std::string("unchanged"))
            << std::setprecision(9) << t;
        shown = seconds(t);
    }
}

// FormatTimeLeft needs no scene, so this is a plain test without the fixture.
TEST(TimeText, IsTheCompositeFormatOfMinutesAndSecondsForEveryTime) {
    for (const float t : {0.0f, 0.4f, 9.5f, 59.9996f, 61.0f, 600.0f, 3599.4f, 3661.5f, -0.4f, -0.6f,
                          -7.5f, -61.0f, -3599.0f}) {
        // Rounds half away from zero on both sides, in double. For -61 s this gives -61000 ms,
        // from which integer division and remainder yield -1 minute and -1 second; the sign stays
        // on both parts.
        const std::int64_t millis =
            static_cast<std::int64_t>(static_cast<double>(t) * 1000.0 + (t >= 0 ? 0.5 : -0.5));
        EXPECT_EQ(
            UIController::FormatTimeLeft(t),
            Framework::FormatText("{0:D2}:{1:D2}", {(millis / 60000) % 60, (millis / 1000) % 60}))
            << t;
    }
}

TEST_F(UiTexts, APulseReachesTheAnimatorThatReplacedADestroyedOne) {
    const auto goal = Ui()->goalScoreText->gameObject();
    // This first pulse makes the controller use the old animator, so a reference kept from it
    // would be dead once that animator is destroyed.
    UIController::UpdateGoalScore(50);
    EXPECT_EQ(StateAfterAFrame(goal), "pulse");
    const auto old = goal->GetComponent<Engine::Animator>();
    const auto controller = old->controller();
    Engine::DestroyImmediate(Engine::Ref<Engine::Object>(old));
    const auto replacement = goal->AddComponent<Engine::Animator>(controller);
    // Gives the new animator a frame before it is pulsed.
    rt.Step(1);
    UIController::UpdateGoalScore(100);
    rt.Step(1);
    EXPECT_EQ(replacement->currentStateName(), "pulse");

    Engine::DestroyImmediate(Engine::Ref<Engine::Object>(replacement));
    // With no animator left on the object, a pulse is an error and is not passed over in silence.
    EXPECT_THROW(UIController::UpdateGoalScore(150), Engine::NullReferenceError);
}

TEST_F(UiTexts, NoMessageEmptiesTheMessageTextAndStillPulsesIt) {
    UIController::ShowMsg("Good");
    // The pulse lasts 0.25 s, so it is over by now and the pulse seen below can only come from the
    // empty message.
    rt.RunFor(0.5);
    UIController::ShowMsg(std::nullopt);
    EXPECT_EQ(Ui()->msgText->text(), "");
    EXPECT_EQ(StateAfterAFrame(Ui()->msgText->gameObject()), "pulse");
}

TEST_F(UiTexts, ATextWithoutAnAnimatorFailsWhenPulsed) {
    // The multiplier text carries no animator in this scene; using it as the message fails.
    Ui()->msgText = Ui()->comboMultiplierText;
    EXPECT_THROW(UIController::ShowMsg("x"), Engine::NullReferenceError);
}

// timePulse holds the game time of the last warning. A time of 30 s or less warns again only when
// more than a second of game time has passed since then, and a time above 30 s sets it back to 0.
TEST_F(UiTexts, TheLastThirtySecondsPulseAndTickAtMostOncePerSecondOfGameTime) {
    auto time = Ui()->timeLeftText->gameObject();
    rt.RunFor(1.5);  // the warning needs a game time more than 1 s after the last one (0)
    UIController::UpdateTimeLeft(120);
    EXPECT_EQ(StateAfterAFrame(time), "idle");
    EXPECT_EQ(Emitters(), 0);

    UIController::UpdateTimeLeft(30);
    EXPECT_EQ(Ui()->timePulse, Engine::Time::time());
    EXPECT_EQ(Emitters(), 1);  // the tick: a new emitter playing "click"
    EXPECT_EQ(StateAfterAFrame(time), "pulse");
    const float first = Ui()->timePulse;
    rt.RunFor(0.5);
    UIController::UpdateTimeLeft(29.5f);
    EXPECT_EQ(Ui()->timePulse, first);  // under a second: no second tick
    // Together with the 0.5 s before and the frame run for the first pulse, a little over one
    // second has now passed since the first tick.
    rt.RunFor(0.55);
    // Counted afresh, since the first emitter need not still be alive after a second.
    const int before = Emitters();
    UIController::UpdateTimeLeft(29);
    EXPECT_GT(Ui()->timePulse, first);
    EXPECT_EQ(Emitters(), before + 1);

    UIController::UpdateTimeLeft(31);  // back above 30 s (extra time): the warning resets
    EXPECT_EQ(Ui()->timePulse, 0.0f);
    // No frame has run since the last tick, yet this one sounds too: the reset to 0 makes the gap
    // the whole game time, about 2.6 s. No frame has passed for the previous emitter either, so
    // both are counted.
    UIController::UpdateTimeLeft(0);
    EXPECT_EQ(Ui()->timeLeftText->text(), "00:00");
    EXPECT_EQ(Emitters(), before + 2);
}

// ---- screen changes ----

class Screens : public UiSceneFixture {
  protected:
    // Runs the change to `screen`, journaling the before and after actions; returns the frames
    // until it ended.
    int Change(const Engine::Ref<Engine::CanvasGroup>& screen) {
        auto ui = Ui();
        auto task = ui->StartTask(ui->IEChangeScreen(
            screen, [this] { journal.push_back("before"); },
            [this] { journal.push_back("after"); }));
        EXPECT_EQ(journal.back(), "before");  // before the first frame of the change
        int frames = 0;
        // The cap keeps a change that never ends from hanging the test; the count returned is then
        // 1000.
        while (task.IsRunning() && frames < 1000) {
            rt.Step(1);
            ++frames;
        }
        return frames;
    }
    std::vector<std::string> journal;
};

TEST_F(Screens, TheFirstChangeFadesTheScreenInWithoutAFadeOut) {
    const int frames = Change(Ui()->gameScreen);
    EXPECT_EQ(frames, 30);  // alpha + 2 x 1/60 per frame: half a second
    EXPECT_EQ(Ui()->currentScreen, Ui()->gameScreen);
    EXPECT_TRUE(Ui()->gameScreen->gameObject()->activeSelf());
    EXPECT_EQ(Ui()->gameScreen->alpha(), 1.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"before", "after"}));
}

TEST_F(Screens, AChangeBetweenTwoScreensFadesOutThenInInAboutASecond) {
    Change(Ui()->gameScreen);
    auto ui = Ui();
    auto task = ui->StartTask(ui->IEChangeScreen(ui->mainScreen, {}, {}));
    // The new screen stays inactive until the old one has faded out, so the two are not shown
    // together.
    EXPECT_FALSE(ui->mainScreen->gameObject()->activeSelf());
    // Alpha falls by 2 per second, so a quarter of a second takes it from 1 to about 0.5.
    rt.RunFor(0.25);
    EXPECT_NEAR(ui->gameScreen->alpha(), 0.5f, 0.05f);
    EXPECT_EQ(ui->currentScreen, ui->gameScreen);
    // Now 0.55 s into the change: the fade-out of half a second is over, the old screen is
    // inactive and the new one has become current.
    rt.RunFor(0.3);
    EXPECT_EQ(ui->currentScreen, ui->mainScreen);
    EXPECT_FALSE(ui->gameScreen->gameObject()->activeSelf());
    EXPECT_TRUE(ui->mainScreen->gameObject()->activeSelf());
    ASSERT_TRUE(rt.RunUntil([&] { return !task.IsRunning(); }, 2));
    // Half a second for the first change and one second for this one. The tolerance of 0.05 covers
    // the frame run by SetUp and rounding to whole frames.
    EXPECT_NEAR(Engine::Time::time(), 0.5f + 1.0f, 0.05f);
    EXPECT_EQ(ui->mainScreen->alpha(), 1.0f);
}

TEST_F(Screens, ShowingTheCurrentScreenHidesItAtOnceAndFadesItInAgain) {
    Change(Ui()->gameScreen);
    auto ui = Ui();
    auto task = ui->StartTask(ui->IEChangeScreen(ui->gameScreen, {}, {}));
    // Hidden at once; the first fade-in step has run with the change's start.
    EXPECT_LE(ui->gameScreen->alpha(), 2 * Engine::Time::deltaTime());
    EXPECT_TRUE(ui->gameScreen->gameObject()->activeSelf());
    ASSERT_TRUE(rt.RunUntil([&] { return !task.IsRunning(); }, 2));
    EXPECT_EQ(ui->gameScreen->alpha(), 1.0f);
}

TEST_F(Screens, FadesFollowGameTime) {
    // At half speed a frame advances game time by 1/120 s, so alpha grows by 1/60 and the fade
    // needs 60 frames instead of 30. TearDown restores the scale.
    Engine::Time::SetTimeScale(0.5f);
    EXPECT_EQ(Change(Ui()->gameScreen), 60);
}

}  // namespace
}  // namespace gameplay_test

namespace gameplay_test {
namespace {

using ScreenChanges = GameSceneFixture;

TEST_F(ScreenChanges, PlayPressedWhileTheHomeScreenFadesInStillBringsTheGameScreen) {
    ASSERT_TRUE(RunUntilPlaying());
    // Leaves almost no time, so that the running game ends at once and the way home opens.
    GameController::SetTimeLeft(0.05f);
    ASSERT_TRUE(GoHomeThroughTheCard());
    // Stops at the first frame with alpha above 0.4. The home screen is then already current but
    // still fading in, which is the moment at which the press must replace the running change.
    ASSERT_TRUE(rt().RunUntil(
        [] {
            auto ui = UIController::instance();
            return ui->currentScreen == ui->mainScreen && ui->mainScreen->alpha() > 0.4f;
        },
        5));
    Find("Canvas/MainScreen/PlayButton")->GetComponent<Engine::Button>()->Click();
    // Long enough for what a full change takes, half a second out and half a second in.
    rt().RunFor(1.5);
    auto ui = Ui();
    EXPECT_EQ(ui->currentScreen, ui->gameScreen);
    EXPECT_EQ(ui->gameScreen->alpha(), 1.0f);
    EXPECT_FALSE(ui->mainScreen->gameObject()->activeSelf());
    // The replaced change never finished, so the decorative gem never started.
    EXPECT_FALSE(GameController::instance()->changeGem.IsSet());
    // The game must also start again, not merely show its screen.
    EXPECT_TRUE(RunUntilPlaying());
}

}  // namespace
}  // namespace gameplay_test
