#pragma once
// The match3 program in a window on the SDL2 runtime (every run without --headless).
//
// Without --autoplay it is the whole application, as on the phone: the puzzle with the ad shell
// (the ad scene, the operator panel in operator mode, the extra-time control's ad), the settings
// store of the package, music and sound. With --autoplay N it is the puzzle alone, as the
// headless autoplay runs it, and the bot plays N games visibly at the window's pace (a demo);
// each finished game's JSON line goes to `out`, and the run ends a little after the home screen
// has come back after the last game.
//
// Window flags, taken out of the command line before the program's own flags are read:
//   --screenshot FILE   render off-screen (no display needed) and write FILE (PNG) when the run
//                       ends: after --frames N frames (1 by default) or when the run ends first
//   --offscreen         render off-screen without a screenshot
//   --size WxH          largest window size in points (default 540x960, the phone's portrait
//                       aspect); the window keeps the aspect and shrinks to fit the screen
//   --fps N             frame cap (default 60; 0: none); off-screen, each frame stands for 1/N s
//   --fullscreen        start full-screen (F11 toggles)
// --frames and --seed are the program's own flags and apply to the window too.

#include <ostream>
#include <string>
#include <vector>

#include "engine/sdl/SdlOptions.h"
#include "src/match3/program/ProgramOptions.h"

class WindowedProgram {
  public:
    WindowedProgram() = delete;

    // Exit statuses besides 0.
    static constexpr int kCannotStart = 1;   // no window, renderer or font
    static constexpr int kBadData = 2;       // broken scene, game, ad data or settings
    static constexpr int kNoScreenshot = 4;  // the asked-for picture could not be written

    // Moves the window flags of `args` into `window`, leaving the other arguments in order.
    // Throws OptionsError naming the flag when a value is missing or malformed.
    static void TakeOptions(std::vector<std::string>& args, Engine::SdlOptions& window);
    // Throws OptionsError when `window` asks for something a headless run cannot do.
    static void CheckHeadless(const Engine::SdlOptions& window);
    // Runs the program; problems go to `err`. Returns the exit status.
    static int Run(const ProgramOptions& options, Engine::SdlOptions window, std::ostream& out,
                   std::ostream& err);
    // The usage lines of the window flags, for --help.
    [[nodiscard]] static std::string Usage();
};
