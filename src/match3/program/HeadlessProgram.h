#pragma once
// The match3 program on the headless runtime: with --autoplay the bot plays that many games
// and each game's line goes to `out`; otherwise the game runs by itself for --frames frames
// (or until the application asks to quit). Returns the exit status.

#include <ostream>

#include "src/match3/program/ProgramOptions.h"

class HeadlessProgram {
  public:
    HeadlessProgram() = delete;

    // Exit statuses besides 0.
    static constexpr int kBadData = 2;
    static constexpr int kFrameLimit = 3;

    // Runs the program; bad scene or configuration data is reported on `err` with kBadData.
    static int Run(const ProgramOptions& options, std::ostream& out, std::ostream& err);

  private:
    static int RunAutoplay(const ProgramOptions& options, std::ostream& out, std::ostream& err);
    static int RunFrames(const ProgramOptions& options);
};
