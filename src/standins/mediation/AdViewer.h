#pragma once
// Whoever watches the SDK's ad view. In the windowed program that is the person at the screen
// (no viewer object: the view waits for clicks); headless, a scripted viewer presses the view's
// buttons (Engine::Button::Click), so both take the same path through the view.

namespace Standins::Mediation {

class AdView;

class AdViewer {
  public:
    virtual ~AdViewer() = default;
    // Called once per frame while `view` is on the screen, after the view has advanced; may
    // press any of its visible buttons.
    virtual void Watch(AdView& view) = 0;
};

}  // namespace Standins::Mediation
