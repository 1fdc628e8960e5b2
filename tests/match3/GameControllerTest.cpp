// The timed game: start, timer, goals, game over, best score, camera fitting, the decorative gem
// and the revive ad, on the real game scene.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/anim/Animator.h"
#include "engine/core/Errors.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/random/Random.h"
#include "engine/render/Sprite.h"
#include "engine/time/Time.h"
#include "src/match3/AdSeam.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameController.h"
#include "src/match3/GameOverCard.h"
#include "src/match3/TouchController.h"
#include "src/match3/scenes/SceneBuild.h"
#include "tests/match3/GameSceneFixture.h"

namespace gameplay_test {
namespace {

using Game = GameSceneFixture;

// A vertical line of A in column 2 once (2, 0) and (3, 0) trade places; the B above it then
// drops into row 0 beside two more B: one cascade step. No other line on the board.
constexpr const char* kCascadeLayout =
    "CDEFCD\n"
    "DEFCDE\n"
    "EFBDEF\n"
    "FCAEFC\n"
    "CDAFCD\n"
    "BBDADE";

// The same swap makes the same line of A; nothing falls into a line after it.
constexpr const char* kNoCascadeLayout =
    "FEDCFE\n"
    "EDCFED\n"
    "DCFEDC\n"
    "CFAEFC\n"
    "CDAFCD\n"
    "BFDADE";

std::string MessageText() {
    return UIController::instance()->msgText->text();
}

bool BoardEmpty() {
    for (int x = 0; x < BoardController::width(); ++x)
        for (int y = 0; y < BoardController::height(); ++y)
            if (BoardController::GetGem(x, y)) return false;
    return true;
}

}  // namespace

TEST_F(Game, TheFirstGameStartsAtZeroWithGoalFiftyAndTwoMinutesThatWaitForTheBoard) {
    EXPECT_EQ(Ui()->scoreText->text(), "0");
    EXPECT_EQ(Ui()->goalScoreText->text(), "/50");
    EXPECT_EQ(Ui()->timeLeftText->text(), "02:00");
    // The 1 s pause and the fall of the first board take no time off the clock.
    ASSERT_TRUE(rt().RunUntil([] { return GameController::state == GameState::Playing; }, 5));
    EXPECT_GT(Engine::Time::time(), 1.5f);
    EXPECT_EQ(GameController::timeLeft(), 120.0f);
    rt().Step(1);
    EXPECT_LT(GameController::timeLeft(), 120.0f);
    EXPECT_EQ(counter.starts, 1);
}

TEST_F(Game, TimeRunningOutDuringACascadeThatReachesTheGoalLetsTheGameGoOnWith120Seconds) {
    ASSERT_TRUE(RunUntilPlaying());
    SetLayout(kCascadeLayout);
    GameController::SetScore(44);  // the swap's line makes 47, the cascade's line 53
    GameController::SetTimeLeft(0.1f);
    float lowest = GameController::timeLeft();
    DragAndLift(2, 0, 1, 0);
    for (int frame = 0; frame < 600 && (frame < 2 || BoardController::updatingBoard); ++frame) {
        rt().Step(1);
        lowest = std::min(lowest, GameController::timeLeft());
    }
    rt().Step(2);

    EXPECT_EQ(lowest, 0.0f);  // the clock did run out while the board resolved
    EXPECT_GE(counter.cascades, 1);
    EXPECT_EQ(counter.gameOvers, 0);
    EXPECT_EQ(GameController::state, GameState::Playing);
    EXPECT_EQ(GameController::currentGoalScore(), 125);
    EXPECT_GT(GameController::timeLeft(), 119.0f);
    EXPECT_FALSE(GameController::instance()->gameOver.IsSet());
    EXPECT_NE(MessageText(), "Game Over");
}

// The clock runs out during the swap: the game over waits for the board and begins on the
// frame after the one that settles it, whether the turn ends with its own fall or with a
// cascade's (the board's routines resume where their tasks stand in the frame's order).
struct LateGameOverCase {
    const char* layout;
    std::uint64_t seed;  // of the refill's draws
    int cascades;
};

class LateGameOver : public GameSceneFixture,
                     public ::testing::WithParamInterface<LateGameOverCase> {};

TEST_P(LateGameOver, BeginsTheFrameAfterTheBoardSettles) {
    ASSERT_TRUE(RunUntilPlaying());
    SetLayout(GetParam().layout);
    Engine::Random::Seed(GetParam().seed);
    GameController::SetTimeLeft(0.1f);
    DragAndLift(2, 0, 1, 0);
    int settled = -1;
    int gameOver = -1;
    for (int frame = 0; frame < 600 && gameOver < 0; ++frame) {
        rt().Step(1);
        if (settled < 0 && frame >= 2 && !BoardController::updatingBoard) settled = frame;
        if (counter.gameOvers > 0) gameOver = frame;
    }
    EXPECT_EQ(counter.cascades, GetParam().cascades);
    ASSERT_GE(settled, 0);
    EXPECT_EQ(gameOver, settled + 1);
}

// The swap of (2, 0) and (3, 0) makes a vertical line of A in column 2; in the first layout
// nothing else follows, in the second the B that falls makes a line in row 0.
INSTANTIATE_TEST_SUITE_P(Game, LateGameOver,
                         ::testing::Values(LateGameOverCase{kNoCascadeLayout, 1, 0},
                                           LateGameOverCase{kCascadeLayout, 1, 1}));

struct GoalCase {
    float timeLeft;
};

class GoalTime : public GameSceneFixture, public ::testing::WithParamInterface<GoalCase> {};

TEST_P(GoalTime, ReachingTheGoalSetsTheTimeTo120WhateverWasLeft) {
    ASSERT_TRUE(RunUntilPlaying());
    GameController::SetTimeLeft(GetParam().timeLeft);
    GameController::SetScore(50);
    rt().Step(1);
    EXPECT_EQ(GameController::timeLeft(), 120.0f);
    EXPECT_EQ(GameController::currentGoalScore(), 125);
    EXPECT_EQ(Ui()->goalScoreText->text(), "/125");
    EXPECT_EQ(counter.goals, 1);
}

INSTANTIATE_TEST_SUITE_P(Game, GoalTime,
                         ::testing::Values(GoalCase{30}, GoalCase{119.5f}, GoalCase{200},
                                           GoalCase{0.5f}));

TEST_F(Game, AScorePastSeveralGoalsTakesOneGoalPerFrame) {
    ASSERT_TRUE(RunUntilPlaying());
    GameController::SetScore(5000);
    std::vector<std::int32_t> goals;
    for (int i = 0; i < 7; ++i) {
        rt().Step(1);
        goals.push_back(GameController::currentGoalScore());
    }
    EXPECT_EQ(goals, (std::vector<std::int32_t>{125, 312, 780, 1950, 4875, 12187, 12187}));
}

TEST_F(Game, ABeatenBestScoreIsWrittenAtOnceAndReachesTheFileOnTheStoresOwnSchedule) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("match3-best-" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::remove(file);
    Engine::PrefsStore::Open(file);
    Engine::PrefsStore::SetInt(GameController::kHighscoreKey, 100);
    Engine::PrefsStore::Save();

    GameController::SetScore(99);  // not beaten: nothing written
    EXPECT_FALSE(Engine::PrefsStore::HasUnsavedWrites());
    GameController::SetScore(101);
    EXPECT_EQ(Engine::PrefsStore::GetInt(GameController::kHighscoreKey), 101);
    EXPECT_EQ(Ui()->highscoreText->text(), "High Score: 101");
    rt().RunFor(Engine::PrefsStore::kSaveIntervalSeconds + 0.1);  // no explicit save
    EXPECT_FALSE(Engine::PrefsStore::HasUnsavedWrites());
    Engine::PrefsStore::Close();
    Engine::PrefsStore::Open(file);
    EXPECT_EQ(Engine::PrefsStore::GetInt(GameController::kHighscoreKey), 101);
    Engine::PrefsStore::Close();
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + "-wal");
    std::filesystem::remove(file.string() + "-shm");
}

TEST_F(Game, TimeOutOnAStillBoardShowsGameOverClearsTheBoardThenFadesHome) {
    ASSERT_TRUE(RunUntilPlaying());
    GameController::SetScore(7);
    GameController::SetTimeLeft(0.05f);
    ASSERT_TRUE(rt().RunUntil([] { return MessageText() == "Game Over"; }, 2));
    const float over = Engine::Time::time();
    EXPECT_EQ(GameController::state, GameState::Menu);
    EXPECT_TRUE(TouchController::cancel);
    EXPECT_TRUE(BoardEmpty());  // every cell emptied at once; the gems play "matched"
    EXPECT_EQ(counter.gameOvers, 1);

    // The gems' "matched" state lasts 0.3 s; the card shows 0.5 s after it, and the home screen
    // fades in once the card's "Home" is pressed.
    ASSERT_TRUE(rt().RunUntil([] { return GameOverCard::Showing(); }, 3));
    EXPECT_NEAR(Engine::Time::time() - over, 0.8f, 0.04f);
    rt().RunFor(2);
    EXPECT_EQ(Ui()->gameScreen->alpha(), 1.0f);  // the card waits
    const float home = Engine::Time::time();
    GameOverCard::instance()->homeButton->Click();
    ASSERT_TRUE(rt().RunUntil([] { return UIController::instance()->gameScreen->alpha() < 1; }, 3));
    EXPECT_EQ(Ui()->highscoreText->text(), "High Score: 7");
    ASSERT_TRUE(rt().RunUntil(
        [] {
            auto ui = UIController::instance();
            return ui->currentScreen == ui->mainScreen && ui->mainScreen->alpha() >= 1;
        },
        3));
    EXPECT_NEAR(Engine::Time::time() - home, 1.0f, 0.06f);
    EXPECT_FALSE(Ui()->gameScreen->gameObject()->activeSelf());
    EXPECT_FALSE(GameController::instance()->gameOver.IsSet());
}

TEST_F(Game, EveryFrameOfTheLastMinuteShowsTheTimeLeftAndTheLastSecondsWarnOnceASecond) {
    // Frame by frame from a minute left to the end of the time, with the time display replaced
    // by a bare text for a while above the last seconds (the warning pulses the display's
    // animator): after each frame the display shows the time left, and the warning's time
    // changes only within the last 30 s, each time more than a second of game time after the last.
    ASSERT_TRUE(RunUntilPlaying());
    GameController::SetTimeLeft(60);
    const auto display = Ui()->timeLeftText;
    const auto bare =
        Engine::GameObject::Create("Other time", Find("Canvas"))->AddComponent<Engine::Text>();
    float lastWarning = Ui()->timePulse;
    int warnings = 0;
    for (int frame = 0; GameController::timeLeft() > 0; ++frame) {
        ASSERT_LT(frame, 61 * 60) << "the time does not run out";
        if (frame == 10 * 60) Ui()->timeLeftText = bare;
        if (frame == 25 * 60) Ui()->timeLeftText = display;
        rt().Step(1);
        if (GameController::timeLeft() <= 0) break;
        ASSERT_EQ(Ui()->timeLeftText->text(),
                  UIController::FormatTimeLeft(GameController::timeLeft()))
            << "frame " << frame;
        if (Ui()->timePulse == lastWarning) continue;
        EXPECT_LE(GameController::timeLeft(), 30.0f) << "frame " << frame;
        EXPECT_GT(Ui()->timePulse - lastWarning, 1.0f) << "frame " << frame;
        lastWarning = Ui()->timePulse;
        ++warnings;
    }
    EXPECT_EQ(warnings, 30);
}

TEST_F(Game, GameOverWhilePendingStartsNothing) {
    ASSERT_TRUE(RunUntilPlaying());
    BoardController::updatingBoard = true;  // the board is busy: the game over waits
    GameController::SetTimeLeft(0);
    rt().Step(1);
    auto game = GameController::instance();
    const Engine::TaskHandle pending = game->gameOver;
    ASSERT_TRUE(pending.IsRunning());
    game->GameOver();
    rt().Step(3);
    EXPECT_EQ(game->gameOver, pending);
    BoardController::updatingBoard = false;
    ASSERT_TRUE(rt().RunUntil([] { return MessageText() == "Game Over"; }, 1));
    EXPECT_EQ(counter.gameOvers, 1);
}

TEST_F(Game, ARewardedReviveAdAddsTwoMinutesAndAnUnrewardedOneNothing) {
    ASSERT_TRUE(RunUntilPlaying());
    auto game = GameController::instance();
    EXPECT_THROW(game->PlayAd(), Engine::NullReferenceError);  // no ad layer yet

    bool reward = true;
    AdSeam::playReliveVideoAd = [&](AdSeam::Completion done) { done(reward); };
    GameController::SetTimeLeft(80);
    game->PlayAd();
    EXPECT_EQ(GameController::timeLeft(), 200.0f);
    reward = false;
    game->PlayAd();
    EXPECT_EQ(GameController::timeLeft(), 200.0f);
    // With 200 s left, reaching the goal sets the time down to 120.
    GameController::SetScore(50);
    rt().Step(1);
    EXPECT_EQ(GameController::timeLeft(), 120.0f);
}

TEST_F(Game, TheAdButtonOfTheGameScreenAsksForTheReviveAd) {
    ASSERT_TRUE(RunUntilPlaying());
    int asked = 0;
    AdSeam::playReliveVideoAd = [&](AdSeam::Completion done) {
        ++asked;
        done(true);
    };
    const float before = GameController::timeLeft();
    Find("Canvas/GameScreen/AdButton")->GetComponent<Engine::Button>()->Click();
    EXPECT_EQ(asked, 1);
    EXPECT_FLOAT_EQ(GameController::timeLeft(), before + 120);
}

TEST_F(Game, AutoCameraWidthFitsASixColumnBoardOnAHalfWideScreen) {
    std::ifstream in(std::string(MATCH3_ASSET_DIR) + "/data/scenes/GameScene.json");
    std::stringstream text;
    text << in.rdbuf();
    auto j = nlohmann::json::parse(text.str());
    for (auto& obj : j["objects"])
        if (obj["name"] == "GameController") obj["components"][0]["autoCameraWidth"] = true;
    auto scene = std::make_shared<SceneFile>(SceneFile::Parse(j.dump(), "auto-camera"));
    Engine::SceneManager::Register("AutoCamera",
                                   [scene](Engine::Scene&) { SceneBuild::Build(*scene); });
    Engine::Screen::SetSize(500, 1000);
    Engine::SceneManager::LoadScene("AutoCamera");
    rt().Step(1);

    auto game = GameController::instance();
    EXPECT_FLOAT_EQ(game->cameraWidth, 7);
    EXPECT_FLOAT_EQ(Engine::Camera::main()->orthographicSize, 7);
    EXPECT_FLOAT_EQ(game->gemMenu->localScale().x, 2);
    // The 10.8 x 19.2 background covers 7 x 14: the height decides.
    EXPECT_FLOAT_EQ(game->bg->localScale().x, 14.0f / 19.2f);
    EXPECT_FLOAT_EQ(game->bg->localScale().y, 14.0f / 19.2f);
}

TEST_F(Game, TheHomeScreenCyclesTheDecorativeGemAndTheOperatorPanelFollowsInOperatorMode) {
    Engine::Ref<Engine::GameObject> panel;
    AdSeam::isVip = [] { return true; };
    AdSeam::vipPanel = [&panel] {
        if (!panel) {
            panel = Engine::GameObject::Create("VipPanel");
            panel->SetActive(false);
        }
        return panel;
    };
    StartSession();  // the game scene starts again, now in operator mode
    ASSERT_TRUE(RunUntilPlaying());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->activeSelf());  // shown with the game screen too, in operator mode
    panel->SetActive(false);

    GameController::SetTimeLeft(0.05f);
    auto game = GameController::instance();
    ASSERT_TRUE(GoHomeThroughTheCard());
    ASSERT_TRUE(rt().RunUntil([&] { return game->changeGem.IsSet(); }, 5));
    EXPECT_TRUE(panel->activeSelf());
    auto animator = game->gem->GetComponent<Engine::Animator>();
    rt().Step(2);
    EXPECT_EQ(animator->currentStateName(), "creating");
    // "creating" lasts 0.25 s: the gem stays 0.75 s in all, then plays "matched" (0.3 s).
    rt().RunFor(0.8);
    EXPECT_EQ(animator->currentStateName(), "matched");
    rt().RunFor(0.3);
    EXPECT_EQ(animator->currentStateName(), "creating");

    // Starting a game from the home screen stops the loop and lets the gem go.
    Find("Canvas/MainScreen/PlayButton")->GetComponent<Engine::Button>()->Click();
    EXPECT_FALSE(game->changeGem.IsSet());
    rt().Step(1);
    EXPECT_EQ(animator->currentStateName(), "matched");
}

}  // namespace gameplay_test
