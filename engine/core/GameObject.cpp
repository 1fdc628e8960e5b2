#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Player.h"
#include "engine/core/Scene.h"

namespace Engine {

// The flag is tested rather than children_, which Player has already emptied when it destroyed the
// object. Once this object is freed, LiveParent gives its former children none, so their local
// transform becomes their world one.
GameObject::~GameObject() {
    // A child's world transform may have been computed through this object.
    if (hadChildren_) ++transformEpoch_;
}

Ref<GameObject> GameObject::Create(std::string_view name, Ref<GameObject> parent) {
    auto obj = std::allocate_shared<GameObject>(FramePool::Allocator<GameObject>(), name);
    Player::Current().OnObjectCreated(obj, parent);
    return Ref<GameObject>(std::move(obj));
}

void GameObject::RefreshActiveInHierarchy() noexcept {
    auto p = parent_.lock();
    activeInHierarchy_ = IsAlive() && activeSelf_ && (!p || p->activeInHierarchy_);
    for (auto& c : children_)
        if (c) c->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || !IsAlive()) return;
    bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    bool nowActive = activeInHierarchy();
    // Under an inactive parent only activeSelf_ changes: the object was inactive before and still
    // is, so nobody is notified.
    if (wasActive == nowActive) return;
    if (nowActive)
        Player::Current().OnActivated(*this);
    else
        Player::Current().OnDeactivated(*this);
}

Ref<GameObject> GameObject::parent() const {
    return Ref<GameObject>(parent_.lock());
}

Ref<GameObject> GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) throw IndexOutOfRangeError();
    if (childHoles_ == 0) return Ref<GameObject>(children_[static_cast<std::size_t>(index)]);
    for (const auto& c : children_)
        if (c && index-- == 0) return Ref<GameObject>(c);
    return {};
}

std::vector<Ref<GameObject>> GameObject::children() const {
    std::vector<Ref<GameObject>> out;
    out.reserve(children_.size() - childHoles_);
    for (const auto& c : children_)
        if (c) out.emplace_back(c);
    return out;
}

void GameObject::SetParent(Ref<GameObject> newParent) {
    Vector3 world = position();
    ++transformEpoch_;
    auto self = std::static_pointer_cast<GameObject>(shared_from_this());
    bool wasActive = activeInHierarchy();
    if (auto old = parent_.lock()) {
        old->TakeChild(*this);
    } else if (scene_) {
        auto& v = scene_->roots();
        v.erase(std::remove(v.begin(), v.end(), self), v.end());
    }
    if (newParent) {
        parent_ = newParent.shared();
        parentPtr_ = newParent.get();
        newParent->AppendChild(self);
        scene_ = newParent->scene_;
    } else {
        parent_.reset();
        parentPtr_ = nullptr;
        if (scene_) scene_->roots().push_back(self);
    }
    SetPosition(world);
    RefreshActiveInHierarchy();
    bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) {
        if (nowActive)
            Player::Current().OnActivated(*this);
        else
            Player::Current().OnDeactivated(*this);
    }
}

Ref<GameObject> GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    std::shared_ptr<GameObject> found;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        found.reset();
        for (const auto& c : at->children_) {
            if (c && c->IsAlive() && c->name() == part) {
                found = c;
                break;
            }
        }
        if (!found) return {};
        at = found.get();
    }
    return Ref<GameObject>(found);
}

void GameObject::ComputeWorldCache() const noexcept {
    const GameObject* p = LiveParent();
    if (!p) {
        worldPosition_ = localPosition_;
        worldScale_ = localScale_;
    } else {
        // Recurses upwards and stops at the first ancestor already known for this epoch.
        p->UpdateWorldCache();
        const Vector3 base = p->worldPosition_;
        const Vector3 s = p->worldScale_;
        worldPosition_ = {base.x + localPosition_.x * s.x, base.y + localPosition_.y * s.y,
                          base.z + localPosition_.z * s.z};
        worldScale_ = {s.x * localScale_.x, s.y * localScale_.y, s.z * localScale_.z};
    }
    worldScaleIsOne_ = IsOne(worldScale_);
    cacheEpoch_ = transformEpoch_;
}

// Inverts the parent's transform, per axis. With the parent at x = 4 and scale 2, world x = 10
// gives local (10 - 4) / 2 = 3, and back again 4 + 3 * 2 = 10.
void GameObject::SetPositionSlow(Vector3 world) noexcept {
    const GameObject* p = LiveParent();
    if (!p) {
        localPosition_ = world;
        LocalTransformChanged();
        return;
    }
    p->UpdateWorldCache();
    const Vector3 base = p->worldPosition_;
    if (p->worldScaleIsOne_) {
        // The arithmetic below with every factor 1: a division or a product by exactly 1 gives
        // its other operand back, so only the differences and the sums remain.
        localPosition_ = world - base;
        // Descendants depend on this position, so all caches are dropped, this object's included,
        // instead of storing its own.
        if (!children_.empty()) {
            ++transformEpoch_;
            return;
        }
        worldPosition_ = base + localPosition_;
        worldScale_ = localScale_ * 1.0f;
        worldScaleIsOne_ = localScaleIsOne_;  // 1 × a factor is 1 exactly when the factor is
        cacheEpoch_ = transformEpoch_;
        return;
    }
    const Vector3 s = p->worldScale_;
    // A parent scale of 0 has no inverse: the local coordinate becomes 0 and the object lands on
    // the parent's own coordinate.
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    localPosition_ = {div(world.x - base.x, s.x), div(world.y - base.y, s.y),
                      div(world.z - base.z, s.z)};
    if (!children_.empty()) {
        ++transformEpoch_;
        return;
    }
    // Known at once, by the same arithmetic as ComputeWorldCache (not `world` itself: the
    // division and the product need not give it back exactly).
    worldPosition_ = {base.x + localPosition_.x * s.x, base.y + localPosition_.y * s.y,
                      base.z + localPosition_.z * s.z};
    worldScale_ = {s.x * localScale_.x, s.y * localScale_.y, s.z * localScale_.z};
    worldScaleIsOne_ = IsOne(worldScale_);
    cacheEpoch_ = transformEpoch_;
}

std::vector<std::shared_ptr<GameObject>> GameObject::Subtree() {
    std::vector<std::shared_ptr<GameObject>> out;
    out.push_back(std::static_pointer_cast<GameObject>(shared_from_this()));
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Depth first: insert the children right after their parent.
        std::vector<std::shared_ptr<GameObject>> kids;
        kids.reserve(out[i]->children_.size());
        for (const auto& c : out[i]->children_)
            if (c) kids.push_back(c);
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(i) + 1, kids.begin(), kids.end());
    }
    return out;
}

void GameObject::CloseUpChildren() noexcept {
    std::size_t out = 0;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (!children_[i]) continue;
        if (out != i) {
            children_[out].swap(children_[i]);
            children_[out]->siblingIndex_ = static_cast<std::uint32_t>(out);
        }
        ++out;
    }
    children_.resize(out);
    childHoles_ = 0;
}

void GameObject::AttachComponent(std::shared_ptr<Behaviour>&& component) {
    Behaviour& c = *component;
    c.owner_ = std::static_pointer_cast<GameObject>(shared_from_this());
    c.NameAfter(*this);                               // which its reference to this object keeps
    if (components_.empty()) components_.reserve(4);  // most objects carry a few behaviours
    components_.push_back(std::move(component));
    Player::Current().OnComponentAdded(components_.back());
}

// The first live match in root order, active or not.
std::shared_ptr<GameObject> Scene::FindRoot(std::string_view name) const {
    for (const auto& r : roots_)
        if (r->IsAlive() && r->name() == name) return r;
    return nullptr;
}

}  // namespace Engine
