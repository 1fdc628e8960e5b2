#pragma once
// A step-task wait of `seconds` of game time that does not end while `isPaused()` is true.
//
// The end is fixed at construction: the wait ends at the first poll at which `isPaused()` is
// false and at least `seconds` of game time (Engine::Time::time()) have passed since the
// object was made. Time spent paused is not added; a pause only holds the end back while it
// lasts. The platform polls `keepWaiting()` once per frame (`co_await
// WaitForSecondsAndNotPaused(2, cond)`). `isPaused` must be set, and answer the same when asked
// twice with nothing in between: it is called at every poll without a check (once, or twice
// when it answers true). A flag may stand in for it, read at the same points. Main thread only.

#include <functional>

#include "engine/task/StepTask.h"

namespace Utilities {

class WaitForSecondsAndNotPaused final : public Engine::CustomWait {
  public:
    WaitForSecondsAndNotPaused(float seconds, std::function<bool()> isPaused);
    // The same wait, paused while `*paused` is true: the flag is read where `isPaused()` would
    // be called. It must be set and outlive the wait (a pointer, so that neither a temporary
    // nor a function converted to bool can stand in for it).
    WaitForSecondsAndNotPaused(float seconds, const bool* paused);

    // True while the wait goes on. While paused, the elapsed time is taken off `seconds` and
    // the count restarts from now, which leaves initialTime + seconds unchanged.
    [[nodiscard]] bool keepWaiting() override;

  private:
    [[nodiscard]] bool Paused() const { return pausedFlag ? *pausedFlag : isPaused(); }

    float seconds;
    std::function<bool()> isPaused;
    const bool* pausedFlag = nullptr;  // read instead of isPaused when set
    float initialTime;
};

}  // namespace Utilities
