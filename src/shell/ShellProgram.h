#pragma once
// The match3 program's headless run with the ad shell (every run but --autoplay): the whole
// application (ShellSession) runs by itself for --frames frames or until it asks to quit.
// Returns 0; 2 for broken data or settings, with the reason on `err`.

#include <ostream>

#include "src/match3/program/ProgramOptions.h"

class ShellProgram {
  public:
    ShellProgram() = delete;

    static int RunFrames(const ProgramOptions& options, std::ostream& err);
};
