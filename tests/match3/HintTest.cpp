// Hints: the moves found, the countdown of stillness before one is shown, and when a shown hint
// is turned off.
#include <gtest/gtest.h>

#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Engine::Ref;

class Hints : public BoardFixture {
  protected:
    // Reads the animator's flag, which is set at once; the state named "hinting" follows only when
    // frames run.
    static bool Hinting(const Ref<BaseGem>& gem) { return gem->animator->GetBool("hinting"); }
    // Counts over the whole board, so a test can tell that no gem besides the expected pair is
    // hinting.
    static int HintingCount() {
        int n = 0;
        for (const auto& gem : AllGems())
            n += Hinting(gem) ? 1 : 0;
        return n;
    }
    // This is the controller's own list and not a copy, so it shows the result of the latest
    // search.
    static const std::vector<std::shared_ptr<HintInfo>>& Found() {
        return HintController::instance()->hints;
    }
};

// Only B at (2, 0) with A at (3, 0) makes a line (A A A in row 0).
constexpr const char* kOneMove =
    "CDEC\n"
    "AABA";

TEST_F(Hints, ABoardWithOneMoveHasOneHintWithOnePartner) {
    SetBoard(kOneMove);
    HintController::FindHints();
    ASSERT_EQ(Found().size(), 1u);
    EXPECT_EQ(Found()[0]->gem, Gem(3, 0));
    EXPECT_EQ(Found()[0]->swaps, (HintInfo::GemList{Gem(2, 0)}));
    EXPECT_TRUE(HintController::hasHints());
}

TEST_F(Hints, AfterTheDelayOfStillnessExactlyTheMovesTwoGemsPlayHinting) {
    hintController->hintDelay = 2;
    SetBoard(kOneMove);
    // The test calls neither FindHints nor StartHinting: the board update itself has to search for
    // moves and start the countdown once the board is still.
    BoardController::UpdateBoard();
    ASSERT_TRUE(RunUntilStill());
    const float settled = Engine::Time::time();
    // Waits by the game clock, counted from the moment the board settled: nothing shows at 1.9 s,
    // and 0.2 s later the delay of 2 s is over.
    rt.RunUntil([&] { return Engine::Time::time() - settled >= 1.9f; });
    EXPECT_EQ(HintingCount(), 0);
    EXPECT_FALSE(HintController::isShowing());
    rt.RunFor(0.2);
    EXPECT_TRUE(HintController::isShowing());
    EXPECT_TRUE(Hinting(Gem(3, 0)));
    EXPECT_TRUE(Hinting(Gem(2, 0)));
    EXPECT_EQ(HintingCount(), 2);
    EXPECT_EQ(HintController::instance()->currentHint->currentSwap, Gem(2, 0));
    rt.RunFor(0.1);
    EXPECT_EQ(Gem(3, 0)->animator->currentStateName(), "hinting");
}

// Each row is the one above moved two places, so each row and column holds five different kinds. A
// swap brings at most one new gem into a row or column, which gives two of a kind and never three.
TEST_F(Hints, ABoardWithoutAMoveHasNoHint) {
    SetBoard("ABCDE\nDEABC\nBCDEA\nEABCD\nCDEAB");
    HintController::FindHints();
    EXPECT_FALSE(HintController::hasHints());
}

TEST_F(Hints, TheCountdownCannotEndWhilePausedButPausedTimeCounts) {
    hintController->hintDelay = 2;
    SetBoard(kOneMove);
    HintController::FindHints();
    HintController::StartHinting();
    rt.RunFor(1.0);
    HintController::paused = true;
    // By now 3 s have passed against a delay of 2 s, so only the pause holds the hint back. One
    // frame after the pause it shows, which it could not do if paused time were left out.
    rt.RunFor(2.0);
    EXPECT_FALSE(HintController::isShowing());
    HintController::paused = false;
    rt.Step();
    EXPECT_TRUE(HintController::isShowing());
}

TEST_F(Hints, StartingAgainWhileCountingOrShowingDoesNothing) {
    hintController->hintDelay = 2;
    SetBoard(kOneMove);
    HintController::FindHints();
    HintController::StartHinting();
    Engine::TaskHandle first = hintController->hinting;
    HintController::StartHinting();
    EXPECT_EQ(hintController->hinting, first);
    rt.RunFor(2.1);
    ASSERT_TRUE(HintController::isShowing());
    // The handle is cleared once the hint shows, so an unset handle does not mean that a new
    // countdown may start.
    EXPECT_FALSE(hintController->hinting.IsSet());
    HintController::StartHinting();
    EXPECT_FALSE(hintController->hinting.IsSet());
}

// kTwoLines of the swap tests: (2, 2) down to (2, 1) makes two lines.
constexpr const char* kTwoLines =
    "BBADECDE\n"
    "AABCCDEF\n"
    "CDEABFFG";

TEST_F(Hints, AnUndoneSwapLeavesTheHintOnAndAStandingSwapTurnsItOff) {
    SetBoard(kTwoLines);
    HintController::FindHints();
    // Shows a hint at once, without the countdown.
    HintController::ShowHint();
    ASSERT_TRUE(HintController::isShowing());
    auto shown = HintController::instance()->currentHint;
    Ref<BaseGem> a = shown->gem;
    Ref<BaseGem> b = shown->currentSwap;
    Swap({0, 0}, {1, 0});  // C and D: no line
    ASSERT_EQ(events.events.back(), "undone");
    EXPECT_EQ(HintController::instance()->currentHint, shown);
    EXPECT_TRUE(Hinting(a));
    EXPECT_TRUE(Hinting(b));
    // The swap puts B into the top row and A into the middle one, making BBB and AAA in columns 0
    // to 2.
    BoardController::TryMatch(Gem(2, 2), Gem(2, 1));
    ASSERT_TRUE(rt.RunUntil([] { return !HintController::isShowing(); }, 5));
    EXPECT_TRUE(BoardController::updatingBoard);  // turned off before the board resolved
    EXPECT_FALSE(Hinting(a));
    EXPECT_FALSE(Hinting(b));
    ASSERT_TRUE(RunUntilStill());
}

// The gem that the first hint is listed under, and the first partner of that hint.
struct SpecialCase {
    const char* layout;
    Vector2Int gem;
    Vector2Int partner;
};

class SpecialHints : public Hints, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialHints, ASpecialGemBesideAnOrdinaryGemIsAMove) {
    SetBoard(GetParam().layout);
    HintController::FindHints();
    ASSERT_FALSE(Found().empty());
    EXPECT_EQ(Found()[0]->gem, Gem(GetParam().gem.x, GetParam().gem.y));
    EXPECT_EQ(Found()[0]->swaps[0], Gem(GetParam().partner.x, GetParam().partner.y));
}

// In the last case the column reads A, *, A, A from the bottom. Moving the A at (0, 0) up into the
// special gem's cell makes three in a column, so the hint is listed under that A.
INSTANTIATE_TEST_SUITE_P(
    Pairs, SpecialHints,
    ::testing::Values(SpecialCase{"*A", {0, 0}, {1, 0}},    // the special gem moves
                      SpecialCase{"A*", {1, 0}, {0, 0}},    // the special gem, second of the pair
                      SpecialCase{"A*AA", {0, 0}, {1, 0}},  // A makes a line in the special's cell
                      SpecialCase{"A\nA\n*\nA", {0, 0}, {0, 1}}));

}  // namespace
}  // namespace board_test
