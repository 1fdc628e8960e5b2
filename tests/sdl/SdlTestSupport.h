#pragma once
// Helpers of the SDL back end's tests: a scratch folder with generated pictures and sounds,
// reading pixels back from a PNG, and events pushed into SDL's queue as a user would make them.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace SdlTest {

// A fresh folder under the system's temporary folder, removed with the object (kept, and its
// path printed, when SDL_TEST_KEEP is set).
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
    // Writes `text` to `name` inside the folder and returns the full path.
    std::filesystem::path Write(const std::string& name, const std::string& text) const;

  private:
    std::filesystem::path path_;
};

// An SVG of one filled square in `fill` (e.g. "#ff0000").
[[nodiscard]] std::string SquareSvg(const std::string& fill);
// A 16-bit PCM WAV of `samples` (interleaved when stereo), with a chunk before its data that a
// reader must step over.
[[nodiscard]] std::string PcmWav(std::uint32_t rate, std::uint16_t channels,
                                 const std::vector<Sint16>& samples);
// A mono 16-bit WAV of a tone, `seconds` long, at 22,050 Hz.
[[nodiscard]] std::string ToneWav(double seconds);

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// A PNG read back for pixel checks.
class Picture {
  public:
    explicit Picture(const std::filesystem::path& png);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    [[nodiscard]] bool loaded() const noexcept { return surface_ != nullptr; }
    [[nodiscard]] int width() const noexcept;
    [[nodiscard]] int height() const noexcept;
    // The pixel at (x, y), origin upper-left.
    [[nodiscard]] Rgba At(int x, int y) const;
    // How many pixels of the rectangle have every channel at least `level`.
    [[nodiscard]] int CountBright(int x, int y, int w, int h, int level) const;

  private:
    SDL_Surface* surface_ = nullptr;
};

// Left mouse button events at window point (x, y).
void PushMouseButton(bool down, int x, int y);
void PushMouseMotion(int x, int y);
void PushKey(SDL_Keycode key);
void PushText(const std::string& utf8);
void PushWindowEvent(SDL_WindowEventID event);

}  // namespace SdlTest
