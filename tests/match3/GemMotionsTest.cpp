// Motions driven by one task for many gems: each gem moves exactly as its own MoveTo would move
// it, and a gem that gets a new motion, arrives or is destroyed leaves the others moving.
#include <gtest/gtest.h>

#include "engine/core/Player.h"
#include "src/match3/GemMotions.h"
#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Engine::Ref;
using Engine::Vector3;

struct MotionCase {
    float rise;  // world units upwards
    float speed;
    float delay;
};

// Whole, fractional, zero and long ways, with and without a wait before the start.
const MotionCase kMotions[] = {
    {1, 8, 0}, {2.5f, 8, 0.125f}, {0, 8, 0}, {3, 5, 0.25f}, {0.3f, 3.3f, 0.4f}, {4, 8, 1.0f / 60},
};

class GemMotionsTest : public BoardFixture {
  protected:
    static float Y(const Ref<BaseGem>& gem) { return gem->gameObject()->position().y; }
};

TEST_F(GemMotionsTest, EachGemOfABatchIsWhereItsOwnMotionWouldPutItAtEveryFrame) {
    // Row r: the gem in column 0 moves in one batch with the others, the one in column 1 by
    // its own MoveTo; both travel the same way upwards, so their heights must agree exactly.
    const int rows = static_cast<int>(std::size(kMotions));
    std::string layout;
    for (int r = 0; r < rows; ++r)
        layout += r + 1 < rows ? "AB\n" : "AB";
    SetBoard(layout);
    GemMotions batch(*board);
    for (int r = 0; r < rows; ++r) {
        const MotionCase& c = kMotions[static_cast<std::size_t>(r)];
        Ref<BaseGem> batched = Gem(0, r);
        Ref<BaseGem> own = Gem(1, r);
        const Vector3 up{0, c.rise, 0};
        const float a =
            batch.MoveTo(*batched, batched->gameObject()->position() + up, c.speed, c.delay);
        const float b = own->MoveTo(own->gameObject()->position() + up, c.speed, c.delay);
        EXPECT_EQ(a, b) << "row " << r;
    }
    for (int frame = 0; frame < 120; ++frame) {
        rt.Step();
        for (int r = 0; r < rows; ++r)
            ASSERT_EQ(Y(Gem(0, r)), Y(Gem(1, r))) << "row " << r << ", frame " << frame;
    }
    for (int r = 0; r < rows; ++r)
        EXPECT_FALSE(Gem(0, r)->moveTask.IsRunning()) << "row " << r;
}

TEST_F(GemMotionsTest, ABatchLetsAGemGoInTheFrameItsOwnMotionWouldOnlyFindItArrived) {
    // Both gems rise 1.25 at 8 a second; the own motion ends one step after the batch's.
    SetBoard("AB");
    Ref<BaseGem> batched = Gem(0, 0);
    Ref<BaseGem> own = Gem(1, 0);
    const Vector3 up{0, 1.25f, 0};
    const Vector3 batchedTarget = batched->gameObject()->position() + up;
    const Vector3 ownTarget = own->gameObject()->position() + up;
    GemMotions batch(*board);
    batch.MoveTo(*batched, batchedTarget, 8);
    own->MoveTo(ownTarget, 8);
    int frames = 0;
    while (batched->gameObject()->position() != batchedTarget && frames < 60) {
        ASSERT_TRUE(batched->moveTask.IsRunning()) << "frame " << frames;
        rt.Step();
        ++frames;
    }
    ASSERT_EQ(own->gameObject()->position(), ownTarget);
    EXPECT_FALSE(batched->moveTask.IsRunning());
    EXPECT_TRUE(own->moveTask.IsRunning());
    rt.Step();
    EXPECT_FALSE(own->moveTask.IsRunning());
    EXPECT_EQ(batched->gameObject()->position(), batchedTarget);
    EXPECT_EQ(own->gameObject()->position(), ownTarget);
}

TEST_F(GemMotionsTest, AGemGivenANewMotionLeavesItsBatchAndTheOthersGoOn) {
    SetBoard("ABC");
    Ref<BaseGem> quick = Gem(0, 0);
    Ref<BaseGem> slow = Gem(1, 0);
    Ref<BaseGem> turned = Gem(2, 0);
    const Vector3 up{0, 3, 0};
    const Vector3 slowTarget = slow->gameObject()->position() + up;
    const Vector3 turnedStart = turned->gameObject()->position();
    {
        GemMotions batch(*board);
        batch.MoveTo(*quick, quick->gameObject()->position() + Vector3{0, 0.5f, 0}, 8);
        batch.MoveTo(*slow, slowTarget, 8);
        batch.MoveTo(*turned, turnedStart + up, 8);
    }
    rt.RunFor(0.2);
    // The quick gem has arrived; a new motion of its own must not stop the batch.
    const Vector3 back = quick->gameObject()->position() - Vector3{0, 0.5f, 0};
    quick->MoveTo(back, 8);
    // The turned gem leaves the batch halfway and goes back down.
    turned->MoveTo(turnedStart, 8);
    const float slowBefore = Y(slow);
    rt.RunFor(1);
    EXPECT_GT(Y(slow), slowBefore);
    EXPECT_EQ(slow->gameObject()->position(), slowTarget);
    EXPECT_EQ(quick->gameObject()->position(), back);
    EXPECT_EQ(turned->gameObject()->position(), turnedStart);
    EXPECT_FALSE(slow->moveTask.IsRunning());
}

TEST_F(GemMotionsTest, ADestroyedGemLeavesItsBatchAndTheOthersArrive) {
    SetBoard("AB");
    Ref<BaseGem> gone = Gem(0, 0);
    Ref<BaseGem> kept = Gem(1, 0);
    const Vector3 target = kept->gameObject()->position() + Vector3{0, 2, 0};
    {
        GemMotions batch(*board);
        batch.MoveTo(*gone, gone->gameObject()->position() + Vector3{0, 2, 0}, 8);
        batch.MoveTo(*kept, target, 8);
    }
    rt.Step(3);
    const float stopped = Y(gone);
    Engine::DestroyImmediate(Ref<Engine::Object>(gone->gameObject()));
    rt.RunFor(1);
    EXPECT_EQ(Y(gone), stopped);
    EXPECT_EQ(kept->gameObject()->position(), target);
}

TEST_F(GemMotionsTest, GemsLetGoOrArrivedLeaveTheBatchInOrderAndALaterMotionFindsItsOwn) {
    // Short ways arrive first, so the batch closes its list up while the long ways go on; one
    // gem is let go altogether mid-way, and the last one then takes a motion of its own.
    SetBoard("ABCDE");
    const Vector3 rises[] = {{0, 0.25f, 0}, {0, 0.5f, 0}, {0, 3, 0}, {0, 0.75f, 0}, {0, 3, 0}};
    Ref<BaseGem> gems[5];
    Vector3 starts[5];
    {
        GemMotions batch(*board);
        for (int x = 0; x < 5; ++x) {
            gems[x] = Gem(x, 0);
            starts[x] = gems[x]->gameObject()->position();
            batch.MoveTo(*gems[x], starts[x] + rises[x], 4);
        }
    }
    rt.Step(4);
    // The middle gem's object and behaviours go, and nothing keeps their memory.
    Engine::DestroyImmediate(Ref<Engine::Object>(gems[2]->gameObject()));
    BoardController::gemBoard(2, 0) = {};
    gems[2] = {};
    rt.RunFor(0.3);
    for (int x : {0, 1, 3})
        EXPECT_EQ(gems[x]->gameObject()->position(), starts[x] + rises[x]) << x;
    ASSERT_TRUE(gems[4]->moveTask.IsRunning());
    gems[4]->MoveTo(starts[4], 4);
    rt.RunFor(1);
    EXPECT_EQ(gems[4]->gameObject()->position(), starts[4]);
    EXPECT_FALSE(gems[4]->moveTask.IsRunning());
}

}  // namespace
}  // namespace board_test
