#include "engine/input/Physics2D.h"

#include <cmath>

#include "engine/core/Player.h"

namespace Engine {

bool BoxCollider2D::OverlapPoint(Vector2 point) const {
    auto obj = gameObject();
    Vector3 p = obj.get()->position();
    Vector3 s = obj.get()->lossyScale();
    float cx = p.x + offset.x * s.x;
    float cy = p.y + offset.y * s.y;
    float hw = std::abs(size.x * s.x) * 0.5f;
    float hh = std::abs(size.y * s.y) * 0.5f;
    return point.x >= cx - hw && point.x <= cx + hw && point.y >= cy - hh && point.y <= cy + hh;
}

bool CircleCollider2D::OverlapPoint(Vector2 point) const {
    auto obj = gameObject();
    Vector3 p = obj.get()->position();
    Vector3 s = obj.get()->lossyScale();
    float r = radius * std::max(std::abs(s.x), std::abs(s.y));
    float dx = point.x - (p.x + offset.x * s.x);
    float dy = point.y - (p.y + offset.y * s.y);
    return dx * dx + dy * dy <= r * r;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 /*direction*/) {
    if (!Player::Exists()) return {};
    for (const auto& b : Player::Current().behaviours()) {
        auto col = std::dynamic_pointer_cast<Collider2D>(b);
        if (col && col->isActiveAndEnabled() && col->OverlapPoint(origin))
            return {Ref<Collider2D>(col), origin};
    }
    return {};
}

}  // namespace Engine
