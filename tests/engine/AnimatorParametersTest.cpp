// The animator's triggers and bools: what is pending, what a transition consumes, and what a new
// controller takes over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "engine/anim/Animator.h"
#include "engine/headless/HeadlessRuntime.h"

using namespace Engine;

namespace {

std::shared_ptr<AnimatorController> Piece() {
    return AnimatorController::FromJson("piece", R"({
        "default": "idle",
        "states": [
            {"name": "idle", "clip": {"length": 1, "loop": true}},
            {"name": "flash", "clip": {"length": 1, "loop": true}},
            {"name": "glow", "clip": {"length": 1, "loop": true}}
        ],
        "transitions": [
            {"from": "idle", "to": "flash", "trigger": "flash"},
            {"from": "idle", "to": "glow", "bool": "glowing", "value": true},
            {"from": "glow", "to": "idle", "bool": "glowing", "value": false},
            {"from": "flash", "to": "idle", "trigger": "calm"}
        ]})");
}

// A controller that knows none of the piece's parameters.
std::shared_ptr<AnimatorController> Plain() {
    return AnimatorController::FromJson(
        "plain", R"({"states": [{"name": "still", "clip": {"length": 1, "loop": true}}]})");
}

struct AnimatorFixture : ::testing::Test {
    HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 1}};
    Ref<Animator> anim = GameObject::Create("piece")->AddComponent<Animator>(Piece());
};

}  // namespace

TEST_F(AnimatorFixture, ATriggerWaitsUntilAStateTakesItAndIsThenConsumed) {
    anim->SetTrigger("calm");  // only "flash" takes it: it waits in "idle"
    anim->Advance(0);
    EXPECT_EQ(anim->currentStateName(), "idle");
    anim->SetTrigger("flash");
    anim->SetTrigger("flash");  // twice is once
    anim->Advance(0);
    // "flash" is taken, then the waiting "calm" brings it back in the same advance.
    EXPECT_EQ(anim->currentStateName(), "idle");
    anim->SetTrigger("flash");
    anim->Advance(0);
    EXPECT_EQ(anim->currentStateName(), "flash");
    anim->ResetTrigger("calm");
    rt.Step(3);
    EXPECT_EQ(anim->currentStateName(), "flash");
}

TEST_F(AnimatorFixture, BoolsReadFalseUntilSetAndUnknownOnesAreKeptByName) {
    EXPECT_FALSE(anim->GetBool("glowing"));
    EXPECT_FALSE(anim->GetBool("elsewhere"));
    anim->SetBool("elsewhere", true);
    EXPECT_TRUE(anim->GetBool("elsewhere"));
    anim->SetBool("glowing", true);
    rt.Step();
    EXPECT_EQ(anim->currentStateName(), "glow");
    EXPECT_TRUE(anim->GetBool("glowing"));
    anim->SetBool("glowing", false);
    rt.Step();
    EXPECT_EQ(anim->currentStateName(), "idle");
}

TEST_F(AnimatorFixture, PendingTriggersAndBoolsCarryOverToANewController) {
    anim->SetBool("glowing", true);
    anim->SetTrigger("calm");
    // Set while a controller that knows neither plays, they wait by name.
    anim->SetController(Plain());
    anim->SetTrigger("flash");
    rt.Step();
    EXPECT_EQ(anim->currentStateName(), "still");
    EXPECT_TRUE(anim->GetBool("glowing"));
    // Back on the piece: "flash" fires from "idle" before the bool is looked at, and the
    // pending "calm" takes it back to "idle", where the bool then makes it glow.
    anim->SetController(Piece());
    anim->Advance(0);
    EXPECT_EQ(anim->currentStateName(), "glow");
    anim->SetBool("glowing", false);
    anim->Advance(0);
    EXPECT_EQ(anim->currentStateName(), "idle");
}

// A trigger handle keeps its index for the controller it was last set on; on another
// controller (the same name at another index, a controller that does not know it, or the same
// controller linked again with other lists) it looks the name up again.
TEST_F(AnimatorFixture, ATriggerHandleFindsItsIndexAgainOnEveryOtherControllerOrLinking) {
    static const AnimatorTrigger flash{"flash"};
    anim->SetTrigger(flash);
    anim->Advance(0);
    EXPECT_EQ(anim->currentStateName(), "flash");

    // "flash" is the second trigger here, where "calm" is the first.
    auto swapped = AnimatorController::FromJson("swapped", R"({
        "default": "idle",
        "states": [{"name": "idle", "clip": {"length": 1, "loop": true}},
                   {"name": "lit", "clip": {"length": 1, "loop": true}}],
        "transitions": [{"from": "lit", "to": "idle", "trigger": "calm"},
                        {"from": "idle", "to": "lit", "trigger": "flash"}]})");
    Ref<Animator> other = GameObject::Create("other")->AddComponent<Animator>(swapped);
    other->SetTrigger(flash);
    other->Advance(0);
    EXPECT_EQ(other->currentStateName(), "lit");

    // A controller without it keeps it pending by name, and takes it to the piece.
    Ref<Animator> plain = GameObject::Create("plain")->AddComponent<Animator>(Plain());
    plain->SetTrigger(flash);
    plain->SetController(Piece());
    plain->Advance(0);
    EXPECT_EQ(plain->currentStateName(), "flash");

    // The swapped controller with its transitions in the piece's order, linked again.
    AnimatorController& edited = *swapped;
    std::swap(edited.transitions[0], edited.transitions[1]);
    edited.transitions[0].to = "lit";
    edited.Link();
    other->SetController(swapped);
    other->SetTrigger(flash);
    other->Advance(0);
    EXPECT_EQ(other->currentStateName(), "lit");
    other->SetTrigger("calm");
    other->Advance(0);
    EXPECT_EQ(other->currentStateName(), "idle");
}
