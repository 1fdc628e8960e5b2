#include "tools/sfxgen/Track.h"

#include <cmath>

#include "tools/sfxgen/SynthMath.h"

namespace SfxGen {

namespace {

// 10^(db / 20) for the small negative decibel values used here, by the deterministic exp.
double DbToGain(double db) {
    constexpr double kLn10Over20 = 0.11512925464970228420;  // ln(10) / 20
    return ExpNeg(db * kLn10Over20);
}

}  // namespace

Track::Track(std::size_t length, bool loops) : samples_(length, 0.0), loops_(loops) {}

void Track::Add(std::int64_t index, double value) noexcept {
    const auto n = static_cast<std::int64_t>(samples_.size());
    if (n == 0) return;
    if (loops_) {
        index %= n;
        if (index < 0) index += n;
    } else if (index < 0 || index >= n) {
        return;
    }
    samples_[static_cast<std::size_t>(index)] += value;
}

void Track::LowPass(double cutoffHz) {
    // Two one-pole stages: a soft 12 dB per octave roll-off that only takes the edge off.
    OnePoleStage(cutoffHz);
    OnePoleStage(cutoffHz);
}

void Track::OnePoleStage(double cutoffHz) {
    constexpr double kTwoPi = 6.28318530717958647692;
    const double a = 1.0 - ExpNeg(-kTwoPi * cutoffHz / kSampleRate);
    double state = 0.0;
    if (loops_) {
        // Run once to reach the state the filter has at the loop's end, then filter for real
        // from that state: the first output sample follows on from the last.
        for (const double x : samples_)
            state += a * (x - state);
    }
    for (double& x : samples_) {
        state += a * (x - state);
        x = state;
    }
}

std::vector<std::int16_t> Track::ToPcm(double peakDbfs) const {
    double peak = 0.0;
    for (const double x : samples_)
        peak = std::fabs(x) > peak ? std::fabs(x) : peak;
    const double gain = peak > 0.0 ? DbToGain(peakDbfs) * 32767.0 / peak : 0.0;
    std::vector<std::int16_t> pcm;
    pcm.reserve(samples_.size());
    for (const double x : samples_) {
        double v = x * gain;
        v = v < 0.0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);  // to nearest, halves away from 0
        if (v > 32767.0) v = 32767.0;
        if (v < -32768.0) v = -32768.0;
        pcm.push_back(static_cast<std::int16_t>(v));
    }
    return pcm;
}

}  // namespace SfxGen
