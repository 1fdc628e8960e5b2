// The point ray cast among colliders that come and go: destroyed ones are never found, the first
// live one in wake order is, and the list of colliders keeps working through long runs of
// creations and destructions, with casts or without.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/input/Physics2D.h"

using namespace Engine;

namespace {

// A box collider kind of its own that takes no touch at all.
class DeafBox final : public BoxCollider2D {
  public:
    [[nodiscard]] bool OverlapPoint(Vector2 /*point*/) const override { return false; }
};

struct RaycastFixture : ::testing::Test {
    HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 5}};

    // A unit box collider centred on (x, 0).
    static Ref<BoxCollider2D> Box(float x) {
        auto obj = GameObject::Create("box");
        obj->SetPosition({x, 0, 0});
        return obj->AddComponent<BoxCollider2D>();
    }
};

TEST_F(RaycastFixture, DestroyedCollidersAreSkippedAndTheFirstLiveOneIsFound) {
    std::vector<Ref<BoxCollider2D>> boxes;
    for (int i = 0; i < 30; ++i)
        boxes.push_back(Box(0));
    // Destroyed ones in front, between and behind the live ones, some at once, some at the
    // frame's end.
    for (int i = 0; i < 30; ++i) {
        if (i == 20 || i == 24) continue;
        if (i % 2)
            DestroyImmediate(boxes[static_cast<std::size_t>(i)]->gameObject());
        else
            Destroy(boxes[static_cast<std::size_t>(i)]->gameObject());
    }
    rt.Step();
    EXPECT_EQ(Physics2D::Raycast({0, 0}).collider, boxes[20]);
    EXPECT_EQ(Physics2D::Raycast({0.2f, 0.3f}).collider, boxes[20]);
    DestroyImmediate(boxes[20]->gameObject());
    EXPECT_EQ(Physics2D::Raycast({0, 0}).collider, boxes[24]);
    // A disabled collider is passed over, not dropped.
    boxes[24]->SetEnabled(false);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}));
    boxes[24]->SetEnabled(true);
    EXPECT_EQ(Physics2D::Raycast({0, 0}).collider, boxes[24]);
}

TEST_F(RaycastFixture, ManyCollidersMadeAndDestroyedWithoutACastLeaveTheCastRight) {
    Ref<BoxCollider2D> oldest = Box(5);
    for (int round = 0; round < 50; ++round) {
        std::vector<Ref<BoxCollider2D>> batch;
        for (int i = 0; i < 20; ++i)
            batch.push_back(Box(static_cast<float>(i)));
        for (const auto& box : batch)
            DestroyImmediate(box->gameObject());
    }
    Ref<BoxCollider2D> newest = Box(5);
    EXPECT_EQ(Physics2D::Raycast({5, 0}).collider, oldest);
    DestroyImmediate(oldest->gameObject());
    EXPECT_EQ(Physics2D::Raycast({5, 0}).collider, newest);
    EXPECT_FALSE(Physics2D::Raycast({3, 0}));
}

TEST_F(RaycastFixture, CastsBetweenCreationsFollowWakeOrderThroughout) {
    // Each round replaces the front half of the row with new colliders at the same places; a
    // cast must find the oldest live collider at each place.
    std::vector<Ref<BoxCollider2D>> row;
    for (int i = 0; i < 12; ++i)
        row.push_back(Box(static_cast<float>(i)));
    for (int round = 0; round < 30; ++round) {
        for (std::size_t i = 0; i < 6; ++i) {
            DestroyImmediate(row[i]->gameObject());
            row[i] = Box(static_cast<float>(i));
        }
        for (std::size_t i = 0; i < row.size(); ++i)
            ASSERT_EQ(Physics2D::Raycast({static_cast<float>(i), 0.1f}).collider, row[i])
                << "round " << round << ", place " << i;
    }
}

TEST_F(RaycastFixture, EveryKindOfColliderIsTestedByItsOwnRule) {
    // In wake order: a box kind that answers no, a circle, a scaled box offset from its object,
    // and a plain unit box behind them all.
    auto deafObj = GameObject::Create("deaf");
    Ref<DeafBox> deaf = deafObj->AddComponent<DeafBox>();
    auto circleObj = GameObject::Create("circle");
    circleObj->SetPosition({10, 0, 0});
    Ref<CircleCollider2D> circle = circleObj->AddComponent<CircleCollider2D>();
    auto scaledObj = GameObject::Create("scaled");
    scaledObj->SetPosition({20, 0, 0});
    scaledObj->SetLocalScale({2, -3, 1});
    Ref<BoxCollider2D> scaled = scaledObj->AddComponent<BoxCollider2D>();
    scaled->offset = {0.5f, 0.5f};
    Ref<BoxCollider2D> behind = Box(0);
    struct Case {
        Vector2 point;
        Collider2D* hit;
    };
    const Case cases[] = {
        {{0, 0}, behind.get()},          // inside the deaf box too, which takes nothing
        {{10.4f, 0.35f}, nullptr},       // outside the circle's radius, inside its square
        {{10.3f, 0.3f}, circle.get()},   // inside the circle
        {{21.9f, -0.4f}, scaled.get()},  // the box of 2 x 3 centred on (21, -1.5)
        {{21.9f, 0.1f}, nullptr},        // just above it
        {{19.9f, -1.5f}, nullptr},       // just left of it
    };
    for (const Case& c : cases) {
        const RaycastHit2D hit = Physics2D::Raycast(c.point);
        EXPECT_EQ(hit.collider.get(), c.hit) << "at " << c.point.x << ", " << c.point.y;
        EXPECT_EQ(deaf->OverlapPoint(c.point), false);
        EXPECT_EQ(scaled->OverlapPoint(c.point), c.hit == scaled.get());
    }
}

TEST(Raycast, CollidersOfAnEndedRuntimeAreNeverFound) {
    // The first runtime's colliders are freed with it, held by nothing; the second one's are
    // found at the same points, and a point only the first one covered finds nothing.
    {
        HeadlessRuntime first{HeadlessOptions{.step = 0.1, .seed = 1}};
        for (int i = 0; i < 40; ++i)
            GameObject::Create("old")->AddComponent<BoxCollider2D>();
        auto far = GameObject::Create("far");
        far->SetPosition({50, 0, 0});
        far->AddComponent<BoxCollider2D>();
        first.Step();
        ASSERT_TRUE(Physics2D::Raycast({50, 0}));
    }
    HeadlessRuntime second{HeadlessOptions{.step = 0.1, .seed = 2}};
    auto obj = GameObject::Create("new");
    Ref<BoxCollider2D> box = obj->AddComponent<BoxCollider2D>();
    second.Step();
    EXPECT_EQ(Physics2D::Raycast({0, 0}).collider, box);
    EXPECT_FALSE(Physics2D::Raycast({50, 0}));
    EXPECT_EQ(Physics2D::Raycast({0.4f, -0.4f}).collider, box);
}

}  // namespace
