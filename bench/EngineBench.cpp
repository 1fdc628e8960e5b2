// The cost of the frame loop's task scheduler.
#include <benchmark/benchmark.h>

#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"

using namespace Engine;

namespace {

class Owner : public Behaviour {
  public:
    StepTask IEWaitLong() { co_await Seconds(1e9f); }
    StepTask IEEveryFrame() {
        for (;;)
            co_await NextFrame();
    }
};

// One frame with `n` tasks that all wait for a time far away (nothing resumes).
void BM_FrameWithIdleTasks(benchmark::State& state) {
    HeadlessRuntime rt{HeadlessOptions{.seed = 1}};
    auto owner = GameObject::Create("owner")->AddComponent<Owner>();
    for (int i = 0; i < state.range(0); ++i)
        owner->StartTask(owner->IEWaitLong());
    rt.Step();
    for (auto _ : state)
        rt.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithIdleTasks)->Arg(0)->Arg(1000)->Arg(10000);

// One frame with `n` tasks that each resume once per frame.
void BM_FrameWithTasksResumingEveryFrame(benchmark::State& state) {
    HeadlessRuntime rt{HeadlessOptions{.seed = 1}};
    auto owner = GameObject::Create("owner")->AddComponent<Owner>();
    for (int i = 0; i < state.range(0); ++i)
        owner->StartTask(owner->IEEveryFrame());
    for (auto _ : state)
        rt.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithTasksResumingEveryFrame)->Arg(1000);

// Starting a task that ends at once (frame allocation and bookkeeping).
void BM_StartTask(benchmark::State& state) {
    HeadlessRuntime rt{HeadlessOptions{.seed = 1}};
    auto owner = GameObject::Create("owner")->AddComponent<Owner>();
    for (auto _ : state) {
        owner->StartTask(owner->IEWaitLong());
        if (owner->StartTask(owner->IEWaitLong()).IsRunning()) owner->StopAllTasks();
        rt.Step();
    }
}
BENCHMARK(BM_StartTask);

}  // namespace
