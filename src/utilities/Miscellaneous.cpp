#include "src/utilities/Miscellaneous.h"

#include <cmath>
#include <stdexcept>

#include "src/utilities/StringHelper.h"

namespace Utilities {

namespace MiscellaneousDetail {
// Row i belongs to the direction with enum value i, so the order of the rows passed in must follow
// the enums in Directions.h.
Array2D<std::int32_t> DirectionTable(
    std::initializer_list<std::pair<std::int32_t, std::int32_t>> rows) {
    Array2D<std::int32_t> table(static_cast<int>(rows.size()), 2);
    int i = 0;
    for (const auto& [vertical, horizontal] : rows) {
        table(i, 0) = vertical;
        table(i, 1) = horizontal;
        ++i;
    }
    return table;
}
}  // namespace MiscellaneousDetail

namespace {

// Clamp as the phone engine's maths does it: below `lo` gives `lo`, else above `hi` gives `hi`
// (so a range with lo > hi does not fail).
float Clamp(float v, float lo, float hi) noexcept {
    // A NaN fails both comparisons and is returned unchanged.
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

float Clamp01(float v) noexcept {
    return Clamp(v, 0.0f, 1.0f);
}

constexpr const char* kNoHexDigits = "FormatException: Could not find any recognizable digits.";

// The value of one hexadecimal digit; FormatError for anything else.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw Engine::FormatError(kNoHexDigits);
}

float HexChannel(std::string_view hex, std::size_t at) {
    // Reads two digits starting at `at`, so the caller must ensure both exist. "80" is 8 * 16 + 0
    // = 128, about 0.502 after the division.
    return static_cast<float>(HexDigit(hex[at]) * 16 + HexDigit(hex[at + 1])) / 255.0f;
}

}  // namespace

void Miscellaneous::SetCameraOrthographicSizeByWidth(Engine::Camera& camera, float width) {
    // Width 10 at aspect 0.5 gives size 10, from which HalfWidthCamera gets back 5, half the
    // requested width.
    camera.orthographicSize = width / camera.aspect() * 0.5f;
}

float Miscellaneous::HalfWidthCamera(const Engine::Camera& camera) {
    return camera.orthographicSize * camera.aspect();
}

Engine::Vector3 Miscellaneous::ClampPositionToCameraLimits(const Engine::Camera& camera,
                                                           Engine::Vector3 position, float wOffset,
                                                           float hOffset) {
    // The offset shrinks the area here but enlarges it in CheckScreenBoundaries. With a half width
    // of 5 and an offset of 1, x = 7 is clamped to 4, while the boundary check accepts x up to 6.
    const float halfW = HalfWidthCamera(camera) - wOffset;
    const float halfH = camera.orthographicSize - hOffset;
    return {Clamp(position.x, -halfW, halfW), Clamp(position.y, -halfH, halfH), 0.0f};
}

bool Miscellaneous::CheckScreenBoundaries(const Engine::Camera& camera, Engine::Vector3 position,
                                          float wOffset, float hOffset) {
    const float halfW = HalfWidthCamera(camera) + wOffset;
    const float halfH = camera.orthographicSize + hOffset;
    return position.x >= -halfW && position.x <= halfW && position.y >= -halfH &&
           position.y <= halfH;
}

float Miscellaneous::CameraViewportWidth(const Engine::Camera& camera, float w) {
    const float halfW = HalfWidthCamera(camera);
    // With a half width of 5, w = 0.25 gives 0.25 * 10 - 5 = -2.5; 0 and 1 give the left and right
    // edges.
    return Clamp01(w) * 2.0f * halfW - halfW;
}

float Miscellaneous::CameraViewportHeight(const Engine::Camera& camera, float h) {
    const float size = camera.orthographicSize;
    return Clamp01(h) * 2.0f * size - size;
}

Engine::Vector3 Miscellaneous::WorldPositionToCanvas(Engine::Vector3 position,
                                                     const Engine::RectTransform& canvas,
                                                     const Engine::Camera& camera) {
    const Engine::Vector3 viewport = camera.WorldToViewportPoint(position);
    const Engine::Rect rect = canvas.WorldRect();
    return {viewport.x * rect.width, viewport.y * rect.height, 0.0f};
}

Engine::Color Miscellaneous::ColorHEX(std::string_view hex) {
    // The length is tested before the digits, so "#FF8000", with seven characters, gives black
    // rather than an exception.
    if (Framework::StringHelper::Utf16Length(hex) != 6) return {0, 0, 0, 1};
    // Six UTF-16 units in other than six bytes hold a non-ASCII character: not a digit.
    if (hex.size() != 6) throw Engine::FormatError(kNoHexDigits);
    return {HexChannel(hex, 0), HexChannel(hex, 2), HexChannel(hex, 4), 1.0f};
}

Texture Miscellaneous::MakeTex(int width, int height, Engine::Color col) {
    // Must precede the conversion to size_t below, which would turn a negative size into a huge
    // one. A zero size passes and leaves no pixels.
    if (width < 0 || height < 0)
        throw std::invalid_argument("Failed to create texture because of invalid parameters.");
    Texture tex;
    tex.width = width;
    tex.height = height;
    tex.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), col);
    return tex;
}

int Miscellaneous::ToEven(int n) noexcept {
    // Unsigned arithmetic: the one overflowing case wraps instead of being undefined.
    const auto u = static_cast<unsigned>(n);
    // Adds the lowest bit: 3 becomes 4, 4 stays, and -3 becomes -2.
    return static_cast<int>(u + (u & 1u));
}

int Miscellaneous::ToOdd(int n) noexcept {
    const auto u = static_cast<unsigned>(n);
    // Adds the inverted lowest bit: 4 becomes 5 and -4 becomes -3. The largest int is already odd,
    // so nothing wraps here.
    return static_cast<int>(u + (~u & 1u));
}

float Miscellaneous::Map(float value, float fromMin, float fromMax, float toMin,
                         float toMax) noexcept {
    // Equal source bounds would divide by zero. A reversed source range works: 2 in the range 10
    // to 0 gives -8 / -10 = 0.8.
    const float t = fromMin == fromMax ? 0.0f : Clamp01((value - fromMin) / (fromMax - fromMin));
    return toMin + (toMax - toMin) * t;
}

int Miscellaneous::Mod(int x, int m) {
    if (m == 0) throw std::domain_error("DivideByZeroException: Attempted to divide by zero.");
    // In 64 bits neither INT_MIN % -1 nor the sum (x % m) + m can overflow.
    const std::int64_t wide = static_cast<std::int64_t>(m);
    // For x = -1 and m = 5 the remainder is -1, adding 5 gives 4, and 4 stays. The second
    // remainder is needed for x = 7: 2 + 5 = 7 must come back to 2.
    return static_cast<int>(((static_cast<std::int64_t>(x) % wide) + wide) % wide);
}

float Miscellaneous::GetCurrentStateDuration(Engine::Animator* animator, int layerIndex) {
    if (animator == nullptr) throw Engine::NullReferenceError();
    animator->Advance(0.0f);
    return animator->GetCurrentStateDuration(layerIndex);
}

Engine::StepTask Miscellaneous::InvokeRealtimeTask(std::function<void()> action, float seconds) {
    // Both parameters are taken by value and so live in the coroutine's own frame, where `action`
    // is still there after the wait.
    co_await Engine::RealSeconds(seconds);
    if (action) action();
}

}  // namespace Utilities
