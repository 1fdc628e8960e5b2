#pragma once
// Small helpers of the puzzle and its presentation: random choice and shuffles, flattening and
// filling of two-dimensional arrays, orthographic camera geometry, colours and textures, number
// helpers, component look-ups by tag, the playing time of an animation state and a delayed call
// on real time.
//
// Random numbers come from the platform's shared source (Engine::Random); nothing here seeds it.
// The camera helpers take the camera to be centred on world (0, 0). Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/input/Camera.h"
#include "engine/random/Random.h"
#include "engine/task/StepTask.h"
#include "engine/ui/UiElements.h"
#include "src/utilities/Array2D.h"
#include "src/utilities/Directions.h"
#include "src/utilities/Texture.h"

namespace Utilities {

namespace MiscellaneousDetail {
// An n × 2 table from its rows (vertical step, horizontal step).
[[nodiscard]] Array2D<std::int32_t> DirectionTable(
    std::initializer_list<std::pair<std::int32_t, std::int32_t>> rows);
}  // namespace MiscellaneousDetail

class Miscellaneous {
  public:
    Miscellaneous() = delete;

    // Offsets of the directions, one row per enum value: entry 0 the vertical step (+1 up),
    // entry 1 the horizontal step (+1 right). coord4(int(Directions::Up), 0) == 1.
    static inline const Array2D<std::int32_t> coord4 =
        MiscellaneousDetail::DirectionTable({{0, 1}, {-1, 0}, {0, -1}, {1, 0}});
    static inline const Array2D<std::int32_t> coord8 = MiscellaneousDetail::DirectionTable(
        {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}});

    // ---- random ------------------------------------------------------------------------

    // A uniform pick: the element at Random::Range(0, size). One draw, also for an empty
    // vector, which then throws IndexOutOfRangeError. `chances` is not changed.
    template <class T>
    [[nodiscard]] static T Choose(const std::vector<T>& chances);

    // A new list with the elements of `list`, where for each position i from the first to the
    // last, element i was swapped with the element at Random::Range(0, count) (count draws).
    // Not every order is equally likely; ShuffleMatrix is the fair shuffle.
    template <class T>
    [[nodiscard]] static std::vector<T> RandomizeOrder(const std::vector<T>& list);
    // As above; none for a list that is none.
    template <class T>
    [[nodiscard]] static std::optional<std::vector<T>> RandomizeOrder(const std::vector<T>* list);

    // Shuffles `arr` in place (Fisher–Yates over the elements in GetList order, element k being
    // [k / L2, k % L2]): for k from n-1 down to 1, element k is exchanged with element
    // Random::Range(0, k + 1). n - 1 draws, none for fewer than two elements; every
    // permutation is equally likely. Returns `arr`.
    template <class T>
    static Array2D<T>& ShuffleMatrix(Array2D<T>& arr);

    // ---- arrays ------------------------------------------------------------------------

    // Every element of `arr`: first index upwards in the outer loop, second in the inner one.
    // For the board [x, y]: column by column from the left, each from the bottom row up.
    template <class T>
    [[nodiscard]] static std::vector<T> GetList(const Array2D<T>& arr);

    // Sets every element to `value`.
    template <class T>
    static void Populate(std::vector<T>& array, const T& value);
    template <class T>
    static void Populate(Array2D<T>& array, const T& value);

    // Sets [i, j] to `value` for i in [y, y + yLength) and j in [x, x + xLength), i outer.
    // An index outside `arr` throws IndexOutOfRangeError; the elements set before stay set.
    template <class T>
    static void PopulateArea(Array2D<T>& arr, const T& value, int x, int y, int xLength,
                             int yLength);

    // ---- camera (orthographic, centred on the origin) ------------------------------------

    // Orthographic size ← width / aspect × 0.5: exactly `width` world units across the screen.
    static void SetCameraOrthographicSizeByWidth(Engine::Camera& camera, float width);
    // Half the visible width in world units: orthographic size × aspect.
    [[nodiscard]] static float HalfWidthCamera(const Engine::Camera& camera);
    // `position` with x clamped to ±(HalfWidthCamera - wOffset) and y to ±(size - hOffset);
    // z is 0. An offset beyond the half extent makes the bounds cross, which does not fail: a
    // coordinate below the lower bound gives it, any other the upper bound.
    [[nodiscard]] static Engine::Vector3 ClampPositionToCameraLimits(const Engine::Camera& camera,
                                                                     Engine::Vector3 position,
                                                                     float wOffset, float hOffset);
    // True when x lies in ±(HalfWidthCamera + wOffset) and y in ±(size + hOffset) (inclusive).
    [[nodiscard]] static bool CheckScreenBoundaries(const Engine::Camera& camera,
                                                    Engine::Vector3 position, float wOffset,
                                                    float hOffset);
    // The world x at the fraction `w` (clamped to [0, 1]) of the visible width.
    [[nodiscard]] static float CameraViewportWidth(const Engine::Camera& camera, float w);
    // The world y at the fraction `h` (clamped to [0, 1]) of the visible height.
    [[nodiscard]] static float CameraViewportHeight(const Engine::Camera& camera, float h);
    // The viewport point of `position` seen by `camera` (0..1 across the screen) times the size
    // of the rectangle of `canvas`, per axis; z is 0.
    [[nodiscard]] static Engine::Vector3 WorldPositionToCanvas(Engine::Vector3 position,
                                                               const Engine::RectTransform& canvas,
                                                               const Engine::Camera& camera);

    // ---- colours and textures ------------------------------------------------------------

    // "RRGGBB" (6 characters, hexadecimal digits of either case) → the colour with alpha 1.
    // Any other length (counted in the platform's UTF-16 units) gives opaque black. A character
    // that is not a hexadecimal digit throws Engine::FormatError.
    [[nodiscard]] static Engine::Color ColorHEX(std::string_view hex);
    // A `width` × `height` texture with every pixel `col`. Negative sizes throw
    // std::invalid_argument.
    [[nodiscard]] static Texture MakeTex(int width, int height, Engine::Color col);

    // ---- numbers -------------------------------------------------------------------------

    // n + (n AND 1): an odd number becomes the next higher even one. The largest int wraps to
    // the smallest (two's complement), the only value without a higher even neighbour.
    [[nodiscard]] static int ToEven(int n) noexcept;
    // n + ((NOT n) AND 1): an even number becomes the next higher odd one.
    [[nodiscard]] static int ToOdd(int n) noexcept;
    // toMin + (toMax - toMin) × t, t = (value - fromMin) / (fromMax - fromMin) clamped to
    // [0, 1], and t = 0 when fromMin == fromMax.
    [[nodiscard]] static float Map(float value, float fromMin, float fromMax, float toMin,
                                   float toMax) noexcept;
    // ((x mod m) + m) mod m, the remainder taking the sign of x: x moved into [0, m) for a
    // positive m, into (m, 0] for a negative one. Exact over the whole int range (no overflow).
    // m == 0 throws std::domain_error.
    [[nodiscard]] static int Mod(int x, int m);

    // ---- components by tag ---------------------------------------------------------------

    // The component T of the first direct child of `parent` (in order, inactive ones too)
    // whose tag is `tag`: none when that child has no T, none when no child has the tag.
    // `parent` none throws Engine::NullReferenceError.
    template <class T>
    [[nodiscard]] static Engine::Ref<T> FindComponentInChildWithTag(
        const Engine::Ref<Engine::GameObject>& parent, std::string_view tag);

    // The components T of `parent` and all its descendants (inactive ones too when
    // `forceActive`) whose object has the tag `tag`. None when there is no T at all; an empty
    // list when there are some but none is tagged. `parent` none or `tag` empty throws
    // Engine::ArgumentNullError.
    template <class T>
    [[nodiscard]] static std::optional<std::vector<Engine::Ref<T>>> FindComponentsInChildrenWithTag(
        const Engine::Ref<Engine::GameObject>& parent, std::string_view tag,
        bool forceActive = false);

    // ---- animation and tasks -------------------------------------------------------------

    // The playing time in seconds of the current state of `layerIndex`: the animator is first
    // advanced by zero seconds (so a trigger set just before has taken effect); then the length
    // of the first playing clip divided by |state speed|, or 0 when the speed is 0 or no clip
    // plays. `animator` null throws Engine::NullReferenceError.
    [[nodiscard]] static float GetCurrentStateDuration(Engine::Animator* animator, int layerIndex);

    // A task that waits `seconds` of real time, then calls `action` when it is set. `action` is
    // copied into the task; what it captures must outlive the task.
    [[nodiscard]] static Engine::StepTask InvokeRealtimeTask(std::function<void()> action,
                                                             float seconds);
};

// ---- templates ---------------------------------------------------------------------------

template <class T>
T Miscellaneous::Choose(const std::vector<T>& chances) {
    const int n = static_cast<int>(chances.size());
    const int index = Engine::Random::Range(0, n);
    if (index < 0 || index >= n) throw Engine::IndexOutOfRangeError();
    return chances[static_cast<std::size_t>(index)];
}

template <class T>
std::vector<T> Miscellaneous::RandomizeOrder(const std::vector<T>& list) {
    std::vector<T> items(list);
    const int count = static_cast<int>(items.size());
    for (int i = 0; i < count; ++i) {
        const int j = Engine::Random::Range(0, count);
        std::swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(j)]);
    }
    return items;
}

template <class T>
std::optional<std::vector<T>> Miscellaneous::RandomizeOrder(const std::vector<T>* list) {
    if (list == nullptr) return std::nullopt;
    return RandomizeOrder(*list);
}

template <class T>
Array2D<T>& Miscellaneous::ShuffleMatrix(Array2D<T>& arr) {
    // Row-major storage: element k of the GetList order is raw()[k].
    auto& items = arr.raw();
    for (int k = arr.Length() - 1; k >= 1; --k) {
        const int a = Engine::Random::Range(0, k + 1);
        if (a != k)
            std::swap(items[static_cast<std::size_t>(k)], items[static_cast<std::size_t>(a)]);
    }
    return arr;
}

template <class T>
std::vector<T> Miscellaneous::GetList(const Array2D<T>& arr) {
    std::vector<T> out;
    out.reserve(static_cast<std::size_t>(arr.Length()));
    for (int i = 0; i < arr.GetLength(0); ++i)
        for (int j = 0; j < arr.GetLength(1); ++j)
            out.push_back(arr(i, j));
    return out;
}

template <class T>
void Miscellaneous::Populate(std::vector<T>& array, const T& value) {
    for (auto& e : array)
        e = value;
}

template <class T>
void Miscellaneous::Populate(Array2D<T>& array, const T& value) {
    for (auto& e : array.raw())
        e = value;
}

template <class T>
void Miscellaneous::PopulateArea(Array2D<T>& arr, const T& value, int x, int y, int xLength,
                                 int yLength) {
    // 64-bit bounds: y + yLength may pass the int range. The array's own index check throws
    // before a counter could leave it.
    const std::int64_t iEnd = static_cast<std::int64_t>(y) + yLength;
    const std::int64_t jEnd = static_cast<std::int64_t>(x) + xLength;
    for (std::int64_t i = y; i < iEnd; ++i) {
        for (std::int64_t j = x; j < jEnd; ++j)
            arr(static_cast<int>(i), static_cast<int>(j)) = value;
    }
}

template <class T>
Engine::Ref<T> Miscellaneous::FindComponentInChildWithTag(
    const Engine::Ref<Engine::GameObject>& parent, std::string_view tag) {
    if (!parent) throw Engine::NullReferenceError();
    for (const auto& child : parent->children())
        if (child->CompareTag(tag)) return child->GetComponent<T>();
    return {};
}

template <class T>
std::optional<std::vector<Engine::Ref<T>>> Miscellaneous::FindComponentsInChildrenWithTag(
    const Engine::Ref<Engine::GameObject>& parent, std::string_view tag, bool forceActive) {
    if (!parent) throw Engine::ArgumentNullError("ArgumentNullException: parent cannot be none");
    if (tag.empty()) throw Engine::ArgumentNullError("ArgumentNullException: tag cannot be empty");
    auto all = parent->GetComponentsInChildren<T>(forceActive);
    if (all.empty()) return std::nullopt;
    std::vector<Engine::Ref<T>> tagged;
    for (auto& c : all)
        if (c->gameObject()->CompareTag(tag)) tagged.push_back(std::move(c));
    return tagged;
}

}  // namespace Utilities
