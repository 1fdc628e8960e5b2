#pragma once
// The command line of the match3 program.
//
//   --headless            run without a window (the virtual clock, as fast as the CPU allows)
//   --seed N              seed of the random source (default: from entropy)
//   --autoplay N          play N whole games with the bot and print one JSON line per game
//   --package ID          the application package id (default com.example.match3.vip)
//   --data-dir DIR        where the settings store lives (default: the user's data folder;
//                         with --autoplay and no --data-dir the store starts empty in memory)
//   --frames N            stop after N frames
//   --step SECONDS        the headless frame step (default 1/60)
//   --start-time "YYYY-MM-DD HH:MM:SS"
//                         with --headless: the device clock's local start (default: real now)
//   --assets DIR          the asset folder (default: the source tree's assets)
//   --jobs N              with --autoplay: play the games on N worker processes (0: one per core)
//   --bot STYLE           with --autoplay: hints (default), random, greedy or idle
//   --extra-time          with --autoplay: the bot takes the "+120 s" ad once per game
//   --summary             with --autoplay: one summary line after the games
//   --report FILE         with --autoplay: an HTML page of charts of the run
//   --compare FILE        with --report: a saved summary line drawn beside the run
//   --record FILE         in the window: write a replay of the session
//   --replay FILE         with --headless: play a replay and print its games' lines
//   --help                print this and exit

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/match3/autoplay/BotStyle.h"

// A command line that cannot be run; the message says which argument and why.
class OptionsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ProgramOptions {
    static constexpr const char* kDefaultPackage = "com.example.match3.vip";

    bool headless = false;
    std::optional<std::uint64_t> seed;
    std::optional<int> autoplay;
    std::string package = kDefaultPackage;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::int64_t> frames;
    double step = 1.0 / 60.0;
    std::optional<std::filesystem::path> assetDir;
    std::optional<std::chrono::system_clock::time_point> startTime;  // headless device clock
    bool help = false;
    // The simulator (with --headless --autoplay).
    int jobs = 1;  // 0: one per core
    BotStyle bot = BotStyle::Hints;
    bool extraTime = false;
    bool summary = false;
    std::optional<std::filesystem::path> report;
    std::optional<std::filesystem::path> compare;
    // Replays: written by the window, played headless.
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> replay;
    // The arguments as given, for the report page.
    std::vector<std::string> arguments;

    // Reads the arguments after the program name. Throws OptionsError.
    [[nodiscard]] static ProgramOptions Parse(const std::vector<std::string>& args);
    // The usage text printed by --help.
    [[nodiscard]] static std::string Usage();
};
