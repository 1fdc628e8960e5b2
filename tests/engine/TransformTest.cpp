// World positions set through parents: the local place is the world one less the parent's world
// position, divided by the parent's world scale (0 on an axis of scale 0), and the world place
// read back is the parent's position plus that local place times the scale, to the last bit.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"

using namespace Engine;

namespace {

std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// The place the rule above gives, by its own arithmetic.
struct Expected {
    Vector3 local;
    Vector3 world;
};

Expected Rule(Vector3 base, Vector3 scale, Vector3 target) {
    auto local = [](float w, float b, float s) { return s == 0.0f ? 0.0f : (w - b) / s; };
    Expected e;
    e.local = {local(target.x, base.x, scale.x), local(target.y, base.y, scale.y),
               local(target.z, base.z, scale.z)};
    e.world = {base.x + e.local.x * scale.x, base.y + e.local.y * scale.y,
               base.z + e.local.z * scale.z};
    return e;
}

void ExpectSameBits(Vector3 got, Vector3 want, const char* what) {
    EXPECT_EQ(Bits(got.x), Bits(want.x)) << what << ".x " << got.x << " vs " << want.x;
    EXPECT_EQ(Bits(got.y), Bits(want.y)) << what << ".y " << got.y << " vs " << want.y;
    EXPECT_EQ(Bits(got.z), Bits(want.z)) << what << ".z " << got.z << " vs " << want.z;
}

struct PlaceCase {
    const char* name;
    Vector3 parentPosition;
    Vector3 parentScale;
    Vector3 target;
};

class ChildPlacement : public ::testing::TestWithParam<PlaceCase> {
  protected:
    HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 1}};
};

constexpr float kNegZero = -0.0f;
constexpr float kTiny = std::numeric_limits<float>::denorm_min();

}  // namespace

TEST_P(ChildPlacement, KeepsTheRuleToTheLastBit) {
    const PlaceCase& c = GetParam();
    auto parent = GameObject::Create("parent");
    parent->SetPosition(c.parentPosition);
    parent->SetLocalScale(c.parentScale);
    // A leaf child and one with a child of its own take different ways to their world place.
    auto leaf = GameObject::Create("leaf", parent);
    auto branch = GameObject::Create("branch", parent);
    auto twig = GameObject::Create("twig", branch);
    const Expected e = Rule(c.parentPosition, c.parentScale, c.target);
    for (auto* o : {&leaf, &branch}) {
        (*o)->SetPosition(c.target);
        ExpectSameBits((*o)->localPosition(), e.local, "local");
        ExpectSameBits((*o)->position(), e.world, "world");
    }
    // The twig sits on the branch: its parent's scale is the parent's scale times 1.
    twig->SetPosition(c.target);
    const Expected t = Rule(e.world, c.parentScale, c.target);
    ExpectSameBits(twig->localPosition(), t.local, "twig local");
    ExpectSameBits(twig->position(), t.world, "twig world");
}

INSTANTIATE_TEST_SUITE_P(
    Parents, ChildPlacement,
    ::testing::Values(
        PlaceCase{"UnitScaleAtOrigin", {0, 0, 0}, {1, 1, 1}, {1.25f, -3.5f, 0}},
        PlaceCase{"UnitScaleNegativeZero", {0, 0, 0}, {1, 1, 1}, {kNegZero, kNegZero, 0}},
        PlaceCase{"UnitScaleMoved", {0.1f, -7.3f, 2}, {1, 1, 1}, {0.3f, 1e-7f, kNegZero}},
        PlaceCase{"UnitScaleTinyValues", {kTiny, 0, 0}, {1, 1, 1}, {kNegZero, kTiny, 0}},
        PlaceCase{"ScaledUp", {10, 20, 0}, {2, 2, 1}, {0.3f, -0.7f, 0}},
        PlaceCase{"ScaledOneAxis", {0.5f, 0.5f, 0}, {1, 0.3f, 1}, {0.1f, 0.2f, 0.3f}},
        PlaceCase{"ZeroScaleAxis", {1, 2, 3}, {0, 1, 1}, {4, 5, 6}},
        PlaceCase{"NegativeScale", {1, 1, 0}, {-1, 1, 1}, {0.25f, 0.75f, 0}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(ChildPlacementAfterRescale, FollowsTheParentsNewScale) {
    HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 1}};
    auto parent = GameObject::Create("parent");
    parent->SetPosition({1, 1, 0});
    auto child = GameObject::Create("child", parent);
    auto grandchild = GameObject::Create("grandchild", child);
    child->SetPosition({0.3f, 0.3f, 0});
    grandchild->SetPosition({0.7f, 0.7f, 0});
    // From a unit scale to another and back: each placement divides by the scale of its time.
    for (Vector3 scale : {Vector3{2, 4, 1}, Vector3{1, 1, 1}, Vector3{0.5f, 1, 1}}) {
        parent->SetLocalScale(scale);
        child->SetPosition({0.3f, 0.3f, 0});
        const Expected c = Rule({1, 1, 0}, scale, {0.3f, 0.3f, 0});
        ExpectSameBits(child->localPosition(), c.local, "child local");
        ExpectSameBits(child->position(), c.world, "child world");
        grandchild->SetPosition({0.7f, 0.7f, 0});
        const Expected g = Rule(c.world, scale, {0.7f, 0.7f, 0});
        ExpectSameBits(grandchild->localPosition(), g.local, "grandchild local");
        ExpectSameBits(grandchild->position(), g.world, "grandchild world");
        EXPECT_EQ(grandchild->lossyScale(), scale);
    }
    // A child's own scale counts for what sits under it, even when its parent's is 1.
    child->SetLocalScale({3, 3, 1});
    grandchild->SetPosition({0.7f, 0.7f, 0});
    const Expected g = Rule(child->position(), {1.5f, 3, 1}, {0.7f, 0.7f, 0});
    ExpectSameBits(grandchild->localPosition(), g.local, "grandchild local, scaled child");
    child->SetLocalScale({1, 1, 1});
    grandchild->SetPosition({0.7f, 0.7f, 0});
    const Expected h = Rule(child->position(), {0.5f, 1, 1}, {0.7f, 0.7f, 0});
    ExpectSameBits(grandchild->localPosition(), h.local, "grandchild local, unit child");
}

TEST(PlacerPlacement, GivesSetPositionsPlacesInAMixedRun) {
    HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 1}};
    // Two like scenes: objects in one are placed by SetPosition, their twins through one placer,
    // in the same order. The run goes from parent to parent and from leaf to branch and back.
    struct Twins {
        std::vector<Ref<GameObject>> placed;
    };
    auto build = [] {
        Twins s;
        auto unit = GameObject::Create("unit");
        unit->SetPosition({0.1f, -7.3f, 2});
        auto scaled = GameObject::Create("scaled");
        scaled->SetPosition({10, 20, 0});
        scaled->SetLocalScale({2, 0.3f, 1});
        auto other = GameObject::Create("other");
        other->SetPosition({kTiny, 3, 0});
        auto branch = GameObject::Create("branch", unit);
        GameObject::Create("twig", branch);
        s.placed = {GameObject::Create("a", unit),
                    GameObject::Create("b", unit),
                    branch,
                    GameObject::Create("c", unit),
                    GameObject::Create("d", scaled),
                    GameObject::Create("e", other),
                    GameObject::Create("root"),
                    GameObject::Create("f", other)};
        return s;
    };
    Twins plain = build();
    Twins placed = build();
    const Vector3 targets[] = {{1.25f, -3.5f, 0}, {kNegZero, 1e-7f, 0}, {0.3f, 0.7f, kNegZero},
                               {4, 5, 6},         {0.1f, 0.2f, 0.3f},   {-2, kTiny, 0},
                               {7, 7, 7},         {0.25f, 0.75f, 0}};
    // Twice over: the second round places objects whose world transforms are already known.
    for (int round = 0; round < 2; ++round) {
        GameObject::Placer placer;
        for (std::size_t i = 0; i < plain.placed.size(); ++i) {
            const Vector3 target = targets[i] + Vector3{0, 0.5f * static_cast<float>(round), 0};
            ExpectSameBits(placer.Position(*placed.placed[i]), plain.placed[i]->position(), "read");
            plain.placed[i]->SetPosition(target);
            placer.Place(*placed.placed[i], target);
        }
        for (std::size_t i = 0; i < plain.placed.size(); ++i) {
            SCOPED_TRACE(plain.placed[i]->name());
            ExpectSameBits(placed.placed[i]->localPosition(), plain.placed[i]->localPosition(),
                           "local");
            ExpectSameBits(placed.placed[i]->position(), plain.placed[i]->position(), "world");
            EXPECT_EQ(placed.placed[i]->lossyScale(), plain.placed[i]->lossyScale());
        }
    }
}
