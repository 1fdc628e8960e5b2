// The pause-aware wait on the virtual clock: when it ends with and without pauses.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "engine/headless/HeadlessRuntime.h"
#include "engine/time/Time.h"
#include "src/utilities/WaitForSecondsAndNotPaused.h"

using Engine::Time;
using Utilities::WaitForSecondsAndNotPaused;

namespace {

// Runs one wait and records the frame and game time at which it ended.
class Waiter : public Engine::Behaviour {
  public:
    // -1 means that the wait has not ended yet.
    std::int64_t endFrame = -1;
    float endTime = -1;

    Engine::StepTask IEWait(float seconds, std::function<bool()> isPaused) {
        co_await WaitForSecondsAndNotPaused(seconds, std::move(isPaused));
        endFrame = Time::frameCount();
        endTime = Time::time();
    }
    Engine::StepTask IEWaitOnFlag(float seconds, const bool& paused) {
        co_await WaitForSecondsAndNotPaused(seconds, &paused);
        endFrame = Time::frameCount();
        endTime = Time::time();
    }
};

// Frames of 0.1 s: frame f is at game time f / 10 (time scale 1).
struct WaitFixture : ::testing::Test {
    Engine::HeadlessRuntime rt{Engine::HeadlessOptions{.step = 0.1, .seed = 1}};
    Engine::Ref<Waiter> waiter = Engine::GameObject::Create("waiter")->AddComponent<Waiter>();

    // Paused in frames [from, to).
    static std::function<bool()> PausedDuring(std::int64_t from, std::int64_t to) {
        // The bounds are captured by value because the returned function outlives this call.
        return [from, to] { return Time::frameCount() >= from && Time::frameCount() < to; };
    }
    void StartAtTen(float seconds, std::function<bool()> isPaused) {
        // 100 frames of 0.1 s bring the clock to 10.0, so the wait is constructed at frame 100.
        rt.Step(100);
        ASSERT_FLOAT_EQ(Time::time(), 10.0f);
        waiter->StartTask(waiter->IEWait(seconds, std::move(isPaused)));
    }
};

struct PauseCase {
    const char* name;
    std::int64_t pauseFrom;  // frames; equal bounds: never paused
    std::int64_t pauseTo;
    std::int64_t endFrame;
};

class WaitTimings : public WaitFixture, public ::testing::WithParamInterface<PauseCase> {};

}  // namespace

TEST_P(WaitTimings, EndsAtTheFirstUnpausedPollAtLeastTwoSecondsAfterConstruction) {
    const auto c = GetParam();
    StartAtTen(2, PausedDuring(c.pauseFrom, c.pauseTo));
    // Stops one frame short of the expected end: for 150 this is 49 frames, up to frame 149, and
    // the next step must finish the wait.
    rt.Step(static_cast<int>(c.endFrame - 100 - 1));
    EXPECT_EQ(waiter->endFrame, -1) << "ended early";
    rt.Step(1);
    EXPECT_EQ(waiter->endFrame, c.endFrame);
    EXPECT_NEAR(waiter->endTime, static_cast<float>(c.endFrame) / 10.0f, 1e-4);
}

TEST_P(WaitTimings, AFlagPausesItAsThePredicateDoes) {
    const auto c = GetParam();
    const auto pausedIn = [&c](std::int64_t frame) {
        return frame >= c.pauseFrom && frame < c.pauseTo;
    };
    bool paused = false;
    rt.Step(100);
    paused = pausedIn(Time::frameCount());
    waiter->StartTask(waiter->IEWaitOnFlag(2, paused));
    while (waiter->endFrame < 0 && Time::frameCount() < 200) {
        paused = pausedIn(Time::frameCount() + 1);
        rt.Step(1);
    }
    EXPECT_EQ(waiter->endFrame, c.endFrame);
    EXPECT_NEAR(waiter->endTime, static_cast<float>(c.endFrame) / 10.0f, 1e-4);
}

// Two seconds are 20 frames, so the earliest end is frame 120. A pause that is over by then adds
// nothing (110 to 115 still ends at 120); one that covers frame 120 delays the end to the first
// unpaused frame (118 to 125 ends at 125).
INSTANTIATE_TEST_SUITE_P(Pauses, WaitTimings,
                         ::testing::Values(PauseCase{"NeverPaused", 0, 0, 120},
                                           PauseCase{"PausedFrom11To11_5", 110, 115, 120},
                                           PauseCase{"PausedFrom11To15", 110, 150, 150},
                                           PauseCase{"PausedAcrossTheEnd", 118, 125, 125},
                                           PauseCase{"PausedAtConstruction", 90, 105, 120},
                                           PauseCase{"PausedUntilExactlyTheEnd", 110, 120, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaitFixture, CountsGameTimeNotRealTime) {
    StartAtTen(2, PausedDuring(0, 0));
    Time::SetTimeScale(0.5f);  // 0.05 s of game time per frame
    // The wait needs 2 / 0.05 = 40 frames here; after 39 the game time is 11.95.
    rt.Step(39);
    EXPECT_EQ(waiter->endFrame, -1);
    rt.Step(1);
    EXPECT_EQ(waiter->endFrame, 140);
    EXPECT_NEAR(waiter->endTime, 12.0f, 1e-4);
}

TEST_F(WaitFixture, AZeroWaitEndsAtOnceWhenNotPaused) {
    StartAtTen(0, PausedDuring(0, 0));
    // No frame is stepped after the start, so the wait must end inside StartTask itself.
    EXPECT_EQ(waiter->endFrame, 100);
}
