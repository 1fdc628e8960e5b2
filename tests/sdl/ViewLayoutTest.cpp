/*
 * Checks the fitting of a fixed-aspect view into an output of any size, and the conversions
 * between the output's top-down pixels and the view's bottom-up ones.
 */
#include "engine/sdl/ViewLayout.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

// The output's size, followed by the view rectangle expected inside it.
struct FitCase {
    const char* what;
    int outW, outH;
    int x, y, w, h;
};

class ViewLayoutFit : public testing::TestWithParam<FitCase> {};

TEST_P(ViewLayoutFit, KeepsThePortraitAspectCentredWithBars) {
    const FitCase& c = GetParam();
    ViewLayout v;
    v.Fit(c.outW, c.outH, 540, 960);
    EXPECT_EQ(v.x(), c.x) << c.what;
    EXPECT_EQ(v.y(), c.y) << c.what;
    EXPECT_EQ(v.width(), c.w) << c.what;
    EXPECT_EQ(v.height(), c.h) << c.what;
}

// For 1920x1080 the height binds: 1080 * 540 / 960 = 607.5 rounds to 608, and (1920 - 608) / 2 =
// 656. An empty output still gives a view of 1x1.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ViewLayoutFit,
    testing::Values(
        FitCase{"the starting size", 540, 960, 0, 0, 540, 960},
        FitCase{"high-DPI twice the points", 1080, 1920, 0, 0, 1080, 1920},
        FitCase{"a landscape full screen: bars left and right", 1920, 1080, 656, 0, 608, 1080},
        FitCase{"a tall narrow window: bars above and below", 540, 1200, 0, 120, 540, 960},
        FitCase{"odd leftover pixels split down", 541, 960, 0, 0, 540, 960},
        FitCase{"a window squeezed to nothing", 0, 0, 0, 0, 1, 1}));

TEST(ViewLayout, MapsTargetPixelsToViewPixelsWithTheOriginAtTheLowerLeft) {
    ViewLayout v;
    v.Fit(1920, 1080, 540, 960);  // view at x 656, 608 x 1080
    EXPECT_EQ(v.ToView(656, 1080).x, 0);
    EXPECT_EQ(v.ToView(656, 1080).y, 0);
    EXPECT_EQ(v.ToView(656 + 608, 0).x, 608);
    EXPECT_EQ(v.ToView(656 + 608, 0).y, 1080);
    // The bar maps to a negative x, 100 - 656 = -556, which lies outside the view.
    EXPECT_FALSE(v.Contains(v.ToView(100, 500))) << "a press on the left bar";
    EXPECT_TRUE(v.Contains(v.ToView(700, 500)));
}

TEST(ViewLayout, ToTargetTurnsAViewRectangleUpsideDown) {
    ViewLayout v;
    v.Fit(540, 1200, 540, 960);  // view at y 120
    Rect t = v.ToTarget({10, 0, 100, 50});
    EXPECT_FLOAT_EQ(t.x, 10);
    // The rectangle covers target rows 1030 to 1080, and the lower bar starts at 1080.
    EXPECT_FLOAT_EQ(t.y, 120 + 960 - 50) << "the view's bottom row sits above the lower bar";
    EXPECT_FLOAT_EQ(t.width, 100);
    EXPECT_FLOAT_EQ(t.height, 50);
}

}  // namespace
}  // namespace Engine
