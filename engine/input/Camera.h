#pragma once
// The orthographic camera. Screen coordinates are pixels from the lower-left corner.

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace Engine {

class Camera : public Behaviour {
  public:
    // Half the visible height in world units.
    float orthographicSize = 5;
    Color backgroundColor{0.1f, 0.1f, 0.15f, 1};

    // Screen width divided by height.
    [[nodiscard]] float aspect() const noexcept;
    // Screen pixel (x, y) to a world point; z keeps the given depth.
    [[nodiscard]] Vector3 ScreenToWorldPoint(Vector3 screen) const;
    [[nodiscard]] Vector3 WorldToScreenPoint(Vector3 world) const;
    // World point to 0..1 across the screen.
    [[nodiscard]] Vector3 WorldToViewportPoint(Vector3 world) const;

    // The first enabled camera on an active object tagged "MainCamera", or none.
    [[nodiscard]] static Ref<Camera> main();
};

}  // namespace Engine
