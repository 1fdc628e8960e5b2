// Heap allocations of the headless game's frames, counted by a replacement of the global
// allocation functions: whole games of the autoplay bot (seed 7, 1/60 s frames), each frame
// counted as idle (the board at rest) or busy (a swap, a cascade or a shuffle running). The
// figures are allocations per frame; the time is that of the frames themselves.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/log/Log.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameController.h"
#include "src/match3/autoplay/Autoplay.h"
#include "src/match3/program/HeadlessSession.h"

namespace {

// Constant-initialised, so the count is ready even for allocations made while other globals are
// being constructed. It only rises, and freeing does not lower it; readers take the difference of
// two loads. Relaxed order is enough because no other data depends on it.
std::atomic<std::uint64_t> allocations{0};

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // return a non-null pointer; hence one byte for an empty request.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc traditionally
    // requires: 40 bytes at alignment 32 become (40 + 31) / 32 * 32 = 64.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

// These replacements hold for the whole program, not just this benchmark. Storage comes from
// malloc or aligned_alloc, so every delete below must end in free. Array forms not replaced here,
// such as the aligned ones, reach these through the library's defaults.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// Must not throw, so it bypasses Allocate, counts by itself and hands a null from malloc to the
// caller.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

constexpr std::uint64_t kSeed = 7;
constexpr int kIdleFrames = 1200;

// A kind of frame that never occurred gives 0 instead of a division by zero.
double Per(std::uint64_t n, std::uint64_t frames) {
    return frames > 0 ? static_cast<double>(n) / static_cast<double>(frames) : 0.0;
}

struct FrameCounts {
    std::uint64_t idleFrames = 0;
    std::uint64_t idleAllocations = 0;
    std::uint64_t busyFrames = 0;
    std::uint64_t busyAllocations = 0;
    // The highest count of any single frame, idle or busy.
    std::uint64_t most = 0;
};

// Plays `games` whole games and counts the allocations of every frame while a game runs.
FrameCounts PlayCounted(int games) {
    HeadlessSession session({.seed = kSeed,
                             .assetDir = MATCH3_ASSET_DIR,
                             .startTime = std::chrono::system_clock::time_point{}});
    Engine::HeadlessRuntime& runtime = session.runtime();
    // The first frame builds the scene, so it has to run before the start button is looked up.
    runtime.Step(1);
    AutoplayBot bot(session.seed(), games, Autoplay::FindStartButton());
    FrameCounts counts;
    while (!bot.done()) {
        // Both flags are read before the step, since the step or the bot may change them. A frame
        // in which the game ends is therefore still counted, and the one that starts it is not.
        const bool playing = GameController::state == GameState::Playing;
        const bool busy = BoardController::updatingBoard;
        const std::uint64_t before = allocations.load(std::memory_order_relaxed);
        runtime.Step(1);
        // Falls between the two loads, so what the bot allocates is part of the frame's figure. A
        // move it starts here also makes the frame busy, as the board is checked again below.
        bot.AfterFrame();
        const std::uint64_t made = allocations.load(std::memory_order_relaxed) - before;
        if (!playing) continue;
        (busy || BoardController::updatingBoard ? counts.busyFrames : counts.idleFrames) += 1;
        (busy || BoardController::updatingBoard ? counts.busyAllocations
                                                : counts.idleAllocations) += made;
        counts.most = std::max(counts.most, made);
    }
    return counts;
}

void BM_GameFrameAllocations(benchmark::State& state) {
    Engine::Log::SetStderrEnabled(false);
    FrameCounts total;
    for (auto _ : state) {
        FrameCounts c = PlayCounted(1);
        // Sums are kept and divided once at the end, so each frame weighs the same: 50 allocations
        // in 100 frames and 50 in 300 give 100 / 400 = 0.25, not the mean of the two ratios.
        total.idleFrames += c.idleFrames;
        total.idleAllocations += c.idleAllocations;
        total.busyFrames += c.busyFrames;
        total.busyAllocations += c.busyAllocations;
        total.most = std::max(total.most, c.most);
    }
    state.counters["allocs/busy frame"] = Per(total.busyAllocations, total.busyFrames);
    state.counters["allocs/rest frame"] = Per(total.idleAllocations, total.idleFrames);
    state.counters["allocs max/frame"] = static_cast<double>(total.most);
    Engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_GameFrameAllocations)->Unit(benchmark::kMillisecond)->Iterations(2);

// A game left alone once its board has settled: the clock runs, the hints come and go, nothing
// else happens. Counts the allocations of 1200 such frames.
void BM_IdleFrameAllocations(benchmark::State& state) {
    Engine::Log::SetStderrEnabled(false);
    std::uint64_t frames = 0;
    std::uint64_t made = 0;
    for (auto _ : state) {
        // Set-up, play up to the first settled board and the session's end stay out of the time;
        // the inner block makes the session end before timing resumes.
        state.PauseTiming();
        {
            HeadlessSession session({.seed = kSeed,
                                     .assetDir = MATCH3_ASSET_DIR,
                                     .startTime = std::chrono::system_clock::time_point{}});
            Engine::HeadlessRuntime& runtime = session.runtime();
            runtime.Step(1);
            AutoplayBot bot(session.seed(), 1, Autoplay::FindStartButton());
            for (;;) {
                runtime.Step(1);
                // Leaves before the bot gets its turn, so no move is made on the settled board and
                // the frames measured below stay without play.
                if (GameController::state == GameState::Playing && !BoardController::updatingBoard)
                    break;
                bot.AfterFrame();
            }
            state.ResumeTiming();
            const std::uint64_t before = allocations.load(std::memory_order_relaxed);
            runtime.Step(kIdleFrames);
            made += allocations.load(std::memory_order_relaxed) - before;
            frames += kIdleFrames;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["allocs/idle frame"] = Per(made, frames);
    Engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_IdleFrameAllocations)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
