#include "src/match3/autoplay/Autoplay.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Player.h"
#include "src/match3/program/HeadlessSession.h"
#include "src/match3/scenes/SceneDataError.h"

namespace {

// The device clock's start for every autoplay run (2024-01-01 00:00:00 UTC), so that nothing
// of the real date reaches a run.
constexpr std::chrono::system_clock::time_point kStart{std::chrono::seconds(1704067200)};

}  // namespace

Engine::Ref<Engine::Button> Autoplay::FindStartButton() {
    const std::string path = Autoplay::kStartButtonPath;
    const std::string root = path.substr(0, path.find('/'));
    Engine::Scene* scene = Engine::Player::Current().activeScene();
    std::shared_ptr<Engine::GameObject> canvas = scene ? scene->FindRoot(root) : nullptr;
    Engine::Ref<Engine::GameObject> obj =
        canvas ? canvas->Find(path.substr(root.size() + 1)) : Engine::Ref<Engine::GameObject>();
    Engine::Ref<Engine::Button> button = obj ? obj->GetComponent<Engine::Button>() : nullptr;
    if (!button)
        throw SceneDataError("GameScene", "objects/" + path,
                             "the home screen's start button (a Button) is missing");
    return button;
}

int Autoplay::Run(const AutoplayOptions& options, std::ostream& out) {
    HeadlessSession session({.seed = options.seed,
                             .step = options.step,
                             .package = options.package,
                             .storeFile = options.storeFile,
                             .assetDir = options.assetDir,
                             .startTime = kStart});
    Engine::HeadlessRuntime& runtime = session.runtime();
    runtime.Step(1);
    AutoplayBot bot(session.seed(), options.games, FindStartButton());
    std::size_t written = 0;
    for (std::int64_t frame = 1; !bot.done(); ++frame) {
        if (options.maxFrames && frame >= *options.maxFrames) break;
        runtime.Step(1);
        bot.AfterFrame();
        for (; written < bot.records().size(); ++written)
            out << ToJsonLine(bot.records()[written], session.seed()) << '\n' << std::flush;
    }
    return static_cast<int>(bot.records().size());
}

std::string Autoplay::ToJsonLine(const AutoplayBot::GameRecord& r, std::uint64_t seed) {
    nlohmann::ordered_json line;
    line["game"] = r.game;
    line["seed"] = seed;
    line["score"] = r.score;
    line["best"] = r.best;
    line["goals"] = r.goals;
    line["swaps"] = r.swaps;
    line["failedSwaps"] = r.failedSwaps;
    line["cascades"] = r.cascades;
    line["shuffles"] = r.shuffles;
    line["specialsMade"] = r.specialsMade;
    // Whole milliseconds: the frame clock's rounding noise stays out of the text.
    line["gameSeconds"] = std::round(r.gameSeconds * 1000.0) / 1000.0;
    return line.dump();
}
