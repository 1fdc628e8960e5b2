#include "src/simulator/GameLines.h"

#include "src/match3/autoplay/Autoplay.h"

GameLines::GameLines(std::uint64_t seed, std::ostream& out) : out_(out) {
    tally_.current().seed = seed;
}

void GameLines::Flush() {
    for (; written_ < tally_.records().size(); ++written_)
        out_ << Autoplay::ToJsonLine(tally_.records()[written_]) << '\n' << std::flush;
}
