#pragma once
// Each game's JSON line (Autoplay::ToJsonLine) written as the game ends, for a person's games:
// the window writes them on stderr, a replay on stdout, so the two can be compared. Counts with
// a GameTally; the lines name the session's seed. Call Flush after each frame.

#include <cstdint>
#include <ostream>

#include "src/match3/autoplay/GameTally.h"

class GameLines {
  public:
    GameLines(std::uint64_t seed, std::ostream& out);

    // Writes the lines of the games that ended since the last call.
    void Flush();

  private:
    GameTally tally_;
    std::ostream& out_;
    std::size_t written_ = 0;
};
