// The board grid: cells and world positions, filling a new board, and creating one gem.
#include <gtest/gtest.h>

#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Engine::Ref;
using Engine::Vector3;

using BoardGrid = BoardFixture;

// Checks the board's grid and how it is filled: which cells exist, where they lie in the world,
// how a new board drops in, and what kind of gem a template yields. The tests lay out a board from
// text or create one from the asset data, then read gems back by cell; the test of the fall also
// advances the runtime to see where gems are at a given moment. In the text the top row comes
// first, so row 0 is the last line.
TEST_F(BoardGrid, CellsOutsideTheBoardHoldNothing) {
    SetBoard("ABCDEF\nBCDEFA\nCDEFAB\nDEFABC\nEFABCD\nFABCDE");
    struct Case {
        int x, y;
        bool inside;
    };
    for (Case c : {Case{-1, 0, false}, Case{6, 0, false}, Case{0, 6, false}, Case{0, -1, false},
                   Case{0, 0, true}, Case{5, 5, true}})
        EXPECT_EQ(static_cast<bool>(BoardController::GetGem(c.x, c.y)), c.inside)
            << c.x << ", " << c.y;
    EXPECT_EQ(BoardController::GetGem(0, 0)->type(), GemType::Coconut);  // the bottom-left letter F
}

TEST_F(BoardGrid, WorldPositionsCentreTheBoardOnXAndPutItsCentreBelowTheOrigin) {
    struct Case {
        int width, height, x, y;
        Vector3 world;
    };
    // The values follow x - (width - 1) / 2 and y - height / 2 - 1: on a 6 by 6 board cell 0, 0
    // gives -2.5 and -4. Cell 3, 6 lies one row above the board and still has a position, which
    // falling gems need as their start.
    const Case cases[] = {
        {6, 6, 0, 0, {-2.5f, -4, 0}}, {6, 6, 5, 5, {2.5f, 1, 0}},  {6, 6, 3, 6, {0.5f, 2, 0}},
        {7, 6, 3, 0, {0, -4, 0}},     {1, 1, 0, 0, {0, -1.5f, 0}},
    };
    for (const Case& c : cases) {
        board->_width = c.width;
        board->_height = c.height;
        EXPECT_EQ(BoardController::GetWorldPosition(c.x, c.y), c.world)
            << c.width << "x" << c.height;
        EXPECT_EQ(BoardController::GetWorldPosition(Vector2Int{c.x, c.y}), c.world);
    }
}

TEST_F(BoardGrid, TheCounterIsCappedAtTheNumberOfComboMessages) {
    // 9 is above the cap and comes back as 5, while 4 is below it and stays.
    BoardController::SetMatchCounter(9);
    EXPECT_EQ(BoardController::matchCounter(), 5);
    BoardController::SetMatchCounter(4);
    EXPECT_EQ(BoardController::matchCounter(), 4);
}

TEST_F(BoardGrid, AFreshBoardWithoutInitialMatchesHasNoneAndFallsInRowByRow) {
    UseAssetGameData();
    game->preventInitialMatches = true;
    const float landed = BoardController::CreateBoard();
    // The six rows drop one after another, each taking the time of one cell, so the bottom row
    // lands after six of them.
    EXPECT_FLOAT_EQ(landed, 6 / kFallSpeed);
    EXPECT_FALSE(AnyMatch());
    // Each gem starts one cell above its own; the top row drops first.
    EXPECT_EQ(Gem(0, 5)->gameObject()->position(), BoardController::GetWorldPosition(0, 6));
    EXPECT_EQ(Gem(0, 0)->gameObject()->position(), BoardController::GetWorldPosition(0, 1));
    // Slightly more than one cell's time, plus a frame for rounding to whole frames: the top row
    // has landed and the bottom row has not yet moved.
    rt.RunFor(1.05 / kFallSpeed + rt.step());
    EXPECT_EQ(Gem(3, 5)->gameObject()->position(), BoardController::GetWorldPosition(3, 5));
    EXPECT_EQ(Gem(3, 0)->gameObject()->position(), BoardController::GetWorldPosition(3, 1));
    rt.RunFor(landed);
    for (const auto& gem : AllGems())
        EXPECT_EQ(gem->gameObject()->position(), BoardController::GetWorldPosition(gem->position));
    EXPECT_EQ(AllGems().size(), 36u);
}

TEST_F(BoardGrid, AFreshBoardMayHoldMatchesWhenTheyAreNotPrevented) {
    UseAssetGameData();
    game->preventInitialMatches = false;
    bool sawMatch = false;
    // The fill is random and a single board may happen to have no match, so up to 20 are tried and
    // the first match ends the loop.
    for (int i = 0; i < 20 && !sawMatch; ++i) {
        (void)BoardController::CreateBoard();
        sawMatch = AnyMatch();
    }
    EXPECT_TRUE(sawMatch);
}

TEST_F(BoardGrid, AGemMadeFromADestroyedTemplateFallsBackToTheOrdinaryGem) {
    SetBoard("..");
    auto dead = Engine::Resources::Register("Prefabs/test/gone", [](Ref<Engine::GameObject> p) {
        return Engine::GameObject::Create("gone", p);
    });
    // The reference in dead is still passed on below, but the object behind it is gone, so
    // CreateGem has to notice that and not merely test for an empty argument.
    Engine::DestroyImmediate(Ref<Engine::Object>(dead));
    float creating = 0;
    Ref<BaseGem> gem = board->CreateGem(1, 0, &rows[GemType::Apple], {}, 0.5f, creating, dead);
    EXPECT_EQ(gem->type(), GemType::Apple);
    EXPECT_FALSE(Engine::RefCast<BlenderGem>(gem).IsSet());
    EXPECT_EQ(Gem(1, 0), gem);
    EXPECT_EQ(gem->position, (Vector2Int{1, 0}));
    // The time comes back as the delay of 0.5 plus 0.25, so 0.75.
    EXPECT_FLOAT_EQ(creating, 0.25f + 0.5f);
    EXPECT_EQ(gem->gameObject()->parent(), board->gameObject());
}

TEST_F(BoardGrid, AGemMadeFromATemplateKeepsItsOwnKind) {
    SetBoard("..");
    float creating = 0;
    Ref<BaseGem> gem = board->CreateGem(0, 0, &rows[GemType::Apple], {}, 0, creating,
                                        Engine::Resources::Load(kBlenderPrefabPath));
    // The Apple row is passed in, yet the template's own kind wins.
    EXPECT_EQ(gem->type(), GemType::Special);
    EXPECT_TRUE(Engine::RefCast<BlenderGem>(gem).IsSet());
}

TEST_F(BoardGrid, AnOrdinaryGemIsMadeFromWhatIsRegisteredForItsTemplateAtTheTime) {
    // The board keeps the template it loaded only while nothing was registered since: each step
    // registers a template of its own at the ordinary gem's path (or the same again).
    SetBoard("....");
    const auto made = [&](int x) { return board->CreateGem(x, 0, &rows[GemType::Apple], {}, 0); };
    EXPECT_FALSE(Engine::RefCast<BlenderGem>(made(0)).IsSet());
    const Ref<Engine::Prefab> ordinary = Engine::Resources::Load(BoardController::kGemPrefabPath);
    const Ref<Engine::Prefab> special = Engine::Resources::Load(kBlenderPrefabPath);
    const auto registerAs = [](const Ref<Engine::Prefab>& prefab) {
        (void)Engine::Resources::Register(
            BoardController::kGemPrefabPath,
            [prefab](Ref<Engine::GameObject> parent) { return prefab->Build(std::move(parent)); });
    };
    registerAs(special);
    EXPECT_TRUE(Engine::RefCast<BlenderGem>(made(1)).IsSet());
    registerAs(ordinary);
    EXPECT_FALSE(Engine::RefCast<BlenderGem>(made(2)).IsSet());
    registerAs(special);
    EXPECT_TRUE(Engine::RefCast<BlenderGem>(made(3)).IsSet());
}

}  // namespace
}  // namespace board_test
