#pragma once
// A behaviour without fields that does nothing when its scene starts. (Not the operation
// `GameController::StartGame`.)

#include "engine/core/Behaviour.h"

class StartGame : public Engine::Behaviour {
  protected:
    void Start() override {}
};
