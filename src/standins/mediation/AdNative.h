#pragma once
// The SDK's ad loader.

#include <memory>

#include "src/standins/mediation/AdSlot.h"
#include "src/standins/mediation/MediationListeners.h"

namespace Standins::Mediation {

class AdNative {
  public:
    // Requests one rewarded video for `slot`. After the simulated latency the listener gets
    // either an error (no fill, a bad code id, the SDK not started) or the load events of the
    // simulation's "load.events" list in order (by default: loaded, then cached with the ad).
    // Main thread only.
    void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<IRewardVideoAdListener> listener,
                           bool callbackOnMainThread);
};

}  // namespace Standins::Mediation
