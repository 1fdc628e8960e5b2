#pragma once
// `match3 --headless --replay FILE`: plays a replay made in the window (ReplayRecorder) again
// without a window, frame by frame with each frame's own step and input, on the whole
// application as the window ran it (the package's ad shell, the phone's stand-ins, the person as
// the ads' viewer), and prints each game's line on `out` as the window printed it on stderr.
//
// Like the simulator it asks no network clock and posts no report unless a reporting server is
// configured. Exit status: 0 played; 2 the file cannot be played (another version, damaged,
// cut short, made with other game data, or a control it names is missing), with the reason.

#include <filesystem>
#include <ostream>

#include "src/match3/program/ProgramOptions.h"
#include "src/simulator/ReplayFile.h"

class ReplayProgram {
  public:
    ReplayProgram() = delete;

    static constexpr int kCannotPlay = 2;

    static int Run(const ProgramOptions& options, std::ostream& out, std::ostream& err);
    // Plays `replay` with the assets of `assetDir`, each game's line on `out`. Throws
    // ReplayError when a control it names is missing, and as ShellSession.
    static void Play(const Replay& replay, const std::filesystem::path& assetDir,
                     std::ostream& out);
};
