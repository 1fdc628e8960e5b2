/*
 * Checks how an animator state's optional look is read from controller JSON, how it is sampled at
 * a normalized time, and how the sample on a live object follows its Animator. The parsing test
 * and the last one share a controller with a pulsing state, a shrinking and fading one, and one
 * without a look. The middle tests build a look by hand, so a wrong curve shows apart from wrong
 * parsing.
 */
#include "engine/sdl/AnimationLook.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/headless/HeadlessRuntime.h"

namespace Engine {
namespace {

constexpr const char* kController = R"({
  "default": "idle",
  "states": [
    {"name": "idle", "clip": {"length": 1, "loop": true}, "look": {"pulse": 0.2}},
    {"name": "matched", "clip": {"length": 0.5}, "next": "gone",
     "look": {"scale": [1, 0], "alpha": [1, 0.5]}},
    {"name": "gone"}
  ],
  "transitions": [{"to": "matched", "trigger": "matched"}]
})";

TEST(AnimatorLookData, IsReadFromTheStateAndAbsentWhereNotGiven) {
    auto c = AnimatorController::FromJson("gem", kController);
    const auto* matched = c->FindState("matched");
    ASSERT_TRUE(matched->look);
    EXPECT_EQ(matched->look->scale, (std::array<float, 2>{1, 0}));
    EXPECT_EQ(matched->look->alpha, (std::array<float, 2>{1, 0.5f}));
    EXPECT_EQ(matched->look->pulse, 0);
    EXPECT_FALSE(c->FindState("gone")->look);
    EXPECT_FLOAT_EQ(c->FindState("idle")->look->pulse, 0.2f);
}

TEST(AnimatorLookData, AMalformedLookNamesTheController) {
    for (const char* look : {R"({"scale": [1]})", R"({"alpha": 1})", R"({"pulse": "x"})"}) {
        // The look is the varying part of otherwise valid JSON, so the exception has to come from
        // it.
        std::string json = std::string(R"({"states": [{"name": "a", "look": )") + look + "}]}";
        try {
            (void)AnimatorController::FromJson("gem", json);
            ADD_FAILURE() << "accepted " << look;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("animator 'gem'"), std::string::npos);
        }
    }
}

struct SampleCase {
    float t;
    bool loop;
    float scale;
    float alpha;
};

TEST(AnimatorLookSample, FollowsNormalizedTimeClampedOrWrapped) {
    AnimatorLook look;
    look.scale = {{1, 0}};
    look.alpha = {{1, 0}};
    // The ramp runs from 1 to 0, so t 0.25 gives 0.75. Without looping, 3 clamps to 1 and -1 to 0;
    // with looping, 1.25 wraps to 0.25.
    const SampleCase cases[] = {
        {0, false, 1, 1},  {0.25f, false, 0.75f, 0.75f}, {1, false, 0, 0}, {3, false, 0, 0},
        {-1, false, 1, 1}, {1.25f, true, 0.75f, 0.75f},
    };
    for (const auto& c : cases) {
        LookSample s = SampleLook(look, c.t, c.loop);
        EXPECT_NEAR(s.scale, c.scale, 1e-5) << c.t << (c.loop ? " loop" : "");
        EXPECT_NEAR(s.alpha, c.alpha, 1e-5) << c.t;
    }
}

TEST(AnimatorLookSample, APulsePeaksHalfwayAndRestsAtTheEnds) {
    AnimatorLook look;
    look.pulse = 0.2f;
    EXPECT_NEAR(SampleLook(look, 0, true).scale, 1, 1e-5);
    EXPECT_NEAR(SampleLook(look, 0.5f, true).scale, 1.2f, 1e-5);
    EXPECT_NEAR(SampleLook(look, 1.0f, true).scale, 1, 1e-5) << "the next loop starts again";
}

TEST(AnimatorLookSample, UsesTheClipLengthsTheAnimatorPlays) {
    HeadlessRuntime rt{HeadlessOptions{.seed = 1}};
    auto obj = GameObject::Create("gem");
    auto animator = obj->AddComponent<Animator>(AnimatorController::FromJson("gem", kController));
    animator->SetTrigger("matched");
    // A zero step takes the triggered transition without moving time, so the sample is the clip's
    // start.
    animator->Advance(0);
    EXPECT_NEAR(LookOn(*obj).scale, 1, 1e-5);
    animator->Advance(0.25f);  // half of the 0.5 s clip
    // Normalized time is 0.25 / 0.5 = 0.5, so scale is halfway from 1 to 0, and alpha halfway from
    // 1 to 0.5.
    EXPECT_NEAR(LookOn(*obj).scale, 0.5f, 1e-5);
    EXPECT_NEAR(LookOn(*obj).alpha, 0.75f, 1e-5);
    animator->Advance(0.3f);  // past the clip: on to "gone", which has no look
    EXPECT_EQ(animator->currentStateName(), "gone");
    EXPECT_EQ(LookOn(*obj).scale, 1);
}

}  // namespace
}  // namespace Engine
