// The swap turn: undone swaps, lines made by one or both gems, the special gem made at a
// crossing, scoring and the combo counter.
#include <gtest/gtest.h>

#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Engine::Ref;

using SwapTurn = BoardFixture;

TEST_F(SwapTurn, ASwapWithoutMatchTravelsThereAndBackAndChangesNothingElse) {
    SetBoard("ABCD\nBCDA\nCDAB\nDAEE");
    const std::string before = Layout();
    Ref<BaseGem> from = Gem(0, 0);
    Ref<BaseGem> to = Gem(1, 0);
    const Engine::Vector3 home = from->gameObject()->position();
    const Engine::Vector3 there = BoardController::GetWorldPosition(1, 0);
    board->_matchCounter = 2;
    BoardController::TryMatch(from, to);
    EXPECT_TRUE(BoardController::updatingBoard);
    EXPECT_TRUE(TouchController::cancel);
    bool reachedNeighbour = false;
    const float start = Engine::Time::time();
    ASSERT_TRUE(rt.RunUntil([&] {
        reachedNeighbour = reachedNeighbour || from->gameObject()->position() == there;
        return !BoardController::updatingBoard;
    }));
    const float took = Engine::Time::time() - start;
    EXPECT_TRUE(reachedNeighbour);
    EXPECT_EQ(from->gameObject()->position(), home);
    EXPECT_NEAR(took, 2 / kSwapSpeed, 0.05);  // two swap animations of one cell each
    EXPECT_EQ(Layout(), before);
    EXPECT_EQ(from->position, (Vector2Int{0, 0}));
    EXPECT_EQ(GameController::score(), 0);
    EXPECT_EQ(BoardController::matchCounter(), 2);
    EXPECT_FALSE(TouchController::cancel);
    EXPECT_FALSE(HintController::paused);
    EXPECT_EQ(events.events, (std::vector<std::string>{"swap", "undone"}));
}

// Both swapped gems complete a line; columns 5..7 keep a move for after the turn.
constexpr const char* kTwoLines =
    "BBADECDE\n"
    "AABCCDEF\n"
    "CDEABFFG";

struct ComboCase {
    int messages;
    int score;
    const char* message;
    const char* gain;
    const char* multiplier;
};

class TwoLines : public BoardFixture, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(TwoLines, BothRecordsClearInOnePassWithCounterTwo) {
    const ComboCase& c = GetParam();
    UseGameData(c.messages);
    SetBoard(kTwoLines);
    ASSERT_FALSE(AnyMatch());
    Swap({2, 2}, {2, 1});
    EXPECT_EQ(GameController::score(), c.score);
    EXPECT_EQ(MessageShown(), c.message);
    EXPECT_EQ(ui->comboScoreText->text(), c.gain);
    EXPECT_EQ(ui->comboMultiplierText->text(), c.multiplier);
    EXPECT_EQ(events.events, (std::vector<std::string>{"swap"}));
    EXPECT_EQ(BoardController::matchCounter(), 0);  // back to 0 once the board settled
    EXPECT_TRUE(HintController::hasHints());
}

INSTANTIATE_TEST_SUITE_P(Messages, TwoLines,
                         ::testing::Values(ComboCase{5, 12, "combo 2", "+6", " x2"},
                                           ComboCase{1, 6, "combo 1", "+6", ""}));

// Only one of the two swapped gems completes a line: the A moving down into row 0. The B moving
// up stands next to no gem of its kind; the turn clears the one line, whichever gem was dragged.
// Columns 5..7 keep a move for after the turn.
constexpr const char* kOneSided =
    "CDEFGBCA\n"
    "DEAGCAGB\n"
    "AABFEGDG";

class OneSided : public BoardFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(OneSided, OnlyTheGemThatCompletesALineClearsIt) {
    SetBoard(kOneSided);
    ASSERT_FALSE(AnyMatch());
    const bool dragB = GetParam();
    Ref<BaseGem> b = Gem(2, 0);
    if (dragB)
        Swap({2, 0}, {2, 1});
    else
        Swap({2, 1}, {2, 0});
    EXPECT_EQ(Layout(), "???FGBCA\nCDEGCAGB\nDEBFEGDG");
    EXPECT_EQ(GameController::score(), 3);
    EXPECT_EQ(Gem(2, 0), b);
    EXPECT_EQ(b->gameObject()->position(), BoardController::GetWorldPosition(2, 0));
    EXPECT_EQ(events.events, (std::vector<std::string>{"swap"}));
}

INSTANTIATE_TEST_SUITE_P(EitherGemDragged, OneSided, ::testing::Bool());

// An L of five made by moving its corner gem up from (1, 0) into (1, 1).
constexpr const char* kCorner =
    "BACDE\n"
    "CADEB\n"
    "DBAAC\n"
    "EACBD";

TEST_F(SwapTurn, AnLOfFiveScoresFiveAndLeavesASpecialGemInItsCorner) {
    SetBoard(kCorner);
    ASSERT_FALSE(AnyMatch());
    Swap({1, 0}, {1, 1});
    EXPECT_EQ(GameController::score(), 5);
    EXPECT_TRUE(Engine::RefCast<BlenderGem>(Gem(1, 1)).IsSet());
    EXPECT_EQ(Gem(1, 1)->position, (Vector2Int{1, 1}));
    EXPECT_EQ(Gem(1, 1)->gameObject()->position(), BoardController::GetWorldPosition(1, 1));
    EXPECT_EQ(events.events, (std::vector<std::string>{"swap", "special"}));
}

TEST_F(SwapTurn, WithoutASpecialTemplateOrRowTheCrossClearsWithOneLogLine) {
    UseGameData(5, false);
    SetBoard(kCorner);
    Swap({1, 0}, {1, 1});
    EXPECT_EQ(GameController::score(), 5);
    EXPECT_FALSE(Engine::RefCast<BlenderGem>(Gem(1, 1)).IsSet());
    EXPECT_TRUE(Gem(1, 1));
    EXPECT_EQ(log.Count("BoardController: no \"Blender\" special gem and no gem row of kind "
                        "Special; the cross at (1, 1) leaves no special gem"),
              1);
}

TEST_F(SwapTurn, WithoutTheTemplateASpecialKindRowGivesAnOrdinaryGemOfThatKind) {
    UseGameData(5, false);
    data->gems.push_back(GemData{GemType::Special, {}, 3});
    SetBoard(kCorner);
    Swap({1, 0}, {1, 1});
    EXPECT_FALSE(Engine::RefCast<BlenderGem>(Gem(1, 1)).IsSet());
    EXPECT_EQ(Gem(1, 1)->type(), GemType::Special);
}

TEST_F(SwapTurn, TheTimeRunningOutStopsTheUpdateWithoutHintsOrSettling) {
    int settled = 0;
    auto connection = BoardController::EndUpdatingBoard.Subscribe([&] { ++settled; });
    game->_timeLeft = 0;
    SetBoard(kTwoLines);
    Swap({2, 2}, {2, 1});
    EXPECT_EQ(GameController::score(), 12);
    EXPECT_EQ(settled, 0);
    EXPECT_EQ(BoardController::matchCounter(), 2);  // not reset
    EXPECT_FALSE(hintController->hinting.IsRunning());
    EXPECT_FALSE(HintController::hasHints());
    EXPECT_FALSE(TouchController::cancel);
    EXPECT_FALSE(HintController::paused);
}

TEST_F(SwapTurn, SettlingRaisesTheEventOnce) {
    int settled = 0;
    auto connection = BoardController::EndUpdatingBoard.Subscribe([&] { ++settled; });
    SetBoard(kTwoLines);
    Swap({2, 2}, {2, 1});
    EXPECT_EQ(settled, 1);
    EXPECT_TRUE(hintController->hinting.IsRunning());
}

}  // namespace
}  // namespace board_test
