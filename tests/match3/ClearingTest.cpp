// Clearing gems: cells emptied, gems sliding to the first gem while their "matched" state
// plays, destruction in list order, and the whole-board form used when a game ends.
#include <gtest/gtest.h>

#include "engine/input/Physics2D.h"
#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Engine::Ref;

using Clearing = BoardFixture;

TEST_F(Clearing, GemsSlideToTheFirstGemAndAreGoneAfterTheLongestTime) {
    SetBoard("BCD\nAAA");
    std::vector<Ref<BaseGem>> line{Gem(1, 0), Gem(0, 0), Gem(2, 0)};
    const float took = BoardController::DestroyGems(line, true);
    // Matched lasts 0.3 s; the outer gems slide one cell at fallSpeed (0.125 s).
    EXPECT_FLOAT_EQ(took, 0.3f);
    for (int x = 0; x < 3; ++x)
        EXPECT_FALSE(Gem(x, 0)) << x;
    rt.RunFor(0.2);
    EXPECT_EQ(line[1]->gameObject()->position(), BoardController::GetWorldPosition(1, 0));
    EXPECT_TRUE(line[1]);
    rt.RunFor(0.15);
    for (const auto& gem : line)
        EXPECT_FALSE(gem);
    EXPECT_TRUE(Gem(0, 1));
}

TEST_F(Clearing, AClearedGemCannotBeTouchedWhileItsMatchedStatePlays) {
    SetBoard("BCD\nAAA");
    Ref<BaseGem> gem = Gem(0, 0);
    Engine::Vector3 at = gem->gameObject()->position();
    ASSERT_TRUE(Engine::Physics2D::Raycast({at.x, at.y}));
    (void)BoardController::DestroyGems(std::vector<Ref<BaseGem>>{gem}, false);
    rt.Step();
    EXPECT_TRUE(gem);  // still playing "matched"
    EXPECT_FALSE(Engine::Physics2D::Raycast({at.x, at.y}));
}

TEST_F(Clearing, WithoutSlidingGemsStayWhereTheyAre) {
    SetBoard("BCD\nAAA");
    Ref<BaseGem> gem = Gem(2, 0);
    (void)BoardController::DestroyGems(std::vector<Ref<BaseGem>>{Gem(0, 0), gem}, false);
    rt.RunFor(0.2);
    EXPECT_EQ(gem->gameObject()->position(), BoardController::GetWorldPosition(2, 0));
}

TEST_F(Clearing, TheWholeBoardFormClearsEveryGem) {
    SetBoard("ABC\nBCA");
    auto gems = AllGems();
    EXPECT_FLOAT_EQ(BoardController::DestroyGems(), 0.3f);
    EXPECT_TRUE(AllGems().empty());
    rt.RunFor(0.35);
    for (const auto& gem : gems)
        EXPECT_FALSE(gem);
}

TEST_F(Clearing, AGemClearedTwiceIsDestroyedOnce) {
    SetBoard("BCD\nAAA");
    Ref<BaseGem> gem = Gem(0, 0);
    (void)BoardController::DestroyGems(std::vector<Ref<BaseGem>>{gem, gem}, true);
    rt.RunFor(0.35);
    EXPECT_FALSE(gem);
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
}

// A record cleared after a special gem was made in one of its cells (the chain record of a
// special gem can still hold the gem that stood at another record's crossing) leaves the new
// gem in the board: emptying the cell would leave the special gem on screen but out of the
// board, where nothing can ever match or clear it.
TEST_F(Clearing, ACellThatHoldsANewGemKeepsIt) {
    SetBoard("BCD\nAAA");
    Ref<BaseGem> old = Gem(1, 0);
    (void)BoardController::DestroyGems(std::vector<Ref<BaseGem>>{old}, false);
    float creating = 0;
    Ref<BaseGem> made = board->CreateGem(1, 0, nullptr, {}, 0, creating,
                                         Engine::Resources::Load(kBlenderPrefabPath));
    (void)BoardController::DestroyGems(std::vector<Ref<BaseGem>>{old, Gem(2, 0)}, false);
    EXPECT_EQ(Gem(1, 0), made);
    EXPECT_FALSE(Gem(2, 0));
}

}  // namespace
}  // namespace board_test
