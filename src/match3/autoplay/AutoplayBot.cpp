#include "src/match3/autoplay/AutoplayBot.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/core/Player.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/Physics2D.h"
#include "src/match3/AdSeam.h"
#include "src/match3/BaseGem.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameController.h"
#include "src/match3/GameOverCard.h"
#include "src/match3/HintController.h"
#include "src/match3/TouchController.h"
#include "src/match3/UIController.h"
#include "src/match3/autoplay/MoveGain.h"

namespace {

// The bot's only finger.
constexpr int kFinger = 0;

Engine::Vector2 ScreenPositionOf(const Engine::Camera& camera, const Engine::Ref<BaseGem>& gem) {
    Engine::Vector3 p = camera.WorldToScreenPoint(gem->gameObject()->position());
    return {p.x, p.y};
}

// True when a touch at the gem lands on the gem itself: a gem just cleared may still lie on top
// of it for a few frames while it plays out, and would take the touch.
bool TouchReaches(const Engine::Ref<BaseGem>& gem) {
    // The ray is cast at the gem's own world position; a hit on another object and a miss both
    // count as not reachable.
    Engine::Vector3 at = gem->gameObject()->position();
    Engine::RaycastHit2D hit = Engine::Physics2D::Raycast({at.x, at.y});
    return hit && hit.collider->gameObject() == gem->gameObject();
}

// The board's kinds and minimum matches as plain numbers (the board is still and full while
// the bot chooses).
MoveFinder::Board BoardKinds() {
    MoveFinder::Board board;
    board.Resize(BoardController::width(), BoardController::height());
    for (std::int32_t y = 0; y < board.height; ++y) {
        for (std::int32_t x = 0; x < board.width; ++x) {
            const Engine::Ref<BaseGem> gem = BoardController::GetGem(x, y);
            // Cells are numbered row by row from the bottom left: with a width of 8, x = 3 and y =
            // 2 give cell 19. An empty cell gets a negative kind of its own (-20 for cell 19), so
            // two empty cells never look like a pair.
            const auto c = static_cast<std::size_t>(y * board.width + x);
            board.kind[c] = gem ? static_cast<std::int32_t>(gem->type()) : -1 - static_cast<int>(c);
            board.minMatch[c] = gem ? gem->minMatch() : 99;
        }
    }
    return board;
}

// Must number cells as BoardKinds does, since MoveGain::Of receives that board together with these
// indices.
std::int32_t CellOf(const Engine::Ref<BaseGem>& gem, std::int32_t width) {
    return gem->position.y * width + gem->position.x;
}

// The game screen's extra-time control; none when the scene has none.
Engine::Ref<Engine::Button> FindAdButton() {
    // Same lookup as for the start button, but a missing control is allowed: the result is null
    // and PressExtraTime does nothing.
    const std::string path = AutoplayBot::kAdButtonPath;
    const std::string root = path.substr(0, path.find('/'));
    Engine::Scene* scene = Engine::Player::Current().activeScene();
    std::shared_ptr<Engine::GameObject> canvas = scene ? scene->FindRoot(root) : nullptr;
    Engine::Ref<Engine::GameObject> obj =
        canvas ? canvas->Find(path.substr(root.size() + 1)) : Engine::Ref<Engine::GameObject>();
    return obj ? obj->GetComponent<Engine::Button>() : nullptr;
}

}  // namespace

AutoplayBot::AutoplayBot(std::uint64_t seed, int games, Engine::Ref<Engine::Button> startButton)
    : AutoplayBot(seed, games, std::move(startButton), Settings{}) {}

AutoplayBot::AutoplayBot(std::uint64_t seed, int games, Engine::Ref<Engine::Button> startButton,
                         Settings settings)
    : rng_(seed),
      wanted_(games),
      startButton_(std::move(startButton)),
      settings_(settings),
      tally_(settings.firstGame),
      busy_(settings.extraTime),
      idle_(settings.style == BotStyle::Idle) {
    tally_.current().seed = seed;
    if (settings_.extraTime) tally_.current().extraTime = GameTally::ExtraTime{};
}

// Asked after every frame of the idle bot's game: small enough to be compiled in line there.
bool AutoplayBot::HintShown() {
    const HintController* hints = HintController::instance().get();
    if (!hints) NoHintController();
    return hints->currentHint && hints->currentHint->currentSwap;
}

void AutoplayBot::AfterFrame() {
    // Most frames of a game: no game has ended, nothing of the bot's own is under way, and the
    // board takes no touch or, for the idle bot, shows no hint to play. LookAtFrame would do
    // nothing then; this frame's test needs no frame of its own.
    if (tally_.gamesEnded() <= seen_ && !busy_ &&
        (GameController::state != GameState::Playing || BoardController::updatingBoard ||
         TouchController::cancel || (idle_ && !HintShown())))
        return;
    LookAtFrame();
}

void AutoplayBot::LookAtFrame() {
    LookAndAct();
    busy_ = waitingForHome_ || settings_.extraTime || gesture_ != Gesture::None;
}

void AutoplayBot::LookAndAct() {
    if (records().size() > seen_) {
        seen_ = records().size();
        waitingForHome_ = true;
        extraTime_ = ExtraTime::Due;
    }
    // The card's way home, after the last game too, keeps every game as it was before the
    // card: "Play again" would skip the home screen and its decorative gem's random draws.
    if (waitingForHome_ && GameOverCard::Showing()) {
        GameOverCard::instance()->homeButton->Click();
        return;
    }
    if (done()) return;
    if (settings_.extraTime) TakeExtraTimeWhenDue();
    if (gesture_ != Gesture::None) {
        ContinueGesture();
        return;
    }
    if (waitingForHome_) {
        if (!HomeScreenShown()) return;
        waitingForHome_ = false;
        startButton_->Click();
        return;
    }
    if (BoardTakesTouches()) StartMove();
}

bool AutoplayBot::BoardTakesTouches() {
    // The last two conditions protect what follows: a new drag needs the finger of the last one
    // gone, and the choosers need a hint to pick from.
    return GameController::state == GameState::Playing && !BoardController::updatingBoard &&
           !TouchController::cancel && Engine::Input::touchCount() == 0 &&
           HintController::hasHints();
}

bool AutoplayBot::HomeScreenShown() {
    // Being the current screen is not enough: the game-over task must have finished and the fade
    // must have reached full alpha.
    auto ui = UIController::instance();
    return !GameController::instance()->gameOver.IsRunning() &&
           ui->currentScreen == ui->mainScreen && ui->mainScreen->alpha() >= 1;
}

bool AutoplayBot::ChooseMove(Move& move) {
    switch (settings_.style) {
        case BotStyle::Random:
            return ChooseRandomMove(move);
        case BotStyle::Greedy:
            return ChooseGreedyMove(move);
        case BotStyle::Idle:
            return ChooseShownHint(move);
        case BotStyle::Hints:
            break;
    }
    // Outside the switch, so that a value without a case of its own also plays in the Hints style.
    return ChooseHintsMove(move);
}

bool AutoplayBot::ChooseHintsMove(Move& move) {
    const auto& hints = HintController::instance()->hints;
    // Draws a hint first and one of its swaps second, so swaps are not equally likely: with hints
    // of 1 and 3 swaps, the single one has a chance of 1/2 and the others 1/6 each. Both lists
    // must be non-empty, as the remainder is taken by their sizes.
    const auto& hint = hints[rng_() % hints.size()];
    move = {hint->gem, hint->swaps[rng_() % hint->swaps.size()]};
    return true;
}

bool AutoplayBot::ChooseRandomMove(Move& move) {
    const auto& hints = HintController::instance()->hints;
    std::size_t pairs = 0;
    for (const auto& hint : hints)
        pairs += hint->swaps.size();
    // One number over all swaps makes each equally likely. With hints of 1 and 3 swaps, a pick of
    // 2 passes the first hint, becomes 1 and takes the second swap of the second hint.
    std::size_t pick = rng_() % pairs;
    for (const auto& hint : hints) {
        if (pick < hint->swaps.size()) {
            move = {hint->gem, hint->swaps[pick]};
            return true;
        }
        pick -= hint->swaps.size();
    }
    return false;
}

bool AutoplayBot::ChooseGreedyMove(Move& move) {
    const MoveFinder::Board board = BoardKinds();
    std::vector<Move> best;
    // Lies below zero so that a first move with a gain of 0 is still taken.
    std::int32_t bestGain = -1;
    for (const auto& hint : HintController::instance()->hints) {
        for (const auto& partner : hint->swaps) {
            const std::int32_t gain =
                MoveGain::Of(board, CellOf(hint->gem, board.width), CellOf(partner, board.width));
            // A higher gain throws the earlier moves away and an equal one joins them: gains of 3,
            // 5, 5 and 4 leave the two moves with 5, and the draw below picks between them.
            if (gain > bestGain) {
                bestGain = gain;
                best.clear();
            }
            if (gain == bestGain) best.push_back({hint->gem, partner});
        }
    }
    if (best.empty()) return false;
    move = best[rng_() % best.size()];
    return true;
}

void AutoplayBot::NoHintController() {
    throw Engine::NullReferenceError();
}

bool AutoplayBot::ChooseShownHint(Move& move) {
    if (!HintShown()) return false;
    const auto& shown = HintController::instance()->currentHint;
    move = {shown->gem, shown->currentSwap};
    return true;
}

void AutoplayBot::StartMove() {
    // The idle bot waits for the hint to show, most frames of its game: no move is made up then.
    if (idle_ && !HintShown()) return;
    MakeMove();
}

void AutoplayBot::MakeMove() {
    Move move;
    if (!ChooseMove(move)) return;
    if (!TouchReaches(move.gem)) return;  // a person waits until the gem is free too
    const Engine::Ref<Engine::Camera> camera = Engine::Camera::main();
    partnerScreen_ = ScreenPositionOf(*camera, move.partner);
    Engine::Input::FingerDown(kFinger, ScreenPositionOf(*camera, move.gem));
    gesture_ = Gesture::Down;
}

// Sends one touch event per call, so that the down, the move and the lift fall in separate frames.
// After the lift the earliest new move is one frame later.
void AutoplayBot::ContinueGesture() {
    if (gesture_ == Gesture::Down) {
        Engine::Input::FingerMove(kFinger, partnerScreen_);
        gesture_ = Gesture::Dragged;
    } else {
        Engine::Input::FingerUp(kFinger, partnerScreen_);
        gesture_ = Gesture::None;
    }
}

void AutoplayBot::TakeExtraTimeWhenDue() {
    // Only while time is left: a view that ends after the time ran out comes too late.
    const float left = GameController::timeLeft();
    // Started is final for the game, which keeps it to one view.
    if (extraTime_ == ExtraTime::Started || waitingForHome_ ||
        GameController::state != GameState::Playing || left > kExtraTimeAt || left <= 0)
        return;
    const bool ready = settings_.rewardAdReady && settings_.rewardAdReady();
    // After a press that found no ad, waits without pressing until one is ready. With none at 9.9
    // s the control is pressed once and the state is Asked; if one is ready at 6.5 s, it is
    // pressed a second time and the state is Started.
    if (extraTime_ == ExtraTime::Asked && !ready) return;
    // Set before the press, because PressExtraTime reads it to tell a view from a mere request to
    // load.
    extraTime_ = ready ? ExtraTime::Started : ExtraTime::Asked;
    PressExtraTime();
}

void AutoplayBot::PressExtraTime() {
    Engine::Ref<Engine::Button> button = FindAdButton();
    if (!button || !AdSeam::playReliveVideoAd) return;
    // The loop's completion is watched on its way back to the game: what the game's clock
    // gained from each call is what the view gave.
    const int game = tally_.current().game;
    const bool starts = extraTime_ == ExtraTime::Started;
    GameTally* tally = &tally_;
    std::weak_ptr<int> alive = alive_;
    auto counted = std::make_shared<bool>(false);
    // The wrapper calls this copy; calling through AdSeam::playReliveVideoAd would lead back into
    // the wrapper itself. The copy is also what is put back after the click.
    const auto loop = AdSeam::playReliveVideoAd;
    AdSeam::playReliveVideoAd = [loop, game, starts, tally, alive,
                                 counted](AdSeam::Completion done) {
        // The figures are found by game number, here and in the completion, because the completion
        // may come after that game has ended.
        GameTally::ExtraTime* started = tally->ExtraTimeOf(game);
        if (started && starts) ++started->ads;
        loop([done = std::move(done), game, tally, alive, counted](bool isReward) {
            // The clock and the state are read before the game handles the completion, since
            // handling it changes the clock: 8.5 s before and 128.5 s after count as 120 s given.
            const float before = GameController::timeLeft();
            const bool running = GameController::state == GameState::Playing;
            done(isReward);
            // The game has had its completion by now, whether or not the bot still exists; only
            // the counting needs the bot, as tally points into it.
            if (alive.expired()) return;
            GameTally::ExtraTime* figures = tally->ExtraTimeOf(game);
            if (!figures) return;
            // Seconds given to a game that has ended are seconds nobody plays.
            if (running) figures->seconds += GameController::timeLeft() - before;
            if (isReward && !*counted) ++figures->rewarded;
            // Shared by all completions of this press, so a reward reported twice counts as one,
            // while the seconds of both calls are added.
            if (isReward) *counted = true;
        });
    };
    button->Click();
    // The wrapper is in place only during the click; a completion already handed to the loop keeps
    // working without it.
    AdSeam::playReliveVideoAd = loop;
}
