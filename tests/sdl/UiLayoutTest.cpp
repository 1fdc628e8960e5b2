/*
 * Checks how a tree of canvases and images becomes a flat, ordered list of items in view pixels,
 * and how a pointer position is matched against that list. Each test creates objects, calls Build
 * to lay them out, then looks items up by name or by position. Rectangles, alpha and animated
 * scale are inherited down the tree, so several tests nest one image in another. Changes made to
 * the tree after a Build are followed by another Build before the results are read.
 */
#include "engine/sdl/UiLayout.h"

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/headless/HeadlessRuntime.h"

namespace Engine {
namespace {

// A 1080 x 1920 canvas shown in a 540 x 960 view: one canvas unit is half a pixel.
class UiLayoutTest : public testing::Test {
  protected:
    Ref<GameObject> MakeCanvas(int order = 0) {
        auto obj = GameObject::Create("Canvas");
        obj->AddComponent<Canvas>()->sortingOrder = order;
        return obj;
    }
    // The centre is in canvas units from the parent's lower-left corner, because the anchor passed
    // is {0, 0}; a child at {0, 0} is therefore centred on that corner.
    Ref<GameObject> MakeImage(Ref<GameObject> parent, Vector2 centre, Vector2 size,
                              const std::string& name = "image") {
        auto obj = GameObject::Create(name, parent);
        obj->AddComponent<RectTransform>()->SetCentered({0, 0}, centre, size);
        obj->AddComponent<Image>();
        return obj;
    }
    // The result points into the layout's own list, so look the item up again after another Build.
    // Null means that no image of that name was laid out.
    const UiItem* Find(const std::string& name) {
        for (const auto& item : layout.items())
            if (item.image && item.image->gameObject()->name() == name) return &item;
        return nullptr;
    }
    void Build() { layout.Build(rt.player(), 540, 960); }

    HeadlessRuntime rt{HeadlessOptions{.seed = 1}};
    UiLayout layout;
};

TEST_F(UiLayoutTest, CanvasUnitsScaleToTheViewWidth) {
    auto canvas = MakeCanvas();
    MakeImage(canvas, {540, 960}, {200, 100});
    Build();
    const UiItem* item = Find("image");
    ASSERT_NE(item, nullptr);
    // The centre (540, 960) becomes (270, 480) and the size 100x50, so the lower-left corner is
    // 270 - 50 = 220 and 480 - 25 = 455.
    EXPECT_FLOAT_EQ(item->rect.x, 220);
    EXPECT_FLOAT_EQ(item->rect.y, 455);
    EXPECT_FLOAT_EQ(item->rect.width, 100);
    EXPECT_FLOAT_EQ(item->rect.height, 50);
    EXPECT_FLOAT_EQ(item->unitScale, 0.5f);
}

TEST_F(UiLayoutTest, StretchedChildrenFollowTheirParentsRectangle) {
    auto canvas = MakeCanvas();
    auto panel = MakeImage(canvas, {540, 960}, {400, 400}, "panel");
    auto inner = GameObject::Create("inner", panel);
    inner->AddComponent<RectTransform>()->SetStretch(50);
    inner->AddComponent<Image>();
    Build();
    const UiItem* item = Find("inner");
    ASSERT_NE(item, nullptr);
    // The panel's left edge is 540 - 200 = 340 units, and the inset of 50 on both sides leaves 400
    // - 100 = 300 units of width.
    EXPECT_FLOAT_EQ(item->rect.x, (340 + 50) * 0.5f);
    EXPECT_FLOAT_EQ(item->rect.width, 300 * 0.5f);
}

// The canvas with order 10 is created first and still comes last. The two with order 0 keep their
// creation order, and a child stays with its parent ahead of the next canvas.
TEST_F(UiLayoutTest, CanvasesDrawBySortingOrderThenCreationAndChildrenAfterParents) {
    auto top = MakeCanvas(10);
    auto low = MakeCanvas(0);
    auto later = MakeCanvas(0);
    MakeImage(top, {100, 100}, {10, 10}, "top");
    auto parent = MakeImage(low, {100, 100}, {10, 10}, "low");
    MakeImage(parent, {0, 0}, {10, 10}, "low-child");
    MakeImage(later, {100, 100}, {10, 10}, "later");
    Build();
    std::vector<std::string> order;
    for (const auto& item : layout.items())
        order.push_back(item.image->gameObject()->name());
    EXPECT_EQ(order, (std::vector<std::string>{"low", "low-child", "later", "top"}));
}

// Covers three separate switches: the object, the image component and the whole canvas, whose own
// image is left enabled.
TEST_F(UiLayoutTest, InactiveObjectsDisabledElementsAndDisabledCanvasesAreLeftOut) {
    auto canvas = MakeCanvas();
    MakeImage(canvas, {100, 100}, {10, 10}, "hidden")->SetActive(false);
    auto disabled = MakeImage(canvas, {100, 100}, {10, 10}, "disabled");
    disabled->GetComponent<Image>()->SetEnabled(false);
    auto off = MakeCanvas();
    off->GetComponent<Canvas>()->SetEnabled(false);
    MakeImage(off, {100, 100}, {10, 10}, "in-disabled-canvas");
    Build();
    EXPECT_TRUE(layout.items().empty());
}

TEST_F(UiLayoutTest, GroupAlphasMultiplyDownTheTree) {
    auto canvas = MakeCanvas();
    auto outer = MakeImage(canvas, {540, 960}, {500, 500}, "outer");
    outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    auto inner = MakeImage(outer, {0, 0}, {10, 10}, "inner");
    inner->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Build();
    EXPECT_FLOAT_EQ(Find("outer")->alpha, 0.5f);
    // The child's own 0.5 times the parent's 0.5.
    EXPECT_FLOAT_EQ(Find("inner")->alpha, 0.25f);
}

TEST_F(UiLayoutTest, AnAnimatorLookScalesTheSubtreeAboutTheObjectsCentre) {
    auto canvas = MakeCanvas();
    auto label = MakeImage(canvas, {540, 960}, {200, 100}, "label");
    auto child = MakeImage(label, {0, 0}, {20, 20}, "child");  // at the label's lower-left
    // Both pairs hold one number twice, so the expected scale and alpha are plainly 2 and 0.5, and
    // the test needs no stepping.
    auto c = AnimatorController::FromJson(
        "pulse", R"({"states": [{"name": "a", "clip": {"length": 1}, "look": {"scale": [2, 2],
                     "alpha": [0.5, 0.5]}}]})");
    label->AddComponent<Animator>(c);
    Build();
    const UiItem* l = Find("label");
    EXPECT_FLOAT_EQ(l->rect.width, 200);  // 100 px doubled
    EXPECT_FLOAT_EQ(l->rect.x, 270 - 100) << "still centred on the same point";
    EXPECT_FLOAT_EQ(l->lookScale, 2);
    EXPECT_FLOAT_EQ(l->alpha, 0.5f);
    const UiItem* ch = Find("child");
    // Unscaled, the child's centre lies 50 px left of the label's. Doubled, that is 100, and half
    // the child's doubled width takes off another 10, giving 160.
    EXPECT_FLOAT_EQ(ch->rect.x, 270 - 100 - 10) << "the child's offset from the centre doubles";
    EXPECT_FLOAT_EQ(ch->rect.width, 20);
    EXPECT_FLOAT_EQ(ch->alpha, 0.5f);
}

TEST_F(UiLayoutTest, HitTestFindsTheTopmostItemAndSkipsGroupsThatLetThePointerThrough) {
    auto canvas = MakeCanvas();
    auto under = MakeImage(canvas, {540, 960}, {400, 400}, "under");
    under->AddComponent<Button>();
    auto over = MakeImage(canvas, {540, 960}, {200, 200}, "over");
    Build();
    const UiItem* hit = layout.HitTest({270, 480});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->image->gameObject()->name(), "over");
    EXPECT_FALSE(hit->button) << "a plain image over a button hides it from the pointer";
    // The upper image spans x from 220 to 320 and the lower one from 170 to 370, so 190 lies on
    // the lower one alone.
    hit = layout.HitTest({270 - 80, 480});
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->button) << "beside the plain image the button is reached";

    over->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    // The group is part of what a layout takes in, so the tree is laid out again and hit is
    // fetched anew.
    Build();
    hit = layout.HitTest({270, 480});
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->button);
    EXPECT_EQ(layout.HitTest({10, 10}), nullptr);
}

}  // namespace
}  // namespace Engine
