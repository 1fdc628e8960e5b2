#pragma once
// The one shared uniform random source of the platform.
//
// The system's code only draws; it never seeds. The runtime seeds the source once, from
// entropy or from a given seed (`--seed N`), so that a run can be reproduced exactly.
// Main thread only.

#include <cstdint>

namespace Engine {

class Random {
  public:
    // An integer in [min, max): each of min .. max-1 with equal chance; min when max <= min.
    [[nodiscard]] static int Range(int min, int max);
    // A float in [min, max] (inclusive, as the phone engine's float draw).
    [[nodiscard]] static float Range(float min, float max);
    // A float in [0, 1].
    [[nodiscard]] static float Value();

    // Runtime only.
    static void Seed(std::uint64_t seed);
    static void SeedFromEntropy();
    [[nodiscard]] static std::uint64_t CurrentSeed() noexcept;
    // Number of draws since the last seeding (tests count them).
    [[nodiscard]] static std::uint64_t DrawCount() noexcept;
};

}  // namespace Engine
