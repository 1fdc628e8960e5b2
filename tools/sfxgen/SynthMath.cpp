#include "tools/sfxgen/SynthMath.h"

namespace SfxGen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// sin(x) for x in [0, π/2] by its Taylor series up to x^13.
double SinQuarter(double x) noexcept {
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 6; ++n) {
        term = -term * x2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

// Whole part of a non-negative or negative double, rounded down.
double Floor(double x) noexcept {
    const auto whole = static_cast<double>(static_cast<std::int64_t>(x));
    return whole > x ? whole - 1.0 : whole;
}

}  // namespace

double SinCycles(double cycles) noexcept {
    double x = cycles - Floor(cycles);  // [0, 1)
    double sign = 1.0;
    if (x >= 0.5) {
        sign = -1.0;
        x -= 0.5;
    }
    double z = 2.0 * x;        // [0, 1): sin(π z) on the positive half wave
    if (z > 0.5) z = 1.0 - z;  // mirror into [0, 0.5]
    return sign * SinQuarter(kPi * z);
}

double ExpNeg(double x) noexcept {
    if (x >= 0.0) return 1.0;
    if (x < -700.0) return 0.0;
    // Halve x until it is small, sum the series, then square back up.
    int halvings = 0;
    while (x < -0.125) {
        x *= 0.5;
        ++halvings;
    }
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 12; ++n) {
        term = term * x / static_cast<double>(n);
        sum += term;
    }
    for (int i = 0; i < halvings; ++i)
        sum *= sum;
    return sum;
}

double MidiHz(int note) noexcept {
    constexpr double kSemitone = 1.0594630943592952646;  // 2^(1/12)
    double hz = 440.0;
    int steps = note - 69;
    while (steps >= 12) {
        hz *= 2.0;
        steps -= 12;
    }
    while (steps < 0) {
        hz *= 0.5;
        steps += 12;
    }
    for (int i = 0; i < steps; ++i)
        hz *= kSemitone;
    return hz;
}

double SmoothStep01(double x) noexcept {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    return 0.5 - 0.5 * SinCycles(0.25 + 0.5 * x);  // (1 − cos πx) / 2
}

double Noise::Next() noexcept {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t bits = (state_ * 2685821657736338717ull) >> 11;  // 53 random bits
    return static_cast<double>(bits) / 4503599627370496.0 - 1.0;         // / 2^52 − 1
}

}  // namespace SfxGen
