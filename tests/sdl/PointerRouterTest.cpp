/*
 * Sends presses, moves, releases and typing through a pointer router and checks who receives them:
 * a button, an input field or the world's touch input. The place of the press decides the owner,
 * and the finger stays with that owner until it is lifted or cancelled. Controls are found through
 * a layout, which the tests rebuild after changing what can be pressed. Button and field callbacks
 * act at once, while world touches are read after a frame has stepped.
 */
#include "engine/sdl/PointerRouter.h"

#include <gtest/gtest.h>

#include "engine/headless/HeadlessRuntime.h"
#include "engine/input/Input.h"
#include "engine/sdl/UiLayout.h"

namespace Engine {
namespace {

// A canvas (1080 x 1920 in a 540 x 960 view) with a button in the middle of the upper half and
// an input field in the middle of the lower half.
class PointerRouterTest : public testing::Test {
  protected:
    void SetUp() override {
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        buttonObj = GameObject::Create("button", canvas);
        buttonObj->AddComponent<RectTransform>()->SetCentered({0.5f, 0.75f}, {0, 0}, {400, 200});
        buttonObj->AddComponent<Image>();
        button = buttonObj->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        button->onPointerDown.AddListener([this] { ++downs; });
        auto fieldObj = GameObject::Create("field", canvas);
        fieldObj->AddComponent<RectTransform>()->SetCentered({0.5f, 0.25f}, {0, 0}, {600, 120});
        field = fieldObj->AddComponent<InputField>();
        field->onEndEdit.AddListener([this](const std::string& t) { ended.push_back(t); });
        Relayout();
    }
    // Rebuilds what the router searches for controls. The tests call it after a change to alpha or
    // blocking and before the next press.
    void Relayout() { layout.Build(rt.player(), 540, 960); }
    void Frame() { rt.Step(); }

    // The view is half the canvas size and y counts upwards: the button is centred at 0.75 * 960 =
    // 720 and spans 200 by 100, so y 670 to 770. That puts 860 outside it. The field is centred at
    // 240 and spans 300 by 60.
    const Vector2 onButton{270, 720};
    const Vector2 offButton{270, 860};
    const Vector2 onField{270, 240};
    const Vector2 onNothing{50, 480};

    HeadlessRuntime rt{HeadlessOptions{.seed = 1}};
    Ref<GameObject> canvas;
    Ref<GameObject> buttonObj;
    Ref<Button> button;
    Ref<InputField> field;
    UiLayout layout;
    PointerRouter router;
    int clicks = 0;
    int downs = 0;
    std::vector<std::string> ended;
};

TEST_F(PointerRouterTest, APressAndReleaseOnAButtonClicksItAndNeverTouchesTheWorld) {
    router.Down(0, onButton, layout);
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(downs, 1);
    // Sliding off in between does not lose the press; where the finger is released decides the
    // click.
    router.Move(0, onNothing);
    router.Up(0, onButton, layout);
    // Steps a frame first, so that a touch wrongly passed to the world would have arrived by the
    // time it is counted.
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(PointerRouterTest, AScreenFadedOutCompletelyTakesNoPress) {
    auto group = canvas->AddComponent<CanvasGroup>();
    group->SetAlpha(0);
    Relayout();
    router.Down(0, onButton, layout);
    router.Up(0, onButton, layout);
    Frame();
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(clicks, 0);
    // Barely visible is enough: at 0.05 the same press works again, so the limit is complete
    // transparency and not low alpha.
    group->SetAlpha(0.05f);
    Relayout();
    router.Down(1, onButton, layout);
    router.Up(1, onButton, layout);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRouterTest, ReleasingAwayFromTheButtonReleasesItWithoutAClick) {
    router.Down(0, onButton, layout);
    router.Up(0, offButton, layout);
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerRouterTest, APressOnNothingIsAWorldTouchWithItsFingerIdAndPosition) {
    router.Down(3, onNothing, layout);
    // One frame for each event, so that Began, Moved and Ended can be seen one at a time.
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // The index counts the current touches and is not the finger's number: finger 3 is found at
    // index 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, onNothing.x);
    router.Move(3, {onNothing.x + 30, onNothing.y});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    router.Up(3, onButton, layout);  // lifted over the button: still the world's finger
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerRouterTest, ControlsThatDoNotReactSwallowThePointer) {
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"button not interactable", [this] { button->interactable = false; }},
        {"group not interactable",
         [this] { buttonObj->AddComponent<CanvasGroup>()->interactable = false; }},
    };
    for (const auto& c : cases) {
        canvas->SetActive(false);  // out of this case's way
        // Builds a fresh canvas, button and field for this case, leaving the old ones inactive.
        // The click counter is carried over, so it has to stay 0 through all cases.
        SetUp();
        c.make();
        Relayout();
        router.Down(0, onButton, layout);
        router.Up(0, onButton, layout);
        Frame();
        EXPECT_EQ(clicks, 0) << c.what;
        EXPECT_EQ(Input::touchCount(), 0) << c.what;
    }
}

TEST_F(PointerRouterTest, AGroupThatDoesNotBlockLetsThePressReachTheWorld) {
    buttonObj->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Relayout();
    router.Down(0, onButton, layout);
    Frame();
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(PointerRouterTest, CancellingReleasesButtonsWithoutAClickAndCancelsWorldFingers) {
    router.Down(0, onButton, layout);
    router.Down(1, onNothing, layout);
    Frame();
    router.CancelAll();
    Frame();
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(clicks, 0);
    // Finger 1 is the one counted. Finger 0 belonged to the button and never became a touch.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    router.Up(0, onButton, layout);
    EXPECT_EQ(clicks, 0) << "a release after the cancel is nobody's";
}

TEST_F(PointerRouterTest, AFieldTakesTheFocusTypingAndEndsOnSubmitOrAPressElsewhere) {
    router.Down(0, onField, layout);
    router.Up(0, onField, layout);
    EXPECT_TRUE(field->isFocused());
    // Answers the field that has the focus, or null when there is none.
    EXPECT_EQ(router.SyncFocus(layout), field);
    router.Type("渠道");
    router.Type("7");
    // Takes off the 7 again, so the submitted text is the two Chinese characters.
    router.Backspace();
    router.Submit();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"渠道"});

    router.Down(0, onField, layout);
    router.Up(0, onField, layout);
    // The press alone ends the editing, without a release. It reports a second end even though
    // nothing was typed this time.
    router.Down(0, onNothing, layout);
    EXPECT_FALSE(field->isFocused()) << "a press outside ends the editing";
    EXPECT_EQ(ended.size(), 2u);
    router.Type("x");
    EXPECT_EQ(field->text(), "渠道") << "typing without a focused field goes nowhere";
}

TEST_F(PointerRouterTest, AFieldFocusedOrEndedByCodeIsPickedUp) {
    field->Focus();
    EXPECT_EQ(router.SyncFocus(layout), field);
    field->EndEdit();
    EXPECT_FALSE(router.SyncFocus(layout));
}

}  // namespace
}  // namespace Engine
