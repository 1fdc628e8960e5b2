// The board's tiles take the opacity of the screen group they follow, frame by frame.
#include <gtest/gtest.h>

#include "src/match3/presentation/BoardTiles.h"
#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

class BoardTilesTest : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        SetBoard("AB\nBA");
        auto obj = Engine::GameObject::Create("Tiles");
        tiles = obj->AddComponent<BoardTiles>();
        // Half opacity of their own lets the tests tell the group's alpha from the drawn one: a
        // group at 0.25 must draw at 0.25 * 0.5 = 0.125.
        tiles->color = {1, 1, 1, 0.5f};
    }
    // Each group gets its own object, so a test can deactivate or destroy it without touching the
    // tiles.
    [[nodiscard]] Engine::Ref<Engine::CanvasGroup> NewGroup(const char* name) const {
        return Engine::GameObject::Create(name)->AddComponent<Engine::CanvasGroup>();
    }
    // The alpha the first tile is drawn with.
    [[nodiscard]] float Drawn() const { return tiles->tiles().front()->color.a; }

    Engine::Ref<BoardTiles> tiles;
};

TEST_F(BoardTilesTest, OneTilePerCellShownWithoutAGroup) {
    rt.Step();
    EXPECT_EQ(tiles->tiles().size(), 4u);
    EXPECT_EQ(tiles->alpha(), 1);
    EXPECT_EQ(Drawn(), 0.5f);
}

TEST_F(BoardTilesTest, FollowTheGroupsOpacityAndHideWhileItsObjectIsInactive) {
    auto group = NewGroup("Screen");
    tiles->follow = group;
    group->SetAlpha(0.25f);
    rt.Step();
    EXPECT_EQ(tiles->alpha(), 0.25f);
    EXPECT_EQ(Drawn(), 0.125f);

    // The group's alpha is still 0.25 here, so the expected 0 can come only from the inactive
    // object.
    group->gameObject()->SetActive(false);
    rt.Step();
    EXPECT_EQ(tiles->alpha(), 0);
    group->gameObject()->SetActive(true);
    group->SetAlpha(1);
    rt.Step();
    EXPECT_EQ(tiles->alpha(), 1);
    EXPECT_EQ(Drawn(), 0.5f);
}

TEST_F(BoardTilesTest, FollowAGroupSetLaterAndHideOnceItIsDestroyed) {
    auto first = NewGroup("First");
    auto second = NewGroup("Second");
    first->SetAlpha(0.5f);
    second->SetAlpha(0.75f);
    // Alpha 0.75 on an inactive object separates the two rules: 0 is expected until the object is
    // activated, then 0.75.
    second->gameObject()->SetActive(false);
    tiles->follow = first;
    rt.Step();
    EXPECT_EQ(tiles->alpha(), 0.5f);

    tiles->follow = second;  // inactive: hidden, whatever the first one's object does
    rt.Step();
    EXPECT_EQ(tiles->alpha(), 0);
    second->gameObject()->SetActive(true);
    rt.Step();
    EXPECT_EQ(tiles->alpha(), 0.75f);

    Engine::Destroy(Engine::Ref<Engine::Object>(second->gameObject()));
    // `follow` still refers to the destroyed group. That must hide the tiles, unlike a `follow`
    // that was never set, which shows them at alpha 1.
    rt.Step(2);
    EXPECT_EQ(tiles->alpha(), 0);
}

}  // namespace
}  // namespace board_test
