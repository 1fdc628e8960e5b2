#include "engine/input/Physics2D.h"

#include <cmath>
#include <vector>

#include "engine/core/Player.h"

namespace Engine {

bool BoxCollider2D::OverlapPoint(Vector2 point) const {
    const GameObject* obj = gameObjectPtr();
    Vector3 p = obj->position();
    Vector3 s = obj->lossyScale();
    float cx = p.x + offset.x * s.x;
    float cy = p.y + offset.y * s.y;
    float hw = std::abs(size.x * s.x) * 0.5f;
    float hh = std::abs(size.y * s.y) * 0.5f;
    return point.x >= cx - hw && point.x <= cx + hw && point.y >= cy - hh && point.y <= cy + hh;
}

bool CircleCollider2D::OverlapPoint(Vector2 point) const {
    const GameObject* obj = gameObjectPtr();
    Vector3 p = obj->position();
    Vector3 s = obj->lossyScale();
    float r = radius * std::max(std::abs(s.x), std::abs(s.y));
    float dx = point.x - (p.x + offset.x * s.x);
    float dy = point.y - (p.y + offset.y * s.y);
    return dx * dx + dy * dy <= r * r;
}

namespace {

// Every collider that has woken, in that order, with its address (read only while the weak
// reference says it is there); destroyed ones are dropped as the cast meets them.
struct Registered {
    std::weak_ptr<Collider2D> ref;
    Collider2D* collider;
};
std::vector<Registered>& Colliders() {
    static std::vector<Registered> colliders;
    return colliders;
}

}  // namespace

void Collider2D::Awake() {
    Colliders().push_back({std::static_pointer_cast<Collider2D>(shared_from_this()), this});
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 /*direction*/) {
    auto& all = Colliders();
    auto gone = [](const Registered& r) { return r.ref.expired() || !r.collider->IsAlive(); };
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (gone(all[i])) {
            std::erase_if(all, gone);
            return Raycast(origin, {});
        }
        Collider2D* col = all[i].collider;
        if (col->isActiveAndEnabled() && col->OverlapPoint(origin))
            return {Ref<Collider2D>(all[i].ref.lock()), origin};
    }
    return {};
}

}  // namespace Engine
