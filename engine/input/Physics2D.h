#pragma once
// 2D colliders and the point ray cast that finds what is under a finger.

#include <cstddef>
#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace Engine {

class Collider2D : public Behaviour {
  public:
    // Leaves the ray cast's list of colliders.
    ~Collider2D() override;
    Vector2 offset{};
    // True when the world point lies inside the collider (object position and scale applied).
    [[nodiscard]] virtual bool OverlapPoint(Vector2 point) const = 0;

  protected:
    // Joins the ray cast's list of colliders (in the order colliders wake).
    void Awake() override;

  private:
    friend class Physics2D;
    // Its place in the ray cast's list; none before it woke.
    std::size_t castIndex_ = static_cast<std::size_t>(-1);
};

class BoxCollider2D : public Collider2D {
  public:
    Vector2 size{1, 1};
    [[nodiscard]] bool OverlapPoint(Vector2 point) const override;
};

class CircleCollider2D : public Collider2D {
  public:
    float radius = 0.5f;
    [[nodiscard]] bool OverlapPoint(Vector2 point) const override;
};

struct RaycastHit2D {
    Ref<Collider2D> collider;
    Vector2 point{};
    explicit operator bool() const noexcept { return static_cast<bool>(collider); }
};

class Physics2D {
  public:
    // A ray from `origin` with a zero direction: the first enabled collider on an active object
    // (in the order the colliders woke) that contains the point; an empty hit when none does.
    // Cost: one test per collider up to the hit, and one look at the place of each freed one met
    // (those are swept from the list now and then); no search through other behaviours.
    [[nodiscard]] static RaycastHit2D Raycast(Vector2 origin, Vector2 direction = {});

  private:
    friend class Collider2D;
    // Drops the places of freed and destroyed colliders from the cast's list, keeping the order.
    static void Sweep();
};

}  // namespace Engine
