/*
 * Plays whole games without a display, one after the other, and turns each finished one into a
 * line of JSON. Run fixes the run's seed and starting best score, then PlayGame builds a new
 * runtime and bot for each game and steps them in turn until the bot is done or the frame limit is
 * hit. The settings store is shared by the whole process, so the run's store file is opened only
 * before the first game and after the last. ToJsonLine and FromJsonLine use the same keys and must
 * change together.
 */
#include "src/match3/autoplay/Autoplay.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/Player.h"
#include "engine/prefs/PrefsStore.h"
#include "src/match3/GameController.h"
#include "src/match3/scenes/SceneDataError.h"

namespace {

// The device clock's start for every autoplay game (2024-01-01 00:00:00 UTC), so that nothing
// of the real date reaches a run.
constexpr std::chrono::system_clock::time_point kStart{std::chrono::seconds(1704067200)};

// The puzzle alone.
class PuzzleStage final : public AutoplayStage {
  public:
    explicit PuzzleStage(const HeadlessSession::Settings& settings) : session_(settings) {}
    Engine::HeadlessRuntime& runtime() noexcept override { return session_.runtime(); }

  private:
    HeadlessSession session_;
};

// SplitMix64's finaliser: neighbouring inputs give unrelated outputs.
std::uint64_t Mix(std::uint64_t z) noexcept {
    // The xor-shifts and the products with odd constants can both be undone in 64 bits, so two
    // different inputs never give the same output.
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

Engine::Ref<Engine::Button> Autoplay::FindStartButton() {
    const std::string path = Autoplay::kStartButtonPath;
    // Splits at the first slash: the root is "Canvas", and the rest, "MainScreen/PlayButton", is
    // looked up below it.
    const std::string root = path.substr(0, path.find('/'));
    Engine::Scene* scene = Engine::Player::Current().activeScene();
    std::shared_ptr<Engine::GameObject> canvas = scene ? scene->FindRoot(root) : nullptr;
    Engine::Ref<Engine::GameObject> obj =
        canvas ? canvas->Find(path.substr(root.size() + 1)) : Engine::Ref<Engine::GameObject>();
    // Each lookup passes a null on, so the one check below covers a missing scene, root, object or
    // component.
    Engine::Ref<Engine::Button> button = obj ? obj->GetComponent<Engine::Button>() : nullptr;
    if (!button)
        throw SceneDataError("GameScene", "objects/" + path,
                             "the home screen's start button (a Button) is missing");
    return button;
}

std::uint64_t Autoplay::GameSeed(std::uint64_t runSeed, int game) noexcept {
    if (game <= 1) return runSeed;
    // The multiplier is odd, so the games from 2 on give Mix different inputs and therefore get
    // different seeds.
    return Mix(runSeed + 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(game));
}

std::uint64_t Autoplay::RunSeed(const AutoplayOptions& options) {
    if (options.seed) return *options.seed;
    std::random_device rd;
    // One 32-bit draw fills the upper half of the seed, the other the lower.
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

std::optional<AutoplayBot::GameRecord> Autoplay::PlayGame(const AutoplayOptions& options,
                                                          std::uint64_t runSeed, int game) {
    const std::uint64_t seed = GameSeed(runSeed, game);
    // Nothing of an earlier game in this process reaches this one.
    if (Engine::PrefsStore::IsOpen()) Engine::PrefsStore::Close();
    // Comes after Close, so the wipe is not made while a store file is open.
    Engine::PrefsStore::DeleteAll();
    // The settings name no store file, so what a game saves stays out of the run's file, which
    // StoreBest alone raises.
    const HeadlessSession::Settings settings{.seed = seed,
                                             .step = options.step,
                                             .package = options.package,
                                             .storeFile = std::nullopt,
                                             .assetDir = options.assetDir,
                                             .startTime = kStart};
    std::unique_ptr<AutoplayStage> stage =
        options.makeStage ? options.makeStage(settings) : std::make_unique<PuzzleStage>(settings);
    Engine::HeadlessRuntime& runtime = stage->runtime();
    runtime.Step(1);
    // Declared after the stage and so destroyed before it, which keeps the reference held by
    // rewardAdReady valid for the bot's whole life.
    AutoplayBot bot(seed, 1, FindStartButton(),
                    {.style = options.bot,
                     .extraTime = options.extraTime,
                     .firstGame = game,
                     .rewardAdReady = [&stage] { return stage->RewardAdReady(); }});
    // The step above was frame 1, and maxFrames counts it: with a limit of 3 the loop steps twice
    // more, then gives up unless the bot is done by then.
    for (std::int64_t frame = 1; !bot.done(); ++frame) {
        if (options.maxFrames && frame >= *options.maxFrames) return std::nullopt;
        runtime.Step(1);
        stage->AfterFrame();
        bot.AfterFrame();
    }
    // The bot was asked for one game, so done() means that there is a first record.
    AutoplayBot::GameRecord record = bot.records().front();
    record.best = record.score;
    return record;
}

std::int32_t Autoplay::StoredBest(const AutoplayOptions& options) {
    if (!options.storeFile) return 0;
    Engine::PrefsStore::Open(*options.storeFile);
    const std::int32_t best = Engine::PrefsStore::GetInt(GameController::kHighscoreKey);
    Engine::PrefsStore::Close();
    return best;
}

void Autoplay::StoreBest(const AutoplayOptions& options, std::int32_t best) {
    if (!options.storeFile) return;
    Engine::PrefsStore::Open(*options.storeFile);
    // Compares with what the file holds now, not with the value read at the start, so a higher
    // score stored in the meantime is kept.
    if (best > Engine::PrefsStore::GetInt(GameController::kHighscoreKey)) {
        Engine::PrefsStore::SetInt(GameController::kHighscoreKey, best);
        Engine::PrefsStore::Save();
    }
    Engine::PrefsStore::Close();
}

int Autoplay::Run(const AutoplayOptions& options, std::ostream& out) {
    const std::uint64_t runSeed = RunSeed(options);
    std::int32_t best = StoredBest(options);
    int ended = 0;
    for (int game = 1; game <= options.games; ++game) {
        std::optional<AutoplayBot::GameRecord> record = PlayGame(options, runSeed, game);
        // A stopped game ends the run: it writes no line and its score does not count, but the
        // best of the games before it is still stored.
        if (!record) break;
        // With a stored best of 2000, scores of 1500, 2311 and 1800 give lines with a best of
        // 2000, 2311 and 2311.
        best = std::max(best, record->score);
        record->best = best;
        out << ToJsonLine(*record) << '\n' << std::flush;
        ++ended;
    }
    StoreBest(options, best);
    return ended;
}

std::string Autoplay::ToJsonLine(const AutoplayBot::GameRecord& r) {
    // The ordered type keeps the keys in the order they are assigned here; the plain json type
    // would sort them by name.
    nlohmann::ordered_json line;
    line["game"] = r.game;
    line["seed"] = r.seed;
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
    if (r.extraTime) {
        line["extraTimeAds"] = r.extraTime->ads;
        line["rewardedExtraTime"] = r.extraTime->rewarded;
        // Rounded like gameSeconds: 119.98333 becomes 119983 ms and is written as 119.983.
        line["extraSeconds"] = std::round(r.extraTime->seconds * 1000.0) / 1000.0;
    }
    return line.dump();
}

std::optional<AutoplayBot::GameRecord> Autoplay::FromJsonLine(std::string_view text) {
    // With exceptions off, malformed text gives a discarded value, which is not an object. The
    // catch below handles missing keys and values of the wrong type.
    const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
    if (!line.is_object()) return std::nullopt;
    try {
        AutoplayBot::GameRecord r;
        r.game = line.at("game").get<int>();
        r.seed = line.at("seed").get<std::uint64_t>();
        r.score = line.at("score").get<std::int32_t>();
        r.best = line.at("best").get<std::int32_t>();
        r.goals = line.at("goals").get<int>();
        r.swaps = line.at("swaps").get<int>();
        r.failedSwaps = line.at("failedSwaps").get<int>();
        r.cascades = line.at("cascades").get<int>();
        r.shuffles = line.at("shuffles").get<int>();
        r.specialsMade = line.at("specialsMade").get<int>();
        r.gameSeconds = line.at("gameSeconds").get<double>();
        // This key alone decides whether the extra-time figures are expected; when it is there and
        // one of the other two is not, the whole line is refused.
        if (line.contains("extraTimeAds"))
            r.extraTime = GameTally::ExtraTime{line.at("extraTimeAds").get<int>(),
                                               line.at("rewardedExtraTime").get<int>(),
                                               line.at("extraSeconds").get<double>()};
        return r;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}
