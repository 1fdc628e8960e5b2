#include "src/utilities/WaitForSecondsAndNotPaused.h"

#include <algorithm>
#include <utility>

#include "engine/time/Time.h"

namespace Utilities {

WaitForSecondsAndNotPaused::WaitForSecondsAndNotPaused(float seconds,
                                                       std::function<bool()> isPaused)
    : seconds(seconds), isPaused(std::move(isPaused)), initialTime(Engine::Time::time()) {}

bool WaitForSecondsAndNotPaused::keepWaiting() {
    const float now = Engine::Time::time();
    if (!isPaused()) return now - initialTime < seconds;
    seconds -= std::max(now - initialTime, 0.0f);
    initialTime = now;
    // Asked again after the count restarted, as a pause may end in between.
    if (isPaused()) return true;
    return now - initialTime < seconds;
}

}  // namespace Utilities
