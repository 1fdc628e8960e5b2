// Match records: joining crossing records, removing gems, merging fall positions.
#include <gtest/gtest.h>

#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Cells = std::vector<Vector2Int>;

// Builds match records straight from the cells of a fixed board and checks how they join, shrink
// and copy. Record turns cells into gems and hands them to MatchInfo; CellsOf turns a record's
// gems back into cells, so that order and repeats show in a comparison. A successful join edits
// the records passed to it, so the tests build fresh ones. The fall position test needs no board
// and works on plain cell lists.
class MatchRecord : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // The last row is y = 0, so the A line (0, 0) to (2, 0) meets the A column x = 1 at (1,
        // 0), while a column of B stands on (0, 0).
        SetBoard("BACA\nBACA\nBACA\nAAAD");
    }
    static std::shared_ptr<MatchInfo> Record(const Cells& cells) {
        MatchInfo::GemList gems;
        for (Vector2Int c : cells)
            gems.push_back(Gem(c.x, c.y));
        return std::make_shared<MatchInfo>(gems);
    }
    static Cells CellsOf(const MatchInfo& record) {
        Cells cells;
        for (const auto& gem : record._matches)
            cells.push_back(gem->position);
        return cells;
    }
};

TEST_F(MatchRecord, JoinPivotsOnTheFirstSharedGemAndKeepsFurtherSharedGemsTwice) {
    auto a = Record({{0, 0}, {1, 0}, {2, 0}});
    auto b = Record({{1, 0}, {1, 1}, {1, 2}, {2, 0}});
    ASSERT_EQ(b->type, MatchType::Vertical);
    auto joined = MatchInfo::JoinCrossedMatches(a, b);
    EXPECT_EQ(joined, a);
    EXPECT_EQ(joined->type, MatchType::Cross);
    EXPECT_EQ(joined->_pivot, (Vector2Int{1, 0}));
    EXPECT_EQ(joined->pivot(), Gem(1, 0));
    // b's three remaining gems are appended to a's three. (2, 0) was in both, so it is listed
    // twice and the score of 6 counts five distinct gems.
    EXPECT_EQ(CellsOf(*joined), (Cells{{0, 0}, {1, 0}, {2, 0}, {1, 1}, {1, 2}, {2, 0}}));
    EXPECT_EQ(joined->GetScore(), 6);
    EXPECT_EQ(CellsOf(*b), (Cells{{1, 1}, {1, 2}, {2, 0}}));  // only the first shared gem left b
}

TEST_F(MatchRecord, JoinGivesANewInvalidRecordAndChangesNothingWhenTheRecordsCannotCross) {
    struct Case {
        const char* why;
        Cells a;
        Cells b;
    };
    const Case cases[] = {
        {"no shared gem", {{0, 0}, {1, 0}, {2, 0}}, {{3, 1}, {3, 2}, {3, 3}}},
        {"b invalid", {{0, 0}, {1, 0}, {2, 0}}, {{1, 0}, {1, 1}}},
        {"pivot kinds differ", {{0, 0}, {1, 0}, {2, 0}}, {{0, 3}, {0, 2}, {0, 1}}},
    };
    for (const Case& c : cases) {
        auto a = Record(c.a);
        auto b = Record(c.b);
        // A successful join takes the shared gem out of b; a refused one must leave b's list
        // whole.
        const Cells before = CellsOf(*b);
        auto joined = MatchInfo::JoinCrossedMatches(a, b);
        EXPECT_NE(joined, a) << c.why;
        EXPECT_FALSE(joined->isValid()) << c.why;
        EXPECT_TRUE(joined->_matches.empty()) << c.why;
        EXPECT_EQ(CellsOf(*b), before) << c.why;
        EXPECT_EQ(a->type, MatchType::Horizontal) << c.why;
    }
}

TEST_F(MatchRecord, RemovingEveryGemKeepsTheKindButScoresNothing) {
    auto a = Record({{0, 0}, {1, 0}, {2, 0}});
    a->RemoveMatches(a->matches());
    EXPECT_EQ(a->type, MatchType::Horizontal);
    // Validity does not depend on the gems left, so a valid record can be empty.
    EXPECT_TRUE(a->isValid());
    EXPECT_EQ(a->GetScore(), 0);
}

TEST_F(MatchRecord, TheMatchesListIsACopy) {
    auto a = Record({{0, 0}, {1, 0}, {2, 0}});
    auto copy = a->matches();
    copy.clear();
    EXPECT_EQ(a->_matches.size(), 3u);
}

TEST(FallPositions, MergingKeepsOneEntryPerColumnWithTheLowestRow) {
    struct Case {
        Cells a, b, joined;
    };
    const Case cases[] = {
        {{{2, 3}}, {{2, 1}, {4, 0}}, {{2, 1}, {4, 0}}},
        {{{2, 1}, {4, 0}}, {{2, 3}}, {{2, 1}, {4, 0}}},
        {{}, {{1, 1}}, {{1, 1}}},
        {{{1, 1}}, {}, {{1, 1}}},
        {{{0, 2}}, {{3, 0}, {0, 0}}, {{0, 0}, {3, 0}}},
    };
    // The lists are compared in order: in the last case column 0 comes first, and its row drops
    // from 2 to 0.
    for (const Case& c : cases)
        EXPECT_EQ(MatchInfo::JoinFallPositions(c.a, c.b), c.joined);
}

TEST_F(MatchRecord, MergingARecordIntoAListIsJoiningItsOwnFallPositions) {
    // The board is "BACA\nBACA\nBACA\nAAAD": any cells do, the record only reads positions.
    struct Case {
        Cells list, record;
    };
    const Case cases[] = {
        {{}, {{1, 0}, {0, 0}, {2, 0}}},
        {{{0, 2}}, {{1, 3}, {1, 1}, {0, 0}}},
        {{{3, 0}, {1, 2}}, {{1, 1}, {2, 1}, {1, 0}, {3, 3}}},
        {{{2, 0}}, {{2, 3}, {2, 2}}},
        {{{0, 1}, {2, 2}}, {}},
    };
    for (const Case& c : cases) {
        const auto record = Record(c.record);
        Cells merged = c.list;
        record->MergeFallPositionsInto(merged);
        EXPECT_EQ(merged, MatchInfo::JoinFallPositions(c.list, record->GetFallPositions()));
    }
}

}  // namespace
}  // namespace board_test
