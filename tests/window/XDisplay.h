#pragma once
// A private X server for a test: Xvfb with one screen, optionally with the openbox window
// manager on it, and the child processes a test runs on it (each stopped by its own id when
// the test ends). The X tools (xdotool, xwininfo, xprop, import) run against it.

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace WindowTest {

// A child process with its output in files; stopped (SIGTERM, then SIGKILL) when destroyed.
class Child {
  public:
    Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
          const std::filesystem::path& outFile, const std::filesystem::path& errFile);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    [[nodiscard]] bool started() const noexcept { return pid_ > 0; }
    // The exit status once the process has ended within `limit`; none while it runs.
    std::optional<int> WaitExit(std::chrono::milliseconds limit);
    void Stop();

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The client area of a top-level window and the window manager's frame around it, in screen
// pixels.
struct WindowGeometry {
    int x = 0, y = 0, w = 0, h = 0;
    int frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
};

class XDisplay {
  public:
    // Starts Xvfb (`width`x`height`x24) and, when asked, openbox; `started()` tells whether it
    // worked, `why()` what went wrong.
    XDisplay(const std::filesystem::path& dir, int width, int height, bool windowManager);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // The tools a window test needs, or the first one missing.
    [[nodiscard]] static std::optional<std::string> MissingTool(bool windowManager);

    [[nodiscard]] bool started() const noexcept { return started_; }
    [[nodiscard]] const std::string& why() const noexcept { return why_; }
    [[nodiscard]] const std::string& name() const noexcept { return name_; }  // ":N"

    // Runs an X tool (argv[0] found on PATH) on this display; its standard output, or none
    // when it failed.
    [[nodiscard]] std::optional<std::string> Tool(const std::vector<std::string>& args) const;
    // The first top-level window named `title`, waited for up to `limit`; 0 when none came.
    [[nodiscard]] unsigned long FindWindow(const std::string& title,
                                           std::chrono::milliseconds limit) const;
    [[nodiscard]] std::optional<WindowGeometry> Geometry(unsigned long window) const;
    // Writes the whole screen as PNG; false when it could not.
    bool Capture(const std::filesystem::path& png) const;

  private:
    std::filesystem::path dir_;
    std::optional<Child> server_;
    std::optional<Child> windowManager_;
    std::string name_;
    std::string why_;
    bool started_ = false;
};

// Polls `done` every 50 ms until it holds or `limit` has passed; true when it held.
template <class Done>
bool PollUntil(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        ::usleep(50000);
    }
    return true;
}

}  // namespace WindowTest
