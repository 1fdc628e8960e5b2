#pragma once
// The headless autoplay: the bot plays whole games on the headless runtime as fast as the CPU
// allows and each finished game is written as one compact JSON line:
//   {"game":1,"seed":7,"score":2311,"best":2311,"goals":4,"swaps":180,"failedSwaps":0,
//    "cascades":41,"shuffles":0,"specialsMade":6,"gameSeconds":489.45}
// with, when the bot takes the extra-time ad, "extraTimeAds", "rewardedExtraTime" and
// "extraSeconds" after them.
//
// Every game is played on a runtime of its own that starts as a fresh process does (the
// settings store empty, the device clock at a fixed instant), seeded with the game's seed:
// game 1 with the run's seed, game k with a seed drawn from the run's seed and k (GameSeed).
// So game k is the same whatever was played before it or beside it, which lets a run be
// spread over worker processes, and `--autoplay 1 --seed <its seed>` plays it again alone.
// `best` is the best score of the run up to and including the game (and of the store the run
// was given), so the lines read as one player's run.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "src/match3/autoplay/AutoplayBot.h"
#include "src/match3/program/HeadlessSession.h"

// The runtime one game is played on, with whatever the run puts beside the puzzle.
class AutoplayStage {
  public:
    virtual ~AutoplayStage() = default;
    [[nodiscard]] virtual Engine::HeadlessRuntime& runtime() noexcept = 0;
    // Called after every frame, before the bot looks at the game.
    virtual void AfterFrame() {}
    // Whether the ad layer has a reward ad ready to show (the puzzle alone has none).
    [[nodiscard]] virtual bool RewardAdReady() { return false; }
};

struct AutoplayOptions {
    using StageFactory =
        std::function<std::unique_ptr<AutoplayStage>(const HeadlessSession::Settings&)>;

    int games = 1;
    // None: from entropy (the lines name the seeds used).
    std::optional<std::uint64_t> seed;
    double step = 1.0 / 60.0;
    std::string package = "com.example.match3.vip";
    std::filesystem::path assetDir;
    // The settings store whose best score the run starts from and raises at its end; none: the
    // run's best starts at 0 and is kept nowhere.
    std::optional<std::filesystem::path> storeFile;
    // Stop a game after this many frames even when it has not ended.
    std::optional<std::int64_t> maxFrames;
    BotStyle bot = BotStyle::Hints;
    bool extraTime = false;
    // Makes each game's runtime; none: the puzzle alone (HeadlessSession).
    StageFactory makeStage;
};

class Autoplay {
  public:
    Autoplay() = delete;

    // The path of the home screen's start button in the game scene.
    static constexpr const char* kStartButtonPath = "Canvas/MainScreen/PlayButton";

    // Plays the games one after the other, writing each line as its game ends; returns how
    // many games ended (fewer than asked only when maxFrames stopped a game). Throws
    // SceneDataError, GameDataError.
    static int Run(const AutoplayOptions& options, std::ostream& out);
    // Plays game `game` of a run seeded with `runSeed` on a runtime of its own; none when
    // maxFrames stopped it. Its record's `best` is its own score. Throws as Run.
    [[nodiscard]] static std::optional<AutoplayBot::GameRecord> PlayGame(
        const AutoplayOptions& options, std::uint64_t runSeed, int game);
    // The seed of game `game` (from 1) of a run seeded with `runSeed`.
    [[nodiscard]] static std::uint64_t GameSeed(std::uint64_t runSeed, int game) noexcept;
    // The run's seed: the given one, else one from entropy.
    [[nodiscard]] static std::uint64_t RunSeed(const AutoplayOptions& options);
    // The best score kept in `storeFile` (0 without one), and storing a new best there.
    [[nodiscard]] static std::int32_t StoredBest(const AutoplayOptions& options);
    static void StoreBest(const AutoplayOptions& options, std::int32_t best);
    // The home screen's start button of the loaded game scene; throws SceneDataError when the
    // scene has none at kStartButtonPath.
    [[nodiscard]] static Engine::Ref<Engine::Button> FindStartButton();
    // The JSON line of one game (without the line end).
    [[nodiscard]] static std::string ToJsonLine(const AutoplayBot::GameRecord& record);
    // The record of a line written by ToJsonLine; none for text that is not one.
    [[nodiscard]] static std::optional<AutoplayBot::GameRecord> FromJsonLine(std::string_view line);
};
