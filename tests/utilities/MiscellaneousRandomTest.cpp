// Random picks and shuffles: which draws they make and what orders they give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/random/Random.h"
#include "src/utilities/Miscellaneous.h"

using Engine::Random;
using Utilities::Array2D;
using Utilities::Miscellaneous;

namespace {

// An l0 × l1 array holding 0, 1, 2, ... in GetList order.
Array2D<int> Numbered(int l0, int l1) {
    Array2D<int> arr(l0, l1);
    // The storage runs the second index inside the first, so cell [i, j] holds i * l1 + j; in a 6
    // × 6 array [5, 5] holds 35.
    std::iota(arr.raw().begin(), arr.raw().end(), 0);
    return arr;
}

}  // namespace

TEST(MiscellaneousChoose, OverOneElementAlwaysReturnsIt) {
    // The generator is static state shared by all tests, so each test that draws seeds it first
    // and does not depend on the order of the tests.
    Random::Seed(3);
    const std::vector<int> one{42};
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Miscellaneous::Choose(one), 42);
    EXPECT_EQ(one, std::vector<int>{42});
}

TEST(MiscellaneousChoose, PicksTheElementAtOneDrawInTheWholeRange) {
    const std::vector<char> kinds{'a', 'b', 'c', 'd'};
    Random::Seed(11);
    std::vector<char> picked;
    for (int i = 0; i < 200; ++i)
        picked.push_back(Miscellaneous::Choose(kinds));
    // Seed restarts the count, so this is the number of draws since the seeding above: one for
    // each pick.
    EXPECT_EQ(Random::DrawCount(), 200u);

    // The same seed replays the same numbers. Any extra draw inside Choose would shift the
    // sequence and break the comparison.
    Random::Seed(11);
    std::vector<char> expected;
    for (int i = 0; i < 200; ++i)
        expected.push_back(kinds[static_cast<std::size_t>(Random::Range(0, 4))]);
    // Range(0, 4) excludes its upper bound, so the indices run from 0 to 3 and the last element
    // can be picked.
    EXPECT_EQ(picked, expected);
    for (char k : kinds)
        EXPECT_NE(std::count(picked.begin(), picked.end(), k), 0) << k;
}

TEST(MiscellaneousChoose, EmptyFailsWithIndexOutOfRange) {
    EXPECT_THROW((void)Miscellaneous::Choose(std::vector<int>{}), Engine::IndexOutOfRangeError);
}

// The expected draws are the number of cells minus one, but 0 for an empty array: 2 × 3 gives 5
// and 0 × 4 gives 0, not -1.
struct DrawCountCase {
    int length0;
    int length1;
    std::uint64_t draws;
};

class MiscellaneousShuffleDraws : public ::testing::TestWithParam<DrawCountCase> {};

TEST_P(MiscellaneousShuffleDraws, DrawsOneNumberPerElementButTheFirst) {
    const auto c = GetParam();
    auto arr = Numbered(c.length0, c.length1);
    // Seeding right before the shuffle sets the count to zero, so only the shuffle's own draws are
    // counted.
    Random::Seed(5);
    Miscellaneous::ShuffleMatrix(arr);
    EXPECT_EQ(Random::DrawCount(), c.draws);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MiscellaneousShuffleDraws,
                         ::testing::Values(DrawCountCase{1, 1, 0}, DrawCountCase{0, 4, 0},
                                           DrawCountCase{1, 2, 1}, DrawCountCase{2, 3, 5},
                                           DrawCountCase{6, 6, 35}));

TEST(MiscellaneousShuffleMatrix, LeavesAOneByOneArrayAndReturnsTheSameArray) {
    Array2D<int> arr(1, 1);
    arr(0, 0) = 9;
    // The addresses are compared because the shuffle works in place and returns its argument by
    // reference, not a copy.
    EXPECT_EQ(&Miscellaneous::ShuffleMatrix(arr), &arr);
    EXPECT_EQ(arr(0, 0), 9);
}

TEST(MiscellaneousShuffleMatrix, FirstDrawIsOverAllCellsAndFillsTheLastCell) {
    // The last cell is exchanged once, with the cell of the first draw, and never again.
    for (std::uint64_t seed : {1u, 2u, 3u, 17u, 99u, 12345u}) {
        Random::Seed(seed);
        // This draw is made only to learn what the shuffle will draw first; the second seeding
        // rewinds the generator.
        const int first = Random::Range(0, 36);
        Random::Seed(seed);
        auto arr = Numbered(6, 6);
        Miscellaneous::ShuffleMatrix(arr);
        // Each cell starts with its own index as value, so the value found in the last cell is the
        // index that was drawn.
        EXPECT_EQ(arr(5, 5), first) << "seed " << seed;
    }
}

TEST(MiscellaneousShuffleMatrix, IsAPermutationOfTheElements) {
    Random::Seed(8);
    auto arr = Numbered(6, 6);
    Miscellaneous::ShuffleMatrix(arr);
    // The plain auto makes a copy, so sorting the items leaves the array alone.
    auto items = arr.raw();
    // This holds for the fixed seed; a random shuffle may in principle return the starting order.
    EXPECT_NE(items, Numbered(6, 6).raw());
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, Numbered(6, 6).raw());
}

TEST(MiscellaneousShuffleMatrix, EveryOrderOfThreeIsEquallyLikely) {
    // Seeded once for all runs; seeding inside the loop would repeat a single order 60000 times.
    Random::Seed(21);
    std::map<std::vector<int>, int> seen;
    constexpr int kRuns = 60000;
    for (int i = 0; i < kRuns; ++i) {
        // A fresh array makes each run start from 0, 1, 2, so the counts measure the shuffle alone
        // and not a chain of shuffles.
        auto arr = Numbered(1, 3);
        ++seen[Miscellaneous::ShuffleMatrix(arr).raw()];
    }
    // An order that never came up would have no entry in the map and so escape the loop below; the
    // size test catches it.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen)  // expected 10000 each, sigma about 91
        EXPECT_NEAR(count, kRuns / 6, 500);
}

TEST(MiscellaneousRandomizeOrder, ReturnsANewPermutationWithOneDrawPerElement) {
    const std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
    Random::Seed(4);
    auto shuffled = Miscellaneous::RandomizeOrder(list);
    // Eight elements take eight draws, one more than ShuffleMatrix makes for eight cells.
    // Exchanging one for the other changes every later draw of a seeded run.
    EXPECT_EQ(Random::DrawCount(), 8u);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, list);
}

TEST(MiscellaneousRandomizeOrder, SwapsEachPositionWithADrawOverTheWholeList) {
    Random::Seed(6);
    const auto shuffled = Miscellaneous::RandomizeOrder(std::vector<int>{0, 1, 2});
    Random::Seed(6);
    std::vector<int> expected{0, 1, 2};
    // The expected list is built by hand from the same seed. The range stays 0 to 2 at every
    // position instead of narrowing to the rest of the list, and a change to that would give other
    // orders for known seeds.
    for (std::size_t i = 0; i < 3; ++i)
        std::swap(expected[i], expected[static_cast<std::size_t>(Random::Range(0, 3))]);
    EXPECT_EQ(shuffled, expected);
}

TEST(MiscellaneousRandomizeOrder, NoneForNoneWithoutDrawing) {
    Random::Seed(4);
    // The element type is written out because it cannot be deduced from nullptr. An absent list
    // gives an absent result, not an empty list.
    EXPECT_FALSE(Miscellaneous::RandomizeOrder<int>(nullptr).has_value());
    EXPECT_EQ(Random::DrawCount(), 0u);
}
