#include "tools/sfxgen/Clips.h"

#include "tools/sfxgen/SynthMath.h"
#include "tools/sfxgen/Track.h"
#include "tools/sfxgen/Voices.h"

namespace SfxGen {

namespace {

// Effects peak a little under full scale, like the music, so that none of them clips when the
// mixer adds them up and they sit at one loudness.
constexpr double kPeakDbfs = -3.0;

constexpr std::size_t Samples(double seconds) {
    return static_cast<std::size_t>(seconds * kSampleRate + 0.5);
}

}  // namespace

Clip RenderSwap() {
    Track track(Samples(0.15), false);
    // The blip: a sine gliding up from 420 Hz to 900 Hz, with a quieter fifth above it.
    const Envelope blip{0.008, 0.05, 0.3, 0.055};
    AddGlide(track, {0.0, 0.09, 900.0, 0.55}, blip, 420.0, 0.03);
    AddGlide(track, {0.0, 0.09, 1350.0, 0.12}, blip, 630.0, 0.03);
    // The whoosh: mid-band noise swelling and fading with the blip.
    AddNoise(track, {0.0, 0.07, 0.0, 0.6}, {0.04, 0.05, 0.4, 0.07}, 300.0, 2500.0, 1);
    track.LowPass(6000.0);
    return {"swap", "swap.wav", false, track.ToPcm(kPeakDbfs)};
}

Clip RenderMatch() {
    Track track(Samples(0.35), false);
    // A bell: the fundamental plus quickly fading upper partials, one slightly out of tune
    // for shimmer.
    static constexpr Partial kBell[] = {
        {1.0, 1.0, 0.0}, {2.0, 0.35, 0.08}, {3.0, 0.12, 0.04}, {4.2, 0.06, 0.02}};
    const Envelope bell{0.003, 0.12, 0.15, 0.08};
    // C6, E6, G6 rising 70 ms apart; every note has faded out by 0.345 s.
    const int notes[] = {84, 88, 91};
    for (int i = 0; i < 3; ++i) {
        const double start = 0.07 * i;
        AddTone(track, {start, 0.265 - start, MidiHz(notes[i]), i == 2 ? 0.6 : 0.5}, bell, kBell);
    }
    // A faint sparkle an octave over the top note.
    AddTone(track, {0.14, 0.06, MidiHz(96), 0.12}, {0.002, 0.04, 0.0, 0.06}, kBell);
    track.LowPass(9000.0);
    return {"match", "match.wav", false, track.ToPcm(kPeakDbfs)};
}

Clip RenderClick() {
    Track track(Samples(0.05), false);
    // A 2 kHz ping that dies within a few milliseconds, over a tiny burst of noise.
    static constexpr Partial kTick[] = {{1.0, 1.0, 0.0}, {1.5, 0.4, 0.01}};
    AddTone(track, {0.0, 0.02, 2000.0, 0.6}, {0.0008, 0.006, 0.0, 0.025}, kTick);
    AddNoise(track, {0.0, 0.004, 0.0, 0.5}, {0.0005, 0.002, 0.0, 0.006}, 1500.0, 8000.0, 7);
    track.LowPass(10000.0);
    return {"click", "click.wav", false, track.ToPcm(kPeakDbfs)};
}

std::vector<Clip> RenderAll() {
    std::vector<Clip> clips;
    clips.push_back(RenderBgm());
    clips.push_back(RenderSwap());
    clips.push_back(RenderMatch());
    clips.push_back(RenderClick());
    return clips;
}

}  // namespace SfxGen
