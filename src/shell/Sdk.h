#pragma once
// The ad scene's anchor: registers itself as the one Sdk (the last one created wins), keeps its
// object across scene changes and, at its start step, calls the parameterless Init of the ad
// SDK object it references (when it references one).
// Main thread only.

#include "engine/core/Behaviour.h"
#include "src/ads/AdsSDKBase.h"

class Sdk : public Engine::Behaviour {
  public:
    [[nodiscard]] static Engine::Ref<Sdk> instance() noexcept { return _instance; }

    // The ad SDK object to initialise (scene data).
    Engine::Ref<AdsSDKBase> adsSdk;

  protected:
    void Awake() override;
    void Start() override;

  private:
    static inline Engine::Ref<Sdk> _instance;
};
