#include "engine/input/Physics2D.h"

#include <cmath>
#include <vector>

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

namespace {

// Every collider that has woken, in that order; destroyed ones are dropped as the cast meets them.
std::vector<std::weak_ptr<Collider2D>>& Colliders() {
    static std::vector<std::weak_ptr<Collider2D>> colliders;
    return colliders;
}

}  // namespace

void Collider2D::Awake() {
    Colliders().push_back(std::static_pointer_cast<Collider2D>(shared_from_this()));
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 /*direction*/) {
    auto& all = Colliders();
    std::erase_if(all, [](const std::weak_ptr<Collider2D>& w) {
        auto c = w.lock();
        return !c || !c->IsAlive();
    });
    for (const auto& w : all) {
        auto col = w.lock();
        if (col && col->isActiveAndEnabled() && col->OverlapPoint(origin))
            return {Ref<Collider2D>(col), origin};
    }
    return {};
}

}  // namespace Engine
