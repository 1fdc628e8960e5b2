#pragma once
// Start-up options of the SDL2 runtime, and the command-line flags that set them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct SdlOptions {
    // The window's size in points; its aspect is the aspect of the view the game sees, kept
    // with letterbox bars whatever the window's shape.
    int width = 540;
    int height = 960;
    std::string title = "match3";
    bool fullscreen = false;
    // Renders into memory through SDL's offscreen video driver: no display needed.
    bool offscreen = false;
    // When set, the last frame's picture is written there as PNG when the run ends.
    std::filesystem::path screenshotPath;
    // Frames to run, then end (0: until asked to quit; with a screenshot path, 0 means 1).
    int frames = 0;
    // Frames per second at most (0: as fast as possible). Off-screen, frames are not paced but
    // each one stands for 1/fpsCap seconds (1/60 when 0), so a screenshot run is repeatable.
    int fpsCap = 60;
    // Frames per second while the window is minimised (no game frames run then).
    int idleFps = 5;
    // Folders that relative picture and sound file names are found in.
    std::filesystem::path artDir;
    std::filesystem::path soundDir;
    // A font file to use instead of asking fontconfig for one with Chinese glyphs.
    std::filesystem::path fontFile;
    std::optional<std::uint64_t> seed;  // none: seeded from entropy
    bool isAndroid = true;  // the windowed program plays the phone (Application::isAndroid)
    // Esc ends the run; false when the application handles Esc itself (Input::GetKeyDown).
    bool escapeQuits = true;
};

// Applies the runtime's flags from a command line and returns the arguments it did not know,
// in order (argv[0] excluded):
//   --screenshot FILE   write FILE after the frames below and exit (renders off-screen)
//   --frames N          end after N frames (with --screenshot: 1 by default)
//   --offscreen         render off-screen
//   --size WxH          window size in points
//   --fps N             frame cap (0: none)
//   --fullscreen        start full-screen
//   --seed N            fixed random seed
// Throws std::invalid_argument naming the flag when a value is missing or malformed.
std::vector<std::string> ApplyCommandLine(SdlOptions& options, int argc, const char* const* argv);

}  // namespace Engine
