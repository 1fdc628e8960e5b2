// The game in a real window on a 1366x768 screen with the openbox window manager, and on a bare
// X server without one: the window fits the screen, P and Esc pause (the top of the screen, the
// clock included, stands still) and resume, M mutes and the setting holds at the next start,
// the game-over card shows after a whole game and its "Play again" starts the next game, and
// F11 covers the whole screen without a window manager. The program runs at its real pace, so
// these tests wait for what the screen and the log show, each wait bounded (the card's test
// waits for a whole game of 120 s).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "GameWindow.h"
#include "XDisplay.h"

namespace WindowTest {
namespace {

using namespace std::chrono_literals;
using E2eGame::Area;

constexpr int kScreenW = 1366;
constexpr int kScreenH = 768;

// The scratch folder of a test program: MATCH3_WINDOW_SHOTS when set (then kept, with every
// screenshot the tests took), else a temporary one removed at the end.
class Scratch {
  public:
    explicit Scratch(const std::string& name) {
        const char* keep = std::getenv("MATCH3_WINDOW_SHOTS");
        keep_ = keep && *keep;
        path_ = keep_ ? std::filesystem::path(keep) / name
                      : std::filesystem::temp_directory_path() /
                            ("match3-window-" + name + "-" + std::to_string(::getpid()));
        if (!keep_) std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~Scratch() {
        std::error_code ec;
        if (!keep_) std::filesystem::remove_all(path_, ec);
    }
    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

  private:
    std::filesystem::path path_;
    bool keep_ = false;
};

template <bool WithWindowManager>
class OnScreen : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        missing_ = XDisplay::MissingTool(WithWindowManager);
        if (missing_) return;
        scratch_ = new Scratch(WithWindowManager ? "openbox" : "bare");
        display_ = new XDisplay(scratch_->path(), kScreenW, kScreenH, WithWindowManager);
    }
    static void TearDownTestSuite() {
        delete display_;
        display_ = nullptr;
        delete scratch_;
        scratch_ = nullptr;
    }
    void SetUp() override {
        if (missing_) GTEST_SKIP() << *missing_ << " is not installed";
        ASSERT_TRUE(display_->started()) << display_->why();
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        dir_ = scratch_->path() / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    std::unique_ptr<GameWindow> Start(const std::string& run = "run") {
        auto game = std::make_unique<GameWindow>(*display_, dir_ / "data", dir_ / run);
        EXPECT_NE(game->window(), 0u) << "no window; the log:\n" << game->Log();
        return game;
    }
    // Waits until the clock's text changes between two pictures a little over a second apart
    // while the score panel beside it stays (so the screen is not fading in).
    static bool WaitForTheClock(const GameWindow& game) {
        return PollUntil(
            [&] {
                auto a = game.Capture("clock-a");
                ::usleep(1200000);
                auto b = game.Capture("clock-b");
                return a && b && !SamePixels(*a, *b, Clock(game)) &&
                       SamePixels(*a, *b, ScorePanel(game));
            },
            60s);
    }
    static Area Clock(const GameWindow& game) { return game.Part(0.62, 0.065, 0.34, 0.068); }
    static Area ScorePanel(const GameWindow& game) { return game.Part(0.03, 0.04, 0.5, 0.1); }
    // The top of the game's screen, below the phone's status bar (whose clock shows the time
    // of day).
    static Area Top(const GameWindow& game) { return game.Part(0, 0.04, 1, 0.12); }
    static Area Middle(const GameWindow& game) { return game.Part(0.3, 0.4, 0.4, 0.2); }
    // The extra-time button at the bottom, outside the overlay's panel.
    static Area Bottom(const GameWindow& game) { return game.Part(0.3, 0.88, 0.4, 0.06); }
    // Ends the program with the pause overlay's "Quit".
    static void Quit(GameWindow& game) {
        game.Key("Escape");
        ASSERT_TRUE(game.WaitForLog("GamePause: paused"));
        game.Click(0.5, 0.48);
        EXPECT_EQ(game.WaitExit(20s), 0) << game.Log();
    }

    static inline std::optional<std::string> missing_;
    static inline Scratch* scratch_ = nullptr;
    static inline XDisplay* display_ = nullptr;
    std::filesystem::path dir_;
};

using WithOpenbox = OnScreen<true>;
using WithoutWindowManager = OnScreen<false>;

TEST_F(WithOpenbox, TheWindowIsTheLargestPortraitThatFitsTheScreenWithItsFrameCentred) {
    auto game = Start();
    ASSERT_NE(game->window(), 0u);
    ASSERT_TRUE(game->WaitForLog("usable 1366x768 area", 2)) << "placed again with the frame";
    ASSERT_TRUE(PollUntil([&] { return game->Geometry()->frameTop > 0; }, 10s));
    const WindowGeometry g = *game->Geometry();
    EXPECT_GE(g.x - g.frameLeft, 0);
    EXPECT_GE(g.y - g.frameTop, 0);
    EXPECT_LE(g.x + g.w + g.frameRight, kScreenW);
    EXPECT_EQ(g.y + g.h + g.frameBottom, kScreenH) << "the frame's height is the screen's";
    EXPECT_NEAR(static_cast<double>(g.w) / g.h, 9.0 / 16.0, 0.003);
    EXPECT_NEAR(g.x - g.frameLeft, kScreenW - (g.x + g.w + g.frameRight), 1) << "centred";
    // The whole view is drawn in the window, its top and bottom rows included.
    EXPECT_TRUE(PollUntil(
        [&] {
            auto shot = game->Capture("fitted");
            return shot && MeanBrightness(*shot, game->Part(0, 0, 1, 0.05)) > 60 &&
                   MeanBrightness(*shot, game->Part(0, 0.95, 1, 0.05)) > 60;
        },
        20s));
}

TEST_F(WithOpenbox, PFreezesTheTopOfTheScreenAndPAgainResumesTheClock) {
    auto game = Start();
    ASSERT_NE(game->window(), 0u);
    ASSERT_TRUE(WaitForTheClock(*game)) << game->Log();
    auto running = game->Capture("running");
    game->Key("p");
    ASSERT_TRUE(game->WaitForLog("GamePause: paused")) << game->Log();
    ::usleep(500000);  // the picture of the paused frame is on the screen
    auto first = game->Capture("paused-first");
    ::usleep(3000000);
    auto later = game->Capture("paused-3s-later");
    ASSERT_TRUE(running && first && later);
    EXPECT_TRUE(SamePixels(*first, *later, Top(*game))) << "the top of the screen stood still";
    EXPECT_LT(MeanBrightness(*first, Bottom(*game)), MeanBrightness(*running, Bottom(*game)) - 30)
        << "the overlay darkens what is under it";

    game->Key("p");
    ASSERT_TRUE(game->WaitForLog("GamePause: resumed")) << game->Log();
    ::usleep(500000);  // the overlay is gone from the screen
    auto resumed = game->Capture("resumed");
    ASSERT_TRUE(resumed);
    EXPECT_TRUE(PollUntil(
        [&] {
            auto now = game->Capture("running-again");
            return now && !SamePixels(*resumed, *now, Clock(*game));
        },
        10s))
        << "the clock runs again";
    Quit(*game);
}

TEST_F(WithOpenbox, EscOpensTheOverlayEscClosesItAndItsQuitEndsTheProgram) {
    auto game = Start();
    ASSERT_NE(game->window(), 0u);
    ASSERT_TRUE(WaitForTheClock(*game)) << game->Log();
    auto running = game->Capture("running");
    game->Key("Escape");
    ASSERT_TRUE(game->WaitForLog("GamePause: paused")) << game->Log();
    ::usleep(500000);
    auto overlay = game->Capture("esc-overlay");
    ASSERT_TRUE(running && overlay);
    EXPECT_FALSE(SamePixels(*running, *overlay, Middle(*game)));
    game->Key("Escape");
    ASSERT_TRUE(game->WaitForLog("GamePause: resumed")) << game->Log();
    Quit(*game);
}

TEST_F(WithOpenbox, MMutesAndTheSettingHoldsAtTheNextStart) {
    {
        auto game = Start("first");
        ASSERT_NE(game->window(), 0u);
        ASSERT_TRUE(WaitForTheClock(*game)) << game->Log();
        game->Key("m");
        ASSERT_TRUE(game->WaitForLog("MuteSetting: music and sounds off")) << game->Log();
        Quit(*game);
    }
    auto game = Start("second");
    ASSERT_NE(game->window(), 0u);
    ASSERT_TRUE(game->WaitForLog("MuteSetting: music and sounds off, as last set")) << game->Log();
    ASSERT_TRUE(WaitForTheClock(*game)) << game->Log();
    game->Key("m");
    EXPECT_TRUE(game->WaitForLog("MuteSetting: music and sounds on")) << game->Log();
    Quit(*game);
}

TEST_F(WithOpenbox, AfterAWholeGameTheCardShowsAndPlayAgainStartsTheNextGameAtOnce) {
    auto game = Start();
    ASSERT_NE(game->window(), 0u);
    ASSERT_TRUE(WaitForTheClock(*game)) << game->Log();
    // The card's light panel over the middle of the game screen, above its two buttons.
    const Area card = game->Part(0.1, 0.36, 0.8, 0.14);
    auto during = game->Capture("during");
    ASSERT_TRUE(during);
    const double board = MeanBrightness(*during, card);
    double shown = 0;
    ASSERT_TRUE(PollUntil(
        [&] {
            auto now = game->Capture("card");
            shown = now ? MeanBrightness(*now, card) : 0;
            return shown > board + 40;
        },
        200s))
        << "no card after the game: " << board << " then " << shown;
    game->Click(0.32, 0.534);  // "Play again"
    EXPECT_TRUE(PollUntil(
        [&] {
            auto now = game->Capture("next");
            return now && MeanBrightness(*now, card) < shown - 40;
        },
        10s))
        << "the card went";
    EXPECT_TRUE(WaitForTheClock(*game)) << "the next game's clock runs";
    Quit(*game);
}

TEST_F(WithoutWindowManager, F11CoversTheScreenWithTheWholeViewAndF11AgainGivesTheWindowBack) {
    auto game = Start();
    ASSERT_NE(game->window(), 0u);
    ASSERT_TRUE(WaitForTheClock(*game)) << game->Log();
    const WindowGeometry before = *game->Geometry();
    game->Key("F11");
    ASSERT_TRUE(PollUntil([&] { return game->Geometry()->w == kScreenW; }, 10s));
    const WindowGeometry full = *game->Geometry();
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.h, kScreenH);
    ::usleep(500000);
    auto shot = game->Capture("fullscreen");
    ASSERT_TRUE(shot);
    // The view, centred with bars at the sides: drawn in the middle, dark at the edges.
    const int viewW = kScreenH * 9 / 16;
    const Area view{(kScreenW - viewW) / 2 + 10, 0, viewW - 20, kScreenH};
    EXPECT_GT(MeanBrightness(*shot, view), 60);
    EXPECT_LT(MeanBrightness(*shot, Area{0, 0, 100, kScreenH}), 10);
    EXPECT_GT(MeanBrightness(*shot, Area{view.x, 0, view.w, 40}), 60) << "the top is whole";

    game->Key("F11");
    ASSERT_TRUE(PollUntil([&] { return game->Geometry()->w == before.w; }, 10s));
    EXPECT_EQ(game->Geometry()->h, before.h);
}

}  // namespace
}  // namespace WindowTest
