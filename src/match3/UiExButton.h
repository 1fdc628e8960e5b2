#pragma once
// A UI button's press feedback: its label's bottom edge moves down while the button is held,
// and a press plays the "click" sound on the shared effects source. The button's press and
// release events call Pressed and Released.

#include "engine/ui/UiElements.h"

namespace UiEx {

class Button : public Engine::Behaviour {
  public:
    // The label of the button.
    Engine::Ref<Engine::Text> buttonName;

    // The label's lower-left offset y <- -20 (x kept), then the "click" sound at volume 1.
    void Pressed();
    // The label's lower-left offset y <- 10 (x kept); no sound.
    void Released();
};

}  // namespace UiEx
