// Look-ups by tag among children, the playing time of animation states, the real-time call.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Errors.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/time/Time.h"
#include "src/utilities/Miscellaneous.h"

using Engine::GameObject;
using Engine::Ref;
using Utilities::Miscellaneous;

namespace {

// The component the tag look-ups search for; it has no behaviour of its own.
class Marker : public Engine::Behaviour {};
// Added to no object, so a search for it meets a tree without a single match by type.
class Unused : public Engine::Behaviour {};
// Gives the real-time tests a behaviour to start tasks on.
class Host : public Engine::Behaviour {};

// As a base class it is constructed before the members of derived fixtures, so the runtime exists
// before their objects are created.
struct SceneFixture : ::testing::Test {
    Engine::HeadlessRuntime rt{Engine::HeadlessOptions{.seed = 1}};
};

// parent ─ a0 (tag A, no Marker) ─ g (tag B, Marker)
//        ├ b1 (tag B, Marker)
//        ├ b2 (tag B, Marker, inactive)
//        └ a3 (tag A, Marker)
struct TaggedTree : SceneFixture {
    // Members are initialised in the order they are declared, and this order builds the tree: the
    // parent must exist before Child uses it, a0 before g, and the order of creation gives the
    // order of the siblings that the tests expect.
    Ref<GameObject> parent = GameObject::Create("parent");
    Ref<GameObject> a0 = Child("a0", "A", false);
    Ref<GameObject> b1 = Child("b1", "B", true);
    Ref<GameObject> b2 = Child("b2", "B", true);
    Ref<GameObject> a3 = Child("a3", "A", true);
    Ref<GameObject> g = GameObject::Create("g", a0);

    void SetUp() override {
        g->SetTag("B");
        g->AddComponent<Marker>();
        b2->SetActive(false);
    }
    Ref<GameObject> Child(const std::string& name, const std::string& tag, bool marker) {
        auto child = GameObject::Create(name, parent);
        child->SetTag(tag);
        if (marker) child->AddComponent<Marker>();
        return child;
    }
    // Reduces the found components to the names of their objects, so one comparison checks both
    // the selection and its order.
    static std::vector<std::string> Names(const std::vector<Ref<Marker>>& found) {
        std::vector<std::string> names;
        for (const auto& m : found)
            names.push_back(m->gameObject()->name());
        return names;
    }
};

}  // namespace

TEST_F(TaggedTree, ChildWithTagIsTheFirstDirectChildCarryingTheTag) {
    // g also carries tag B and a Marker and lies under the first child, but it is a grandchild, so
    // b1 is the answer.
    EXPECT_EQ(Miscellaneous::FindComponentInChildWithTag<Marker>(parent, "B"),
              b1->GetComponent<Marker>());
    // a0 comes first and has no Marker: none, although a3 has one.
    EXPECT_FALSE(Miscellaneous::FindComponentInChildWithTag<Marker>(parent, "A").IsSet());
    EXPECT_FALSE(Miscellaneous::FindComponentInChildWithTag<Marker>(parent, "C").IsSet());
}

TEST_F(TaggedTree, ChildWithTagLooksAtInactiveChildrenButNotGrandchildren) {
    // Taking the tag from b1 leaves the inactive b2 as the only direct child tagged B. Once b2
    // loses it too, only the grandchild g is left, and the result is none.
    b1->SetTag("Untagged");
    EXPECT_EQ(Miscellaneous::FindComponentInChildWithTag<Marker>(parent, "B"),
              b2->GetComponent<Marker>());
    b2->SetTag("Untagged");
    EXPECT_FALSE(Miscellaneous::FindComponentInChildWithTag<Marker>(parent, "B").IsSet());
}

TEST_F(TaggedTree, ChildWithTagOfNoneFailsWithNullReference) {
    EXPECT_THROW((void)Miscellaneous::FindComponentInChildWithTag<Marker>({}, "B"),
                 Engine::NullReferenceError);
}

TEST_F(TaggedTree, ChildrenWithTagSearchTheWholeSubtree) {
    auto found = Miscellaneous::FindComponentsInChildrenWithTag<Marker>(parent, "B");
    ASSERT_TRUE(found.has_value());
    // The search goes depth first, so g, below a0, comes before b1. The inactive b2 is left out by
    // default, and a3 has a Marker but the wrong tag.
    EXPECT_EQ(Names(*found), (std::vector<std::string>{"g", "b1"}));
    // The third argument lets inactive objects in, which adds b2 at its place in the tree.
    found = Miscellaneous::FindComponentsInChildrenWithTag<Marker>(parent, "B", true);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(Names(*found), (std::vector<std::string>{"g", "b1", "b2"}));
}

TEST_F(TaggedTree, ChildrenWithTagTellNoComponentsFromNoneTagged) {
    // No value means that the subtree has no component of the type at all; an empty list means
    // that there are some but none has the tag. Callers have to test for a value before they read
    // the list.
    EXPECT_FALSE(Miscellaneous::FindComponentsInChildrenWithTag<Unused>(parent, "B").has_value());
    auto untagged = Miscellaneous::FindComponentsInChildrenWithTag<Marker>(parent, "Z");
    ASSERT_TRUE(untagged.has_value());
    EXPECT_TRUE(untagged->empty());
}

TEST_F(TaggedTree, ChildrenWithTagRejectNoneParentAndEmptyTag) {
    // A missing parent raises ArgumentNullError here but NullReferenceError in
    // FindComponentInChildWithTag, so a handler for one does not cover the other by name.
    EXPECT_THROW((void)Miscellaneous::FindComponentsInChildrenWithTag<Marker>({}, "B"),
                 Engine::ArgumentNullError);
    EXPECT_THROW((void)Miscellaneous::FindComponentsInChildrenWithTag<Marker>(parent, ""),
                 Engine::ArgumentNullError);
}

namespace {

constexpr const char* kGemAnimator = R"({
  "default": "idle",
  "states": [
    {"name": "idle", "clip": {"name": "gemIdle", "length": 1.0, "loop": true}, "speed": 1},
    {"name": "matched", "clip": {"name": "gemMatched", "length": 1.5}, "speed": -2},
    {"name": "frozen", "clip": {"name": "gemFrozen", "length": 2.0}, "speed": 0},
    {"name": "blank", "speed": 1}
  ],
  "transitions": [
    {"to": "matched", "trigger": "matched"},
    {"to": "frozen", "trigger": "frozen"},
    {"to": "blank", "trigger": "blank"}
  ]
})";

// A trigger to set, the layer to ask about and the duration expected in seconds.
struct DurationCase {
    const char* trigger;  // empty: none
    int layer;
    float seconds;
};

// SceneFixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StateDuration : public SceneFixture, public ::testing::WithParamInterface<DurationCase> {};

}  // namespace

TEST_P(StateDuration, IsTheClipLengthOverTheSpeedOfTheStateJustTriggered) {
    const auto c = GetParam();
    auto animator = GameObject::Create("gem")->AddComponent<Engine::Animator>(
        Engine::AnimatorController::FromJson("gem", kGemAnimator));
    animator->SetEnabled(false);  // no frame passes: only the zero advance applies the trigger
    // An empty trigger name leaves the animator in its default state, "idle".
    if (*c.trigger) animator->SetTrigger(c.trigger);
    EXPECT_FLOAT_EQ(Miscellaneous::GetCurrentStateDuration(animator.get(), c.layer), c.seconds);
}

// The durations are clip length over absolute speed: 1.0 / 1 = 1 for "idle" and 1.5 / 2 = 0.75 for
// "matched", whose speed is -2. A speed of 0, a state without a clip and a layer the controller
// does not have each give 0 instead of an error or an infinite time.
INSTANTIATE_TEST_SUITE_P(States, StateDuration,
                         ::testing::Values(DurationCase{"", 0, 1.0f},
                                           DurationCase{"matched", 0, 0.75f},
                                           DurationCase{"frozen", 0, 0.0f},
                                           DurationCase{"blank", 0, 0.0f},
                                           DurationCase{"", 1, 0.0f}));

TEST(MiscellaneousStateDuration, WithoutAnAnimatorFailsWithNullReference) {
    EXPECT_THROW((void)Miscellaneous::GetCurrentStateDuration(nullptr, 0),
                 Engine::NullReferenceError);
}

namespace {

// Real time in exact binary steps: eight frames are one second.
struct RealtimeFixture : ::testing::Test {
    Engine::HeadlessRuntime rt{Engine::HeadlessOptions{.step = 0.125, .seed = 1}};
    Ref<Host> host = GameObject::Create("host")->AddComponent<Host>();
};

}  // namespace

TEST_F(RealtimeFixture, InvokeRealtimeTaskCallsOnceAfterTheRealSecondsEvenWithTimeStopped) {
    // At scale 0 the scaled game time stands still, so the call can only come if the wait counts
    // real time.
    Engine::Time::SetTimeScale(0);
    int calls = 0;
    auto task = host->StartTask(Miscellaneous::InvokeRealtimeTask([&calls] { ++calls; }, 1.0f));
    // Seven frames make 0.875 seconds, just short of the delay; the eighth reaches exactly 1.0.
    rt.Step(7);
    EXPECT_EQ(calls, 0);
    rt.Step(1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(task.IsRunning());
    // Two more seconds show that the call is not repeated.
    rt.Step(16);
    EXPECT_EQ(calls, 1);
}

TEST_F(RealtimeFixture, InvokeRealtimeTaskWithoutAnActionJustEnds) {
    // The task still waits its time, here within four frames of 0.125 seconds, and then ends
    // without trying to call the empty action.
    auto task = host->StartTask(Miscellaneous::InvokeRealtimeTask({}, 0.5f));
    rt.Step(4);
    EXPECT_FALSE(task.IsRunning());
}
