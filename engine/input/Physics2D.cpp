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

// Every collider that has woken, in that order. A collider empties its place when it is freed,
// so every address listed is one that can be read; a destroyed collider whose memory is still
// held reads as destroyed. The empty places (and those of destroyed colliders) are swept out now
// and then: when a cast met more than kSweepAfter of them, and when a new collider finds the
// list twice as long as after its last sweep (or 64 long), so that it stays bounded whether
// casts happen or not.
struct Registered {
    Collider2D* collider;
    // The same collider when it is a BoxCollider2D itself (the gems' kind), tested without a
    // virtual call; none for other kinds and for an empty place.
    const BoxCollider2D* box;
};
struct Registry {
    std::vector<Registered> colliders;
    std::size_t sweepAt = 64;  // the size at which a new collider sweeps the list first
};
constexpr std::size_t kSweepAfter = 8;

// Never destroyed: a collider held by a static reference may be freed at exit after any
// static object of this file.
Registry& Colliders() {
    static Registry& registry = *new Registry;
    return registry;
}

}  // namespace

void Physics2D::Sweep() {
    Registry& registry = Colliders();
    std::size_t kept = 0;
    for (const Registered& r : registry.colliders) {
        if (!r.collider || !r.collider->IsAlive()) {
            if (r.collider) r.collider->castIndex_ = static_cast<std::size_t>(-1);
            continue;
        }
        r.collider->castIndex_ = kept;
        registry.colliders[kept++] = r;
    }
    registry.colliders.resize(kept);
    registry.sweepAt = std::max<std::size_t>(64, 2 * kept);
}

void Collider2D::Awake() {
    Registry& registry = Colliders();
    if (registry.colliders.size() >= registry.sweepAt) Physics2D::Sweep();
    const Collider2D& self = *this;
    const auto* box =
        typeid(self) == typeid(BoxCollider2D) ? static_cast<const BoxCollider2D*>(this) : nullptr;
    // The place is known only once the list has room for it (growing it may fail).
    registry.colliders.push_back({this, box});
    castIndex_ = registry.colliders.size() - 1;
}

Collider2D::~Collider2D() {
    if (castIndex_ == static_cast<std::size_t>(-1)) return;
    Colliders().colliders[castIndex_] = {nullptr, nullptr};
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 /*direction*/) {
    Registry& registry = Colliders();
    std::size_t met = 0;  // empty places met
    RaycastHit2D hit;
    for (const Registered& r : registry.colliders) {
        if (r.box) {
            // A box is tested by its bounds first, as most boxes do not hold the point, and then
            // for being alive, active and enabled. Its object is the one it was added to (a
            // collider wakes only on an object, and keeps it), held while the box is there; the
            // bounds read only its world transform, which is kept once known.
            if (!BoxContains(*r.box, origin) || !r.collider->isActiveAndEnabled()) continue;
        } else if (!r.collider) {
            ++met;
            continue;
        } else if (!r.collider->isActiveAndEnabled() || !r.collider->OverlapPoint(origin)) {
            continue;
        }
        hit = {RefTo(r.collider), origin};
        break;
    }
    if (met > kSweepAfter) Sweep();
    return hit;
}

}  // namespace Engine
