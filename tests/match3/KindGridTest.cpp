// The board's kind grid: it follows the board through every write the board makes (swaps,
// clearing, falling, refills, special gems, shuffles, kind changes), it notices writes made
// around it, and its match screen names exactly the gems whose match is valid.
#include <gtest/gtest.h>

#include <random>

#include "engine/core/Player.h"
#include "engine/random/Random.h"
#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Engine::Ref;
using Bits = KindGrid::Bits;

// Where the grid says it holds the board, every cell's kind and minimum match are the gem's.
::testing::AssertionResult GridMatchesGems() {
    const KindGrid& grid = BoardController::kindGrid;
    if (!grid.Describes(BoardController::gemBoard))
        return ::testing::AssertionFailure() << "the grid does not hold the board";
    const MoveFinder::Board& cells = grid.cells();
    for (int y = 0; y < cells.height; ++y) {
        for (int x = 0; x < cells.width; ++x) {
            const Ref<BaseGem> gem = BoardController::GetGem(x, y);
            const auto c = static_cast<std::size_t>(y * cells.width + x);
            if (gem->position != Vector2Int{x, y} ||
                cells.kind[c] != static_cast<std::int32_t>(gem->type()) ||
                cells.minMatch[c] != gem->minMatch())
                return ::testing::AssertionFailure() << "cell (" << x << ", " << y << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The cells whose gem is not of kind Special and whose match in its cell is valid.
Bits ValidMatchCells() {
    Bits cells = 0;
    const int w = BoardController::width();
    for (int y = 0; y < BoardController::height(); ++y)
        for (int x = 0; x < w; ++x) {
            const Ref<BaseGem> gem = BoardController::GetGem(x, y);
            if (gem->type() != GemType::Special && gem->GetMatch()->isValid())
                cells |= Bits{1} << (y * w + x);
        }
    return cells;
}

class KindGridTest : public BoardFixture {};

TEST_F(KindGridTest, FollowsTheBoardThroughSwapTurnsCascadesAndSpecialGems) {
    UseAssetGameData();
    Engine::Random::Seed(5);
    // The first swap, (0, 0) with (0, 1), makes a cross of A (a special gem) and a line of B;
    // the next ones take the moves the hint search finds.
    SetBoard(
        "DEFBDE\n"
        "EFDCEF\n"
        "AFEDFA\n"
        "AEFAAE\n"
        "BAACCD\n"
        "ABBECC");
    ASSERT_TRUE(GridMatchesGems());
    int framesChecked = 0;
    for (int turn = 0; turn < 25; ++turn) {
        HintController::FindHints();
        const auto& hints = HintController::instance()->hints;
        ASSERT_FALSE(hints.empty()) << "turn " << turn;
        const auto& hint = hints[static_cast<std::size_t>(turn) % hints.size()];
        if (turn == 0)
            BoardController::TryMatch(Gem(0, 0), Gem(0, 1));
        else
            BoardController::TryMatch(hint->gem, hint->swaps.front());
        while (BoardController::updatingBoard) {
            rt.Step();
            // Mid-turn the board holds gems in flight; whenever the grid claims it, it is right.
            if (BoardController::kindGrid.Describes(BoardController::gemBoard)) {
                ASSERT_TRUE(GridMatchesGems()) << "turn " << turn;
                ASSERT_EQ(BoardController::kindGrid.MatchCandidates(), ValidMatchCells());
                ++framesChecked;
            }
        }
        ASSERT_TRUE(GridMatchesGems()) << "after turn " << turn;
    }
    EXPECT_GT(framesChecked, 100);
    EXPECT_NE(std::find(events.events.begin(), events.events.end(), "special"),
              events.events.end());
}

TEST_F(KindGridTest, FollowsKindChangesAndTheShuffle) {
    SetBoard(
        "ABC\n"
        "BCA\n"
        "CAB");
    Gem(1, 1)->SetType(rows[KindOf('A')]);
    Gem(2, 2)->SetMinMatch(2);
    EXPECT_TRUE(GridMatchesGems());
    board->StartTask(board->ShuffleBoard());
    ASSERT_TRUE(rt.RunUntil(
        [] { return BoardController::kindGrid.Describes(BoardController::gemBoard); }, 1));
    EXPECT_TRUE(GridMatchesGems());
}

// Each case changes a full board around the grid's back; the grid then refuses to answer and
// the hint search reads the gems (the same hints as the trial-swap search).
struct OutsideWrite {
    const char* what;
    void (*write)();
};

const OutsideWrite kOutsideWrites[] = {
    {"a cell written directly",
     [] { BoardController::gemBoard(0, 0) = BoardController::gemBoard(1, 0); }},
    {"a new array of the same size",
     [] {
         auto copy = BoardController::gemBoard;
         BoardController::gemBoard = Utilities::Array2D<Ref<BaseGem>>(3, 3);
         for (int x = 0; x < 3; ++x)
             for (int y = 0; y < 3; ++y)
                 BoardController::gemBoard(x, y) = copy(2 - x, y);
     }},
    {"a gem destroyed in its cell",
     [] { Engine::DestroyImmediate(Ref<Engine::Object>(BoardController::GetGem(1, 1))); }},
    {"a cell emptied", [] { BoardController::gemBoard(2, 2) = {}; }},
    {"a gem moved to another cell",
     [] {
         BoardController::GetGem(0, 2)->SetPosition({2, 0});
     }},
};

// The hints as the cells their gems and partners name.
std::vector<std::vector<Vector2Int>> HintCells() {
    std::vector<std::vector<Vector2Int>> out;
    for (const auto& hint : HintController::instance()->hints) {
        out.push_back({hint->gem->position});
        for (const auto& partner : hint->swaps)
            out.back().push_back(partner->position);
    }
    return out;
}

TEST_F(KindGridTest, NoticesWritesAroundItAndTheHintSearchStillAnswers) {
    constexpr const char* kBoard =
        "ABA\n"
        "BAC\n"
        "CBA";
    for (const OutsideWrite& c : kOutsideWrites) {
        // The trial swaps write the board, so each search gets a fresh copy of the case.
        SetBoard(kBoard);
        c.write();
        HintController::TrialSwapSearch();
        const auto reference = HintCells();
        SetBoard(kBoard);
        ASSERT_TRUE(GridMatchesGems()) << c.what;
        c.write();
        EXPECT_FALSE(BoardController::kindGrid.Describes(BoardController::gemBoard)) << c.what;
        HintController::FindHints();
        EXPECT_EQ(HintCells(), reference) << c.what;
    }
}

TEST_F(KindGridTest, ItsMatchScreenNamesExactlyTheGemsWithAValidMatch) {
    // Seeded boards of kinds A..D, special gems, gems of kind Special, a kind outside the
    // masks and minimum matches 0 to 4.
    int boardsWithMatches = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const int w = pick(1, 8);
        const int h = pick(1, 8);
        std::string layout;
        for (int r = 0; r < h; ++r) {
            for (int x = 0; x < w; ++x)
                layout += pick(0, 19) == 0 ? '*' : static_cast<char>('A' + pick(0, 3));
            if (r + 1 < h) layout += '\n';
        }
        SetBoard(layout);
        for (const auto& gem : AllGems()) {
            const int roll = pick(0, 99);
            if (roll < 4) gem->SetType(GemType::Special);
            if (roll >= 4 && roll < 8) gem->SetType(static_cast<GemType>(99));
            const int m = pick(0, 99);
            if (m < 15) gem->SetMinMatch(m < 3 ? 0 : m < 6 ? 1 : m < 10 ? 2 : 4);
        }
        ASSERT_TRUE(GridMatchesGems()) << "seed " << seed;
        const Bits valid = ValidMatchCells();
        ASSERT_EQ(BoardController::kindGrid.MatchCandidates(), valid) << "seed " << seed;
        boardsWithMatches += valid != 0 ? 1 : 0;
    }
    EXPECT_GT(boardsWithMatches, 100);
    EXPECT_LT(boardsWithMatches, 300);
}

}  // namespace
}  // namespace board_test
