#pragma once
// The game's sound clips: how each one is made, and what it is called.

#include <cstdint>
#include <string>
#include <vector>

namespace SfxGen {

// One finished clip: the name the game looks it up by, its file name, whether it is meant to
// loop, and its 16-bit mono samples at kSampleRate.
struct Clip {
    std::string name;
    std::string file;
    bool loops = false;
    std::vector<std::int16_t> pcm;
};

// A short soft blip with a breath of air, for a swap (0.15 s).
[[nodiscard]] Clip RenderSwap();
// A bright chime of three rising notes, for a cleared match (0.35 s).
[[nodiscard]] Clip RenderMatch();
// A short tick, for buttons and the last seconds of the clock (0.05 s).
[[nodiscard]] Clip RenderClick();
// The cheerful background loop (Bgm.cpp).
[[nodiscard]] Clip RenderBgm();

// Every clip, in the order the manifest lists them.
[[nodiscard]] std::vector<Clip> RenderAll();

}  // namespace SfxGen
