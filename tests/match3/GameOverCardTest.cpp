// The game-over card on the real game scene: what it tells of the finished game, its two ways
// on, the extra-time control while it shows, and the first frame of the next game.
#include <gtest/gtest.h>

#include "engine/prefs/PrefsStore.h"
#include "engine/time/Time.h"
#include "src/match3/AdSeam.h"
#include "src/match3/GameController.h"
#include "src/match3/GameOverCard.h"
#include "tests/match3/GameSceneFixture.h"

namespace gameplay_test {
namespace {

using Card = GameSceneFixture;

// Ends the running game with `score`: first the goals up to it are taken, one per frame, as
// play would take them; then the time runs out. Runs until the card shows.
bool EndGameWith(Engine::HeadlessRuntime& rt, std::int32_t score) {
    while (score >= GameController::currentGoalScore()) {
        GameController::SetScore(GameController::currentGoalScore());
        rt.Step(1);
    }
    GameController::SetScore(score);
    GameController::SetTimeLeft(0.05f);
    return rt.RunUntil([] { return GameOverCard::Showing(); }, 5);
}

struct CardCase {
    const char* name;
    std::int32_t bestBefore;
    std::int32_t score;
    int goals;
    const char* best;
    bool newBest;
};

TEST_F(Card, TellsTheFinalScoreTheGoalsTheBestAndANewBest) {
    const CardCase cases[] = {
        {"first game", 0, 7, 0, "Best: 7", true},
        {"below the best", 900, 130, 2, "Best: 900", false},
        {"equal to the best", 130, 130, 2, "Best: 130", false},
        {"past the best", 130, 320, 3, "Best: 320", true},
        {"no points", 0, 0, 0, "Best: 0", false},
    };
    for (const auto& c : cases) {
        StartSession();
        ASSERT_TRUE(RunUntilPlaying()) << c.name;
        if (c.bestBefore > 0) {  // an earlier game set the best score
            ASSERT_TRUE(EndGameWith(rt(), c.bestBefore)) << c.name;
            GameOverCard::PlayAgain();
            ASSERT_TRUE(RunUntilPlaying()) << c.name;
        }
        ASSERT_TRUE(EndGameWith(rt(), c.score)) << c.name;
        auto card = GameOverCard::instance();
        EXPECT_TRUE(card->card->activeInHierarchy()) << c.name;
        EXPECT_EQ(card->scoreText->text(), std::to_string(c.score)) << c.name;
        EXPECT_EQ(card->goalsText->text(), "Goals reached: " + std::to_string(c.goals)) << c.name;
        EXPECT_EQ(card->bestText->text(), c.best) << c.name;
        EXPECT_EQ(card->newBest->activeSelf(), c.newBest) << c.name;
        // The designed message stays above the card.
        EXPECT_EQ(Ui()->msgText->text(), "Game Over") << c.name;
    }
}

TEST_F(Card, ComesAfterTheGameOverMessageAndWaitsForAChoice) {
    ASSERT_TRUE(RunUntilPlaying());
    GameController::SetTimeLeft(0.05f);
    ASSERT_TRUE(rt().RunUntil([] { return Ui()->msgText->text() == "Game Over"; }, 2));
    EXPECT_FALSE(GameOverCard::Showing());
    ASSERT_TRUE(rt().RunUntil([] { return GameOverCard::Showing(); }, 3));
    rt().RunFor(30);
    EXPECT_TRUE(GameOverCard::Showing());
    EXPECT_EQ(Ui()->currentScreen, Ui()->gameScreen);
    EXPECT_EQ(GameController::state, GameState::Menu);
    GameOverCard::instance()->homeButton->Click();
    EXPECT_FALSE(GameOverCard::instance()->card->activeSelf());
    ASSERT_TRUE(rt().RunUntil([] { return Ui()->currentScreen == Ui()->mainScreen; }, 2));
    EXPECT_FALSE(GameController::instance()->gameOver.IsSet());
}

TEST_F(Card, PlayAgainStartsTheNextGameWithoutTheHomeScreen) {
    ASSERT_TRUE(RunUntilPlaying());
    ASSERT_TRUE(EndGameWith(rt(), 60));
    const float pressed = Engine::Time::time();
    GameOverCard::instance()->playAgainButton->Click();
    bool homeSeen = false;
    ASSERT_TRUE(rt().RunUntil(
        [&] {
            homeSeen = homeSeen || Ui()->currentScreen == Ui()->mainScreen;
            return GameController::state == GameState::Playing;
        },
        5));
    EXPECT_FALSE(homeSeen);
    // The designed start: 1 s, then the board falls in.
    EXPECT_GT(Engine::Time::time() - pressed, 1.0f);
    EXPECT_LT(Engine::Time::time() - pressed, 3.0f);
    EXPECT_EQ(GameController::score(), 0);
    EXPECT_EQ(counter.starts, 2);
    EXPECT_TRUE(RunUntilPlaying());
}

TEST_F(Card, TheExtraTimeControlIsNotLiveWhileTheCardShows) {
    int asked = 0;
    AdSeam::playReliveVideoAd = [&](AdSeam::Completion done) {
        ++asked;
        done(true);
    };
    ASSERT_TRUE(RunUntilPlaying());
    ASSERT_TRUE(EndGameWith(rt(), 10));
    Find("Canvas/GameScreen/AdButton")->GetComponent<Engine::Button>()->Click();
    GameController::instance()->PlayAd();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(GameController::timeLeft(), 0.0f);
    EXPECT_TRUE(log.Has("GameController: no extra time for a game that is over"));
    // The card covers the screen and takes the touches itself.
    auto root = GameOverCard::instance()->card;
    EXPECT_TRUE(root->GetComponent<Engine::Button>());
    auto rect = root->GetComponent<Engine::RectTransform>();
    EXPECT_EQ(rect->anchorMin, (Engine::Vector2{0, 0}));
    EXPECT_EQ(rect->anchorMax, (Engine::Vector2{1, 1}));
}

// The first frame of a new game, reached by either way from the card.
TEST_F(Card, TheNextGamesFirstFrameShowsNoNegativeGainAndNoOldMessage) {
    for (const bool playAgain : {true, false}) {
        StartSession();
        ASSERT_TRUE(RunUntilPlaying());
        ASSERT_TRUE(EndGameWith(rt(), 3073));
        if (playAgain) {
            GameOverCard::instance()->playAgainButton->Click();
        } else {
            GameOverCard::instance()->homeButton->Click();
            ASSERT_TRUE(rt().RunUntil([] { return Ui()->mainScreen->alpha() >= 1; }, 3));
            Find("Canvas/MainScreen/PlayButton")->GetComponent<Engine::Button>()->Click();
        }
        rt().Step(1);
        EXPECT_EQ(Ui()->msgText->text(), "") << playAgain;
        EXPECT_EQ(Ui()->comboScoreText->text().find("+-"), std::string::npos) << playAgain;
        EXPECT_EQ(Ui()->comboScoreText->text(), "") << playAgain;
        EXPECT_EQ(Ui()->comboMultiplierText->text(), "") << playAgain;
        EXPECT_EQ(Ui()->scoreText->text(), "0") << playAgain;
    }
}

}  // namespace
}  // namespace gameplay_test
