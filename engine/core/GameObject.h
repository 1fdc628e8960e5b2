#pragma once
// Scene objects: a name, a tag, an active flag, a place in a hierarchy, a transform and
// a list of behaviours.
//
// Active: an object is active in the hierarchy when it and all its parents are active.
// Transform: a local position and scale relative to the parent; `position()` is the world
// position (the parent's world position plus the local one scaled by the parent's scale).
// World positions and scales are kept once computed: moving an object without children forgets
// only its own; moving one with children, a new parent or freeing an object that had children
// forgets all of them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/task/FramePool.h"

namespace Engine {

class Behaviour;
class Scene;

// The behaviours of one object, in the order they were added.
using ComponentList =
    std::vector<std::shared_ptr<Behaviour>, FramePool::Allocator<std::shared_ptr<Behaviour>>>;

class GameObject final : public Object {
  public:
    GameObject() = default;
    explicit GameObject(std::string_view name) : Object(name) {}
    ~GameObject() override;

    // Creates an active object: a child of `parent` when given, else a root object of the
    // scene being loaded or, outside a load, of the active scene.
    static Ref<GameObject> Create(std::string_view name, Ref<GameObject> parent = {});

    [[nodiscard]] const std::string& tag() const noexcept { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool CompareTag(std::string_view tag) const noexcept { return tag_ == tag; }

    [[nodiscard]] bool activeSelf() const noexcept { return activeSelf_; }
    // Kept up to date by SetActive, SetParent and destruction, so reading it costs nothing.
    [[nodiscard]] bool activeInHierarchy() const noexcept { return activeInHierarchy_; }
    // Activates or deactivates; enable/disable notifications follow (see Behaviour.h).
    // Deactivating stops the tasks of every behaviour that becomes inactive.
    void SetActive(bool active);

    [[nodiscard]] Ref<GameObject> parent() const;
    // parent().get() without taking a reference.
    [[nodiscard]] const GameObject* parentPtr() const noexcept { return LiveParent(); }
    [[nodiscard]] int childCount() const noexcept {
        return static_cast<int>(children_.size() - childHoles_);
    }
    [[nodiscard]] Ref<GameObject> GetChild(int index) const;
    [[nodiscard]] std::vector<Ref<GameObject>> children() const;
    // Moves this object under `parent` (none: to the root of its scene), keeping its world
    // position.
    void SetParent(Ref<GameObject> parent);
    // The descendant at `path` ("List/adCountText"), matching names child by child; none when
    // absent. Inactive children are found too.
    [[nodiscard]] Ref<GameObject> Find(std::string_view path) const;

    [[nodiscard]] Vector3 position() const noexcept {
        if (cacheEpoch_ != transformEpoch_) ComputeWorldCache();
        return worldPosition_;
    }
    void SetPosition(Vector3 world) noexcept {
        // The common case inline: a leaf under a parent of unit world scale known for this
        // epoch, placed by the same arithmetic as the general step (see SetPositionSlow).
        const GameObject* p = LiveParent();
        if (PlacesInline(p, transformEpoch_) && children_.empty()) {
            PlaceUnder(*p, world, transformEpoch_);
            return;
        }
        SetPositionSlow(world);
    }
    // Places many objects one after another (a batch of motions), each exactly as SetPosition
    // would. For a run of leaf children of one parent, what is the same for all of them (the
    // parent is alive, its world transform is known for the current epoch, its world scale is
    // one) is tested at the first of them, not at every placement. While a placer is in use,
    // only its own placements may change transforms, and every object it has placed must stay.
    class Placer {
      public:
        // object.position().
        [[nodiscard]] Vector3 Position(const GameObject& object) const noexcept {
            if (object.cacheEpoch_ != epoch_) object.ComputeWorldCache();
            return object.worldPosition_;
        }
        // object.SetPosition(world).
        void Place(GameObject& object, Vector3 world) noexcept {
            if (!Under(object)) {
                Learn(object);
                if (!Under(object)) {
                    // The general way, which may start a new epoch; the next placement learns
                    // its parent again.
                    object.SetPosition(world);
                    epoch_ = transformEpoch_;
                    parent_ = nullptr;
                    parentRef_ = nullptr;
                    return;
                }
            }
            object.PlaceUnder(*parent_, world, epoch_);
        }

      private:
        // True when `object` is a leaf child of the parent tested last (the same owner: a
        // freed parent's address may be another object's by now).
        [[nodiscard]] bool Under(const GameObject& object) const noexcept {
            return parentRef_ && !object.parent_.owner_before(*parentRef_) &&
                   !parentRef_->owner_before(object.parent_) && object.children_.empty();
        }
        // Tests the parent of `object`: SetPosition's inline way needs it alive, its world
        // transform known for the current epoch and its world scale one.
        void Learn(const GameObject& object) noexcept {
            const GameObject* p = object.LiveParent();
            const bool usable = PlacesInline(p, epoch_);
            parent_ = usable ? p : nullptr;
            parentRef_ = usable ? &object.parent_ : nullptr;
        }

        const GameObject* parent_ = nullptr;
        const std::weak_ptr<GameObject>* parentRef_ = nullptr;
        std::uint64_t epoch_ = transformEpoch_;
    };
    [[nodiscard]] Vector3 localPosition() const noexcept { return localPosition_; }
    void SetLocalPosition(Vector3 local) noexcept {
        localPosition_ = local;
        LocalTransformChanged();
    }
    [[nodiscard]] Vector3 localScale() const noexcept { return localScale_; }
    void SetLocalScale(Vector3 scale) noexcept {
        localScale_ = scale;
        localScaleIsOne_ = IsOne(scale);
        LocalTransformChanged();
    }
    [[nodiscard]] Vector3 lossyScale() const noexcept {
        if (cacheEpoch_ != transformEpoch_) ComputeWorldCache();
        return worldScale_;
    }

    // Adds a behaviour constructed from `args`; its creation step follows the rules in Behaviour.h.
    template <class T, class... Args>
    Ref<T> AddComponent(Args&&... args);
    // The first live behaviour of type T on this object.
    template <class T>
    [[nodiscard]] Ref<T> GetComponent() const;
    // The first of type T on this object or its descendants (depth first, this object first);
    // inactive objects are skipped unless `includeInactive`.
    template <class T>
    [[nodiscard]] Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
    [[nodiscard]] const ComponentList& components() const noexcept { return components_; }

    [[nodiscard]] Scene* scene() const noexcept { return scene_; }
    // Marks this root object to survive single-mode scene loads.
    void DontDestroyOnLoad() noexcept { dontDestroyOnLoad_ = true; }
    [[nodiscard]] bool dontDestroyOnLoad() const noexcept { return dontDestroyOnLoad_; }

    // Every object of this subtree, this one first (depth first).
    [[nodiscard]] std::vector<std::shared_ptr<GameObject>> Subtree();

  private:
    friend class Player;
    friend class Behaviour;
    void AttachComponent(std::shared_ptr<Behaviour>&& component);
    template <class T>
    void CollectInChildren(std::vector<Ref<T>>& out, bool includeInactive, bool firstOnly) const;

    // Forgets the world transform of this object and, when it has children, of every object.
    void LocalTransformChanged() noexcept {
        if (children_.empty())
            cacheEpoch_ = 0;
        else
            ++transformEpoch_;
    }
    // Computes the world position and scale unless they are known for the current epoch.
    void UpdateWorldCache() const noexcept {
        if (cacheEpoch_ != transformEpoch_) ComputeWorldCache();
    }
    void ComputeWorldCache() const noexcept;
    void SetPositionSlow(Vector3 world) noexcept;

    std::string tag_ = "Untagged";
    // Recomputes activeInHierarchy_ for this object and its descendants.
    void RefreshActiveInHierarchy() noexcept;

    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool dontDestroyOnLoad_ = false;
    bool hadChildren_ = false;  // some world transform may have been computed through this one
    std::weak_ptr<GameObject> parent_;
    GameObject* parentPtr_ = nullptr;  // parent_'s object, read only while parent_ has one
    // The parent, without taking a reference: none once it was freed.
    // True when a leaf child of `parent` (none: no live parent) can be placed inline: the
    // parent's world transform is known for `epoch` and its world scale is one.
    [[nodiscard]] static bool PlacesInline(const GameObject* parent, std::uint64_t epoch) noexcept {
        return parent && parent->cacheEpoch_ == epoch && parent->worldScaleIsOne_;
    }
    // Places this leaf at `world` under `parent`, for which PlacesInline(parent, epoch) holds,
    // by the same arithmetic as the general step (see SetPositionSlow).
    void PlaceUnder(const GameObject& parent, Vector3 world, std::uint64_t epoch) noexcept {
        const Vector3 base = parent.worldPosition_;
        localPosition_ = world - base;
        worldPosition_ = base + localPosition_;
        if (cacheEpoch_ == epoch) return;  // its world scale, under a unit scale, is known
        worldScale_ = localScale_ * 1.0f;
        worldScaleIsOne_ = localScaleIsOne_;
        cacheEpoch_ = epoch;
    }
    [[nodiscard]] GameObject* LiveParent() const noexcept {
        return parent_.expired() ? nullptr : parentPtr_;
    }
    // The children in order. Taking one off leaves an empty place (each child knows its own,
    // siblingIndex_), so that no later child moves; the places are closed up once they outnumber
    // the children three to one, so that the list is empty when no child is left. Walks skip
    // them.
    std::vector<std::shared_ptr<GameObject>> children_;
    std::uint32_t childHoles_ = 0;
    std::uint32_t siblingIndex_ = 0;  // its place in the parent's children_
    // Appends `child` to the children (the caller sets its parent).
    void AppendChild(const std::shared_ptr<GameObject>& child) {
        child->siblingIndex_ = static_cast<std::uint32_t>(children_.size());
        children_.push_back(child);
        hadChildren_ = true;
    }
    // Takes `child` off the children: the list's reference (none when it is not listed).
    std::shared_ptr<GameObject> TakeChild(const GameObject& child) noexcept {
        const std::size_t at = child.siblingIndex_;
        if (at >= children_.size() || children_[at].get() != &child) return nullptr;
        std::shared_ptr<GameObject> taken;
        taken.swap(children_[at]);
        if (++childHoles_ * 4 > children_.size() * 3) CloseUpChildren();  // empties a list of holes
        return taken;
    }
    void CloseUpChildren() noexcept;
    ComponentList components_;
    Vector3 localPosition_{};
    Vector3 localScale_{1, 1, 1};
    bool localScaleIsOne_ = true;  // localScale_ is exactly (1, 1, 1)
    mutable Vector3 worldPosition_{};
    mutable Vector3 worldScale_{1, 1, 1};
    mutable bool worldScaleIsOne_ = true;  // worldScale_ is exactly (1, 1, 1)
    [[nodiscard]] static bool IsOne(Vector3 v) noexcept {
        return v.x == 1.0f && v.y == 1.0f && v.z == 1.0f;
    }
    mutable std::uint64_t cacheEpoch_ = 0;  // 0: not known
    static inline std::uint64_t transformEpoch_ = 1;
    Scene* scene_ = nullptr;
};

}  // namespace Engine

#include "engine/core/Behaviour.h"

namespace Engine {

template <class T, class... Args>
Ref<T> GameObject::AddComponent(Args&&... args) {
    // Behaviours come and go with their objects: their blocks are recycled (FramePool.h).
    auto c = std::allocate_shared<T>(FramePool::Allocator<T>(), std::forward<Args>(args)...);
    AttachComponent(std::shared_ptr<Behaviour>(c));
    return Ref<T>(std::move(c));
}

namespace detail {

// The casts of a behaviour to T, with the dynamic types already seen not to be a T: a failed
// dynamic_cast searches the whole class hierarchy, and a search for components meets the same
// few types again and again (the answer depends on the type alone). Type identities are compared
// by address first: comparing two different type_info objects compares their names.
template <class T>
class ComponentCast {
  public:
    static std::shared_ptr<T> Of(const std::shared_ptr<Behaviour>& c) {
        const Behaviour& behaviour = *c;
        const std::type_info& type = typeid(behaviour);
        if (&type == &typeid(T)) return std::static_pointer_cast<T>(c);
        for (std::size_t i = 0; i < count_; ++i)
            if (notT_[i] == &type) return nullptr;
        if (type == typeid(T)) return std::static_pointer_cast<T>(c);
        auto t = std::dynamic_pointer_cast<T>(c);
        if (!t && count_ < notT_.size()) notT_[count_++] = &type;
        return t;
    }

  private:
    static inline thread_local std::array<const std::type_info*, 8> notT_{};
    static inline thread_local std::size_t count_ = 0;
};

}  // namespace detail

template <class T>
Ref<T> GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (!c->IsAlive()) continue;
        if (auto t = detail::ComponentCast<T>::Of(c)) return Ref<T>(std::move(t));
    }
    return {};
}

template <class T>
void GameObject::CollectInChildren(std::vector<Ref<T>>& out, bool includeInactive,
                                   bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : components_) {
        if (!c->IsAlive()) continue;
        if (auto t = detail::ComponentCast<T>::Of(c)) {
            out.emplace_back(std::move(t));
            if (firstOnly) return;
        }
    }
    for (const auto& child : children_) {
        if (!child) continue;
        child->CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
Ref<T> GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? Ref<T>() : out.front();
}

template <class T>
std::vector<Ref<T>> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

}  // namespace Engine
