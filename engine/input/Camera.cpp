#include "engine/input/Camera.h"

#include "engine/core/Player.h"
#include "engine/input/Screen.h"

namespace Engine {

float Camera::aspect() const noexcept {
    // Cast before dividing: as integers, 540 / 960 would be 0.
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

// On a 540 x 960 screen with orthographicSize 5, halfW is 2.8125, so pixel (540, 480) gives u = 1,
// v = 0.5 and the world point (c.x + 2.8125, c.y).
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector3 c = gameObject().get()->position();
    float halfH = orthographicSize;
    float halfW = orthographicSize * aspect();
    float u = screen.x / static_cast<float>(Screen::width());
    float v = screen.y / static_cast<float>(Screen::height());
    return {c.x - halfW + u * 2 * halfW, c.y - halfH + v * 2 * halfH, screen.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 c = gameObject().get()->position();
    float halfH = orthographicSize;
    float halfW = orthographicSize * aspect();
    return {(world.x - (c.x - halfW)) / (2 * halfW), (world.y - (c.y - halfH)) / (2 * halfH), 0};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 vp = WorldToViewportPoint(world);
    return {vp.x * static_cast<float>(Screen::width()), vp.y * static_cast<float>(Screen::height()),
            0};
}

Ref<Camera> Camera::main() {
    if (!Player::Exists()) return {};
    // The answer rarely changes: keep the last one while it still qualifies.
    static Ref<Camera> last;
    // The kept camera is read through its address: active and enabled, it has an object.
    if (const Camera* kept = last.get();
        kept && kept->isActiveAndEnabled() && kept->gameObjectPtr()->CompareTag("MainCamera"))
        return last;
    last = {};
    for (const auto& b : Player::Current().behaviours()) {
        auto cam = std::dynamic_pointer_cast<Camera>(b);
        if (cam && cam->isActiveAndEnabled() && cam->gameObject()->CompareTag("MainCamera")) {
            last = Ref<Camera>(cam);
            return last;
        }
    }
    return {};
}

}  // namespace Engine
