// The line and cross searches: which gems, in which order, the pivot, the score and the fall
// positions, found from each gem of a shape.
#include <gtest/gtest.h>

#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Cells = std::vector<Vector2Int>;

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
    Cells fall;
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
    EXPECT_EQ(record->GetScore(), record->isValid() ? static_cast<int>(c.gems.size()) : 0);
    EXPECT_EQ(record->horizontalLenght(), c.horizontal);
    EXPECT_EQ(record->verticalLenght(), c.vertical);
    EXPECT_EQ(record->GetFallPositions(), c.fall);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MatchSearch, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using MatchSearchLimits = BoardFixture;

TEST_F(MatchSearchLimits, ALongerMinimumMatchNeedsALongerLine) {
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
    auto record = Gem(1, 1)->GetMatch();
    EXPECT_EQ(record->type, MatchType::Cross);
    EXPECT_EQ(record->GetScore(), 1);
}

TEST_F(MatchSearchLimits, OrdinaryGemsNeverAcceptTheSpecialGem) {
    SetBoard("BCDEB\nCDEBC\nDEBCD\nEA*AE\nBCDEB");
    EXPECT_FALSE(Gem(1, 1)->GetMatch()->isValid());
    EXPECT_FALSE(Gem(1, 1)->validateGem()(Gem(2, 1)));
    EXPECT_TRUE(Gem(1, 1)->validateGem()(Gem(3, 1)));
}

}  // namespace
}  // namespace board_test
