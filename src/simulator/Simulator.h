#pragma once
// The balance simulator: `match3 --headless --autoplay N` with its options. Plays the N games
// (on --jobs worker processes), writes each game's line in game order as soon as it and every
// game before it have ended, then the summary line (--summary) and the report page (--report,
// with --compare). A progress line shows on stderr when it is a terminal.
//
// Exit status: 0 done; 2 broken data, settings or a --compare file that holds no summary
// (nothing is played then); 3 the frame limit stopped a game (the lines before it are
// written); 1 a worker process was lost or the report could not be written.

#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "src/match3/autoplay/Autoplay.h"
#include "src/match3/program/ProgramOptions.h"

class Simulator {
  public:
    Simulator() = delete;

    static constexpr int kLost = 1;
    static constexpr int kBadData = 2;
    static constexpr int kFrameLimit = 3;

    static int Run(const ProgramOptions& options, std::ostream& out, std::ostream& err);

    // The autoplay settings of the command line.
    [[nodiscard]] static AutoplayOptions AutoplayFrom(const ProgramOptions& options);
    // Plays the games on `jobs` processes (1: in this one) and writes their lines to `out` in
    // game order; returns the records of the games that ended, in order (fewer than asked when
    // the frame limit stopped one). Throws WorkerError, SceneDataError, GameDataError.
    [[nodiscard]] static std::vector<GameTally::GameRecord> Play(const AutoplayOptions& options,
                                                                 int jobs, std::ostream& out);
    // The number of worker processes for --jobs `jobs` and `games` games.
    [[nodiscard]] static int Workers(int jobs, int games) noexcept;
    // "sha256:<hex>" of the game data file under `assetDir`; "unreadable" when it cannot be read.
    [[nodiscard]] static std::string GameDataDigest(const std::filesystem::path& assetDir);
    // "sha256:<hex>" of every file under `assetDir`/data (each one's path and bytes, in path
    // order): what a session reads besides pictures and sounds.
    [[nodiscard]] static std::string DataDigest(const std::filesystem::path& assetDir);
};
