#pragma once
// The headless autoplay: the bot plays whole games on the headless runtime as fast as the CPU
// allows and each finished game is written as one compact JSON line:
//   {"game":1,"seed":7,"score":2311,"best":2311,"goals":4,"swaps":180,"failedSwaps":0,
//    "cascades":41,"shuffles":0,"specialsMade":6,"gameSeconds":489.45}
// The same seed, step and starting store give byte-identical output: the random source is
// seeded with the seed, the bot's choices come from it too, and the device clock starts at a
// fixed instant.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "src/match3/autoplay/AutoplayBot.h"

struct AutoplayOptions {
    int games = 1;
    // None: from entropy (the lines name the seed used).
    std::optional<std::uint64_t> seed;
    double step = 1.0 / 60.0;
    std::string package = "com.example.match3.vip";
    std::filesystem::path assetDir;
    // The settings store file; none: a store that starts empty and stays in memory.
    std::optional<std::filesystem::path> storeFile;
    // Stop after this many frames even when not every game has ended.
    std::optional<std::int64_t> maxFrames;
};

class Autoplay {
  public:
    Autoplay() = delete;

    // The path of the home screen's start button in the game scene.
    static constexpr const char* kStartButtonPath = "Canvas/MainScreen/PlayButton";

    // Plays the games, writing each line as its game ends; returns how many games ended (fewer
    // than asked only when maxFrames stopped the run). Throws SceneDataError, GameDataError.
    static int Run(const AutoplayOptions& options, std::ostream& out);
    // The home screen's start button of the loaded game scene; throws SceneDataError when the
    // scene has none at kStartButtonPath.
    [[nodiscard]] static Engine::Ref<Engine::Button> FindStartButton();
    // The JSON line of one game (without the line end).
    [[nodiscard]] static std::string ToJsonLine(const AutoplayBot::GameRecord& record,
                                                std::uint64_t seed);
};
