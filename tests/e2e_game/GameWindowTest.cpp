// The real match3 program in its window, rendered off-screen with no display: the demo bot plays
// and the program writes what the window shows, at the home screen after a game and mid-game.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "ProgramRun.h"
#include "Screenshot.h"

namespace E2eGame {
namespace {

constexpr int kWidth = 540;  // the window's default size in points
constexpr int kHeight = 960;

// The window's environment: SDL's offscreen video and dummy sound, and no display at all.
ProgramEnv Offscreen(const std::string& audioDriver = "dummy") {
    return {{{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", audioDriver}},
            {"DISPLAY", "WAYLAND_DISPLAY"}};
}

std::vector<std::string> Match3(std::vector<std::string> args) {
    args.insert(args.begin(), MATCH3_BIN);
    return args;
}

// Pixels of the gems' own colours (the apple's red, the orange, the lettuce's green, the milk's
// blue): the board shows gems.
bool Vivid(Rgb c) {
    return c.saturation() >= 130;
}

// The orange of the button art.
bool ButtonOrange(Rgb c) {
    return c.r >= 200 && c.g >= 90 && c.g <= 215 && c.b <= 120;
}

// The lower part of the board's cells in a 540 x 960 window (from the upper left), which the
// home screen leaves to the table.
constexpr Area kBoard{50, 580, 440, 240};

// One run of the program and the picture it wrote.
struct ShotRun {
    ProgramResult result;
    std::unique_ptr<Screenshot> shot;
};

ShotRun RunWithScreenshot(const ScratchDir& dir, std::vector<std::string> args) {
    const auto png = dir.path() / "shot.png";
    args.insert(args.end(), {"--screenshot", png.string()});
    ShotRun run;
    run.result = RunProgram(Match3(args), Offscreen(), dir.path());
    run.shot = std::make_unique<Screenshot>(png);
    return run;
}

void ExpectAWholeNonBlankPicture(const ShotRun& run) {
    ASSERT_TRUE(run.shot->loaded()) << run.result.err;
    EXPECT_EQ(run.shot->width(), kWidth);
    EXPECT_EQ(run.shot->height(), kHeight);
    EXPECT_GT(run.shot->DistinctColours(), 2000u) << "art with gradients, not flat fills";
    EXPECT_LT(run.shot->CommonestColourShare(), 0.2) << "no colour covers the picture";
}

// Each test is one run of the program (a run takes a while), looked at in several ways.

TEST(GameWindow, TheDemoEndsByItselfOnTheHomeScreenHavingPlayedTheHeadlessGame) {
    ScratchDir dir("home");
    // Ten frames a second off-screen, so the game takes a few thousand frames; the frame limit
    // is only a safety net: the demo ends by itself a little after the home screen is back.
    ShotRun run = RunWithScreenshot(
        dir, {"--autoplay", "1", "--seed", "7", "--fps", "10", "--frames", "40000"});
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_NE(run.result.err.find("screenshot written to"), std::string::npos) << run.result.err;
    ExpectAWholeNonBlankPicture(run);
    const Area playButton{165, 470, 40, 50};  // the button's left part, beside its label
    EXPECT_GT(run.shot->Share(playButton, ButtonOrange), 0.5) << "the home screen's button";
    EXPECT_LT(run.shot->Share(kBoard, Vivid), 0.02) << "the board and its tiles are gone";

    ProgramResult headless = RunProgram(
        Match3({"--headless", "--autoplay", "1", "--seed", "7", "--step", "0.1"}), {}, dir.path());
    ASSERT_EQ(headless.status, 0) << headless.err;
    ASSERT_NE(headless.out, "");
    EXPECT_EQ(run.result.out, headless.out) << "the same game as the headless autoplay";
}

TEST(GameWindow, MidGameTheBoardIsFullOfGemsUnderTheScoreAndTime) {
    ScratchDir dir("mid");
    ShotRun run = RunWithScreenshot(dir, {"--autoplay", "1", "--seed", "7", "--frames", "600"});
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.out, "") << "no game has ended yet";
    ExpectAWholeNonBlankPicture(run);
    EXPECT_GT(run.shot->Share(kBoard, Vivid), 0.08) << "about 0.16 with the gems";
    const Area scorePanel{30, 40, 40, 40};  // the panel's cream face left of the score
    EXPECT_GT(run.shot->Share(scorePanel, [](Rgb c) { return c.r >= 240 && c.g >= 215; }), 0.5);
    const Area adButton{165, 880, 25, 30};  // the extra-time button's left part
    EXPECT_GT(run.shot->Share(adButton, ButtonOrange), 0.5);
}

// ---- sound and the command line ----

TEST(GameWindow, WithoutASoundDeviceTheGameRunsSilentlyWithOneLogLine) {
    ScratchDir dir("silent");
    ProgramResult r = RunProgram(
        Match3({"--autoplay", "1", "--seed", "7", "--frames", "30", "--screenshot", "s.png"}),
        Offscreen("no-such-driver"), dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::size_t lines = 0;
    for (std::size_t at = r.err.find("no audio device"); at != std::string::npos;
         at = r.err.find("no audio device", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "s.png"));
}

struct BadCommandLine {
    std::vector<std::string> args;
    std::string message;
};

void PrintTo(const BadCommandLine& c, std::ostream* os) {
    for (const auto& a : c.args)
        *os << a << ' ';
}

class GameWindowCommandLine : public testing::TestWithParam<BadCommandLine> {};

TEST_P(GameWindowCommandLine, IsRefusedBeforeAnythingStarts) {
    ScratchDir dir("args");
    ProgramResult r = RunProgram(Match3(GetParam().args), Offscreen(), dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "match3: " + GetParam().message + "\n");
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Flags, GameWindowCommandLine,
    testing::Values(
        BadCommandLine{{"--headless", "--screenshot", "x.png"}, "--screenshot: needs the window"},
        BadCommandLine{{"--headless", "--autoplay", "1", "--fps", "30"}, "--fps: needs the window"},
        BadCommandLine{{"--screenshot"}, "--screenshot: needs a value"},
        BadCommandLine{{"--screenshot", ""}, "--screenshot: the value cannot be empty"},
        BadCommandLine{{"--size", "540"}, "--size: expected WxH"},
        BadCommandLine{{"--fps", "-1"}, "--fps: not a valid number: '-1'"},
        BadCommandLine{{"--window"}, "unknown argument '--window' (see --help)"}));

}  // namespace
}  // namespace E2eGame
