/*
 * Steps the autoplay bot from a hook at the end of a player frame. The first call only creates the
 * bot; each later one lets it act, writes the records it has added and, once it is done, adds up
 * home-screen time until the quit request. A stored error stops all further work.
 */
#include "app/match3/windowed/WindowedAutoplay.h"

#include "engine/app/Application.h"
#include "engine/core/Player.h"
#include "engine/time/Time.h"
#include "src/match3/GameController.h"
#include "src/match3/UIController.h"
#include "src/match3/autoplay/Autoplay.h"
#include "src/match3/scenes/SceneDataError.h"

WindowedAutoplay::WindowedAutoplay(Engine::Player& player, int games, std::uint64_t seed,
                                   std::ostream& out, float lingerSeconds)
    : games_(games), seed_(seed), out_(out), lingerSeconds_(lingerSeconds) {
    player.AddFrameEndHook([this] { AfterFrame(); });
}

void WindowedAutoplay::AfterFrame() {
    if (!error_.empty()) return;
    if (!bot_) {
        try {
            bot_ = std::make_unique<AutoplayBot>(seed_, games_, Autoplay::FindStartButton());
        } catch (const SceneDataError& e) {
            error_ = e.what();
            Engine::Application::Quit();
        }
        return;
    }
    bot_->AfterFrame();
    WriteNewRecords();
    if (bot_->done()) QuitWhenShownLongEnough();
}

void WindowedAutoplay::WriteNewRecords() {
    // written_ is the index of the first unwritten record, so a frame that adds none writes
    // nothing.
    for (; written_ < bot_->records().size(); ++written_)
        out_ << Autoplay::ToJsonLine(bot_->records()[written_]) << '\n' << std::flush;
}

void WindowedAutoplay::QuitWhenShownLongEnough() {
    if (!HomeScreenShown()) return;
    // With a linger of 2 s and frames of 0.5 s, the fourth shown frame quits.
    homeShownFor_ += Engine::Time::deltaTime();
    if (homeShownFor_ >= lingerSeconds_) Engine::Application::Quit();
}

bool WindowedAutoplay::HomeScreenShown() {
    auto ui = UIController::instance();
    return ui && !GameController::instance()->gameOver.IsRunning() &&
           ui->currentScreen == ui->mainScreen && ui->mainScreen->alpha() >= 1;
}
