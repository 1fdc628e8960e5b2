#pragma once
// Debian's chromium run headless as a child process of the test, one page load per run, with
// a fresh empty profile each time and no network beyond 127.0.0.1.
//
// The program is $MATCH3_CHROMIUM when set, else "chromium" (or "chromium-browser") on PATH;
// nothing is ever downloaded. Page scripts run on the browser's virtual clock for a budget of
// virtual milliseconds, so timers and refreshes advance without waiting in real time.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace DashboardTest {

// A fresh folder for one browser run's profile and home, removed with the object.
class BrowserProfile {
  public:
    BrowserProfile();
    ~BrowserProfile();
    BrowserProfile(const BrowserProfile&) = delete;
    BrowserProfile& operator=(const BrowserProfile&) = delete;
    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return path_; }

  private:
    std::filesystem::path path_;
};

class HeadlessChromium {
  public:
    struct Window {
        int width = 1280;
        int height = 900;
    };

    // The browser program, or nothing when none is installed.
    [[nodiscard]] static std::optional<std::filesystem::path> Find();
    // The arguments every run starts with: headless, no network but 127.0.0.1, no updates or
    // sync, `profile` as the only profile, `window` as the window's size.
    [[nodiscard]] static std::vector<std::string> Arguments(const BrowserProfile& profile,
                                                            Window window);
    // The environment every run adds: its home and caches inside `profile`.
    [[nodiscard]] static std::map<std::string, std::string> Environment(
        const BrowserProfile& profile);

    // The DOM of `url` after `budget` of virtual time, as the browser serialises it; nothing
    // when the browser failed (its output is in `error`).
    [[nodiscard]] static std::optional<std::string> DumpDom(const std::string& url, Window window,
                                                            std::chrono::milliseconds budget,
                                                            std::string& error);
    // A PNG of the window showing `url` after `budget`, written to `png`; false on failure.
    static bool Screenshot(const std::string& url, Window window, std::chrono::milliseconds budget,
                           const std::filesystem::path& png, std::string& error);
};

}  // namespace DashboardTest
