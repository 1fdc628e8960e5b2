#pragma once
// The instruments: each adds one note to a Track. All are additive (sums of sine partials) or
// filtered noise, shaped by an Envelope; every note starts and ends at silence.

#include <cstdint>
#include <span>

#include "tools/sfxgen/Envelope.h"
#include "tools/sfxgen/Track.h"

namespace SfxGen {

// One sine partial of a tone: frequency ratio to the note, level, and an extra decay time
// constant in seconds (0: none) that makes upper partials die away before the fundamental.
struct Partial {
    double ratio = 1.0;
    double gain = 1.0;
    double decay = 0.0;
};

// When and how a note sounds: start and held time in seconds, frequency in Hz, level.
struct Note {
    double start = 0.0;
    double held = 0.1;
    double hz = 440.0;
    double gain = 1.0;
};

// A band-limited triangle (odd partials falling as 1/n², alternating in sign).
inline constexpr Partial kTriangle[] = {
    {1.0, 1.0, 0.0}, {3.0, -1.0 / 9.0, 0.0}, {5.0, 1.0 / 25.0, 0.0}, {7.0, -1.0 / 49.0, 0.0}};

// Adds a tone made of `partials` at the note's pitch.
void AddTone(Track& track, const Note& note, const Envelope& env,
             std::span<const Partial> partials);
// Adds a sine whose pitch glides from `fromHz` towards the note's pitch with time constant
// `glide` seconds (a kick drum falls, a blip rises).
void AddGlide(Track& track, const Note& note, const Envelope& env, double fromHz, double glide);
// Adds white noise band-limited to [lowHz, highHz]: two one-pole low-passes at highHz, less
// what a one-pole low-pass at lowHz lets through.
void AddNoise(Track& track, const Note& note, const Envelope& env, double lowHz, double highHz,
              std::uint64_t seed);

}  // namespace SfxGen
