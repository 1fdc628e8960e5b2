// The shuffle: when no move is left the board permutes its gems, every gem travels to its new
// cell in the same time, and matches the shuffle made are cleared before the board settles.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/random/Random.h"
#include "src/utilities/Miscellaneous.h"
#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Engine::Ref;

class Shuffle : public BoardFixture {
  protected:
    static std::vector<const BaseGem*> Sorted(const std::vector<Ref<BaseGem>>& gems) {
        std::vector<const BaseGem*> out;
        for (const auto& g : gems)
            out.push_back(g.get());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Whether the shuffle drawn after seeding with `seed` would leave a line on the board.
    [[nodiscard]] bool ShuffleMakesALine(std::uint64_t seed) const {
        Utilities::Array2D<int> kinds(BoardController::width(), BoardController::height());
        for (int x = 0; x < kinds.GetLength(0); ++x)
            for (int y = 0; y < kinds.GetLength(1); ++y)
                kinds(x, y) = static_cast<int>(Gem(x, y)->type());
        Engine::Random::Seed(seed);
        Utilities::Miscellaneous::ShuffleMatrix(kinds);
        auto at = [&](int x, int y) {
            return x < 0 || y < 0 || x >= kinds.GetLength(0) || y >= kinds.GetLength(1)
                       ? -1
                       : kinds(x, y);
        };
        for (int x = 0; x < kinds.GetLength(0); ++x)
            for (int y = 0; y < kinds.GetLength(1); ++y)
                if ((at(x - 1, y) == at(x, y) && at(x + 1, y) == at(x, y)) ||
                    (at(x, y - 1) == at(x, y) && at(x, y + 1) == at(x, y)))
                    return true;
        return false;
    }
};

TEST_F(Shuffle, EveryGemReachesItsNewCellAtTheSameMomentAndNoneIsLost) {
    SetBoard(kNoMove);
    const auto before = Sorted(AllGems());
    auto task = board->StartTask(board->ShuffleBoard());
    const float start = Engine::Time::time();
    rt.RunFor(0.2);
    ASSERT_EQ(Sorted(AllGems()), before);  // not shuffled during the first 0.25 s
    ASSERT_TRUE(rt.RunUntil([&] { return !task.IsRunning(); }));
    const float took = Engine::Time::time() - start;
    EXPECT_NEAR(took, 0.25f + 4 / kFallSpeed, 2 * rt.step());
    EXPECT_EQ(Sorted(AllGems()), before);
    rt.Step(
        2);  // the motions' last steps run in the frames after the wait (they began a frame late)
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            ASSERT_EQ(Gem(x, y)->position, (Vector2Int{x, y}));
            EXPECT_EQ(Gem(x, y)->gameObject()->position(), BoardController::GetWorldPosition(x, y));
        }
    }
}

TEST_F(Shuffle, ABoardWithoutAMoveIsShuffledAndTheMatchesItMadeAreScoredBeforeItSettles) {
    SetBoard(kNoMove);
    HintController::FindHints();
    ASSERT_FALSE(HintController::hasHints());
    std::uint64_t seed = 1;
    while (!ShuffleMakesALine(seed))
        ++seed;
    Engine::Random::Seed(seed);
    board->_matchCounter = 2;  // a counter left from the turn that ended here
    int settled = 0;
    auto connection = BoardController::EndUpdatingBoard.Subscribe([&] { ++settled; });
    BoardController::UpdateBoard();
    ASSERT_TRUE(RunUntilStill());
    ASSERT_GE(events.events.size(), 2u);
    EXPECT_EQ(events.events[0], "shuffle");
    EXPECT_EQ(events.events[1], "cascade");
    EXPECT_GE(GameController::score(), 3 * 3);  // at least one line, at counter 2 + 1
    EXPECT_FALSE(AnyMatch());
    EXPECT_TRUE(HintController::hasHints());
    EXPECT_EQ(settled, 1);
    EXPECT_EQ(BoardController::matchCounter(), 0);
}

}  // namespace
}  // namespace board_test
