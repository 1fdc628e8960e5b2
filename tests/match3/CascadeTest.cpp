// Cascades: the matches that falling gems make are cleared one pass after another, each pass
// raising the combo multiplier up to the number of combo messages.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

// Moving the A at (1, 2) left makes a vertical A line in column 0; column 0 then drops three
// cells and makes B B B in row 0, which makes C C C in row 0 further right, which makes D D D
// at the right edge. Columns 5 and 6 keep a move for after the cascades.
constexpr const char* kChain =
    "EFEGFEG\n"
    "BGFGEGE\n"
    "GAEFGEF\n"
    "AFCEDFG\n"
    "ABBCCDD";

struct ChainCase {
    int messages;
    int score;
    const char* lastMessage;
};

class CascadeChain : public BoardFixture, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(CascadeChain, EachPassScoresWithAHigherMultiplierUpToTheMessageCount) {
    const ChainCase& c = GetParam();
    UseGameData(c.messages);
    SetBoard(kChain);
    ASSERT_FALSE(AnyMatch());
    Swap({1, 2}, {0, 2});
    EXPECT_EQ(events.events, (std::vector<std::string>{"swap", "cascade", "cascade", "cascade"}));
    EXPECT_EQ(GameController::score(), c.score);
    EXPECT_EQ(MessageShown(), c.lastMessage);
    EXPECT_EQ(BoardController::matchCounter(), 0);
    EXPECT_FALSE(AnyMatch());
}

// 3 x 1, then 3 x 2, 3 x 3, 3 x 4, each multiplier capped at the number of messages.
INSTANTIATE_TEST_SUITE_P(Messages, CascadeChain,
                         ::testing::Values(ChainCase{5, 30, "combo 4"}, ChainCase{2, 21, "combo 2"},
                                           ChainCase{1, 12, "combo 1"}));

using Cascades = BoardFixture;

TEST_F(Cascades, ABoardWithoutMatchesEndsAtOnceAndLeavesTheCounter) {
    SetBoard("ABC\nBCA\nCAB");
    board->_matchCounter = 3;
    auto task = board->StartTask(board->FindChainMatches());
    EXPECT_FALSE(task.IsRunning());
    EXPECT_EQ(BoardController::matchCounter(), 3);
    EXPECT_TRUE(events.events.empty());
}

TEST_F(Cascades, TwoLinesOfOneKindAndALineOfAnotherAreThreeRecordsOfOnePass) {
    // Rows 0 and 2 hold A lines that share no gem; column 4 a B line.
    SetBoard("AAACB\nCDEDB\nAAAEB");
    auto task = board->StartTask(board->FindChainMatches());
    ASSERT_TRUE(rt.RunUntil([&] { return !task.IsRunning(); }));
    EXPECT_EQ(GameController::score(), 9 * 3);  // three records: counter 3 for the pass
    EXPECT_EQ(events.events, (std::vector<std::string>{"cascade"}));
}

TEST_F(Cascades, AFreshBoardWithMatchesIsClearedByTheFirstUpdate) {
    SetBoard("ABCDFA\nBCDABF\nAAABCE\nCDBEEF");  // columns 3..5 keep a move
    BoardController::UpdateBoard();
    ASSERT_TRUE(RunUntilStill());
    EXPECT_EQ(GameController::score(), 3);
    EXPECT_FALSE(AnyMatch());
}

// A board update settles in the call when the board shows no match and keeps a move; a match
// to clear or no move left (a shuffle) keeps it running. Either way it settles the same.
struct UpdateCase {
    const char* name;
    const char* layout;
    bool settlesInTheCall;
};

class BoardUpdate : public BoardFixture, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(BoardUpdate, SettlesInTheCallOnlyWhenNothingIsLeftToClearOrShuffle) {
    const UpdateCase& c = GetParam();
    SetBoard(c.layout);
    int settled = 0;
    auto connection = BoardController::EndUpdatingBoard.Subscribe([&] { ++settled; });
    BoardController::UpdateBoard();
    EXPECT_EQ(BoardController::updatingBoard, !c.settlesInTheCall);
    EXPECT_EQ(board->updateBoard.IsRunning(), !c.settlesInTheCall);
    EXPECT_EQ(settled, c.settlesInTheCall ? 1 : 0);
    EXPECT_EQ(hintController->hinting.IsRunning(), c.settlesInTheCall);
    ASSERT_TRUE(RunUntilStill());
    EXPECT_FALSE(AnyMatch());
    EXPECT_TRUE(HintController::hasHints());
    EXPECT_EQ(settled, 1);
}

// An error in the update's last step (here: a listener of its end that throws) is logged, as
// its task logs it, whether the update settles in the call or in a task; it never reaches
// UpdateBoard's caller.
TEST_P(BoardUpdate, AnErrorInItsLastStepIsLoggedAndNotPassedToTheCaller) {
    SetBoard(GetParam().layout);
    auto connection = BoardController::EndUpdatingBoard.Subscribe(
        [] { throw std::runtime_error("listener failed"); });
    Engine::LogCapture log;
    EXPECT_NO_THROW(BoardController::UpdateBoard());
    ASSERT_TRUE(RunUntilStill());
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error),
              (std::vector<std::string>{"exception in step task: listener failed"}));
}

// kNoMove (BoardFixture.h) on a board of more cells than the kind grid's masks hold.
constexpr const char* kNoMoveOf72Cells =
    "EABCDEABC\n"
    "CDEABCDEA\n"
    "ABCDEABCD\n"
    "DEABCDEAB\n"
    "BCDEABCDE\n"
    "EABCDEABC\n"
    "CDEABCDEA\n"
    "ABCDEABCD";

INSTANTIATE_TEST_SUITE_P(
    Boards, BoardUpdate,
    ::testing::Values(UpdateCase{"Still", "ABCDFA\nBCDABF\nABABCE\nCDBEEF", true},
                      UpdateCase{"AMatch", "ABCDFA\nBCDABF\nAAABCE\nCDBEEF", false},
                      UpdateCase{"NoMove", kNoMove, false},
                      UpdateCase{"NoMoveOnABoardOfMoreThan64Cells", kNoMoveOf72Cells, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An update that goes on into a shuffle is still the one `updateBoard` names: stopped there (as
// the next UpdateBoard stops it), it leaves the shuffle to end alone and updates the board no
// more.
class ShufflingUpdate : public BoardFixture, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(ShufflingUpdate, StoppedDuringItsShuffleItUpdatesTheBoardNoMore) {
    SetBoard(GetParam().layout);
    int settled = 0;
    auto connection = BoardController::EndUpdatingBoard.Subscribe([&] { ++settled; });
    BoardController::UpdateBoard();
    ASSERT_EQ(events.events, (std::vector<std::string>{"shuffle"}));
    EXPECT_TRUE(board->updateBoard.IsRunning());
    board->StopTask(board->updateBoard);
    rt.RunFor(5);
    EXPECT_EQ(events.events, (std::vector<std::string>{"shuffle"}));
    EXPECT_EQ(settled, 0);
}

INSTANTIATE_TEST_SUITE_P(Boards, ShufflingUpdate,
                         ::testing::Values(UpdateCase{"NoMove", kNoMove, false},
                                           UpdateCase{"NoMoveOnABoardOfMoreThan64Cells",
                                                      kNoMoveOf72Cells, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace board_test
