#pragma once
// The touch input: turns the single finger on the screen into calls on the touchable object
// under it.
//
// Every frame, unless `cancel` is set: with exactly one finger on the screen its position is
// converted to world coordinates (`touchPosition`, z = 0) with the main camera; when the touch
// begins, the touchable behaviour on the first 2D collider under the finger becomes
// `elementClicked` and gets TouchDown; later frames pass it TouchDrag (the finger moved) and
// TouchUp (the finger was lifted, which also drops it). Any other number of fingers drops the
// object without TouchUp. A touch that begins on nothing touchable stays without an object until
// it ends. While `cancel` is set nothing changes. With no finger on the screen and no object,
// the controller leaves the per-frame pass until a touch comes (Input::ResumeOnTouch).

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "src/match3/ITouchable.h"
#include "src/utilities/SingletonBehaviour.h"

class TouchController : public Utilities::SingletonBehaviour<TouchController> {
  public:
    // Where the current single touch is, in world coordinates, z always 0.
    static inline Engine::Vector3 touchPosition{};
    // True: touch input is switched off (the board while it resolves, the game before a board
    // is created and after a game over).
    static inline bool cancel = false;

    // Drops the current object; it gets no TouchUp.
    static void ClearElementClicked();
    // The same, only when `other` is the current object.
    static void ClearElementClicked(const ITouchable* other);

    // The object on which the current touch began; null between touches.
    [[nodiscard]] ITouchable* elementClicked() const noexcept { return elementClicked_; }

  protected:
    void Update() override;

  private:
    // The per-frame touch processing.
    void HandleInput();
    void SetElementClicked(ITouchable* touchable, Engine::Ref<Engine::Object> owner) noexcept;

    ITouchable* elementClicked_ = nullptr;
    // The behaviour behind `elementClicked_`: keeps it reachable and tells whether it still lives.
    Engine::Ref<Engine::Object> elementClickedOwner_;
};
