// Whole games played by the headless autoplay bot, as fast as the CPU allows: games per second
// on one core, at the default frame step (1/60 s) and at coarser simulation steps; what each
// game pays before and after its frames: a fresh session, its scene built, its end; and the
// frames of a game in which nothing moves.

#include <benchmark/benchmark.h>

#include <ostream>
#include <sstream>

#include "engine/log/Log.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameController.h"
#include "src/match3/HintController.h"
#include "src/match3/autoplay/Autoplay.h"
#include "src/match3/program/HeadlessSession.h"

namespace {

constexpr int kGamesPerRun = 10;

// The games of one run; the frame step comes from the argument (frames per second).
void BM_AutoplayGames(benchmark::State& state) {
    Engine::Log::SetStderrEnabled(false);
    AutoplayOptions options;
    options.games = kGamesPerRun;
    options.step = 1.0 / static_cast<double>(state.range(0));
    options.assetDir = MATCH3_ASSET_DIR;
    std::uint64_t seed = 1;
    std::int64_t games = 0;
    double gameSeconds = 0;
    for (auto _ : state) {
        options.seed = seed++;
        std::ostringstream out;
        games += Autoplay::Run(options, out);
        benchmark::DoNotOptimize(out);
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            const auto at = line.find("\"gameSeconds\":");
            gameSeconds += std::stod(line.substr(at + 14));
        }
    }
    state.counters["games/s"] =
        benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    state.counters["gameSeconds/game"] =
        benchmark::Counter(games > 0 ? gameSeconds / static_cast<double>(games) : 0);
    Engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_AutoplayGames)->Arg(60)->Arg(20)->Arg(10)->Unit(benchmark::kMillisecond);

// One game's session from its start to its end without playing: the runtime, the assets and
// scenes registered, the first frame (which builds the game scene), the shutdown. The data files
// are parsed by the first session of the process only, as in a run of many games.
void BM_SessionSetUpAndEnd(benchmark::State& state) {
    Engine::Log::SetStderrEnabled(false);
    const HeadlessSession::Settings settings{.seed = 1, .assetDir = MATCH3_ASSET_DIR};
    { HeadlessSession first(settings); }
    for (auto _ : state) {
        HeadlessSession session(settings);
        session.runtime().Step(1);
    }
    Engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_SessionSetUpAndEnd)->Unit(benchmark::kMicrosecond);

// The frames after a settled board, before its hint shows, stepped as the autoplay loop steps
// them (a frame, then the idle bot's look at it): nothing moves, the clock runs and the hint's
// countdown goes on. Its own function, so that tools/game-figures/rest-cost.sh collects its
// instructions.
[[gnu::noinline]] void RestingFrames(Engine::HeadlessRuntime& runtime, AutoplayBot& bot,
                                     int frames) {
    for (int i = 0; i < frames; ++i) {
        runtime.Step(1);
        bot.AfterFrame();
    }
}

// Four seconds of an idle bot's game after its board has settled (the hint shows after five):
// the resting frames are counted (`frames`), the time is theirs.
void BM_RestingFrames(benchmark::State& state) {
    constexpr int kFrames = 240;
    Engine::Log::SetStderrEnabled(false);
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            HeadlessSession session({.seed = 5,
                                     .assetDir = MATCH3_ASSET_DIR,
                                     .startTime = std::chrono::system_clock::time_point{}});
            Engine::HeadlessRuntime& runtime = session.runtime();
            runtime.Step(1);
            AutoplayBot bot(session.seed(), 1, Autoplay::FindStartButton(),
                            {.style = BotStyle::Idle});
            while (GameController::state != GameState::Playing || BoardController::updatingBoard) {
                runtime.Step(1);
                bot.AfterFrame();
            }
            state.ResumeTiming();
            RestingFrames(runtime, bot, kFrames);
            state.PauseTiming();
            if (HintController::instance()->currentHint) {
                state.SkipWithError("the hint showed: the frames were not all resting ones");
                break;
            }
            frames += kFrames;
        }
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames);
    Engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_RestingFrames)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
