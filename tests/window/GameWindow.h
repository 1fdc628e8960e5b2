#pragma once
// The match3 program in its window on a test's X server: started with local addresses only
// (no report server, the echo and NTP services unreachable), its settings and store in a
// scratch folder, sound through SDL's dummy driver. Keys and clicks go through the X server.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Screenshot.h"
#include "XDisplay.h"

namespace WindowTest {

class GameWindow {
  public:
    // Starts the game in store mode (no operator panel over the board) with `dataDir` as its
    // data folder; `window()` is 0 when no window came within a minute.
    GameWindow(const XDisplay& display, const std::filesystem::path& dataDir,
               const std::filesystem::path& workDir);

    [[nodiscard]] unsigned long window() const noexcept { return window_; }
    [[nodiscard]] std::optional<WindowGeometry> Geometry() const;
    // The program's log so far.
    [[nodiscard]] std::string Log() const;
    // Waits until the log holds `fragment` `count` times.
    bool WaitForLog(const std::string& fragment, int count = 1,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // Sends a key (xdotool's name: "p", "space", "Escape", "F11") to the window.
    void Key(const std::string& key) const;
    // Clicks at a point of the window given as fractions of its width and height from the
    // upper-left corner.
    void Click(double fx, double fy) const;
    // The screen now, or none.
    [[nodiscard]] std::unique_ptr<E2eGame::Screenshot> Capture(const std::string& name) const;
    // An area of the window given as fractions, in screen pixels.
    [[nodiscard]] E2eGame::Area Part(double fx, double fy, double fw, double fh) const;
    std::optional<int> WaitExit(std::chrono::milliseconds limit) { return child_->WaitExit(limit); }

  private:
    const XDisplay& display_;
    std::filesystem::path workDir_;
    std::unique_ptr<Child> child_;
    unsigned long window_ = 0;
};

// True when both pictures hold the same pixels in `area`.
[[nodiscard]] bool SamePixels(const E2eGame::Screenshot& a, const E2eGame::Screenshot& b,
                              E2eGame::Area area);
// The mean of (r + g + b) / 3 over `area`.
[[nodiscard]] double MeanBrightness(const E2eGame::Screenshot& shot, E2eGame::Area area);

}  // namespace WindowTest
