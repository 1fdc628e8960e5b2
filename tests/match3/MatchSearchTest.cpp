// The line and cross searches: which gems, in which order, the pivot, the score and the fall
// positions, found from each gem of a shape.
#include <gtest/gtest.h>

#include <random>

#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Cells = std::vector<Vector2Int>;

// Checks the match search in two ways: against a table of drawn shapes, and against a second,
// plainly written search on seeded boards. Both compare gems in the order found, because that
// order decides the pivot and the order of the fall positions. In the layouts the last row is y =
// 0. The smaller tests between them cover minimum match lengths and the special gem.
Cells CellsOf(const MatchInfo& record) {
    Cells cells;
    for (const auto& gem : record._matches)
        cells.push_back(gem->position);
    return cells;
}

struct SearchCase {
    const char* name;
    const char* layout;
    Vector2Int from;
    MatchType type;
    Cells gems;  // in the order found
    Vector2Int pivot;
    int horizontal;
    int vertical;
    // One cell per column, its lowest row, in the order the columns are first found: the gems (2,
    // 2), (2, 1), (2, 3) give just (2, 1).
    Cells fall;
    // When neither line is valid, the step-by-step search below returns the vertical record.
    // TwoInARowIsNoMatch would then show only (1, 1) and not its pair, so such cases ask the line
    // search directly.
    bool lineSearch = false;  // GetHorizontalMatch instead of the gem's own match
};

// Layouts are 5 x 5 unless the case needs the edge; 'B'..'E' break runs of 'A'.
const SearchCase kCases[] = {
    {"LineFromMiddle",
     "BCDEB\nCDEBC\nDEBCD\nEAAAE\nBCDEB",
     {2, 1},
     MatchType::Horizontal,
     {{2, 1}, {1, 1}, {3, 1}},
     {2, 1},
     3,
     1,
     {{2, 1}, {1, 1}, {3, 1}}},
    {"LineFromLeftEnd",
     "BCDEB\nCDEBC\nDEBCD\nEAAAE\nBCDEB",
     {1, 1},
     MatchType::Horizontal,
     {{1, 1}, {2, 1}, {3, 1}},
     {1, 1},
     3,
     1,
     {{1, 1}, {2, 1}, {3, 1}}},
    {"LineFromRightEnd",
     "BCDEB\nCDEBC\nDEBCD\nEAAAE\nBCDEB",
     {3, 1},
     MatchType::Horizontal,
     {{3, 1}, {2, 1}, {1, 1}},
     {3, 1},
     3,
     1,
     {{3, 1}, {2, 1}, {1, 1}}},
    {"VerticalFromMiddleGoesDownThenUp",
     "BCDEB\nCDABC\nDEACD\nEBADE\nBCDEB",
     {2, 2},
     MatchType::Vertical,
     {{2, 2}, {2, 1}, {2, 3}},
     {2, 2},
     1,
     3,
     {{2, 1}}},
    {"TwoInARowIsNoMatch",
     "BCDEB\nCDEBC\nDEBCD\nEAACE\nBCDEB",
     {1, 1},
     MatchType::Invalid,
     {{1, 1}, {2, 1}},
     {1, 1},
     2,
     1,
     {{1, 1}, {2, 1}},
     true},
    {"AnotherKindEndsTheWalk",
     "BCDEB\nCDEBC\nDEBCD\nEBCDE\nAABAA",
     {0, 0},
     MatchType::Invalid,
     {{0, 0}, {1, 0}},
     {0, 0},
     2,
     1,
     {{0, 0}, {1, 0}},
     true},
    {"EdgeGemWalksOneWay",
     "BCDEB\nCDEBC\nDEBCD\nEBCDE\nAAABC",
     {0, 0},
     MatchType::Horizontal,
     {{0, 0}, {1, 0}, {2, 0}},
     {0, 0},
     3,
     1,
     {{0, 0}, {1, 0}, {2, 0}}},
    {"LFromCorner",
     "BCDEB\nACEBC\nADBCD\nAAAEB\nBCDEB",
     {0, 1},
     MatchType::Cross,
     {{0, 1}, {1, 1}, {2, 1}, {0, 2}, {0, 3}},
     {0, 1},
     3,
     3,
     {{0, 1}, {1, 1}, {2, 1}}},
    {"LFromHorizontalArmEnd",
     "BCDEB\nACEBC\nADBCD\nAAAEB\nBCDEB",
     {2, 1},
     MatchType::Cross,
     {{2, 1}, {1, 1}, {0, 1}, {0, 2}, {0, 3}},
     {0, 1},
     3,
     3,
     {{2, 1}, {1, 1}, {0, 1}}},
    {"LFromVerticalArmEnd",
     "BCDEB\nACEBC\nADBCD\nAAAEB\nBCDEB",
     {0, 3},
     MatchType::Cross,
     {{0, 1}, {1, 1}, {2, 1}, {0, 3}, {0, 2}},
     {0, 1},
     3,
     3,
     {{0, 1}, {1, 1}, {2, 1}}},
    {"TFromStemFoot",
     "BCDEB\nCAAAC\nDEACD\nEBADE\nBCDEB",
     {2, 1},
     MatchType::Cross,
     {{2, 3}, {1, 3}, {3, 3}, {2, 1}, {2, 2}},
     {2, 3},
     3,
     3,
     {{2, 1}, {1, 3}, {3, 3}}},
    {"PlusFromCentre",
     "BCDEB\nCDABC\nDAAAD\nEBADE\nBCDEB",
     {2, 2},
     MatchType::Cross,
     {{2, 2}, {1, 2}, {3, 2}, {2, 1}, {2, 3}},
     {2, 2},
     3,
     3,
     {{2, 1}, {1, 2}, {3, 2}}},
    {"PlusFromTopArm",
     "BCDEB\nCDABC\nDAAAD\nEBADE\nBCDEB",
     {2, 3},
     MatchType::Cross,
     {{2, 2}, {1, 2}, {3, 2}, {2, 3}, {2, 1}},
     {2, 2},
     3,
     3,
     {{2, 1}, {1, 2}, {3, 2}}},
    {"PlusFromLeftArm",
     "BCDEB\nCDABC\nDAAAD\nEBADE\nBCDEB",
     {1, 2},
     MatchType::Cross,
     {{1, 2}, {2, 2}, {3, 2}, {2, 1}, {2, 3}},
     {2, 2},
     3,
     3,
     {{1, 2}, {2, 1}, {3, 2}}},
};

class MatchSearch : public BoardFixture, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(MatchSearch, FindsTheShapeInOrderWithItsPivotScoreAndFallPositions) {
    const SearchCase& c = GetParam();
    SetBoard(c.layout);
    Engine::Ref<BaseGem> gem = Gem(c.from.x, c.from.y);
    std::shared_ptr<MatchInfo> record =
        c.lineSearch ? BoardController::GetHorizontalMatch(gem, gem->validateGem())
                     : gem->GetMatch();
    EXPECT_EQ(record->type, c.type);
    EXPECT_EQ(CellsOf(*record), c.gems);
    EXPECT_EQ(record->_pivot, c.pivot);
    if (record->isValid()) {
        EXPECT_EQ(record->pivot()->position, c.pivot);
    }
    // An invalid record still lists the gems it walked, such as the pair in TwoInARowIsNoMatch,
    // but it scores 0.
    EXPECT_EQ(record->GetScore(), record->isValid() ? static_cast<int>(c.gems.size()) : 0);
    EXPECT_EQ(record->horizontalLenght(), c.horizontal);
    EXPECT_EQ(record->verticalLenght(), c.vertical);
    EXPECT_EQ(record->GetFallPositions(), c.fall);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, MatchSearch, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using MatchSearchLimits = BoardFixture;

TEST_F(MatchSearchLimits, ALongerMinimumMatchNeedsALongerLine) {
    // The row is changed before SetBoard lays out the gems. With 4 the line of three A is too
    // short; with 2 the pair at (1, 1) and (2, 1) is enough.
    rows[GemType::Milk].minMatch = 4;
    SetBoard("BCDEB\nCDEBC\nDEBCD\nEAAAE\nBCDEB");
    EXPECT_FALSE(Gem(2, 1)->GetMatch()->isValid());
    rows[GemType::Milk].minMatch = 2;
    SetBoard("BCDEB\nCDEBC\nDEBCD\nEAACE\nBCDEB");
    EXPECT_EQ(Gem(1, 1)->GetMatch()->type, MatchType::Horizontal);
}

TEST_F(MatchSearchLimits, AGemWithMinimumMatchOneIsACrossOnItsOwn) {
    rows[GemType::Milk].minMatch = 1;
    SetBoard("BCB\nCAC\nBCB");
    // The gem's two lines of length one are both valid and share the gem itself. The join keeps it
    // once, hence the score of 1.
    auto record = Gem(1, 1)->GetMatch();
    EXPECT_EQ(record->type, MatchType::Cross);
    EXPECT_EQ(record->GetScore(), 1);
}

TEST_F(MatchSearchLimits, OrdinaryGemsNeverAcceptTheSpecialGem) {
    SetBoard("BCDEB\nCDEBC\nDEBCD\nEA*AE\nBCDEB");
    EXPECT_FALSE(Gem(1, 1)->GetMatch()->isValid());
    // The predicate judges the gem and not its distance: (3, 1) is accepted, though the special
    // gem at (2, 1) stops the walk before it.
    EXPECT_FALSE(Gem(1, 1)->validateGem()(Gem(2, 1)));
    EXPECT_TRUE(Gem(1, 1)->validateGem()(Gem(3, 1)));
}

// The cross search as written out step by step: both lines of the gem, then, when only one of
// them is valid, the lines across it through each of its gems until one is valid, then the join.
std::shared_ptr<MatchInfo> StepByStepCrossMatch(const Engine::Ref<BaseGem>& gem) {
    // The start gem's predicate is used for all lines, also for those walked from other gems.
    const GemPredicate accept = gem->validateGem();
    auto h = BoardController::GetHorizontalMatch(gem, accept);
    auto v = BoardController::GetVerticalMatch(gem, accept);
    // The first valid crossing line wins, so the order of the walk picks the pivot. In
    // TFromStemFoot v is (2, 1), (2, 2), (2, 3); the rows through the first two are too short, and
    // the one through (2, 3) becomes h.
    if (!h->isValid() && v->isValid()) {
        const auto line = v->_matches;
        for (std::size_t i = 0; i < line.size() && !h->isValid(); ++i)
            h = BoardController::GetHorizontalMatch(line[i], accept);
    }
    // Runs only when h was valid from the start, so at most one of the two blocks does any work.
    // In PlusFromLeftArm h is (1, 2), (2, 2), (3, 2), and the column through its second gem gives
    // the pivot (2, 2).
    if (!v->isValid() && h->isValid()) {
        const auto line = h->_matches;
        for (std::size_t i = 0; i < line.size() && !v->isValid(); ++i)
            v = BoardController::GetVerticalMatch(line[i], accept);
    }
    // h goes first, so its gems lead the result and v gives up the shared one. A refused join
    // changes neither record, which lets the fallback below return one of them intact.
    auto joined = MatchInfo::JoinCrossedMatches(h, v);
    if (joined->isValid()) return joined;
    return h->isValid() ? h : v;
}

using MatchSearchEquality = BoardFixture;

TEST_F(MatchSearchEquality, TheGemsMatchIsTheStepByStepCrossSearchOnSeededBoards) {
    int valid = 0;
    int crosses = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const int w = pick(2, 7);
        const int h = pick(2, 7);
        std::string layout;
        for (int r = 0; r < h; ++r) {
            for (int x = 0; x < w; ++x)
                layout += pick(0, 29) == 0 ? '*' : static_cast<char>('A' + pick(0, 2));
            if (r + 1 < h) layout += '\n';
        }
        SetBoard(layout);
        for (const auto& gem : AllGems())
            if (pick(0, 9) == 0) gem->SetMinMatch(pick(2, 4));
        for (const auto& gem : AllGems()) {
            if (gem->type() == GemType::Special) continue;
            const auto got = gem->GetMatch();
            const auto expected = StepByStepCrossMatch(gem);
            ASSERT_EQ(CellsOf(*got), CellsOf(*expected)) << "seed " << seed;
            ASSERT_EQ(got->type, expected->type) << "seed " << seed;
            ASSERT_EQ(got->_pivot, expected->_pivot) << "seed " << seed;
            ASSERT_EQ(got->minPosition, expected->minPosition) << "seed " << seed;
            ASSERT_EQ(got->maxPosition, expected->maxPosition) << "seed " << seed;
            // The valid-or-none search gives the same record when it is valid.
            const auto validOnly = BoardController::GetValidMatch(gem);
            ASSERT_EQ(validOnly != nullptr, got->isValid()) << "seed " << seed;
            if (validOnly) {
                ASSERT_EQ(CellsOf(*validOnly), CellsOf(*got)) << "seed " << seed;
                ASSERT_EQ(validOnly->type, got->type) << "seed " << seed;
                ASSERT_EQ(validOnly->_pivot, got->_pivot) << "seed " << seed;
            }
            valid += got->isValid() ? 1 : 0;
            crosses += got->type == MatchType::Cross ? 1 : 0;
        }
    }
    EXPECT_GT(valid, 500);
    EXPECT_GT(crosses, 50);
}

}  // namespace
}  // namespace board_test
