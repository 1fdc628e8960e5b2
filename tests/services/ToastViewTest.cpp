// The toast view shows the overlay's toasts in order and fades at their ends.
#include <gtest/gtest.h>

#include "engine/headless/HeadlessRuntime.h"
#include "src/standins/ToastOverlay.h"
#include "src/standins/ToastView.h"

using namespace Engine;
using Standins::ToastOverlay;
using Standins::ToastView;

namespace {
// Toasts queued on the overlay reach the screen through a headless runtime: its player drives the
// overlay's clock, and the view shows the current toast. Tests queue a toast, run the runtime in
// 0.05-second steps, and read the view's text, visibility and alpha. The runtime is declared
// first, so it outlives the overlay and view.
struct ToastViewFixture : ::testing::Test {
    HeadlessRuntime rt{HeadlessOptions{.step = 0.05, .seed = 1}};
    ToastOverlay overlay;
    Ref<ToastView> view;
    void SetUp() override {
        overlay.DriveFrom(rt.player());
        view = ToastView::Create(overlay);
    }
    [[nodiscard]] bool Showing() const { return view->text()->gameObject()->activeInHierarchy(); }
};
}  // namespace

TEST_F(ToastViewFixture, ShowsEachToastInOrderForItsDuration) {
    rt.Step();
    EXPECT_FALSE(Showing());
    overlay.Show("预计本次获得 0.25米", 3.5);
    overlay.Show("second", 3.5);
    rt.Step(2);
    ASSERT_TRUE(Showing());
    EXPECT_EQ(view->text()->text(), "预计本次获得 0.25米");
    rt.RunFor(3.5);
    EXPECT_EQ(view->text()->text(), "second");
    // The second toast also lasts 3.5 seconds, so 3.6 outlasts it by two steps.
    rt.RunFor(3.6);
    EXPECT_FALSE(Showing());
}

TEST_F(ToastViewFixture, FadesInAndOutAtTheEnds) {
    overlay.Show("hello", 2.0);
    rt.Step(2);
    float early = view->group()->alpha();
    rt.RunFor(1.0);
    EXPECT_LT(early, 1.0f);
    EXPECT_FLOAT_EQ(view->group()->alpha(), 1.0f);
    // With the two opening steps, 1.85 to 1.95 of the 2.0 seconds are now spent: the toast is
    // still up but near its end.
    rt.RunFor(0.85);
    EXPECT_LT(view->group()->alpha(), 1.0f);
}

TEST_F(ToastViewFixture, SurvivesSceneChangesAndNeverTakesTouches) {
    EXPECT_TRUE(view->gameObject()->dontDestroyOnLoad());
    EXPECT_FALSE(view->group()->blocksRaycasts);
}
