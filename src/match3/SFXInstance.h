#pragma once
// A sound emitter's behaviour: plays its source when it starts, follows `soundMuted` every
// frame, and asks for its object's destruction 0.5 s after its sound has ended.

#include "engine/audio/AudioSource.h"

class SFXInstance : public Engine::Behaviour {
  public:
    // The audio source of this object, taken when it starts.
    Engine::Ref<Engine::AudioSource> audioSource;

  protected:
    void Start() override;
    void Update() override;

  private:
    // The destruction is asked for once: a later request would not move its time.
    bool destroyAsked_ = false;
};
