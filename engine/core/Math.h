/*
 * Plain float value types that are passed and returned by copy, so an operator never changes its
 * operands. Distance and MoveTowards are built on the Vector3 operators and Magnitude.
 */
#pragma once
// Small value types of the engine: vectors, colours, rectangles.

#include <algorithm>
#include <cmath>

namespace Engine {

struct Vector2 {
    float x = 0;
    float y = 0;

    friend Vector2 operator+(Vector2 a, Vector2 b) noexcept { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) noexcept { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) noexcept { return {a.x * s, a.y * s}; }
    // Compares exactly, without tolerance, so results that differ only by rounding are unequal.
    friend bool operator==(Vector2 a, Vector2 b) noexcept = default;
    [[nodiscard]] float Magnitude() const noexcept { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    friend Vector3 operator+(Vector3 a, Vector3 b) noexcept {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend Vector3 operator-(Vector3 a, Vector3 b) noexcept {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend Vector3 operator*(Vector3 a, float s) noexcept { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vector3 a, Vector3 b) noexcept = default;
    [[nodiscard]] float Magnitude() const noexcept { return std::sqrt(x * x + y * y + z * z); }

    // Straight-line distance between two points.
    [[nodiscard]] static float Distance(Vector3 a, Vector3 b) noexcept {
        return (a - b).Magnitude();
    }
    // `current` moved towards `target` by at most `maxDelta`, never past it.
    [[nodiscard]] static Vector3 MoveTowards(Vector3 current, Vector3 target,
                                             float maxDelta) noexcept {
        Vector3 d = target - current;
        float dist = d.Magnitude();
        // Returning the target itself makes arrival exact. The zero test matters when maxDelta is
        // negative, where it keeps out a division by 0.
        if (dist <= maxDelta || dist == 0.0f) return target;
        // From the origin to (3, 4, 0) the distance is 5; a maxDelta of 2 gives the factor 0.4 and
        // the point (1.2, 1.6, 0).
        return current + d * (maxDelta / dist);
    }
};

struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    friend bool operator==(Color a, Color b) noexcept = default;
};

// An axis-aligned rectangle: position of its lower-left corner and its size.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    [[nodiscard]] bool Contains(Vector2 p) const noexcept {
        // All four edges count as inside, so two rectangles that share an edge both contain its
        // points. A size of 0 leaves just the corner, and a negative width or height contains
        // nothing.
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

}  // namespace Engine
