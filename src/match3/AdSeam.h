#pragma once
// What the puzzle asks of the ad layer, as replaceable functions. Each reads as none until the ad
// layer installs it when its objects are created; the puzzle never depends on the ad layer's
// headers.

#include <functional>

#include "engine/core/GameObject.h"

struct AdSeam {
    // The completion callback of a reward-ad view: true when the view earned its reward.
    using Completion = std::function<void(bool isReward)>;

    // The reward-ad loop's revive ad (`AdManager::instance->PlayReliveVideoAd`); none while the
    // loop does not exist.
    static inline std::function<void(Completion)> playReliveVideoAd;
    // Whether the ad facade exists and is in operator mode (`SimpleSdkManager::instance` and
    // its `isVip`); none while the facade does not exist, which reads as false.
    static inline std::function<bool()> isVip;
    // The operator panel's scene object (`VipPanel::instance`'s object); none while the panel
    // does not exist.
    static inline std::function<Engine::Ref<Engine::GameObject>()> vipPanel;

    // Operator mode: the facade exists and its `isVip` is set.
    [[nodiscard]] static bool VipMode() { return isVip && isVip(); }
    // The operator panel's object, or none.
    [[nodiscard]] static Engine::Ref<Engine::GameObject> VipPanelObject() {
        return vipPanel ? vipPanel() : Engine::Ref<Engine::GameObject>();
    }
};
