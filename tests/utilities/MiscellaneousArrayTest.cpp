// Flattening and filling two-dimensional arrays, and the direction tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "src/utilities/Miscellaneous.h"

using Utilities::Array2D;
using Utilities::Directions;
using Utilities::Directions8;
using Utilities::Miscellaneous;

namespace {

// "ij" labels: cell [i, j] holds its own coordinates.
Array2D<std::string> Labelled(int l0, int l1) {
    Array2D<std::string> arr(l0, l1);
    for (int i = 0; i < l0; ++i)
        for (int j = 0; j < l1; ++j)
            arr(i, j) = std::to_string(i) + std::to_string(j);
    return arr;
}

// The array as text, one line per first index.
std::string Rows(const Array2D<int>& arr) {
    // Values are joined without a separator, so the text is only readable for one-digit values,
    // such as the ones these tests store.
    std::string out;
    for (int i = 0; i < arr.GetLength(0); ++i) {
        for (int j = 0; j < arr.GetLength(1); ++j)
            out += std::to_string(arr(i, j));
        out += '\n';
    }
    return out;
}

}  // namespace

// The 2 × 3 labels make the order visible: [0, 0], [0, 1], [0, 2] come before [1, 0]. Running the
// first index inside the second would begin "00", "10", "01" instead.
TEST(MiscellaneousGetList, RunsTheSecondIndexInsideTheFirst) {
    EXPECT_EQ(Miscellaneous::GetList(Labelled(2, 3)),
              (std::vector<std::string>{"00", "01", "02", "10", "11", "12"}));
}

// One zero length is enough for no elements, even though the second length is 3.
TEST(MiscellaneousGetList, OfAnEmptyArrayIsEmpty) {
    EXPECT_TRUE(Miscellaneous::GetList(Array2D<int>(0, 3)).empty());
}

TEST(MiscellaneousPopulate, SetsEveryElementOfBothArrayKinds) {
    // The list starts with ones, so an element that Populate skipped would still read 1 and fail
    // the comparison.
    std::vector<int> list(4, 1);
    Miscellaneous::Populate(list, 7);
    EXPECT_EQ(list, std::vector<int>(4, 7));
    Array2D<int> grid(2, 3);
    Miscellaneous::Populate(grid, 5);
    EXPECT_EQ(Rows(grid), "555\n555\n");
}

TEST(MiscellaneousPopulateArea, TakesXAsTheSecondIndexAndYAsTheFirst) {
    Array2D<int> grid(3, 4);
    // Rows 0 to 1 and columns 1 to 2 are set, that is y to y + yLength - 1 and x to x + xLength -
    // 1. With the two axes exchanged, the ones would land in rows 1 to 2 and columns 0 to 1.
    Miscellaneous::PopulateArea(grid, 1, /*x=*/1, /*y=*/0, /*xLength=*/2, /*yLength=*/2);
    EXPECT_EQ(Rows(grid), "0110\n0110\n0000\n");
}

TEST(MiscellaneousPopulateArea, OutsideTheArrayFailsAfterSettingTheCellsBefore) {
    Array2D<int> grid(2, 2);
    // The area covers columns 1 and 2 of row 1. Cell [1, 1] exists and is written first, then [1,
    // 2] is out of range and throws.
    EXPECT_THROW(Miscellaneous::PopulateArea(grid, 1, 1, 1, 2, 1), Engine::IndexOutOfRangeError);
    // The write made before the error is not rolled back, so a caller that needs all or nothing
    // must check the bounds beforehand.
    EXPECT_EQ(Rows(grid), "00\n01\n");
    // A negative start throws as well; it neither wraps around nor gets cut to the edge.
    EXPECT_THROW(Miscellaneous::PopulateArea(grid, 1, -1, 0, 1, 1), Engine::IndexOutOfRangeError);
}

TEST(MiscellaneousDirections, TablesGiveVerticalThenHorizontalStepPerDirection) {
    // The enumerator's value is the row in the table, so the order of the enumerators and the
    // order of the rows must change together. Column 0 is the step in the first index, column 1
    // the step in the second.
    const auto step4 = [](Directions d) {
        const int row = static_cast<int>(d);
        return std::pair{Miscellaneous::coord4(row, 0), Miscellaneous::coord4(row, 1)};
    };
    EXPECT_EQ(step4(Directions::Right), std::pair(0, 1));
    // Down lowers the first index, so row 0 is the bottom row of a grid that uses these steps.
    EXPECT_EQ(step4(Directions::Down), std::pair(-1, 0));
    EXPECT_EQ(step4(Directions::Left), std::pair(0, -1));
    EXPECT_EQ(step4(Directions::Up), std::pair(1, 0));

    const std::vector<std::pair<Directions8, std::pair<int, int>>> eight{
        {Directions8::Right, {0, 1}}, {Directions8::RightDown, {-1, 1}},
        {Directions8::Down, {-1, 0}}, {Directions8::LeftDown, {-1, -1}},
        {Directions8::Left, {0, -1}}, {Directions8::LeftUp, {1, -1}},
        {Directions8::Up, {1, 0}},    {Directions8::RightUp, {1, 1}}};
    // The length is asserted before the loop reads the rows; it also catches a ninth row, which
    // the loop over the eight directions would not notice.
    ASSERT_EQ(Miscellaneous::coord8.GetLength(0), 8);
    for (const auto& [d, step] : eight) {
        const int row = static_cast<int>(d);
        EXPECT_EQ(std::pair(Miscellaneous::coord8(row, 0), Miscellaneous::coord8(row, 1)), step)
            << row;
    }
    // None is not a row of either table, so it has to be sorted out before its value is used as an
    // index.
    EXPECT_EQ(static_cast<int>(Directions::None), -1);
    EXPECT_EQ(static_cast<int>(Directions8::None), -1);
}
