// The background music: eight bars at 140 beats per minute in C major, C Am F G | C Em F G.
// A mallet melody over off-beat chord plucks, a soft pad, a bouncing triangle bass and light
// drums. The track is mixed as a ring, so a note ringing past the last bar sounds on at the
// start of the first one: played on repeat, the loop has no seam.

#include "tools/sfxgen/Clips.h"
#include "tools/sfxgen/SynthMath.h"
#include "tools/sfxgen/Track.h"
#include "tools/sfxgen/Voices.h"

namespace SfxGen {

namespace {

constexpr int kBeatSamples = kSampleRate * 60 / 140;  // 18900: the beat falls on whole samples
constexpr int kBars = 8;
constexpr int kBeatsPerBar = 4;
constexpr double kBeat = static_cast<double>(kBeatSamples) / kSampleRate;

// A note of the score: start and length in beats, MIDI pitch.
struct ScoreNote {
    double beat;
    double length;
    int pitch;
};

// The chord of each bar, lowest note first, and the bass root an octave or so below.
struct Chord {
    int notes[3];
    int root;
};

constexpr Chord kChords[kBars] = {
    {{60, 64, 67}, 48},  // C
    {{57, 60, 64}, 45},  // Am
    {{57, 60, 65}, 41},  // F
    {{55, 59, 62}, 43},  // G
    {{60, 64, 67}, 48},  // C
    {{55, 59, 64}, 40},  // Em
    {{57, 60, 65}, 41},  // F
    {{55, 59, 62}, 43},  // G: leads back to C at the top of the loop
};

constexpr ScoreNote kMelody[] = {
    {0, 0.5, 67},    {0.5, 0.5, 72}, {1, 1, 76},      {2, 0.5, 74},   {2.5, 0.5, 72},
    {3, 1, 76},      {4, 0.5, 72},   {4.5, 0.5, 76},  {5, 1, 81},     {6, 1, 79},
    {7, 1, 76},      {8, 1, 77},     {9, 0.5, 81},    {9.5, 0.5, 79}, {10, 1, 77},
    {11, 1, 72},     {12, 0.5, 74},  {12.5, 0.5, 76}, {13, 1, 79},    {14, 1.5, 74},
    {15.5, 0.5, 67}, {16, 0.5, 72},  {16.5, 0.5, 76}, {17, 1, 79},    {18, 1, 84},
    {19, 1, 79},     {20, 0.5, 76},  {20.5, 0.5, 79}, {21, 1, 83},    {22, 0.5, 81},
    {22.5, 0.5, 79}, {23, 1, 76},    {24, 1, 81},     {25, 0.5, 77},  {25.5, 0.5, 81},
    {26, 1, 84},     {27, 1, 81},    {28, 1, 79},     {29, 0.5, 77},  {29.5, 0.5, 76},
    {30, 1.5, 74},
};

// The bass figure of one bar: beat offset, length in beats, interval above the root.
constexpr ScoreNote kBassFigure[] = {
    {0, 0.9, 0}, {1.5, 0.4, 0}, {2, 0.9, 7}, {3, 0.4, 12}, {3.5, 0.4, 7}};

Note At(double beat, double lengthBeats, int pitch, double gain) {
    return {beat * kBeat, lengthBeats * kBeat, MidiHz(pitch), gain};
}

void AddMelody(Track& track) {
    // A soft mallet: the fundamental and a fast-fading fourth partial, like a marimba bar.
    static constexpr Partial kMallet[] = {{1.0, 1.0, 0.0}, {2.0, 0.18, 0.15}, {4.0, 0.22, 0.04}};
    const Envelope env{0.004, 0.35, 0.35, 0.12};
    for (const ScoreNote& n : kMelody) {
        AddTone(track, At(n.beat, n.length * 0.9, n.pitch, 0.30), env, kMallet);
    }
}

void AddChords(Track& track) {
    static constexpr Partial kPad[] = {{1.0, 1.0, 0.0}, {1.003, 0.6, 0.0}, {2.0, 0.2, 0.0}};
    static constexpr Partial kPluck[] = {{1.0, 1.0, 0.0}, {2.0, 0.3, 0.05}, {3.0, 0.15, 0.03}};
    const Envelope pad{0.15, 0.6, 0.7, 0.35};
    const Envelope pluck{0.003, 0.07, 0.0, 0.08};
    for (int bar = 0; bar < kBars; ++bar) {
        const double first = bar * kBeatsPerBar;
        for (const int pitch : kChords[bar].notes) {
            AddTone(track, At(first, kBeatsPerBar - 0.3, pitch, 0.07), pad, kPad);
            for (int beat = 0; beat < kBeatsPerBar; ++beat) {
                AddTone(track, At(first + beat + 0.5, 0.25, pitch + 12, 0.075), pluck, kPluck);
            }
        }
    }
}

void AddBass(Track& track) {
    const Envelope env{0.006, 0.18, 0.55, 0.06};
    for (int bar = 0; bar < kBars; ++bar) {
        for (const ScoreNote& n : kBassFigure) {
            const int pitch = kChords[bar].root + n.pitch;
            AddTone(track, At(bar * kBeatsPerBar + n.beat, n.length, pitch, 0.32), env, kTriangle);
        }
    }
}

void AddDrums(Track& track) {
    const Envelope kick{0.002, 0.09, 0.0, 0.12};
    const Envelope snap{0.001, 0.045, 0.0, 0.08};
    const Envelope hat{0.001, 0.012, 0.0, 0.03};
    std::uint64_t seed = 11;  // a new noise sequence for every hit, the same on every run
    for (int beat = 0; beat < kBars * kBeatsPerBar; ++beat) {
        const double at = beat * kBeat;
        if (beat % 2 == 0) {
            // A soft kick: a sine falling from 150 Hz to 48 Hz.
            AddGlide(track, {at, 0.1, 48.0, 0.42}, kick, 150.0, 0.025);
        } else {
            // A light snap: a burst of mid noise over a short falling body.
            AddNoise(track, {at, 0.03, 0.0, 0.4}, snap, 900.0, 5000.0, seed++);
            AddGlide(track, {at, 0.03, 180.0, 0.08}, snap, 240.0, 0.02);
        }
        // A quiet shaker on every off-beat.
        AddNoise(track, {at + 0.5 * kBeat, 0.01, 0.0, 0.35}, hat, 5000.0, 12000.0, seed++);
    }
}

}  // namespace

Clip RenderBgm() {
    Track track(static_cast<std::size_t>(kBars) * kBeatsPerBar * kBeatSamples, true);
    AddMelody(track);
    AddChords(track);
    AddBass(track);
    AddDrums(track);
    track.LowPass(7000.0);
    return {"bgm", "bgm.wav", true, track.ToPcm(-3.0)};
}

}  // namespace SfxGen
