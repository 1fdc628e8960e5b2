#include "src/utilities/WaitForSecondsAndNotPaused.h"

#include <algorithm>
#include <utility>

#include "engine/time/Time.h"

namespace Utilities {

WaitForSecondsAndNotPaused::WaitForSecondsAndNotPaused(float seconds,
                                                       std::function<bool()> isPaused)
    : seconds(seconds), isPaused(std::move(isPaused)), initialTime(Engine::Time::time()) {}

WaitForSecondsAndNotPaused::WaitForSecondsAndNotPaused(float seconds, const bool* paused)
    : seconds(seconds), pausedFlag(paused), initialTime(Engine::Time::time()) {}

bool WaitForSecondsAndNotPaused::keepWaiting() {
    const float now = Engine::Time::time();
    if (!Paused()) return now - initialTime < seconds;
    seconds -= std::max(now - initialTime, 0.0f);
    initialTime = now;
    // Asked again after the count restarted, as a pause may end in between.
    if (Paused()) return true;
    return now - initialTime < seconds;
}

}  // namespace Utilities
