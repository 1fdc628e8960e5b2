#include "tools/sfxgen/Envelope.h"

#include "tools/sfxgen/SynthMath.h"

namespace SfxGen {

namespace {

// The attack and decay part of the contour, before any release.
double Body(const Envelope& env, double t) noexcept {
    if (t < env.attack) return SmoothStep01(t / env.attack);
    return env.sustain + (1.0 - env.sustain) * ExpNeg(-(t - env.attack) / env.decay);
}

}  // namespace

double Envelope::Level(double t, double held) const noexcept {
    if (t < 0.0 || t >= Span(held)) return 0.0;
    if (t < held) return Body(*this, t);
    // The release starts from wherever the body is when the note ends.
    return Body(*this, held) * (1.0 - SmoothStep01((t - held) / release));
}

}  // namespace SfxGen
