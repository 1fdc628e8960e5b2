// Tasks that await other tasks, and what a task's handle and frame do once the task is over.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

// Checks what happens around the end of a task: who is resumed, in which order and frame, when
// coroutine frames are freed, and what a handle reports afterwards. The fixture's two member
// coroutines cover both sides, one sleeping and one awaiting a handle; both write to a shared log
// when they finish and keep a shared count of live frames while they exist. The last two tests
// build their own runtime so that a handle can outlive the runtime or the owner.
class Owner : public Behaviour {};

// Counts the live coroutine frames that hold one.
struct Counted {
    int* live;
    explicit Counted(int* l) : live(l) { ++*live; }
    // A copy would lower the count when destroyed without having raised it, so copying is ruled
    // out.
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() { --*live; }
};

struct WaitersFixture : ::testing::Test {
    HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 1}};
    Ref<GameObject> obj = GameObject::Create("owner");
    Ref<Owner> owner = obj->AddComponent<Owner>();
    std::vector<std::string> log;
    int live = 0;

    StepTask Sleep(float seconds) {
        Counted c(&live);
        co_await Seconds(seconds);
        log.push_back("slept");
    }
    // The parameters are taken by value so that the suspended frame holds its own copies; a
    // reference could dangle before the wait ends.
    StepTask AwaitTask(TaskHandle target, std::string name) {
        Counted c(&live);
        co_await target;
        log.push_back(name + " @" + std::to_string(Time::frameCount()));
    }
};

}  // namespace

TEST_F(WaitersFixture, SeveralTasksAwaitingOneResumeInTheOrderTheyBeganToWait) {
    // With 0.1 s frames the 0.25 s are over in the third frame, at 0.3 s. The names are out of
    // alphabetical order so that the log shows the order of waiting.
    TaskHandle target = owner->StartTask(Sleep(0.25f));
    owner->StartTask(AwaitTask(target, "c"));
    owner->StartTask(AwaitTask(target, "a"));
    owner->StartTask(AwaitTask(target, "b"));
    rt.Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"slept", "c @3", "a @3", "b @3"}));
    rt.Step();
    EXPECT_EQ(live, 0);
}

TEST_F(WaitersFixture, AStoppedWaiterIsNotResumedAndItsFrameIsFreed) {
    TaskHandle target = owner->StartTask(Sleep(0.25f));
    TaskHandle quitter = owner->StartTask(AwaitTask(target, "quitter"));
    owner->StartTask(AwaitTask(target, "stayer"));
    owner->StopTask(quitter);
    rt.Step();
    // Three frames were live; the sleeper's and the stayer's remain.
    EXPECT_EQ(live, 2) << "the stopped waiter's frame goes at the next check";
    rt.Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"slept", "stayer @3"}));
    EXPECT_FALSE(quitter.IsRunning());
    EXPECT_EQ(live, 0);
}

TEST_F(WaitersFixture, AwaitingATaskThatHasEndedDoesNotSuspend) {
    TaskHandle done = owner->StartTask([]() -> StepTask { co_return; }());
    ASSERT_FALSE(done.IsRunning());
    TaskHandle waiter = owner->StartTask(AwaitTask(done, "waiter"));
    // No Step has run, so "@0" shows that the waiter passed its co_await inside StartTask.
    EXPECT_EQ(log, (std::vector<std::string>{"waiter @0"}));
    EXPECT_FALSE(waiter.IsRunning());
}

TEST_F(WaitersFixture, DestroyingTheOwnerEndsEveryTaskOfAChainOfWaits) {
    TaskHandle first = owner->StartTask(Sleep(10));
    TaskHandle second = owner->StartTask(AwaitTask(first, "second"));
    TaskHandle third = owner->StartTask(AwaitTask(second, "third"));
    EXPECT_EQ(live, 3);
    DestroyImmediate(obj);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_FALSE(second.IsRunning());
    EXPECT_FALSE(third.IsRunning());
    rt.Step();
    EXPECT_EQ(live, 0);
    // Ending the first task by destruction must not wake the second, nor the second the third, so
    // nothing is logged.
    EXPECT_TRUE(log.empty());
}

TEST(TaskHandles, AHandleKeptPastItsRuntimeReadsAsEndedAndLetsGo) {
    int live = 0;
    std::optional<TaskHandle> kept;
    {
        HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 1}};
        auto owner = GameObject::Create("owner")->AddComponent<Owner>();
        // The counter goes in as an argument, which is copied into the frame; a capture would be
        // lost with this temporary lambda.
        kept = owner->StartTask([](int* l) -> StepTask {
            Counted c(l);
            co_await Seconds(100);
        }(&live));
        rt.Step();
        EXPECT_TRUE(kept->IsRunning());
    }
    EXPECT_EQ(live, 0) << "the runtime frees the frames of the tasks it stops";
    // An ended task does not empty the handle: it stays set until Reset.
    ASSERT_TRUE(kept->IsSet());
    EXPECT_FALSE(kept->IsRunning());
    kept->Reset();
    EXPECT_FALSE(kept->IsSet());
}

TEST(TaskHandles, ATaskOutlivesTheBehaviourThatStartedIt) {
    HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 1}};
    int live = 0;
    // Declared outside the block so that it remains once the block's references to the object and
    // the behaviour are gone.
    TaskHandle handle;
    {
        auto obj = GameObject::Create("owner");
        auto owner = obj->AddComponent<Owner>();
        handle = owner->StartTask([](int* l) -> StepTask {
            Counted c(l);
            co_await Seconds(100);
        }(&live));
        DestroyImmediate(obj);
    }
    rt.Step(2);  // the destroyed behaviour is freed; the handle still reads its ended task
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(handle.state()->owner(), nullptr);
}
