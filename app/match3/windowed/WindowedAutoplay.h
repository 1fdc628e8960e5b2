#pragma once
// The autoplay bot on the windowed runtime: the same bot as the headless autoplay, fed after
// every frame of the player, so it plays at the window's pace (a demo). Created before the
// first frame; the bot itself is made at the end of the first frame, once the game scene
// exists, and sees every frame after it, as in the headless run, so the same seed and frame
// step give the same games. Each finished game's JSON line goes to `out`. When every game has
// ended and the home screen has been shown for `lingerSeconds` of game time, it asks the
// application to quit. When the scene lacks the home screen's start button, the reason is kept
// (error) and the application asked to quit.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "src/match3/autoplay/AutoplayBot.h"

namespace Engine {
class Player;
}

class WindowedAutoplay {
  public:
    static constexpr float kLingerSeconds = 2;

    WindowedAutoplay(Engine::Player& player, int games, std::uint64_t seed, std::ostream& out,
                     float lingerSeconds = kLingerSeconds);
    WindowedAutoplay(const WindowedAutoplay&) = delete;
    WindowedAutoplay& operator=(const WindowedAutoplay&) = delete;

    // True once every wanted game has ended.
    [[nodiscard]] bool done() const noexcept { return bot_ && bot_->done(); }
    // The reason the bot could not start (the scene lacks the start button); empty when it did.
    [[nodiscard]] const std::string& error() const noexcept { return error_; }

  private:
    void AfterFrame();
    void WriteNewRecords();
    void QuitWhenShownLongEnough();
    [[nodiscard]] static bool HomeScreenShown();

    int games_;
    std::uint64_t seed_;
    std::ostream& out_;
    float lingerSeconds_;
    std::unique_ptr<AutoplayBot> bot_;
    std::size_t written_ = 0;
    float homeShownFor_ = 0;
    std::string error_;
};
