// Orthographic camera geometry: fitting a width, limits, viewport positions and canvas points.
#include <gtest/gtest.h>

#include "engine/headless/HeadlessRuntime.h"
#include "engine/input/Camera.h"
#include "engine/input/Screen.h"
#include "engine/ui/UiElements.h"
#include "src/utilities/Miscellaneous.h"

using Engine::Vector3;
using Utilities::Miscellaneous;

namespace {

// A camera at the origin on a 450 × 900 screen (aspect 0.5).
struct CameraFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the runtime is built before the camera reference
    // and outlives it.
    Engine::HeadlessRuntime rt{Engine::HeadlessOptions{.seed = 1}};
    Engine::Ref<Engine::Camera> camera;

    void SetUp() override {
        // The aspect of 0.5 set here is what the expected half widths rest on: a size of 9 gives 9
        // * 0.5 = 4.5.
        Engine::Screen::SetSize(450, 900);
        camera = Engine::GameObject::Create("Main Camera")->AddComponent<Engine::Camera>();
    }
    // The screen size is static and outlives the fixture, so it is set again for whatever test
    // runs next.
    void TearDown() override { Engine::Screen::SetSize(540, 960); }
};

// Each component is compared with the tolerance of EXPECT_FLOAT_EQ, four units in the last place,
// and a failure shows which component differs.
void ExpectVector(Vector3 actual, Vector3 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

}  // namespace

TEST_F(CameraFixture, FittingAWidthOfNineAtAspectHalfGivesSizeNine) {
    // The orthographic size is half the visible height: width 9 over aspect 0.5 is a height of 18,
    // hence size 9.
    Miscellaneous::SetCameraOrthographicSizeByWidth(*camera, 9);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 9.0f);
    EXPECT_FLOAT_EQ(Miscellaneous::HalfWidthCamera(*camera), 4.5f);
}

TEST_F(CameraFixture, FittingShowsExactlyTheWidthOnEveryScreenShape) {
    struct Case {
        int w, h;
        float width, size;
    };
    // Each size is width / aspect / 2. For 900 × 450 that is 9 / 2 / 2 = 2.25, and for 1080 × 1920
    // it is 7 / 0.5625 / 2, about 6.222.
    const Case cases[] = {
        {450, 900, 9, 9}, {900, 450, 9, 2.25f}, {1080, 1920, 7, 6.2222223f}, {500, 500, 3, 1.5f}};
    for (const auto& c : cases) {
        // The screen must change before the fit, because the size is worked out from the aspect at
        // the time of the call and is not adjusted by a later resize.
        Engine::Screen::SetSize(c.w, c.h);
        Miscellaneous::SetCameraOrthographicSizeByWidth(*camera, c.width);
        EXPECT_FLOAT_EQ(camera->orthographicSize, c.size) << c.w << "x" << c.h;
        // Reading the width back through HalfWidthCamera checks that the two helpers use the same
        // aspect.
        EXPECT_FLOAT_EQ(2 * Miscellaneous::HalfWidthCamera(*camera), c.width) << c.w << "x" << c.h;
    }
}

TEST_F(CameraFixture, ClampKeepsPositionsInsideTheInsetViewAndDropsDepth) {
    camera->orthographicSize = 9;  // visible x in [-4.5, 4.5], y in [-9, 9]
    // The offsets shrink the view to x in [-4, 4] and y in [-8, 8], so 10 becomes 4 and -20
    // becomes -8. The depth of 5 is replaced by 0.
    ExpectVector(Miscellaneous::ClampPositionToCameraLimits(*camera, {10, -20, 5}, 0.5f, 1),
                 {4, -8, 0});
    ExpectVector(Miscellaneous::ClampPositionToCameraLimits(*camera, {-1, 2, 3}, 0.5f, 1),
                 {-1, 2, 0});
    // Offsets wider than the view cross the bounds: below the lower one gives it, else the upper.
    ExpectVector(Miscellaneous::ClampPositionToCameraLimits(*camera, {-10, 0, 0}, 5, 0),
                 {0.5f, 0, 0});
    // 10 is not below 0.5 but is above -0.5, so the upper bound is returned. std::clamp could not
    // be used for this, as it requires ordered bounds.
    ExpectVector(Miscellaneous::ClampPositionToCameraLimits(*camera, {10, 0, 0}, 5, 0),
                 {-0.5f, 0, 0});
}

TEST_F(CameraFixture, ScreenBoundariesIncludeTheOutsetEdges) {
    camera->orthographicSize = 9;
    struct Case {
        Vector3 p;
        bool inside;
    };
    // Here the offsets widen the view, unlike in the clamp: the edges lie at 4.5 + 0.5 = 5 and 9 +
    // 1 = 10. A point exactly on an edge counts as inside.
    const Case cases[] = {{{0, 0, 0}, true},       {{5, 0, 0}, true},
                          {{-5, -10, 0}, true},    {{5.01f, 0, 0}, false},
                          {{0, 10.01f, 0}, false}, {{0, -10.01f, 0}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Miscellaneous::CheckScreenBoundaries(*camera, c.p, 0.5f, 1), c.inside)
            << c.p.x << "," << c.p.y;
}

TEST_F(CameraFixture, ViewportFractionsMapAcrossTheViewAndClamp) {
    camera->orthographicSize = 9;
    // The position is -4.5 + 9 * w with w held to [0, 1], so 0.25 gives -2.25 and 2 gives the same
    // as 1.
    const std::pair<float, float> widths[] = {{0, -4.5f}, {0.5f, 0},   {1, 4.5f},
                                              {2, 4.5f},  {-1, -4.5f}, {0.25f, -2.25f}};
    for (const auto& [w, x] : widths)
        EXPECT_FLOAT_EQ(Miscellaneous::CameraViewportWidth(*camera, w), x) << w;
    // The height works alike over 18 units: 0.25 gives -9 + 4.5 = -4.5.
    const std::pair<float, float> heights[] = {{0, -9}, {0.25f, -4.5f}, {1, 9}, {3, 9}, {-3, -9}};
    for (const auto& [h, y] : heights)
        EXPECT_FLOAT_EQ(Miscellaneous::CameraViewportHeight(*camera, h), y) << h;
}

TEST_F(CameraFixture, WorldPositionToCanvasScalesTheViewportPointByTheCanvasSize) {
    camera->orthographicSize = 9;
    auto canvas = Engine::GameObject::Create("Canvas")->AddComponent<Engine::RectTransform>();
    canvas->SetStretch();  // the whole 1080 × 1920 reference rectangle
    // The view centre is the viewport point (0.5, 0.5), so it lands on half of 1080 × 1920. The
    // depth of 7 does not reach the result.
    ExpectVector(Miscellaneous::WorldPositionToCanvas({0, 0, 7}, *canvas, *camera), {540, 960, 0});
    // The lower right corner of the view is the viewport point (1, 0): canvas coordinates count
    // from the lower left corner, not from the centre.
    ExpectVector(Miscellaneous::WorldPositionToCanvas({4.5f, -9, 0}, *canvas, *camera),
                 {1080, 0, 0});
    // The fractions are (-2.25 + 4.5) / 9 = 0.25 and (4.5 + 9) / 18 = 0.75, which give 270 and
    // 1440.
    ExpectVector(Miscellaneous::WorldPositionToCanvas({-2.25f, 4.5f, 0}, *canvas, *camera),
                 {270, 1440, 0});
}
