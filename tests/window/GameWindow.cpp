/*
 * Starts the game as a child process on a test's X display and observes it from outside. The
 * constructor prepares the work folder, launches the program and waits for its window; later calls
 * rely on the window id found there and on the error output collected in game.err. Positions given
 * as fractions become screen pixels through the geometry read at that moment, both for input sent
 * with xdotool and for the screenshot areas that the free functions compare or average.
 */
#include "GameWindow.h"

#include <fstream>
#include <sstream>

namespace WindowTest {
namespace {

// Leaks of the system's libraries that the X11 video driver loads, not of the program.
constexpr const char* kLeakSuppressions = "leak:libdbus-1.so\nleak:libX11.so\nleak:libfontconfig\n";

}  // namespace

// The display is kept as a reference and must outlive this object. Config files go under workDir,
// so two starts with different work folders have only dataDir in common.
GameWindow::GameWindow(const XDisplay& display, const std::filesystem::path& dataDir,
                       const std::filesystem::path& workDir)
    : display_(display), workDir_(workDir) {
    std::filesystem::create_directories(workDir / "config");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // child starts.
    std::ofstream(workDir / "lsan.supp") << kLeakSuppressions;
    const std::map<std::string, std::string> env{
        {"DISPLAY", display.name()},
        {"SDL_AUDIODRIVER", "dummy"},
        {"SDL_VIDEODRIVER", "x11"},
        {"MATCH3_ECHO_URL", "http://127.0.0.1:9/"},
        {"MATCH3_NTP_SERVERS", "ntp.invalid"},
        {"MATCH3_SERVER_URL", "http://127.0.0.1:9"},
        {"XDG_CONFIG_HOME", (workDir / "config").string()},
        {"LSAN_OPTIONS", "suppressions=" + (workDir / "lsan.supp").string()},
    };
    child_ = std::make_unique<Child>(
        std::vector<std::string>{MATCH3_BIN, "--package", "com.example.match3.store", "--data-dir",
                                 dataDir.string(), "--assets", MATCH3_ASSET_DIR},
        env, workDir / "game.out", workDir / "game.err");
    window_ = display.FindWindow("Match 3", std::chrono::seconds(60));
}

std::optional<WindowGeometry> GameWindow::Geometry() const {
    return display_.Geometry(window_);
}

std::string GameWindow::Log() const {
    // Read afresh from the start on each call; a file that cannot be opened gives an empty text.
    std::ifstream in(workDir_ / "game.err");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts over the whole log, including lines written before the call: to wait for a repeat, pass
// the total expected, such as 2.
bool GameWindow::WaitForLog(const std::string& fragment, int count,
                            std::chrono::milliseconds limit) const {
    return PollUntil(
        [&] {
            const std::string log = Log();
            int seen = 0;
            for (auto at = log.find(fragment); at != std::string::npos;
                 at = log.find(fragment, at + 1))
                ++seen;
            return seen >= count;
        },
        limit);
}

void GameWindow::Key(const std::string& key) const {
    // The pointer over the window: without a window manager the keyboard follows it.
    Click(-1, -1);
    (void)display_.Tool({"xdotool", "key", "--clearmodifiers", key});
}

void GameWindow::Click(double fx, double fy) const {
    const auto g = Geometry();
    if (!g) return;
    // A negative fx means move only: the pointer goes to the middle of the width, 95% of the way
    // down, and no button is pressed.
    const bool move = fx < 0;
    const int x = g->x + static_cast<int>((move ? 0.5 : fx) * g->w);
    const int y = g->y + static_cast<int>((move ? 0.95 : fy) * g->h);
    (void)display_.Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
    if (!move) (void)display_.Tool({"xdotool", "click", "1"});
}

std::unique_ptr<E2eGame::Screenshot> GameWindow::Capture(const std::string& name) const {
    const auto png = workDir_ / (name + ".png");
    if (!display_.Capture(png)) return nullptr;
    auto shot = std::make_unique<E2eGame::Screenshot>(png);
    return shot->loaded() ? std::move(shot) : nullptr;
}

// Each value is truncated on its own: in a window 432 wide, fx 0.3 and fw 0.4 give an offset of
// 129 and a width of 172.
E2eGame::Area GameWindow::Part(double fx, double fy, double fw, double fh) const {
    const auto g = Geometry().value_or(WindowGeometry{});
    return {g.x + static_cast<int>(fx * g.w), g.y + static_cast<int>(fy * g.h),
            static_cast<int>(fw * g.w), static_cast<int>(fh * g.h)};
}

// The comparison is exact and stops at the first difference; an area without pixels counts as
// equal.
bool SamePixels(const E2eGame::Screenshot& a, const E2eGame::Screenshot& b, E2eGame::Area area) {
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            const E2eGame::Rgb p = a.At(x, y);
            const E2eGame::Rgb q = b.At(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
        }
    return true;
}

double MeanBrightness(const E2eGame::Screenshot& shot, E2eGame::Area area) {
    double sum = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            const E2eGame::Rgb p = shot.At(x, y);
            sum += (p.r + p.g + p.b) / 3.0;
        }
    // An empty area has no mean, so 0 is returned instead of dividing by zero.
    return area.w * area.h > 0 ? sum / (area.w * area.h) : 0;
}

}  // namespace WindowTest
