#pragma once
// The one wording of the match3 program's start-up refusals for broken data files: a scene, the
// game data, the ad configuration or the ad simulation settings.

#include <ostream>

class BrokenData {
  public:
    BrokenData() = delete;

    // Call inside a catch block. When the exception being handled is one of broken data, writes
    // "match3: bad ...: <reason>" on `err` and returns true; otherwise writes nothing and
    // returns false, and the caller rethrows.
    [[nodiscard]] static bool Describe(std::ostream& err);
};
