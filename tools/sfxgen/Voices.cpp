/*
 * Renders notes into a Track by adding samples, so voices layer on top of each other. A voice
 * turns its note into a span of samples, then multiplies waveform, envelope level and note gain at
 * each one. Indices past the track's end are passed on as they are, since Track::Add wraps or
 * drops them.
 */
#include "tools/sfxgen/Voices.h"

#include "tools/sfxgen/SynthMath.h"

namespace SfxGen {

namespace {

constexpr double kDt = 1.0 / kSampleRate;

// The first sample of a note and the number of samples until it is silent.
struct SampleSpan {
    std::int64_t first;
    std::int64_t count;
};

SampleSpan SpanOf(const Note& note, const Envelope& env) {
    // Rounded to the nearest sample, so that notes sit on the beat grid exactly.
    const auto first = static_cast<std::int64_t>(note.start * kSampleRate + 0.5);
    // Truncating and adding one covers the last partial sample: a span of 0.25 s at 44100 Hz gives
    // 11025 + 1 = 11026.
    const auto count = static_cast<std::int64_t>(env.Span(note.held) * kSampleRate) + 1;
    return {first, count};
}

// The one-pole low-pass coefficient for `hz`.
double OnePole(double hz) {
    constexpr double kTwoPi = 6.28318530717958647692;
    return 1.0 - ExpNeg(-kTwoPi * hz * kDt);
}

}  // namespace

void AddTone(Track& track, const Note& note, const Envelope& env,
             std::span<const Partial> partials) {
    const SampleSpan span = SpanOf(note, env);
    const double step = note.hz * kDt;
    for (std::int64_t i = 0; i < span.count; ++i) {
        const double t = static_cast<double>(i) * kDt;
        const double level = env.Level(t, note.held);
        if (level == 0.0) continue;
        // Phase, in cycles, comes straight from the index, so rounding errors do not build up and
        // skipped samples leave it intact.
        const double cycles = static_cast<double>(i) * step;
        double sum = 0.0;
        for (const Partial& p : partials) {
            const double fade = p.decay > 0.0 ? ExpNeg(-t / p.decay) : 1.0;
            sum += p.gain * fade * SinCycles(cycles * p.ratio);
        }
        track.Add(span.first + i, note.gain * level * sum);
    }
}

void AddGlide(Track& track, const Note& note, const Envelope& env, double fromHz, double glide) {
    const SampleSpan span = SpanOf(note, env);
    double cycles = 0.0;
    for (std::int64_t i = 0; i < span.count; ++i) {
        const double t = static_cast<double>(i) * kDt;
        // glide divides here, so it must not be 0. From 150 Hz towards 50 Hz, the pitch after one
        // glide is about 50 + 100 * 0.37 = 87 Hz.
        const double hz = note.hz + (fromHz - note.hz) * ExpNeg(-t / glide);
        track.Add(span.first + i, note.gain * env.Level(t, note.held) * SinCycles(cycles));
        // The pitch changes, so phase is summed step by step; index times current hz would make it
        // jump.
        cycles += hz * kDt;
    }
}

void AddNoise(Track& track, const Note& note, const Envelope& env, double lowHz, double highHz,
              std::uint64_t seed) {
    const SampleSpan span = SpanOf(note, env);
    const double aHigh = OnePole(highHz);
    const double aLow = OnePole(lowHz);
    Noise noise(seed);
    double firstHigh = 0.0;
    double belowHigh = 0.0;
    double belowLow = 0.0;
    for (std::int64_t i = 0; i < span.count; ++i) {
        firstHigh += aHigh * (noise.Next() - firstHigh);
        belowHigh += aHigh * (firstHigh - belowHigh);
        // Fed from belowHigh, so the subtraction takes the lows out of the same signal they were
        // filtered from.
        belowLow += aLow * (belowHigh - belowLow);
        const double t = static_cast<double>(i) * kDt;
        track.Add(span.first + i, note.gain * env.Level(t, note.held) * (belowHigh - belowLow));
    }
}

}  // namespace SfxGen
