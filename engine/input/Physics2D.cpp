#include "engine/input/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "engine/core/Player.h"

namespace Engine {

namespace {

// BoxCollider2D::OverlapPoint, inline for the ray cast.
inline bool BoxContains(const BoxCollider2D& box, Vector2 point) noexcept {
    const GameObject* obj = box.gameObjectPtr();
    Vector3 p = obj->position();
    Vector3 s = obj->lossyScale();
    float cx = p.x + box.offset.x * s.x;
    float cy = p.y + box.offset.y * s.y;
    float hw = std::abs(box.size.x * s.x) * 0.5f;
    float hh = std::abs(box.size.y * s.y) * 0.5f;
    return point.x >= cx - hw && point.x <= cx + hw && point.y >= cy - hh && point.y <= cy + hh;
}

}  // namespace

bool BoxCollider2D::OverlapPoint(Vector2 point) const {
    return BoxContains(*this, point);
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
// reference to it as an object says it is there). Destroyed ones are skipped as the cast meets them
// and swept out now and then: when a cast met more than kSweepAfter of them, and when a new
// collider finds the list twice as long as after its last sweep (or 64 long), so that it stays
// bounded whether casts happen or not.
struct Registered {
    std::weak_ptr<Object> ref;
    Collider2D* collider;
    // The same collider when it is a BoxCollider2D itself (the gems' kind), tested without a
    // virtual call; none for other kinds.
    const BoxCollider2D* box;
};
struct Registry {
    std::vector<Registered> colliders;
    std::size_t sweepAt = 64;  // the size at which a new collider sweeps the list first
};
constexpr std::size_t kSweepAfter = 8;

Registry& Colliders() {
    static Registry registry;
    return registry;
}

bool Gone(const Registered& r) noexcept {
    return r.ref.expired() || !r.collider->IsAlive();
}

void Sweep(Registry& registry) {
    std::erase_if(registry.colliders, Gone);
    registry.sweepAt = std::max<std::size_t>(64, 2 * registry.colliders.size());
}

}  // namespace

void Collider2D::Awake() {
    Registry& registry = Colliders();
    if (registry.colliders.size() >= registry.sweepAt) Sweep(registry);
    const Collider2D& self = *this;
    const auto* box =
        typeid(self) == typeid(BoxCollider2D) ? static_cast<const BoxCollider2D*>(this) : nullptr;
    registry.colliders.push_back({weak_from_this(), this, box});
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 /*direction*/) {
    Registry& registry = Colliders();
    std::size_t met = 0;  // destroyed colliders met
    RaycastHit2D hit;
    for (const Registered& r : registry.colliders) {
        if (Gone(r)) {
            ++met;
            continue;
        }
        if (r.box) {
            // A box is tested by its bounds first, as most boxes do not hold the point, and then
            // for being active and enabled. Its object is the one it was added to, held while the
            // box is there; the bounds read only its world transform, which is kept once known.
            if (!r.box->gameObjectPtr() || !BoxContains(*r.box, origin) ||
                !r.collider->isActiveAndEnabled())
                continue;
        } else if (!r.collider->isActiveAndEnabled() || !r.collider->OverlapPoint(origin)) {
            continue;
        }
        // Not gone: the object is there, and it is this collider.
        hit = {Ref<Collider2D>(std::shared_ptr<Collider2D>(r.ref.lock(), r.collider)), origin};
        break;
    }
    if (met > kSweepAfter) Sweep(registry);
    return hit;
}

}  // namespace Engine
