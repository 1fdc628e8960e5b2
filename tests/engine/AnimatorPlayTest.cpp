// The animator as it plays: which transitions can leave a state, the clip time it counts frame
// by frame, and what a rest, a disable and a trigger set while disabled do to it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

// "a" and "b" loop; "c" plays once and goes on to "a"; "d" plays once and stays.
std::shared_ptr<AnimatorController> Stage() {
    return AnimatorController::FromJson("stage", R"({
        "default": "a",
        "states": [
            {"name": "a", "clip": {"length": 1, "loop": true}},
            {"name": "b", "clip": {"length": 1, "loop": true}, "speed": -0.5},
            {"name": "c", "clip": {"length": 0.35}, "speed": 1.5, "next": "a"},
            {"name": "d", "clip": {"length": 0.3}}
        ],
        "transitions": [
            {"from": "b", "to": "c", "trigger": "toC"},
            {"to": "d", "trigger": "toD"},
            {"from": "a", "to": "b", "trigger": "toB"},
            {"to": "b", "trigger": "anyB"},
            {"from": "a", "to": "c", "bool": "flag", "value": true}
        ]})");
}

struct AnimatorPlay : ::testing::Test {
    HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 3}};
    Ref<Animator> anim = GameObject::Create("actor")->AddComponent<Animator>(Stage());
};

struct LeaveCase {
    const char* name;
    const char* from;      // the state entered first (by its own trigger path)
    const char* triggers;  // set in this order, one letter each: B toB, C toC, D toD, A anyB
    const char* expected;
};

// Each trigger named by one letter.
const char* TriggerOf(char c) {
    switch (c) {
        case 'B':
            return "toB";
        case 'C':
            return "toC";
        case 'D':
            return "toD";
        default:
            return "anyB";
    }
}

const LeaveCase kLeaves[] = {
    // A trigger whose transition starts elsewhere waits; from any state it fires anywhere.
    {"FromAnotherStateWaits", "a", "C", "a"},
    {"FromAnyStateFiresInA", "a", "D", "d"},
    {"FromAnyStateFiresInD", "d", "A", "b"},
    // Two triggers that can both leave: the transition listed first wins, whatever the order
    // they were set in, and the other one then waits for a state it can leave.
    {"ListOrderNotSetOrder", "a", "BD", "d"},
    {"ListOrderNotSetOrderReversed", "a", "DB", "d"},
    // A chain in one advance: toB leaves a, then the waiting toC leaves b, and c goes on.
    {"AChainInOneAdvance", "a", "CB", "c"},
};

class AnimatorLeaves : public AnimatorPlay, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(AnimatorLeaves, OnlyTransitionsThatCanLeaveTheStateFireInListOrder) {
    const LeaveCase& c = GetParam();
    if (std::string(c.from) == "d") anim->SetTrigger("toD");
    anim->Advance(0);
    ASSERT_EQ(anim->currentStateName(), c.from);
    for (const char* t = c.triggers; *t; ++t)
        anim->SetTrigger(TriggerOf(*t));
    anim->Advance(0);
    EXPECT_EQ(anim->currentStateName(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimatorLeaves, ::testing::ValuesIn(kLeaves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorPlay, AClipCountsEachFramesStepAtItsSpeedAndCarriesTheRestIntoNext) {
    rt.Step();
    anim->SetTrigger("toB");
    anim->SetTrigger("toC");
    anim->Advance(0);
    ASSERT_EQ(anim->currentStateName(), "c");
    // The time of a playing clip is the frames' steps added one by one, times |speed|.
    float expected = 0;
    const float step = static_cast<float>(0.1);
    for (int frame = 1; frame <= 2; ++frame) {
        rt.Step();
        expected += step * 1.5f;
        EXPECT_EQ(anim->stateTime(), expected) << "frame " << frame;
        EXPECT_EQ(anim->currentStateName(), "c");
    }
    // The third frame passes 0.35: "a" begins with what went past the clip's end.
    rt.Step();
    const float over = (expected + step * 1.5f) - 0.35f;
    EXPECT_EQ(anim->currentStateName(), "a");
    EXPECT_EQ(anim->stateTime(), over);
}

TEST_F(AnimatorPlay, AStatePlaysItsSpeedAndClipAsTheControllerWasLastLinked) {
    auto controller = Stage();
    Ref<Animator> other = GameObject::Create("other")->AddComponent<Animator>(controller);
    const float step = static_cast<float>(0.1);
    // "c" edited to twice its speed and a clip that ends sooner: played as linked until the
    // controller is linked again.
    controller->states[2].speed = 3;
    controller->states[2].clip->length = 0.5f;
    for (const float speed : {1.5f, 3.0f}) {
        other->SetTrigger("toB");
        other->SetTrigger("toC");
        other->Advance(0);
        ASSERT_EQ(other->currentStateName(), "c");
        EXPECT_FLOAT_EQ(other->GetCurrentStateDuration(0), (speed == 3 ? 0.5f : 0.35f) / speed);
        rt.Step();
        EXPECT_EQ(other->stateTime(), step * speed);
        rt.Step();
        EXPECT_EQ(other->currentStateName(), speed == 3 ? "a" : "c");
        controller->Link();
        other->SetController(controller);
    }
}

TEST_F(AnimatorPlay, ABoolReadsAgainWhenTheStateItLeavesIsEnteredAgain) {
    anim->SetBool("flag", true);
    anim->Advance(0);
    EXPECT_EQ(anim->currentStateName(), "c");
    // c plays out into a, where the bool, still set, leaves at the next frame.
    rt.Step(3);
    EXPECT_EQ(anim->currentStateName(), "a");
    rt.Step();
    EXPECT_EQ(anim->currentStateName(), "c");
}

TEST_F(AnimatorPlay, ARestingStateCountsGameTimeAtItsSpeed) {
    anim->SetTrigger("toB");
    rt.Step();
    ASSERT_EQ(anim->currentStateName(), "b");
    const double since = Time::timeAsDouble();
    const float before = anim->stateTime();
    rt.Step(20);
    EXPECT_FLOAT_EQ(anim->stateTime(),
                    before + static_cast<float>(Time::timeAsDouble() - since) * 0.5f);
    EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, anim->stateTime());
}

TEST_F(AnimatorPlay, ATriggerSetWhileDisabledPlaysFromTheFirstEnabledFrame) {
    rt.Step(3);  // resting in "a"
    anim->SetEnabled(false);
    anim->SetTrigger("toD");
    rt.Step(4);
    EXPECT_EQ(anim->currentStateName(), "a");  // disabled: nothing is applied
    anim->SetEnabled(true);
    EXPECT_EQ(anim->currentStateName(), "a");
    rt.Step();
    EXPECT_EQ(anim->currentStateName(), "d");
    EXPECT_EQ(anim->stateTime(), static_cast<float>(0.1));
    // "d" has no next: it rests, and its time keeps following the game clock.
    rt.Step(4);
    EXPECT_FLOAT_EQ(anim->stateTime(), 0.5f);
    // Disabled, the time stops; enabled again, it goes on from there.
    anim->SetEnabled(false);
    rt.Step(3);
    EXPECT_FLOAT_EQ(anim->stateTime(), 0.5f);
    anim->SetEnabled(true);
    rt.Step(2);
    EXPECT_FLOAT_EQ(anim->stateTime(), 0.7f);
}

TEST_F(AnimatorPlay, AnAnimatorOnAnInactiveObjectTakesATriggerWhenActivatedAgain) {
    rt.Step(2);
    anim->gameObject()->SetActive(false);
    anim->SetTrigger("toB");
    rt.Step(2);
    EXPECT_EQ(anim->currentStateName(), "a");
    anim->gameObject()->SetActive(true);
    rt.Step();
    EXPECT_EQ(anim->currentStateName(), "b");
}

TEST(AnimatorTriggers, TriggersBeyondTheFirstSixtyFourFireLikeTheOthers) {
    HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 1}};
    std::string states = R"({"name": "s0", "clip": {"length": 1, "loop": true}})";
    std::string transitions;
    for (int i = 1; i <= 70; ++i) {
        states +=
            R"(, {"name": "s)" + std::to_string(i) + R"(", "clip": {"length": 1, "loop": true}})";
        if (i > 1) transitions += ", ";
        transitions +=
            R"({"to": "s)" + std::to_string(i) + R"(", "trigger": "t)" + std::to_string(i) + "\"}";
    }
    auto controller = AnimatorController::FromJson(
        "many", R"({"states": [)" + states + R"(], "transitions": [)" + transitions + "]}");
    auto anim = GameObject::Create("many")->AddComponent<Animator>(controller);
    for (const int i : {69, 3, 70, 64, 65}) {
        anim->SetTrigger("t" + std::to_string(i));
        rt.Step();
        EXPECT_EQ(anim->currentStateName(), "s" + std::to_string(i));
    }
    // Two pending beyond the bits, set in the other order: the earlier-listed t66 fires first,
    // then t68, all in one advance.
    anim->SetTrigger("t68");
    anim->SetTrigger("t66");
    anim->Advance(0);
    EXPECT_EQ(anim->currentStateName(), "s68");
}

TEST(AnimatorBools, BoolsBeyondTheFirstSixtyFourFireLikeTheOthersAndReadFalseUntilSet) {
    HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 1}};
    // "back" is the first bool (kept as a bit), then 63 that only an unreachable state reads,
    // then "go" and "hold" beyond them.
    std::string transitions = R"({"from": "s2", "to": "s0", "bool": "back"})";
    for (int i = 1; i <= 63; ++i)
        transitions += R"(, {"from": "never", "to": "s0", "bool": "f)" + std::to_string(i) + "\"}";
    transitions += R"(, {"from": "s0", "to": "s1", "bool": "go"})";
    transitions += R"(, {"from": "s1", "to": "s2", "bool": "hold", "value": false})";
    auto controller = AnimatorController::FromJson("bools", R"({"states": [
        {"name": "s0", "clip": {"length": 1, "loop": true}},
        {"name": "s1", "clip": {"length": 1, "loop": true}},
        {"name": "s2", "clip": {"length": 1, "loop": true}},
        {"name": "never"}], "transitions": [)" + transitions + "]}");
    auto anim = GameObject::Create("bools")->AddComponent<Animator>(controller);
    rt.Step(2);
    EXPECT_EQ(anim->currentStateName(), "s0");
    // "go" leaves s0, and "hold", never set, reads false and leaves s1 in the same advance.
    anim->SetBool("go", true);
    rt.Step();
    EXPECT_EQ(anim->currentStateName(), "s2");
    anim->SetBool("go", false);
    anim->SetBool("back", true);
    rt.Step();
    EXPECT_EQ(anim->currentStateName(), "s0");
    anim->SetBool("back", false);
    anim->SetBool("hold", true);
    anim->SetBool("go", true);
    rt.Step(2);
    EXPECT_EQ(anim->currentStateName(), "s1");
    anim->SetBool("hold", false);
    rt.Step();
    EXPECT_EQ(anim->currentStateName(), "s2");
}

}  // namespace
