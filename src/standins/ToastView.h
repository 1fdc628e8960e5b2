#pragma once
// Draws the phone's toasts over the window: a dark rounded strip near the bottom of the screen
// with the current toast's text, fading in and out at its ends.
//
// It reads the toast overlay every frame, so whatever the simulated Android toast queues shows
// here in order. The view lives on its own object that survives scene changes (Create); it is
// made only where the program plays the phone (the windowed build).

#include "engine/core/Behaviour.h"
#include "engine/ui/UiElements.h"

namespace Standins {

class ToastOverlay;

class ToastView : public Engine::Behaviour {
  public:
    // Seconds over which a toast fades in and out.
    static constexpr double kFadeSeconds = 0.25;

    // Makes the view's object (a canvas above everything else) reading `overlay`.
    static Engine::Ref<ToastView> Create(ToastOverlay& overlay);

    [[nodiscard]] const Engine::Ref<Engine::Text>& text() const noexcept { return text_; }
    [[nodiscard]] const Engine::Ref<Engine::CanvasGroup>& group() const noexcept { return group_; }

  protected:
    void Update() override;

  private:
    ToastOverlay* overlay_ = nullptr;
    Engine::Ref<Engine::CanvasGroup> group_;
    Engine::Ref<Engine::Text> text_;
    Engine::Ref<Engine::GameObject> strip_;
    double shownFor_ = 0;
    std::string lastText_;
};

}  // namespace Standins
