// The special gem: its row and column, chains through other special gems, the combo counter
// set to 5, and the reset when the board settles.
#include <gtest/gtest.h>

#include <set>

#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Engine::Ref;
using Cells = std::vector<Vector2Int>;

class SpecialGem : public BoardFixture {
  protected:
    // The gems now in `cells`.
    static std::vector<Ref<BaseGem>> GemsAt(const Cells& cells) {
        std::vector<Ref<BaseGem>> gems;
        for (Vector2Int c : cells)
            gems.push_back(Gem(c.x, c.y));
        return gems;
    }
    static Cells Row(int y, int width) {
        Cells cells;
        for (int x = 0; x < width; ++x)
            cells.push_back({x, y});
        return cells;
    }
    static Cells Column(int x, int height) {
        Cells cells;
        for (int y = 0; y < height; ++y)
            cells.push_back({x, y});
        return cells;
    }
    // Expects exactly `cleared` (distinct gems) to be gone and every other gem of `before` alive.
    static void ExpectCleared(const std::vector<Ref<BaseGem>>& before,
                              const std::vector<Ref<BaseGem>>& clearedGems) {
        std::set<const BaseGem*> cleared;
        for (const auto& gem : clearedGems)
            cleared.insert(gem.get());
        EXPECT_EQ(cleared.size(), clearedGems.size());
        for (const auto& gem : before)
            EXPECT_EQ(static_cast<bool>(gem), cleared.count(gem.get()) == 0)
                << "gem first at (" << gem->position.x << ", " << gem->position.y << ")";
    }
};

// Kinds (x + 2y) mod 5 have no two equal neighbours, so no line and no move; each case below
// changes a few cells to keep one move for after the turn.
TEST_F(SpecialGem, SwappedWithANeighbourItClearsItsNewRowAndColumnForFiveTimesTheGems) {
    SetBoard(
        "ABCDEA\n"
        "DEABCD\n"
        "BCDEAB\n"
        "EA*CDE\n"
        "CDAABC\n"  // (2, 1) A with (0, 0) A A: the move left for afterwards
        "AACDEA");
    ASSERT_FALSE(AnyMatch());
    auto before = AllGems();
    Cells cleared = Row(2, 6);
    for (int y : {0, 1, 3, 4, 5})
        cleared.push_back({3, y});
    std::vector<Ref<BaseGem>> clearedGems = GemsAt(cleared);  // row 2 holds both swapped gems
    Swap({2, 2}, {3, 2});
    EXPECT_EQ(GameController::score(), 11 * 5);
    EXPECT_EQ(MessageShown(), "combo 5");
    ExpectCleared(before, clearedGems);
    EXPECT_EQ(events.events, (std::vector<std::string>{"swap"}));  // no special gem made
}

TEST_F(SpecialGem, TheCounterIsCappedAtTheMessageCount) {
    UseGameData(3);
    SetBoard("ABCDEA\nDEABCD\nBCDEAB\nEA*CDE\nCDAABC\nAACDEA");
    Swap({2, 2}, {3, 2});
    EXPECT_EQ(GameController::score(), 11 * 3);
    EXPECT_EQ(MessageShown(), "combo 3");
}

TEST_F(SpecialGem, ASecondSpecialGemOnItsLinesIsSetOffAndNoGemIsCountedTwice) {
    SetBoard(
        "ABCDEA\n"
        "DEABCD\n"
        "BCDEAB\n"
        "EABFDE\n"  // (3, 2) F: swapped down it makes F F F in row 1, the move left
        "CFFABC\n"
        "A*CD*A");
    ASSERT_FALSE(AnyMatch());
    auto before = AllGems();
    Cells cleared = Column(0, 6);
    for (Vector2Int c : Cells{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}})
        cleared.push_back(c);
    for (int y = 1; y < 6; ++y)
        cleared.push_back({4, y});
    std::vector<Ref<BaseGem>> clearedGems = GemsAt(cleared);
    Swap({1, 0}, {0, 0});
    // The first record: the special gem, (1..3, 0) and column 0 above it (9 gems); the second:
    // the other special gem, (5, 0) and column 4 above it (7 gems); the counter is 5 for both.
    EXPECT_EQ(GameController::score(), 16 * 5);
    ExpectCleared(before, clearedGems);
}

TEST_F(SpecialGem, TwoSpecialGemsSwappedClearBothOfTheirLines) {
    SetBoard(
        "ABCDEA\n"
        "DEABCD\n"
        "BDDEAB\n"  // (1, 3) D: after the turn it drops to (1, 2) beside D D in column 0
        "EA**DE\n"
        "DEABCD\n"
        "DCDEAB");
    auto before = AllGems();
    Cells cleared = Row(2, 6);
    for (int x : {2, 3})
        for (int y : {0, 1, 3, 4, 5})
            cleared.push_back({x, y});
    std::vector<Ref<BaseGem>> clearedGems = GemsAt(cleared);
    Swap({2, 2}, {3, 2});
    ExpectCleared(before, clearedGems);
    // The second gem's lines stand in its chain record and in its own record: 8 + 8 + 8.
    EXPECT_EQ(GameController::score(), 24 * 5);
}

TEST_F(SpecialGem, ItsLinesStopBeforeTheNextSpecialGemAndRecordItOnce) {
    SetBoard("ABCDE\nBCDA*\nCDEAB\nA*BC*");
    auto first = Engine::RefCast<BlenderGem>(Gem(1, 0));
    auto record = first->GetMatch();
    EXPECT_EQ(record->type, MatchType::Cross);
    EXPECT_EQ(record->pivot(), Ref<BaseGem>(first));
    EXPECT_TRUE(first->activated);
    // Row 0: (0, 0), (2, 0), (3, 0) then the special gem at (4, 0); column 1 up to the top.
    ASSERT_EQ(first->blenders.size(), 1u);
    EXPECT_EQ(Ref<BaseGem>(first->blenders[0]), Gem(4, 0));
    EXPECT_EQ(record->GetScore(), 1 + 3 + 3);
    ASSERT_EQ(record->specialMatches.size(), 2u);  // (4, 0), then the one (4, 0) set off at (4, 2)
    EXPECT_EQ(record->specialMatches[0]->pivot(), Gem(4, 0));
    EXPECT_EQ(record->specialMatches[1]->pivot(), Gem(4, 2));
}

TEST_F(SpecialGem, SettlingResetsEverySpecialGem) {
    SetBoard("ABC*\nBCAB\nCABC\n*BCA");
    auto a = Engine::RefCast<BlenderGem>(Gem(0, 0));
    auto b = Engine::RefCast<BlenderGem>(Gem(3, 3));
    (void)a->GetMatch();
    (void)b->GetMatch();
    EXPECT_TRUE(a->activated);
    BoardController::UpdateBoard();
    ASSERT_TRUE(RunUntilStill());
    for (const auto& special : {a, b}) {
        EXPECT_FALSE(special->activated);
        EXPECT_TRUE(special->blenders.empty());
    }
}

TEST_F(SpecialGem, TheCascadeSearchNeverStartsFromASpecialGem) {
    SetBoard("ABC\nBCA\n*AB");
    auto task = board->StartTask(board->FindChainMatches());
    EXPECT_FALSE(task.IsRunning());
    EXPECT_TRUE(events.events.empty());
}

}  // namespace
}  // namespace board_test
