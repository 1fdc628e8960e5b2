// The cost of the frame loop's task scheduler, of making and destroying scene objects and of
// the ray cast that finds what is under a finger.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/input/Physics2D.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Resources.h"
#include "engine/time/Time.h"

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

// A behaviour that walks its object to a point, one step a frame, as a falling piece does.
class Walker : public Behaviour {
  public:
    StepTask IEWalkTo(Vector3 target, float speed) {
        GameObject* object = gameObject().get();
        for (;;) {
            const Vector3 here = object->position();
            const Vector3 way = target - here;
            const float distance = way.Magnitude();
            const float step = speed * Time::deltaTime();
            if (distance <= step) {
                object->SetPosition(target);
                co_return;
            }
            object->SetPosition(here + way * (step / distance));
            co_await NextFrame();
        }
    }
};

// One frame of `n` objects under one parent, each walking by a task that resumes every frame;
// a walk ends after 30 frames and starts again.
void BM_FrameWithWalkingChildren(benchmark::State& state) {
    HeadlessRuntime rt{HeadlessOptions{.seed = 1}};
    auto parent = GameObject::Create("board");
    std::vector<Ref<Walker>> walkers;
    for (int i = 0; i < state.range(0); ++i)
        walkers.push_back(GameObject::Create("piece", parent)->AddComponent<Walker>());
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 30 == 0) {
            const float y = frame % 60 == 1 ? 0.0f : 1.0f;
            for (auto& w : walkers)
                w->StartTask(w->IEWalkTo({0, y, 0}, 2.0f));
        }
        rt.Step();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithWalkingChildren)->Arg(36);

class Marker : public Behaviour {
  protected:
    void Update() override {}
};

// Copying a prefab of four behaviours (sprite, animator, collider, a behaviour with a per-frame
// step) under a parent, its first frame, and its destruction at the end of the next one.
void BM_InstantiateAndDestroy(benchmark::State& state) {
    HeadlessRuntime rt{HeadlessOptions{.seed = 1}};
    auto controller = AnimatorController::FromJson("piece", R"({
        "default": "idle",
        "states": [{"name": "idle", "clip": {"length": 1, "loop": true}},
                   {"name": "creating", "clip": {"length": 0.2}, "next": "idle"}],
        "transitions": [{"to": "creating", "trigger": "creating"}]})");
    auto prefab = Resources::Register("Prefabs/benchPiece", [controller](Ref<GameObject> parent) {
        auto o = GameObject::Create("piece", std::move(parent));
        o->AddComponent<SpriteRenderer>();
        o->AddComponent<Animator>(controller);
        o->AddComponent<BoxCollider2D>();
        o->AddComponent<Marker>();
        return o;
    });
    auto parent = GameObject::Create("board");
    for (auto _ : state) {
        auto copy = Instantiate(prefab, {1, 2, 0}, parent);
        copy->GetComponent<Animator>()->SetTrigger("creating");
        rt.Step();
        Destroy(copy);
        rt.Step();
    }
    Resources::Clear();
}
BENCHMARK(BM_InstantiateAndDestroy);

// A ray cast at a point among `n` box colliders laid out on a grid (the last one is hit).
void BM_RaycastAmongColliders(benchmark::State& state) {
    HeadlessRuntime rt{HeadlessOptions{.seed = 1}};
    auto parent = GameObject::Create("board");
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto o = GameObject::Create("piece", parent);
        o->SetLocalPosition({static_cast<float>(i % 6), static_cast<float>(i / 6), 0});
        o->AddComponent<BoxCollider2D>();
    }
    rt.Step();
    const Vector2 point{static_cast<float>((n - 1) % 6), static_cast<float>((n - 1) / 6)};
    for (auto _ : state)
        benchmark::DoNotOptimize(Physics2D::Raycast(point));
}
BENCHMARK(BM_RaycastAmongColliders)->Arg(36);

}  // namespace
