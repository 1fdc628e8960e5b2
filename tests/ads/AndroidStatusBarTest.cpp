// The status-bar stand-in: a strip at the top of the screen that follows its state and dimming.
#include "src/standins/statusbar/AndroidStatusBar.h"

#include <gtest/gtest.h>

#include "engine/headless/HeadlessRuntime.h"
#include "engine/ui/UiElements.h"

namespace {

using States = AndroidStatusBar::States;

// The status bar keeps its state in statics, so it is reset on both sides of each test. The
// runtime is a member, built before SetUp and destroyed after TearDown, so both resets run while
// it exists.
class StatusBarTest : public ::testing::Test {
  protected:
    void SetUp() override { AndroidStatusBar::ResetForTesting(); }
    void TearDown() override { AndroidStatusBar::ResetForTesting(); }

    // Dereferences the view without a check, so call it only after a visible state has created
    // one.
    [[nodiscard]] float StripAlpha() const {
        return AndroidStatusBar::view()->Find("Strip")->GetComponent<Engine::Image>()->color.a;
    }
    [[nodiscard]] float ContentAlpha() const {
        return AndroidStatusBar::view()
            ->Find("Strip/Content")
            ->GetComponent<Engine::CanvasGroup>()
            ->alpha();
    }
    Engine::HeadlessRuntime rt;
};

// Neither Hidden nor dimming creates a view; the first visible state does.
TEST_F(StatusBarTest, NothingIsDrawnUntilAVisibleStateIsSet) {
    AndroidStatusBar::SetStatusBarState(States::Hidden);
    AndroidStatusBar::SetDimmed(true);
    EXPECT_FALSE(AndroidStatusBar::view());
    AndroidStatusBar::SetStatusBarState(States::Visible);
    ASSERT_TRUE(AndroidStatusBar::view());
    EXPECT_TRUE(AndroidStatusBar::view()->activeSelf());
}

TEST_F(StatusBarTest, EachStateDrawsTheStripAsThePhoneWould) {
    struct Case {
        States state;
        bool shown;
        float alpha;
    } cases[] = {{States::Visible, true, 1.0f},
                 {States::VisibleOverContent, true, 1.0f},
                 {States::TranslucentOverContent, true, 0.35f},
                 {States::Hidden, false, 0},
                 {States::Unknown, false, 0}};
    // The view has to exist before the loop, because the Hidden and Unknown rows read activeSelf()
    // through it. Those states then switch the view off rather than remove it.
    AndroidStatusBar::SetStatusBarState(States::Visible);
    for (const auto& c : cases) {
        AndroidStatusBar::SetStatusBarState(c.state);
        EXPECT_EQ(AndroidStatusBar::view()->activeSelf(), c.shown) << static_cast<int>(c.state);
        // The alpha of 0 in the hidden rows is a filler and is not compared.
        if (c.shown) {
            EXPECT_FLOAT_EQ(StripAlpha(), c.alpha) << static_cast<int>(c.state);
        }
    }
}

TEST_F(StatusBarTest, DimmedFadesTheTimeAndIcons) {
    AndroidStatusBar::SetStatusBarState(States::TranslucentOverContent);
    EXPECT_FLOAT_EQ(ContentAlpha(), 1.0f);
    AndroidStatusBar::SetDimmed(true);
    // Only the direction of the fade is fixed here, not its strength, so the dimmed alpha can be
    // tuned without breaking the test.
    EXPECT_LT(ContentAlpha(), 1.0f);
    AndroidStatusBar::SetDimmed(false);
    EXPECT_FLOAT_EQ(ContentAlpha(), 1.0f);
}

TEST_F(StatusBarTest, TheStripShowsTheLocalTimeAndStaysAtTheTopOfEveryScene) {
    AndroidStatusBar::SetStatusBarState(States::Visible);
    rt.Step(1);
    const auto time =
        AndroidStatusBar::view()->Find("Strip/Content/Time")->GetComponent<Engine::Text>();
    // Five characters with a colon in the middle, as in "09:41"; the digits depend on the clock
    // and are not checked.
    EXPECT_EQ(time->text().size(), 5u);
    EXPECT_EQ(time->text()[2], ':');
    EXPECT_TRUE(AndroidStatusBar::view()->dontDestroyOnLoad());
    const auto rect =
        AndroidStatusBar::view()->Find("Strip")->GetComponent<Engine::RectTransform>();
    // With both vertical anchors at 1 the strip hangs from the top edge whatever the screen
    // height.
    EXPECT_EQ(rect->anchorMin.y, 1.0f);
    EXPECT_EQ(rect->anchorMax.y, 1.0f);
}

// A plain TEST has no fixture and so no runtime, which is why it does its own resets. The state
// can be read back although no view was made.
TEST(StatusBarWithoutRuntime, StatesAreKeptWithoutDrawing) {
    AndroidStatusBar::ResetForTesting();
    AndroidStatusBar::SetStatusBarState(States::TranslucentOverContent);
    EXPECT_EQ(AndroidStatusBar::statusBarState(), States::TranslucentOverContent);
    EXPECT_FALSE(AndroidStatusBar::view());
    AndroidStatusBar::ResetForTesting();
}

}  // namespace
