#include "engine/sdl/WindowFit.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

struct FitCase {
    const char* name;
    int wantW, wantH;
    ScreenRect area;
    FrameBorders frame;
    WindowPlace expected;
};

class WindowFitCases : public testing::TestWithParam<FitCase> {};

TEST_P(WindowFitCases, IsTheLargestSizeOfTheAspectWhoseFrameFitsCentredInTheArea) {
    const FitCase& c = GetParam();
    const WindowPlace p = FitWindow(c.wantW, c.wantH, c.area, c.frame);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
    EXPECT_EQ(p.w, c.expected.w);
    EXPECT_EQ(p.h, c.expected.h);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowFitCases,
    testing::Values(
        // 1366x768 without a frame: the height binds, 432x768 is 9:16 exactly.
        FitCase{"laptop", 540, 960, {0, 0, 1366, 768}, {}, {467, 0, 432, 768}},
        // The same with openbox's frame (20 above, 5 below, 1 at the sides).
        FitCase{"laptopFramed", 540, 960, {0, 0, 1366, 768}, {20, 1, 5, 1}, {474, 20, 417, 743}},
        // A panel takes 32 points at the top of a 1920x1080 screen.
        FitCase{"panel", 540, 960, {0, 32, 1920, 1048}, {}, {690, 76, 540, 960}},
        // A large screen never makes the window larger than asked.
        FitCase{"large", 540, 960, {0, 0, 2560, 1440}, {}, {1010, 240, 540, 960}},
        // A narrow area: the width binds.
        FitCase{"narrow", 540, 960, {100, 0, 300, 2000}, {}, {100, 733, 300, 533}},
        // Another asked-for size keeps its own aspect; a second monitor's origin is kept.
        FitCase{"asked", 1000, 500, {1920, 0, 800, 600}, {}, {1920, 100, 800, 400}},
        // Nothing known of the screen: the asked-for size.
        FitCase{"unknown", 540, 960, {0, 0, 0, 0}, {}, {0, 0, 540, 960}},
        // A frame larger than the area still leaves a window.
        FitCase{"tiny", 540, 960, {0, 0, 10, 10}, {20, 1, 5, 1}, {4, 12, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Engine
