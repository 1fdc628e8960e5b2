// The hint search answers from a snapshot of the kinds; the trial-swap search on the board
// objects is the reference. On thousands of seeded boards (sizes 1 x 1 to 8 x 8, two to seven
// kinds, minimum matches 0 to 4, special gems and ordinary gems of kind Special; both ways of
// the counting search) both give the same hints: the same gems in the same order, with the same
// partners in the same order.
#include <gtest/gtest.h>

#include <random>

#include "src/match3/MoveFinder.h"
#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Engine::Ref;

struct Snapshot {
    std::vector<const BaseGem*> gems;
    std::vector<std::vector<const BaseGem*>> swaps;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
    Snapshot s;
    for (const auto& hint : HintController::instance()->hints) {
        s.gems.push_back(hint->gem.get());
        s.swaps.emplace_back();
        for (const auto& partner : hint->swaps)
            s.swaps.back().push_back(partner.get());
    }
    return s;
}

class HintSearchEquality : public BoardFixture {
  protected:
    static constexpr int kMaxCells = 64;
    std::vector<Ref<BaseGem>> ordinary;
    std::vector<Ref<BlenderGem>> specials;

    void SetUp() override {
        BoardFixture::SetUp();
        SetBoard(".");
        for (int i = 0; i < kMaxCells; ++i) {
            float creating = 0;
            ordinary.push_back(board->CreateGem(0, 0, &rows[GemType::Milk], {}, 0, creating));
            specials.push_back(Engine::RefCast<BlenderGem>(board->CreateGem(
                0, 0, nullptr, {}, 0, creating, Engine::Resources::Load(kBlenderPrefabPath))));
        }
    }

    // A random board of the pooled gems.
    void Deal(std::mt19937& rng) {
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const int w = pick(1, 8);
        const int h = pick(1, 8);
        const int kinds = pick(2, 7);
        const int specialPercent = pick(0, 3) == 0 ? 0 : pick(1, 15);
        // Half the boards keep every minimum match at 3 or less (the mask way of the search).
        const int longest = pick(0, 1) == 0 ? 3 : 4;
        board->_width = w;
        board->_height = h;
        BoardController::gemBoard = Utilities::Array2D<Ref<BaseGem>>(w, h);
        int next = 0;
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y, ++next) {
                const int roll = pick(0, 99);
                Ref<BaseGem> gem;
                if (roll < specialPercent) {
                    gem = specials[static_cast<std::size_t>(next)];
                } else {
                    gem = ordinary[static_cast<std::size_t>(next)];
                    const int m = pick(0, 99);
                    gem->_minMatch = m < 85 ? 3 : m < 91 ? 2 : m < 96 ? longest : m < 98 ? 1 : 0;
                    gem->_type = roll < specialPercent + 2
                                     ? GemType::Special
                                     : static_cast<GemType>(pick(0, kinds - 1));
                }
                gem->SetPosition({x, y});
            }
        }
    }

    void ResetSpecials() {
        for (const auto& s : specials)
            s->ResetSpecialGem();
    }
    [[nodiscard]] bool AnyActivated() const {
        for (const auto& s : specials)
            if (s->activated) return true;
        return false;
    }
};

TEST_F(HintSearchEquality, TheSnapshotSearchEqualsTheTrialSwapSearchOnSeededBoards) {
    int boardsWithHints = 0;
    int boardsWithSpecials = 0;
    int boardsOnKinds = 0;
    for (unsigned seed = 1; seed <= 4000; ++seed) {
        std::mt19937 rng(seed);
        Deal(rng);
        ResetSpecials();
        HintController::FindHints();
        ASSERT_FALSE(AnyActivated()) << "seed " << seed << ": the snapshot search was not used";
        const Snapshot fast = Take();
        // The board update's search on a board it knows the kind grid holds: the same hints.
        if (BoardController::kindGrid.Describes(BoardController::gemBoard)) {
            HintController::FindHintsOnKinds();
            ASSERT_EQ(Take(), fast) << "seed " << seed;
            ++boardsOnKinds;
        }
        HintController::TrialSwapSearch();
        const Snapshot reference = Take();
        ASSERT_EQ(fast, reference) << "seed " << seed;
        for (int x = 0; x < board->_width; ++x)
            for (int y = 0; y < board->_height; ++y)
                ASSERT_EQ(Gem(x, y)->position, (Vector2Int{x, y})) << "seed " << seed;
        boardsWithHints += fast.gems.empty() ? 0 : 1;
        boardsWithSpecials += AnyActivated() ? 1 : 0;
    }
    // The boards cover both answers and the special gem's searches.
    EXPECT_GT(boardsWithHints, 1000);
    EXPECT_LT(boardsWithHints, 4000);
    EXPECT_GT(boardsWithSpecials, 500);
    EXPECT_GT(boardsOnKinds, 3000);
}

TEST_F(HintSearchEquality, ABoardWithAnEmptyCellUsesTheTrialSwapSearch) {
    SetBoard("AAB.\nCDEA");
    HintController::FindHints();
    const Snapshot found = Take();
    HintController::TrialSwapSearch();
    EXPECT_EQ(found, Take());
}

}  // namespace
}  // namespace board_test

namespace board_test {
namespace {

// The two ways of the counting search agree wherever the mask way applies.
TEST(MoveFinderWays, MasksAndCountingGiveTheSameMovesOnSeededBoards) {
    MoveFinder finder;
    std::vector<MoveFinder::Move> byMasks, byCounting;
    int boardsWithMoves = 0;
    for (unsigned seed = 1; seed <= 30000; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        MoveFinder::Board b;
        b.Resize(pick(1, 8), pick(1, 8));
        const int kinds = pick(2, 8);
        for (std::size_t i = 0; i < b.kind.size(); ++i) {
            b.kind[i] = pick(0, kinds - 1);
            const int m = pick(0, 99);
            b.minMatch[i] = m < 85 ? 3 : m < 93 ? 2 : m < 97 ? 1 : 0;
        }
        ASSERT_TRUE(finder.FindByMasks(b, byMasks)) << "seed " << seed;
        finder.FindByCounting(b, byCounting);
        ASSERT_EQ(byMasks, byCounting) << "seed " << seed;
        boardsWithMoves += byMasks.empty() ? 0 : 1;
    }
    EXPECT_GT(boardsWithMoves, 15000);
}

TEST(MoveFinderWays, TheMaskWayDeclinesBoardsItCannotTake) {
    MoveFinder finder;
    std::vector<MoveFinder::Move> out;
    MoveFinder::Board big;
    big.Resize(9, 8);  // 72 cells
    EXPECT_FALSE(finder.FindByMasks(big, out));
    MoveFinder::Board four;
    four.Resize(3, 3);
    four.minMatch.assign(9, 3);
    four.minMatch[4] = 4;
    EXPECT_FALSE(finder.FindByMasks(four, out));
    four.minMatch[4] = 3;
    four.kind[4] = 99;
    EXPECT_FALSE(finder.FindByMasks(four, out));
}

}  // namespace
}  // namespace board_test
