#include "engine/random/Random.h"

#include <random>

namespace Engine {
namespace {

struct RandomState {
    std::mt19937_64 engine{0x5eed};
    std::uint64_t seed = 0x5eed;
    std::uint64_t draws = 0;
};

RandomState& State() {
    static RandomState s;
    return s;
}

// A draw in [0, n) without modulo bias, from the engine's 64-bit output; the same on every
// platform for the same seed (unlike std::uniform_int_distribution).
std::uint64_t Below(std::uint64_t n) {
    auto& e = State().engine;
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    std::uint64_t x;
    do {
        x = e();
    } while (x >= limit);
    return x % n;
}

}  // namespace

int Random::Range(int min, int max) {
    ++State().draws;
    if (max <= min) return min;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(Below(span)));
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

float Random::Value() {
    ++State().draws;
    // 24 random bits spread over [0, 1] inclusive.
    return static_cast<float>(State().engine() >> 40) / static_cast<float>((1u << 24) - 1);
}

void Random::Seed(std::uint64_t seed) {
    State().engine.seed(seed);
    State().seed = seed;
    State().draws = 0;
}

void Random::SeedFromEntropy() {
    std::random_device rd;
    std::uint64_t seed = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    Seed(seed);
}

std::uint64_t Random::CurrentSeed() noexcept {
    return State().seed;
}
std::uint64_t Random::DrawCount() noexcept {
    return State().draws;
}

}  // namespace Engine
