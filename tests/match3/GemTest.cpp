// A gem on its own: the drag that asks for a swap, the motion, the animation states and the
// kind test of its line searches.
#include <gtest/gtest.h>

#include "engine/input/Physics2D.h"
#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Engine::Ref;
using Engine::Vector3;

// One drag from the gem's centre, in world units. The neighbour stays at its default when no swap
// is expected, and is not read then.
struct DragCase {
    const char* name;
    float dx;
    float dy;
    bool swaps;
    Vector2Int neighbour;  // offset of the partner when it swaps
};

const DragCase kDrags[] = {
    {"ExactlyThreeQuartersDoesNothing", 0.75f, 0, false, {}},
    {"JustBeyondSwapsRight", 0.76f, 0, true, {1, 0}},
    {"LeftOfTheGem", -0.8f, 0.3f, true, {-1, 0}},
    {"ATieGoesUp", 0.625f, 0.625f, true, {0, 1}},  // exact in binary: a real tie
    {"ATieBelowGoesDown", -0.625f, -0.625f, true, {0, -1}},
    {"StraightUp", 0, 0.8f, true, {0, 1}},
    {"MostlyDown", 0.2f, -0.9f, true, {0, -1}},
};

class Drag : public BoardFixture, public ::testing::WithParamInterface<DragCase> {};

// The gem is the middle one of a 3 x 3 board, so it has a neighbour on all four sides. TouchDrag
// reads the touch point from the static TouchController::touchPosition, which must therefore be
// set before the call.
TEST_P(Drag, AsksTheBoardForASwapWithTheNeighbourInTheDragsDirection) {
    const DragCase& c = GetParam();
    SetBoard("ABC\nBCA\nCAB");
    Ref<BaseGem> gem = Gem(1, 1);
    Vector3 at = gem->gameObject()->position();
    TouchController::touchPosition = {at.x + c.dx, at.y + c.dy, 0};
    gem->TouchDrag();
    auto sfx = SoundController::instance()->sfxSource;
    if (!c.swaps) {
        EXPECT_TRUE(events.events.empty());
        EXPECT_FALSE(BoardController::updatingBoard);
        EXPECT_FALSE(sfx->clip());
        return;
    }
    // No frame has run since the drag, so only the request is recorded and both gems are still on
    // their way.
    EXPECT_EQ(events.events, (std::vector<std::string>{"swap"}));
    Ref<BaseGem> partner = Gem(1 + c.neighbour.x, 1 + c.neighbour.y);
    EXPECT_TRUE(partner->moveTask.IsRunning());
    EXPECT_TRUE(gem->moveTask.IsRunning());
    EXPECT_EQ(sfx->clip(), GameData::GetAudioClip("swap"));
    ASSERT_TRUE(RunUntilStill());
}

INSTANTIATE_TEST_SUITE_P(Drags, Drag, ::testing::ValuesIn(kDrags),
                         [](const auto& info) { return std::string(info.param.name); });

using GemBehaviour = BoardFixture;

TEST_F(GemBehaviour, ADragOffTheBoardsEdgeStartsNoSwapAndPlaysNoSound) {
    SetBoard("ABC\nBCA\nCAB");
    Ref<BaseGem> gem = Gem(2, 1);
    Vector3 at = gem->gameObject()->position();
    // A drag of 1 is long enough to swap, so it is the missing cell (3, 1) that prevents it.
    TouchController::touchPosition = {at.x + 1, at.y, 0};
    gem->TouchDrag();
    EXPECT_TRUE(events.events.empty());
    EXPECT_FALSE(BoardController::updatingBoard);
    EXPECT_FALSE(SoundController::instance()->sfxSource->clip());
}

// The forecast is the delay plus distance divided by speed: 0 / 4 + 0.5 = 0.5 s, then 4 / 4 + 0 =
// 1 s.
TEST_F(GemBehaviour, MoveToForecastsFromWhereTheGemIsNowAndArrivesExactly) {
    SetBoard("A");
    Ref<BaseGem> gem = Gem(0, 0);
    const Vector3 start = gem->gameObject()->position();
    EXPECT_FLOAT_EQ(gem->MoveTo(start, 4, 0.5f), 0.5f);  // already there: only the delay
    EXPECT_FLOAT_EQ(gem->MoveTo(start + Vector3{4, 0, 0}, 4, 0), 1.0f);
    rt.RunFor(0.5);
    const float left = Vector3::Distance(gem->gameObject()->position(), start + Vector3{4, 0, 0});
    // Half a second at speed 4 covers about 2 of the 4 units. The wide bounds leave room for the
    // frame in which the motion starts.
    EXPECT_GT(left, 1.0f);
    EXPECT_LT(left, 3.0f);
    // A new motion replaces the old one and goes on from the present position.
    const Vector3 target = start + Vector3{0, 2, 0};
    // The forecast must use the gem's present position, about halfway along the old way, and not
    // its start or the old target.
    const float expected = Vector3::Distance(gem->gameObject()->position(), target) / 2 + 0.25f;
    EXPECT_FLOAT_EQ(gem->MoveTo(target, 2, 0.25f), expected);
    const Vector3 held = gem->gameObject()->position();
    rt.RunFor(0.2);
    EXPECT_EQ(gem->gameObject()->position(), held);  // still within the delay
    // With the 0.2 s already run, this passes the forecast end by 0.2 s, enough for the frames
    // lost at the start and end of the motion.
    rt.RunFor(expected);
    EXPECT_EQ(gem->gameObject()->position(), target);
    EXPECT_FALSE(gem->moveTask.IsRunning());
}

TEST_F(GemBehaviour, TheMotionEndsOneFrameAfterTheStepThatPutsTheGemOnItsTarget) {
    SetBoard("A");
    Ref<BaseGem> gem = Gem(0, 0);
    // At speed 6 a frame moves the gem 0.1, and 1.05 is no multiple of that, so the last step has
    // to be cut short to land exactly on the target.
    const Vector3 target = gem->gameObject()->position() + Vector3{1.05f, 0, 0};
    gem->MoveTo(target, 6, 0);
    int frames = 0;
    // The limit of 100 frames ends the loop if the gem never reaches the target exactly; the count
    // below then fails.
    while (gem->gameObject()->position() != target && frames < 100) {
        EXPECT_TRUE(gem->moveTask.IsRunning()) << "frame " << frames;
        rt.Step();
        ++frames;
    }
    // Ten steps of 0.1 (the first in the first frame after the start), then the last 0.05.
    EXPECT_EQ(frames, 11);
    // The gem is on its target; the next step finds it there and ends the motion.
    EXPECT_TRUE(gem->moveTask.IsRunning());
    rt.Step();
    EXPECT_EQ(gem->gameObject()->position(), target);
    EXPECT_FALSE(gem->moveTask.IsRunning());
}

// The "creating" state is entered at once, but the animator is disabled until the delay is over.
// At 0.35 s of the 0.4 s it still stands at time 0; at 0.5 s it is running.
TEST_F(GemBehaviour, CreatingHoldsTheAnimationForTheDelayAndReturnsItsLengthPlusTheDelay) {
    SetBoard("A");
    Ref<BaseGem> gem = Gem(0, 0);
    rt.RunFor(1);
    EXPECT_FLOAT_EQ(gem->Creating(0.4f), 0.25f + 0.4f);
    EXPECT_EQ(gem->animator->currentStateName(), "creating");
    rt.RunFor(0.35);
    EXPECT_FALSE(gem->animator->enabled());
    EXPECT_FLOAT_EQ(gem->animator->stateTime(), 0);
    rt.RunFor(0.15);
    EXPECT_TRUE(gem->animator->enabled());
    EXPECT_GT(gem->animator->stateTime(), 0);
    // Without a delay the result is the length of the "matched" animation alone.
    EXPECT_FLOAT_EQ(gem->Matched(0), 0.3f);
}

TEST_F(GemBehaviour, AStateAskedOfAGemOnAnInactiveObjectHoldsNothing) {
    SetBoard("A");
    Ref<BaseGem> gem = Gem(0, 0);
    rt.RunFor(1);
    gem->gameObject()->SetActive(false);
    // No hold can start there: the animator stays on, and takes the state when it is back.
    EXPECT_FLOAT_EQ(gem->Creating(0.4f), 0.25f + 0.4f);
    // The returned time still includes the delay, although nothing is held.
    EXPECT_TRUE(gem->animator->enabled());
    EXPECT_FALSE(gem->animationTask.IsRunning());
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error).size(), 1u);
    gem->gameObject()->SetActive(true);
    // One frame is far less than the 0.4 s delay, so a state time above 0 shows that no hold was
    // left over.
    rt.Step();
    EXPECT_EQ(gem->animator->currentStateName(), "creating");
    EXPECT_GT(gem->animator->stateTime(), 0);
}

// The object lives as long as its "matched" animation of 0.3 s: it is still there at 0.25 s and
// gone at 0.35 s.
TEST_F(GemBehaviour, DestroyGemPlaysMatchedThenDestroysTheObjectAndLeavesTheBoard) {
    SetBoard("AB");
    Ref<BaseGem> gem = Gem(0, 0);
    gem->DestroyGem();
    EXPECT_EQ(gem->animator->currentStateName(), "matched");
    rt.RunFor(0.25);
    EXPECT_TRUE(gem);
    rt.RunFor(0.1);
    EXPECT_FALSE(gem);
    EXPECT_EQ(BoardController::gemBoard(0, 0).get(), gem.get());
}

// DestroyImmediate takes effect without a frame, so collider() has to give the right answer on the
// very next call, and an empty reference when no collider is left.
TEST_F(GemBehaviour, ItsColliderIsTheFirstLiveColliderOfItsObjectWhicheverWasBuilt) {
    SetBoard("AB");
    Ref<BaseGem> gem = Gem(0, 0);
    Ref<Engine::GameObject> object = gem->gameObject();
    const Ref<Engine::Collider2D> built = gem->collider();
    ASSERT_TRUE(built);
    EXPECT_EQ(built, object->GetComponent<Engine::Collider2D>());
    // A collider added later comes after the built one, and answers once that one is gone.
    const Ref<Engine::Collider2D> added = object->AddComponent<Engine::BoxCollider2D>();
    EXPECT_EQ(gem->collider(), built);
    Engine::DestroyImmediate(Ref<Engine::Object>(built));
    EXPECT_EQ(gem->collider(), added);
    Engine::DestroyImmediate(Ref<Engine::Object>(added));
    EXPECT_FALSE(gem->collider());
    // A gem of the other board cell still has its own.
    EXPECT_EQ(Gem(1, 0)->collider(), Gem(1, 0)->GetComponent<Engine::Collider2D>());
}

TEST_F(GemBehaviour, ItKnowsItsObjectsRendererAndAnimatorWhetherBuiltOrFoundOnAwake) {
    SetBoard("AB");
    const Ref<BaseGem> built = Gem(0, 0);
    // The same parts on an object put together by hand: the gem looks them up when it awakes.
    auto object = Engine::GameObject::Create("handmade");
    object->AddComponent<Engine::SpriteRenderer>();
    object->AddComponent<Engine::Animator>(built->animator->controller());
    const Ref<BaseGem> found = object->AddComponent<BaseGem>();
    for (const Ref<BaseGem>& gem : {built, found}) {
        const Ref<Engine::GameObject> owner = gem->gameObject();
        ASSERT_TRUE(gem->spriteRenderer);
        EXPECT_EQ(gem->spriteRenderer, owner->GetComponent<Engine::SpriteRenderer>());
        ASSERT_TRUE(gem->animator);
        EXPECT_EQ(gem->animator, owner->GetComponent<Engine::Animator>());
    }
}

// No frame runs here, so the test reads the animator's flag and not the state that follows from
// it.
TEST_F(GemBehaviour, HintOnlySetsTheHintingFlag) {
    SetBoard("A");
    Ref<BaseGem> gem = Gem(0, 0);
    gem->Hint();
    EXPECT_TRUE(gem->animator->GetBool("hinting"));
    gem->Hint(false);
    EXPECT_FALSE(gem->animator->GetBool("hinting"));
}

// validateGem() returns a predicate for the other gem, and it need not be symmetric: an ordinary
// gem refuses the special gem in column 2, while the special gem accepts the B in column 3.
TEST_F(GemBehaviour, GemsOfOneKindAcceptEachOtherAndNeverTheSpecialGem) {
    SetBoard("AA*B");
    EXPECT_TRUE(Gem(0, 0)->validateGem()(Gem(1, 0)));
    EXPECT_TRUE(Gem(1, 0)->validateGem()(Gem(0, 0)));
    EXPECT_FALSE(Gem(0, 0)->validateGem()(Gem(3, 0)));
    EXPECT_FALSE(Gem(0, 0)->validateGem()(Gem(2, 0)));
    EXPECT_EQ(Gem(2, 0)->type(), GemType::Special);
    EXPECT_EQ(Gem(2, 0)->minMatch(), 0);
    EXPECT_TRUE(Gem(2, 0)->validateGem()(Gem(3, 0)));
}

// The row is made by hand with a new sprite, so finding that same sprite on the renderer shows
// that it came from this row.
TEST_F(GemBehaviour, SetTypeTakesTheRowsKindSpriteAndMinimumMatch) {
    SetBoard("A");
    auto sprite = Ref<Engine::Sprite>(std::make_shared<Engine::Sprite>("s", "s.svg"));
    Gem(0, 0)->SetType(GemData{GemType::Flower, sprite, 4});
    EXPECT_EQ(Gem(0, 0)->type(), GemType::Flower);
    EXPECT_EQ(Gem(0, 0)->minMatch(), 4);
    EXPECT_EQ(Gem(0, 0)->spriteRenderer->sprite(), sprite);
}

}  // namespace
}  // namespace board_test
