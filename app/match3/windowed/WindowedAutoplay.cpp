#include "app/match3/windowed/WindowedAutoplay.h"

#include "engine/app/Application.h"
#include "engine/core/Player.h"
#include "engine/time/Time.h"
#include "src/match3/GameController.h"
#include "src/match3/UIController.h"
#include "src/match3/autoplay/Autoplay.h"
#include "src/match3/scenes/SceneDataError.h"

namespace {

Engine::Ref<Engine::Button> FindStartButton() {
    const std::string path = Autoplay::kStartButtonPath;
    const std::string root = path.substr(0, path.find('/'));
    Engine::Scene* scene = Engine::Player::Current().activeScene();
    std::shared_ptr<Engine::GameObject> canvas = scene ? scene->FindRoot(root) : nullptr;
    Engine::Ref<Engine::GameObject> obj =
        canvas ? canvas->Find(path.substr(root.size() + 1)) : Engine::Ref<Engine::GameObject>();
    Engine::Ref<Engine::Button> button = obj ? obj->GetComponent<Engine::Button>() : nullptr;
    if (!button)
        throw SceneDataError("GameScene", "objects/" + path,
                             "the home screen's start button (a Button) is missing");
    return button;
}

}  // namespace

WindowedAutoplay::WindowedAutoplay(Engine::Player& player, int games, std::uint64_t seed,
                                   std::ostream& out, float lingerSeconds)
    : games_(games), seed_(seed), out_(out), lingerSeconds_(lingerSeconds) {
    player.AddFrameEndHook([this] { AfterFrame(); });
}

void WindowedAutoplay::AfterFrame() {
    if (!error_.empty()) return;
    if (!bot_) {
        try {
            bot_ = std::make_unique<AutoplayBot>(seed_, games_, FindStartButton());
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
    for (; written_ < bot_->records().size(); ++written_)
        out_ << Autoplay::ToJsonLine(bot_->records()[written_], seed_) << '\n' << std::flush;
}

void WindowedAutoplay::QuitWhenShownLongEnough() {
    if (!HomeScreenShown()) return;
    homeShownFor_ += Engine::Time::deltaTime();
    if (homeShownFor_ >= lingerSeconds_) Engine::Application::Quit();
}

bool WindowedAutoplay::HomeScreenShown() {
    auto ui = UIController::instance();
    return ui && !GameController::instance()->gameOver.IsRunning() &&
           ui->currentScreen == ui->mainScreen && ui->mainScreen->alpha() >= 1;
}
