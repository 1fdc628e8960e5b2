// Falling and refilling: gems above emptied cells drop together, new gems come in one after
// another per column, and every cell ends up holding the gem that names it.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Engine::Ref;

class Falling : public BoardFixture {
  protected:
    // Empties the cells and destroys their gems, as clearing does.
    void Clear(const std::vector<Vector2Int>& cells) {
        std::vector<Ref<BaseGem>> gems;
        for (Vector2Int c : cells)
            gems.push_back(Gem(c.x, c.y));
        BoardController::DestroyGems(gems);
    }
    // True when every cell holds a live gem whose position is that cell.
    static bool Consistent() {
        for (int x = 0; x < BoardController::width(); ++x)
            for (int y = 0; y < BoardController::height(); ++y)
                if (!Gem(x, y) || Gem(x, y)->position != Vector2Int{x, y}) return false;
        return true;
    }
    static bool Landed(const Ref<BaseGem>& gem) {
        return gem->gameObject()->position() == BoardController::GetWorldPosition(gem->position);
    }
};

TEST_F(Falling, AVerticalGapDropsTheGemsAboveAtOnceAndRefillsOneAfterAnother) {
    SetBoard("A\nB\nC\nD\nE\nF");  // column 0 of a 1 x 6 board; row 0 is F
    Ref<BaseGem> row4 = Gem(0, 4);
    Ref<BaseGem> row5 = Gem(0, 5);
    Clear({{0, 1}, {0, 2}, {0, 3}});
    auto task = board->StartTask(board->FallGems({{0, 1}}));
    EXPECT_EQ(row4->position, (Vector2Int{0, 1}));
    EXPECT_EQ(row5->position, (Vector2Int{0, 2}));
    Ref<BaseGem> first = Gem(0, 5);  // new gems, top cell first
    Ref<BaseGem> second = Gem(0, 4);
    Ref<BaseGem> third = Gem(0, 3);
    EXPECT_EQ(first->gameObject()->position(), BoardController::GetWorldPosition(0, 6));
    EXPECT_EQ(third->gameObject()->position(), BoardController::GetWorldPosition(0, 4));
    std::vector<float> landed(5, -1);
    const Ref<BaseGem> watched[] = {row4, row5, first, second, third};
    const float start = Engine::Time::time();
    ASSERT_TRUE(rt.RunUntil([&] {
        for (int i = 0; i < 5; ++i)
            if (landed[i] < 0 && Landed(watched[i])) landed[i] = Engine::Time::time() - start;
        return !task.IsRunning();
    }));
    const float cell = 1 / kFallSpeed;
    const float frame = static_cast<float>(rt.step());
    EXPECT_NEAR(landed[0], 3 * cell, 2 * frame);  // both drop three cells together
    EXPECT_NEAR(landed[1], 3 * cell, 2 * frame);
    EXPECT_NEAR(landed[2], 1 * cell, 2 * frame);  // the k-th new gem lands after k cells
    EXPECT_NEAR(landed[3], 2 * cell, 3 * frame);
    EXPECT_NEAR(landed[4], 3 * cell, 4 * frame);
    EXPECT_TRUE(Consistent());
}

TEST_F(Falling, AHorizontalGapDropsEachColumnByOneWithOneNewGem) {
    SetBoard("ABC\nBCA\nCAB");
    Ref<BaseGem> aboveMiddle = Gem(1, 1);
    Clear({{0, 0}, {1, 0}, {2, 0}});
    auto task = board->StartTask(board->FallGems({{0, 0}, {1, 0}, {2, 0}}));
    ASSERT_TRUE(rt.RunUntil([&] { return !task.IsRunning(); }));
    EXPECT_EQ(Gem(1, 0), aboveMiddle);
    EXPECT_EQ(Layout(), "???\nABC\nBCA");
    EXPECT_TRUE(Consistent());
    EXPECT_TRUE(Landed(aboveMiddle));
}

TEST_F(Falling, CellsBelowTheFallPositionAreLeftAlone) {
    SetBoard("AB\nBC\nCA");
    Ref<BaseGem> bottom = Gem(0, 0);
    Clear({{0, 1}});
    auto task = board->StartTask(board->FallGems({{0, 1}}));
    ASSERT_TRUE(rt.RunUntil([&] { return !task.IsRunning(); }));
    EXPECT_EQ(Gem(0, 0), bottom);
    EXPECT_EQ(Layout(), "?B\nAC\nCA");
}

TEST_F(Falling, ASpecialGemCountsAsAGemAndDropsIntoClearedCells) {
    SetBoard("*B\nAC\nCA");
    Ref<BaseGem> special = Gem(0, 2);
    Clear({{0, 0}, {0, 1}});
    auto task = board->StartTask(board->FallGems({{0, 0}}));
    ASSERT_TRUE(rt.RunUntil([&] { return !task.IsRunning(); }));
    EXPECT_EQ(Gem(0, 0), special);
    EXPECT_TRUE(Landed(special));
    EXPECT_TRUE(Consistent());
}

}  // namespace
}  // namespace board_test
