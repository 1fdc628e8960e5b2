// Input phases, the ray cast, the camera, the animator, audio, the dispatcher and random draws.
#include <gtest/gtest.h>

#include <thread>

#include "engine/anim/Animator.h"
#include "engine/app/MainThreadDispatcher.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/Physics2D.h"
#include "engine/input/Screen.h"
#include "engine/random/Random.h"
#include "engine/time/DeviceClock.h"
#include "engine/time/Time.h"
#include "engine/ui/UiElements.h"

using namespace Engine;

namespace {
// Exercises the engine's platform services one at a time on a virtual clock of 0.1 s a frame. Most
// tests feed a service from outside, by finger events, triggers, clicks or posted steps, then
// advance whole frames and read back what game code would see. Frame counts are chosen to fall
// just short of a limit and then just past it. The controller and random tests need no runtime and
// call their classes directly.
struct PlatformFixture : ::testing::Test {
    HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 7}};
};
}  // namespace

TEST_F(PlatformFixture, TouchPhasesFollowTheFinger) {
    // The finger's id is 3, yet it is read back as touch 0: touches are indexed by their place in
    // the current list. Events given between steps show up in the next frame.
    Input::FingerDown(3, {10, 10});
    rt.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    rt.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::FingerMove(3, {20, 10});
    rt.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{10, 0}));
    Input::FingerUp(3, {20, 10});
    // A lifted finger stays listed for one frame as Ended, so that game code can react, and is
    // gone in the frame after.
    rt.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    rt.Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_THROW((void)Input::GetTouch(0), IndexOutOfRangeError);
}

TEST_F(PlatformFixture, AQuickTapIsNotLostAndACancelIsReported) {
    Input::FingerDown(1, {5, 5});
    // Down and up arrive before the same frame; they are spread over two frames so that Began is
    // still seen.
    Input::FingerUp(1, {5, 5});
    rt.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    rt.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Input::FingerDown(2, {5, 5});
    rt.Step();
    Input::FingerCancel(2);
    rt.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
}

TEST_F(PlatformFixture, TheCameraMapsScreenPixelsToWorldUnits) {
    Screen::SetSize(540, 960);
    auto camObj = GameObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    auto cam = camObj->AddComponent<Camera>();
    // Half the visible height in world units: 960 pixels cover 16 units, or 60 pixels a unit. The
    // 540 pixel width is then 9 units, which puts the left edge at -4.5 and the bottom at -8.
    cam->orthographicSize = 8;
    EXPECT_EQ(Camera::main(), cam);
    Vector3 centre = cam->ScreenToWorldPoint({270, 480, 0});
    EXPECT_NEAR(centre.x, 0, 1e-5);
    EXPECT_NEAR(centre.y, 0, 1e-5);
    Vector3 corner = cam->ScreenToWorldPoint({0, 0, 0});
    EXPECT_NEAR(corner.x, -4.5f, 1e-5);
    EXPECT_NEAR(corner.y, -8, 1e-5);
}

TEST_F(PlatformFixture, TheRayCastFindsTheFirstColliderContainingThePoint) {
    auto a = GameObject::Create("a");
    a->SetPosition({1, 1, 0});
    auto colA = a->AddComponent<BoxCollider2D>();
    auto b = GameObject::Create("b");
    b->SetPosition({1, 1, 0});
    b->AddComponent<BoxCollider2D>();
    // Both unit boxes span 0.5 to 1.5 on each axis, so this point lies in both and the one created
    // first wins. The next point, at x = 1.6, is outside both.
    EXPECT_EQ(Physics2D::Raycast({1.4f, 0.6f}).collider, colA);
    EXPECT_FALSE(Physics2D::Raycast({1.6f, 1}));
    a->SetActive(false);
    EXPECT_EQ(Physics2D::Raycast({1, 1}).collider->gameObject(), b);
}

TEST_F(PlatformFixture, TheAnimatorTakesTriggersAtAZeroAdvanceAndReturnsToIdle) {
    auto controller = AnimatorController::FromJson("gem", R"({
        "default": "idle",
        "states": [
            {"name": "idle", "clip": {"length": 1, "loop": true}},
            {"name": "creating", "clip": {"length": 0.5}, "speed": 2, "next": "idle"},
            {"name": "hinting", "clip": {"length": 0.8, "loop": true}}
        ],
        "transitions": [
            {"to": "creating", "trigger": "creating"},
            {"from": "idle", "to": "hinting", "bool": "hinting", "value": true},
            {"from": "hinting", "to": "idle", "bool": "hinting", "value": false}
        ]})");
    auto anim = GameObject::Create("g")->AddComponent<Animator>(controller);
    anim->SetEnabled(false);
    anim->SetTrigger("creating");
    // Advancing by zero moves no time but still takes the pending trigger. The "creating"
    // transition names no source state, so it applies from idle.
    anim->Advance(0);  // works while disabled
    auto info = anim->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.name, "creating");
    // The length is the clip's own and is not divided by the speed of 2.
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    EXPECT_FLOAT_EQ(info.speed, 2);
    ASSERT_EQ(anim->GetCurrentAnimatorClipInfo(0).size(), 1u);
    // Half a second would be enough to finish the state if a disabled animator advanced with the
    // frames.
    rt.Step(5);
    EXPECT_EQ(anim->currentStateName(), "creating");  // disabled: does not advance
    anim->SetEnabled(true);
    rt.Step(3);  // 0.3 s at speed 2 is past the 0.5 s clip
    EXPECT_EQ(anim->currentStateName(), "idle");
    anim->SetBool("hinting", true);
    rt.Step();
    EXPECT_EQ(anim->currentStateName(), "hinting");
    anim->SetBool("hinting", false);
    rt.Step();
    EXPECT_EQ(anim->currentStateName(), "idle");
}

TEST(AnimatorController, AMalformedDefinitionNamesTheProblem) {
    // In turn: broken JSON, no states, a transition to an undefined state, and a transition with
    // no condition.
    const char* cases[] = {
        "{",
        R"({"states": []})",
        R"({"states": [{"name": "a"}], "transitions": [{"to": "b", "trigger": "t"}]})",
        R"({"states": [{"name": "a"}], "transitions": [{"to": "a"}]})",
    };
    for (const char* c : cases)
        EXPECT_THROW(AnimatorController::FromJson("x", c), std::runtime_error) << c;
}

TEST_F(PlatformFixture, AnAudioSourcePlaysForItsClipLengthInRealTime) {
    auto src = GameObject::Create("s")->AddComponent<AudioSource>();
    auto clip = std::make_shared<AudioClip>("swap", 0.35f);
    src->SetClip(Ref<AudioClip>(clip));
    Time::SetTimeScale(0);  // real time still runs
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    // At 0.3 s the 0.35 s clip is still playing; the next frame reaches 0.4 s and ends it.
    rt.Step(3);
    EXPECT_TRUE(src->isPlaying());
    rt.Step(1);
    EXPECT_FALSE(src->isPlaying());
    src->SetLoop(true);
    src->Play();
    // One second is well past the clip's length, so only looping keeps the source playing.
    rt.Step(10);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    Time::SetTimeScale(1);
}

TEST_F(PlatformFixture, PostedStepsRunAtTheNextFrameInPostingOrder) {
    std::vector<int> order;
    std::thread worker([&] {
        // The index is captured by value because each step runs long after its loop pass has
        // ended.
        for (int i = 0; i < 100; ++i)
            MainThreadDispatcher::Post([&order, i] { order.push_back(i); });
    });
    // Joining first ensures that all 100 steps are posted before the frame that must run them, and
    // that the check on the list does not race with the worker.
    worker.join();
    EXPECT_TRUE(order.empty());
    rt.Step();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(RandomSource, DrawsStayInRangeAndRepeatForTheSameSeed) {
    Random::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) {
        int v = Random::Range(0, 6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        first.push_back(v);
    }
    Random::Seed(42);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Random::Range(0, 6), first[static_cast<std::size_t>(i)]);
    // An empty range returns its lower bound. The upper bound is exclusive, so the range from -3
    // to -2 can give only -3.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(-3, -2), -3);
}

TEST_F(PlatformFixture, TheVirtualDeviceClockCrossesMidnight) {
    LocalDateTime evening{2026, 3, 31, 23, 59, 58, 0};
    DeviceClock::SetVirtualNow(DeviceClock::FromLocal(evening));
    // Two seconds reach midnight and the third gives 00:00:01. Starting on 31 March makes the
    // month roll over along with the day.
    rt.RunFor(3);
    LocalDateTime now = DeviceClock::LocalNow();
    EXPECT_EQ(now.month, 4);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.hour, 0);
    EXPECT_EQ(now.second, 1);
}

TEST_F(PlatformFixture, ButtonsKeepDataListenersWhenCodeListenersAreRemoved) {
    auto button = GameObject::Create("b")->AddComponent<Button>();
    int data = 0, code = 0;
    button->onClick.AddPersistentListener([&] { ++data; });
    int id = button->onClick.AddListener([&] { ++code; });
    button->Click();
    // Removes only the listener added from code, so the second click raises the data count to 2
    // and leaves the code count at 1.
    button->onClick.RemoveAllListeners();
    button->Click();
    EXPECT_EQ(data, 2);
    EXPECT_EQ(code, 1);
    button->onClick.RemoveListener(id);  // already gone: harmless
    button->interactable = false;
    button->Click();
    EXPECT_EQ(data, 2);
}

TEST_F(PlatformFixture, InputFieldsCountCharactersNotBytes) {
    auto field = GameObject::Create("f")->AddComponent<InputField>();
    std::string ended;
    field->onEndEdit.AddListener([&](const std::string& t) { ended = t; });
    field->characterLimit = 3;
    field->Focus();
    // The three Chinese characters take nine bytes in UTF-8 but fill the limit of 3 exactly, so
    // the "X" is dropped. Backspace likewise removes a whole character rather than one byte.
    field->Type("渠道号X");
    EXPECT_EQ(field->text(), "渠道号");
    field->Backspace();
    EXPECT_EQ(field->text(), "渠道");
    field->EndEdit();
    EXPECT_EQ(ended, "渠道");
    EXPECT_FALSE(field->isFocused());
}
