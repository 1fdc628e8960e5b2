#include "tools/sfxgen/Envelope.h"

#include "tools/sfxgen/SynthMath.h"

namespace SfxGen {

double Envelope::Level(double t, double held) const noexcept {
    if (t < 0.0 || t >= Span(held)) return 0.0;
    const double rise = attack > 0.0 ? SmoothStep01(t / attack) : 1.0;
    const double fall = sustain + (1.0 - sustain) * ExpNeg(-(t - attack) / decay);
    const double body = t < attack ? rise : fall;
    if (t < held) return body;
    // The release starts from wherever the body is at `held`.
    const double atEnd = held < attack
                             ? SmoothStep01(held / attack)
                             : sustain + (1.0 - sustain) * ExpNeg(-(held - attack) / decay);
    return atEnd * (1.0 - SmoothStep01((t - held) / release));
}

}  // namespace SfxGen
