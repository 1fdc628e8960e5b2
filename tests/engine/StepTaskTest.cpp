// The step-task rules that the whole system relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

// Pins down how coroutine tasks started on a behaviour begin, wait, stop and free their frames.
// Each test hands a lambda coroutine that records its progress to StartTask on the fixture's
// owner. The first stretch of the body runs inside that call; later ones run when the test moves
// the headless runtime on with Step or RunFor, at 0.1 s a frame. The record is then compared with
// the number of frames that passed.
class Owner : public Behaviour {};

// The runtime is declared first because members are built in order and destroyed in reverse, so it
// is there before the object is created and outlives the references.
struct TaskFixture : ::testing::Test {
    HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 1}};
    Ref<GameObject> obj = GameObject::Create("owner");
    Ref<Owner> owner = obj->AddComponent<Owner>();
    std::vector<std::string> log;
};

}  // namespace

TEST_F(TaskFixture, StartingRunsTheFirstStepBeforeTheStarterReturns) {
    auto routine = [&]() -> StepTask {
        log.push_back("step1");
        co_await NextFrame();
        log.push_back("step2");
    };
    // The wait hands control back to this call, so "returned" is logged second while the task is
    // still suspended.
    auto h = owner->StartTask(routine());
    log.push_back("returned");
    EXPECT_EQ(log, (std::vector<std::string>{"step1", "returned"}));
    EXPECT_TRUE(h.IsRunning());
    rt.Step();
    EXPECT_EQ(log.back(), "step2");
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(TaskFixture, ARoutineThatNeverWaitsHasEndedWhenStartReturns) {
    auto routine = [&]() -> StepTask {
        log.push_back("only");
        co_return;
    };
    auto h = owner->StartTask(routine());
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TaskFixture, SecondsOfGameTimeFollowTheTimeScale) {
    // A negative time stands for "not resumed yet".
    double resumedAt = -1;
    auto routine = [&]() -> StepTask {
        co_await Seconds(1.0f);
        resumedAt = Time::timeAsDouble();
    };
    // At half scale each 0.1 s frame adds 0.05 s of game time, so one second takes 20 frames; the
    // first run stops one frame short and the second supplies it.
    Time::SetTimeScale(0.5f);
    owner->StartTask(routine());
    rt.RunFor(1.95);  // 19 frames: 0.95 s of game time
    EXPECT_LT(resumedAt, 0);
    rt.RunFor(0.1);
    EXPECT_NEAR(resumedAt, 1.0, 1e-6);
    Time::SetTimeScale(1);
}

TEST_F(TaskFixture, RealSecondsIgnoreTheTimeScale) {
    double resumedAt = -1;
    auto routine = [&]() -> StepTask {
        co_await RealSeconds(0.5f);
        resumedAt = Time::realtimeAsDouble();
    };
    // A scale of 0 freezes game time, so only the real clock can end the wait: five frames of 0.1
    // s bring it to 0.5 s.
    Time::SetTimeScale(0);
    owner->StartTask(routine());
    rt.Step(5);
    EXPECT_NEAR(resumedAt, 0.5, 1e-6);
    Time::SetTimeScale(1);
}

TEST_F(TaskFixture, ZeroSecondsAndNextFrameWaitExactlyOneFrame) {
    int steps = 0;
    auto routine = [&]() -> StepTask {
        ++steps;
        // A wait of zero seconds still suspends, so the second count comes with the first frame
        // and not inside StartTask.
        co_await Seconds(0);
        ++steps;
        co_await NextFrame();
        ++steps;
    };
    owner->StartTask(routine());
    EXPECT_EQ(steps, 1);
    rt.Step();
    EXPECT_EQ(steps, 2);
    rt.Step();
    EXPECT_EQ(steps, 3);
}

TEST_F(TaskFixture, ConditionsAreCheckedAtOnceThenOncePerFrame) {
    bool flag = true;
    int passed = 0;
    auto routine = [&]() -> StepTask {
        co_await Until([&] { return flag; });  // already true: no suspension
        ++passed;
        flag = false;
        co_await Until([&] { return flag; });
        ++passed;
        // While holds as long as its condition is true. The flag that let the Until above through
        // is still true here, so this suspends in that same frame and passed stays at 2 until the
        // test clears the flag.
        co_await While([&] { return flag; });
        ++passed;
    };
    owner->StartTask(routine());
    EXPECT_EQ(passed, 1);
    rt.Step(3);
    EXPECT_EQ(passed, 1);
    flag = true;
    rt.Step();
    EXPECT_EQ(passed, 2);
    flag = false;
    rt.Step();
    EXPECT_EQ(passed, 3);
}

namespace {
struct CountdownWait final : CustomWait {
    CountdownWait(int* p, int r) : polls(p), remaining(r) {}
    int* polls;
    int remaining;
    bool keepWaiting() override {
        ++*polls;
        // The comparison uses the value before the decrement: from 2 the answers are 2 > 0, 1 > 0
        // and 0 > 0, so the third poll ends the wait. From 0 the first poll would already end it.
        return remaining-- > 0;
    }
};
}  // namespace

TEST_F(TaskFixture, ACustomWaitIsPolledEveryFrameUntilItAnswersFalse) {
    int polls = 0;
    bool done = false;
    auto routine = [&]() -> StepTask {
        co_await CountdownWait(&polls, 2);
        done = true;
    };
    owner->StartTask(routine());
    EXPECT_EQ(polls, 1);  // the first poll is at the co_await
    rt.Step();
    EXPECT_FALSE(done);
    rt.Step();
    EXPECT_TRUE(done);
    EXPECT_EQ(polls, 3);
}

TEST_F(TaskFixture, AwaitingATaskResumesInTheSameFrameItEnds) {
    std::vector<std::string> order;
    auto inner = [&]() -> StepTask {
        co_await NextFrame();
        order.push_back("inner done");
    };
    auto outer = [&]() -> StepTask {
        auto h = owner->StartTask(inner());
        co_await h;
        order.push_back("outer resumed @" + std::to_string(Time::frameCount()));
    };
    owner->StartTask(outer());
    rt.Step();
    // The frame count is 0 until the first Step, so "@1" means the outer task went on in the very
    // frame in which the inner one ended.
    EXPECT_EQ(order, (std::vector<std::string>{"inner done", "outer resumed @1"}));
}

TEST_F(TaskFixture, StoppingFromInsideLetsTheRestOfTheStepRun) {
    TaskHandle self;
    std::vector<std::string> order;
    auto routine = [&]() -> StepTask {
        // This wait has to come first because self is assigned only once StartTask has returned;
        // during the first step it would still be an empty handle.
        co_await NextFrame();
        owner->StopTask(self);
        order.push_back("rest of step");
        co_await NextFrame();
        order.push_back("never");
    };
    self = owner->StartTask(routine());
    rt.Step(3);
    EXPECT_EQ(order, (std::vector<std::string>{"rest of step"}));
    EXPECT_FALSE(self.IsRunning());
}

TEST_F(TaskFixture, StopAllTasksDuringTheFirstStepEndsTheTaskAtItsFirstWait) {
    int steps = 0;
    auto routine = [&]() -> StepTask {
        ++steps;
        // The task already counts among the owner's tasks during its first step, so this call
        // covers it. The code up to the wait still runs, hence 2 and not 1.
        owner->StopAllTasks();
        ++steps;
        co_await NextFrame();
        ++steps;
    };
    auto h = owner->StartTask(routine());
    rt.Step(2);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(TaskFixture, StoppingATaskDoesNotStopTheTaskItAwaits) {
    TaskHandle innerHandle;
    bool innerDone = false, outerResumed = false;
    auto inner = [&]() -> StepTask {
        co_await Seconds(0.3f);
        innerDone = true;
    };
    auto outer = [&]() -> StepTask {
        innerHandle = owner->StartTask(inner());
        co_await innerHandle;
        outerResumed = true;
    };
    auto outerHandle = owner->StartTask(outer());
    // The inner task was started on the owner in its own right, so it runs out its 0.3 s within
    // the 0.5 s below although its waiter has been stopped.
    owner->StopTask(outerHandle);
    rt.RunFor(0.5);
    EXPECT_TRUE(innerDone);
    EXPECT_FALSE(outerResumed);
}

TEST_F(TaskFixture, TasksAwaitingAStoppedTaskResumeAtTheNextCheck) {
    bool resumed = false;
    // The lambda is a temporary and must capture nothing: captures live in the lambda object,
    // which is destroyed at the end of this statement while the task is still suspended.
    TaskHandle inner = owner->StartTask([]() -> StepTask { co_await Seconds(100); }());
    auto waiter = [&]() -> StepTask {
        co_await inner;
        resumed = true;
    };
    owner->StartTask(waiter());
    owner->StopTask(inner);
    EXPECT_FALSE(resumed);
    rt.Step();
    EXPECT_TRUE(resumed);
}

TEST_F(TaskFixture, TasksEndWhenTheOwnerIsDeactivatedOrDestroyed) {
    int ticks = 0;
    auto ticker = [&]() -> StepTask {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    };
    auto a = owner->StartTask(ticker());
    rt.Step(2);
    obj->SetActive(false);
    EXPECT_FALSE(a.IsRunning());
    int at = ticks;
    rt.Step(2);
    EXPECT_EQ(ticks, at);

    // Needed before the second ticker, since a task cannot be started on an inactive object.
    obj->SetActive(true);
    auto b = owner->StartTask(ticker());
    DestroyImmediate(obj);
    EXPECT_FALSE(b.IsRunning());
}

TEST_F(TaskFixture, DisablingTheBehaviourDoesNotStopItsTasks) {
    int ticks = 0;
    auto ticker = [&]() -> StepTask {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    };
    auto h = owner->StartTask(ticker());
    owner->SetEnabled(false);
    rt.Step(3);
    // One tick inside StartTask and one in each of the three frames.
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(h.IsRunning());
}

TEST_F(TaskFixture, AnInactiveObjectCannotStartTasks) {
    LogCapture capture;
    obj->SetActive(false);
    bool ran = false;
    auto routine = [&]() -> StepTask {
        ran = true;
        co_return;
    };
    // Calling routine() only creates the task. The body would begin in StartTask, which refuses
    // here and returns a handle that reads as ended.
    auto h = owner->StartTask(routine());
    EXPECT_FALSE(ran);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(capture.HasFragment("is inactive"));
}

TEST_F(TaskFixture, AnExceptionIsCarriedToTheAwaiterOrLoggedOnce) {
    LogCapture capture;
    auto failing = []() -> StepTask {
        co_await NextFrame();
        throw std::runtime_error("boom");
    };
    std::string caught;
    auto catcher = [&]() -> StepTask {
        try {
            // An exception that leaves the awaited task is thrown again at this co_await, so an
            // ordinary try block catches it.
            co_await owner->StartTask(failing());
        } catch (const std::exception& e) {
            caught = e.what();
        }
    };
    owner->StartTask(catcher());
    // Nothing awaits this task, so its exception goes to the log. The awaited failure is not
    // logged, which leaves one error for two throws.
    owner->StartTask(failing());
    rt.Step(2);
    EXPECT_EQ(caught, "boom");
    EXPECT_EQ(capture.Texts(LogLevel::Error).size(), 1u);
}

TEST_F(TaskFixture, TasksResumeInStartOrder) {
    std::vector<int> order;
    // Parameters are copied into the task's frame; captures are not, so pass values as arguments.
    auto routine = [&order](int i) -> StepTask {
        co_await NextFrame();
        order.push_back(i);
    };
    for (int i = 0; i < 3; ++i)
        owner->StartTask(routine(i));
    rt.Step();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(TaskFixture, EveryFrameIsFreedWhenTasksEnd) {
    // A local of a coroutine lives in its frame, so the count rises when the body starts and drops
    // when the frame is destroyed, even one still suspended.
    struct Counted {
        int* live;
        explicit Counted(int* l) : live(l) { ++*live; }
        ~Counted() { --*live; }
    };
    int live = 0;
    auto routine = [&]() -> StepTask {
        Counted c(&live);
        co_await Seconds(10);
    };
    auto a = owner->StartTask(routine());
    owner->StartTask(routine());
    EXPECT_EQ(live, 2);
    owner->StopTask(a);
    // Stopping need not free the frame at once, so a frame passes before the count is read.
    rt.Step();
    EXPECT_EQ(live, 1);
    DestroyImmediate(obj);
    rt.Step();
    EXPECT_EQ(live, 0);
}
