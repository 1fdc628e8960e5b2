#pragma once
// The simulated SDK's own random source (a 64-bit Mersenne twister with portable mappings, so a
// seed gives the same draws with every standard library). Main thread only.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace Standins::Mediation {

class SimRandom {
  public:
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    // In [0, 1).
    [[nodiscard]] double Unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    // In [min, max].
    [[nodiscard]] double Range(double min, double max) { return min + (max - min) * Unit(); }
    // In [min, max] (both included).
    [[nodiscard]] int Int(int min, int max) {
        if (max <= min) return min;
        auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
        return static_cast<int>(min + static_cast<std::int64_t>(engine_() % span));
    }
    // True with chance `p`.
    [[nodiscard]] bool Chance(double p) { return Unit() < p; }
    // An index drawn by the positive `weights`; 0 for an empty list.
    [[nodiscard]] std::size_t Weighted(const std::vector<int>& weights) {
        std::int64_t total = 0;
        for (int w : weights)
            total += w > 0 ? w : 0;
        if (total <= 0) return 0;
        auto pick = static_cast<std::int64_t>(engine_() % static_cast<std::uint64_t>(total));
        for (std::size_t i = 0; i < weights.size(); ++i) {
            pick -= weights[i] > 0 ? weights[i] : 0;
            if (pick < 0) return i;
        }
        return weights.size() - 1;
    }
    // `digits` hexadecimal digits.
    [[nodiscard]] std::string Hex(int digits) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string out;
        for (int i = 0; i < digits; ++i)
            out += kDigits[engine_() % 16];
        return out;
    }

  private:
    std::mt19937_64 engine_{0};
};

}  // namespace Standins::Mediation
