// Behaviours that leave the per-frame pass until input comes: the frame with the touch or key
// runs their step as if they had never left, input of the other kind leaves them out, and a
// waiter destroyed meanwhile is passed over.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"

namespace Engine {
namespace {

// Records the frames of its steps, and after each one waits for the input kind it was made for.
class InputSleeper final : public Behaviour {
  public:
    bool forKeys = false;
    std::vector<std::int64_t> stepFrames;
    std::vector<int> touchesSeen;

  protected:
    void Update() override {
        stepFrames.push_back(Time::frameCount());
        touchesSeen.push_back(Input::touchCount());
        PauseUpdates();
        if (forKeys)
            Input::ResumeOnKey(*this);
        else
            Input::ResumeOnTouch(*this);
    }
};

struct InputWaitFixture : ::testing::Test {
    HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 3}};

    static Ref<InputSleeper> Sleeper(bool forKeys) {
        auto s = GameObject::Create("sleeper")->AddComponent<InputSleeper>();
        s->forKeys = forKeys;
        return s;
    }
};

using Frames = std::vector<std::int64_t>;

TEST_F(InputWaitFixture, ATouchWaiterStepsInTheFramesThatHaveATouchAndNoOthers) {
    auto sleeper = Sleeper(false);
    rt.Step(4);  // frame 1 starts and steps it, 2 to 4 leave it out
    EXPECT_EQ(sleeper->stepFrames, (Frames{1}));
    Input::FingerDown(0, {10, 10});
    rt.Step(1);  // frame 5: Began
    Input::FingerMove(0, {20, 10});
    rt.Step(1);  // frame 6: Moved
    Input::FingerUp(0, {20, 10});
    rt.Step(3);  // frame 7: Ended; 8 and 9 have no touch
    EXPECT_EQ(sleeper->stepFrames, (Frames{1, 5, 6, 7}));
    EXPECT_EQ(sleeper->touchesSeen, (std::vector<int>{0, 1, 1, 1}));
}

TEST_F(InputWaitFixture, EachKindOfInputWakesOnlyItsOwnWaiters) {
    auto touchSleeper = Sleeper(false);
    auto keySleeper = Sleeper(true);
    rt.Step(3);
    Input::KeyPressed(KeyCode::P);
    rt.Step(2);  // frame 4 has the press
    Input::FingerDown(0, {5, 5});
    Input::FingerUp(0, {5, 5});
    rt.Step(3);  // frames 6 (Began) and 7 (Ended) have the tap
    EXPECT_EQ(keySleeper->stepFrames, (Frames{1, 4}));
    EXPECT_EQ(touchSleeper->stepFrames, (Frames{1, 6, 7}));
}

TEST_F(InputWaitFixture, AWaiterDestroyedBeforeTheTouchIsPassedOver) {
    auto gone = Sleeper(false);
    auto kept = Sleeper(false);
    rt.Step(2);
    DestroyImmediate(gone->gameObject());
    Input::FingerDown(0, {1, 1});
    rt.Step(1);
    EXPECT_EQ(gone->stepFrames, (Frames{1}));
    EXPECT_EQ(kept->stepFrames, (Frames{1, 3}));
}

}  // namespace
}  // namespace Engine
