// The game scene on the SDL runtime (off-screen) fed with the mouse as SDL delivers it: the
// mouse is one finger, and a drag from a gem onto its neighbour asks the board to swap them,
// exactly as the touch input decides (more than 0.75 world units, one swap per touch).
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "app/match3/windowed/WindowedSession.h"
#include "engine/input/Camera.h"
#include "engine/sdl/SdlRuntime.h"
#include "src/match3/AdSeam.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameController.h"
#include "src/match3/GameObservers.h"
#include "src/match3/GameOverCard.h"
#include "src/match3/HintController.h"
#include "src/match3/TouchController.h"

namespace E2eGame {
namespace {

constexpr int kViewHeight = 960;  // the default window, off-screen: view pixels are window pixels

class SwapCounter final : public GameObserver {
  public:
    void OnSwapTried() override { ++swaps; }
    int swaps = 0;
};

// Where `world` is in the window (origin upper-left, y down).
SDL_Point WindowPoint(Engine::Vector3 world) {
    const Engine::Vector3 view = Engine::Camera::main()->WorldToScreenPoint(world);
    return {static_cast<int>(view.x), kViewHeight - static_cast<int>(view.y)};
}

void PushMouse(Uint32 type, SDL_Point at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = at.x;
        e.motion.y = at.y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = at.x;
        e.button.y = at.y;
    }
    SDL_PushEvent(&e);
}

class WindowInput : public testing::Test {
  protected:
    void SetUp() override {
        Engine::SdlOptions o;
        o.offscreen = true;
        o.seed = 11;
        o.artDir = std::string(MATCH3_ASSET_DIR) + "/art";
        o.soundDir = std::string(MATCH3_ASSET_DIR) + "/sound";
        runtime = std::make_unique<Engine::SdlRuntime>(o);
        session = std::make_unique<WindowedSession>(
            runtime->player(),
            WindowedSession::Settings{.assetDir = MATCH3_ASSET_DIR, .withAdShell = false});
        ASSERT_TRUE(runtime->Open());
        GameObservers::Add(&counter);
        ASSERT_TRUE(TurnUntil([] {
            return GameController::state == GameState::Playing && !BoardController::updatingBoard &&
                   !TouchController::cancel && HintController::instance() &&
                   HintController::hasHints();
        }));
    }
    void TearDown() override {
        GameObservers::Remove(&counter);
        session.reset();
        runtime.reset();
    }
    template <class Cond>
    bool TurnUntil(Cond cond, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            if (cond()) return true;
            if (!runtime->Turn()) return false;
        }
        return cond();
    }
    // Presses at `from`, moves to `to`, lets go, a frame for each.
    void Drag(SDL_Point from, SDL_Point to) {
        PushMouse(SDL_MOUSEBUTTONDOWN, from);
        ASSERT_TRUE(runtime->Turn());
        PushMouse(SDL_MOUSEMOTION, to);
        ASSERT_TRUE(runtime->Turn());
        PushMouse(SDL_MOUSEBUTTONUP, to);
        ASSERT_TRUE(runtime->Turn());
    }

    std::unique_ptr<Engine::SdlRuntime> runtime;
    std::unique_ptr<WindowedSession> session;
    SwapCounter counter;
};

TEST_F(WindowInput, AMouseDragFromAGemOntoItsNeighbourSwapsAndScores) {
    const auto& hint = HintController::instance()->hints.front();
    const auto& partner = hint->swaps.front();
    const Engine::Vector3 from = hint->gem->gameObject()->position();
    Drag(WindowPoint(from), WindowPoint(partner->gameObject()->position()));
    EXPECT_EQ(counter.swaps, 1);
    ASSERT_TRUE(TurnUntil([] { return !BoardController::updatingBoard; }));
    EXPECT_GT(GameController::score(), 0) << "a move the hints found makes a match";
}

TEST_F(WindowInput, AShortDragOrADragOffTheBoardSwapsNothing) {
    const auto& gem = HintController::instance()->hints.front()->gem;
    const Engine::Vector3 at = gem->gameObject()->position();
    Drag(WindowPoint(at), WindowPoint({at.x + 0.5f, at.y, at.z}));  // not past 0.75 units
    EXPECT_EQ(counter.swaps, 0);
    const Engine::Vector3 corner = BoardController::GetWorldPosition(0, 0);
    Drag(WindowPoint(corner), WindowPoint({corner.x - 1, corner.y, corner.z}));  // off the edge
    EXPECT_EQ(counter.swaps, 0);
    EXPECT_FALSE(BoardController::updatingBoard);
}

TEST_F(WindowInput, TheGameOverCardTakesTheClickOverTheExtraTimeButtonAndPlayAgainPlays) {
    int asked = 0;
    AdSeam::playReliveVideoAd = [&](AdSeam::Completion done) {
        ++asked;
        done(true);
    };
    GameController::SetTimeLeft(0.05f);
    ASSERT_TRUE(TurnUntil([] { return GameOverCard::Showing(); }));
    ASSERT_TRUE(runtime->Turn());         // the card is drawn: what the pointer is tested against
    const SDL_Point extraTime{270, 894};  // the middle of "+120 s", under the card's backdrop
    PushMouse(SDL_MOUSEBUTTONDOWN, extraTime);
    PushMouse(SDL_MOUSEBUTTONUP, extraTime);
    ASSERT_TRUE(runtime->Turn());
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(GameOverCard::Showing());
    const SDL_Point playAgain{175, 512};  // the middle of the card's "Play again"
    PushMouse(SDL_MOUSEBUTTONDOWN, playAgain);
    PushMouse(SDL_MOUSEBUTTONUP, playAgain);
    ASSERT_TRUE(runtime->Turn());
    EXPECT_FALSE(GameOverCard::Showing());
    EXPECT_EQ(GameOverCard::choice(), GameOverCard::Choice::PlayAgain);
    EXPECT_TRUE(TurnUntil([] { return GameController::state == GameState::Playing; }));
    EXPECT_EQ(GameController::score(), 0);
    AdSeam::playReliveVideoAd = {};
}

}  // namespace
}  // namespace E2eGame
