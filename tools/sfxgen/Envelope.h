#pragma once
// The loudness contour of one note: a smooth attack, an exponential fall towards the sustain
// level, and a raised-cosine release that ends exactly at zero, so that no note ends in a click.

namespace SfxGen {

struct Envelope {
    double attack = 0.005;  // seconds from silence to full level
    double decay = 0.2;     // time constant (seconds) of the fall from full to sustain
    double sustain = 0.5;   // level held while the note is held, 0..1
    double release = 0.05;  // seconds from the note's end to silence

    // Level at `t` seconds after the note starts, for a note held `held` seconds.
    [[nodiscard]] double Level(double t, double held) const noexcept;
    // Seconds from the note's start until it is silent.
    [[nodiscard]] double Span(double held) const noexcept { return held + release; }
};

}  // namespace SfxGen
