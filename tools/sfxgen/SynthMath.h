#pragma once
// Arithmetic for the sound generator that gives the same bits on every IEEE-754 machine: only
// additions, multiplications and divisions (no library sin/exp/pow, whose last bit may differ
// between C libraries), so the committed clips can be checked byte for byte.

#include <cstdint>

namespace SfxGen {

// Samples per second of every clip.
inline constexpr int kSampleRate = 44100;

// sin(2π·cycles) for any cycles, accurate to about 1e-8.
[[nodiscard]] double SinCycles(double cycles) noexcept;

// e^x for x ≤ 0 (the decays of envelopes), accurate to about 1e-12; x > 0 is treated as 0.
[[nodiscard]] double ExpNeg(double x) noexcept;

// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz), equal temperament.
[[nodiscard]] double MidiHz(int note) noexcept;

// A smooth 0→1 ramp over [0, 1] (raised cosine), clamped outside.
[[nodiscard]] double SmoothStep01(double x) noexcept;

// Deterministic white noise in [-1, 1) (xorshift64*), seeded per sound.
class Noise {
  public:
    explicit Noise(std::uint64_t seed) noexcept : state_(seed | 1u) {}
    // The next noise value.
    [[nodiscard]] double Next() noexcept;

  private:
    std::uint64_t state_;
};

}  // namespace SfxGen
