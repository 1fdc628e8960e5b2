// The touch input: one finger, one object, the phases of a touch, switching input off; and the
// drag threshold of the real gems.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/Physics2D.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "src/match3/BoardController.h"
#include "src/match3/TouchController.h"
#include "tests/match3/GameSceneFixture.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;

// A touchable that writes what it hears into a journal.
class Spy : public Engine::Behaviour, public ITouchable {
  public:
    // The journal is held by reference, so one list can serve several spies and show the order of
    // calls across objects. It must outlive each spy that writes to it.
    Spy(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(journal) {}
    void TouchDown() override { journal_.push_back(name_ + ".down"); }
    void TouchDrag() override {
        journal_.push_back(name_ + ".drag");
        // Runs inside the controller's own call to TouchDrag, so the touched object disappears
        // from the controller while it is still handling that touch.
        if (clearOnDrag) TouchController::ClearElementClicked(this);
    }
    void TouchUp() override {
        journal_.push_back(name_ + ".up");
        TouchController::ClearElementClicked(this);
    }
    // Like a gem that has asked for a swap: drops the touch on its first drag.
    bool clearOnDrag = false;

  private:
    std::string name_;
    std::vector<std::string>& journal_;
};

// A touchable whose touchable base comes before its behaviour base, with data of its own in
// between: the touchable base lies below the behaviour base in every one of its objects.
class Tag {
  public:
    virtual ~Tag() = default;
    double weight = 1;
};
class TouchableFirst : public ITouchable, public Tag, public Engine::Behaviour {
  public:
    TouchableFirst(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(journal) {}
    void TouchDown() override { journal_.push_back(name_ + ".down"); }
    void TouchDrag() override { journal_.push_back(name_ + ".drag"); }
    void TouchUp() override {
        journal_.push_back(name_ + ".up");
        TouchController::ClearElementClicked(this);
    }

  private:
    std::string name_;
    std::vector<std::string>& journal_;
};

// Two spies, "a" on the left and "b" on the right, share one journal in front of a tagged camera.
// Tests give positions in world units; the helpers turn them into screen points, feed one input
// event and run one frame, so the journal grows in step with the frames.
class Touch : public ::testing::Test {
  protected:
    void SetUp() override {
        // These fields are static and survive from one test to the next, so each test starts by
        // resetting them.
        TouchController::cancel = false;
        TouchController::touchPosition = {};
        auto cam = Engine::GameObject::Create("Main Camera");
        // The tag is what makes this camera the main one. Without it a touch ends in a null
        // reference, as the last Touch test shows.
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<Engine::Camera>();
        touch = Engine::GameObject::Create("Touch")->AddComponent<TouchController>();
        a = MakeSpy("a", {-1, 0, 0});
        b = MakeSpy("b", {1, 0, 0});
        rt.Step(1);
    }
    void TearDown() override {
        // The player stops while the journal still exists, since the spies hold a reference to it.
        rt.player().Shutdown();
        TouchController::cancel = false;
    }

    Engine::Ref<Spy> MakeSpy(const char* name, Vector3 at) {
        auto obj = Engine::GameObject::Create(name);
        obj->SetPosition(at);
        obj->AddComponent<Engine::BoxCollider2D>();
        return obj->AddComponent<Spy>(name, journal);
    }
    // Drops the depth, because finger events carry only a screen x and y.
    [[nodiscard]] Vector2 Screen(Vector3 world) const {
        Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // One input event, then one frame.
    void Down(int finger, Vector3 at) {
        Engine::Input::FingerDown(finger, Screen(at));
        rt.Step(1);
    }
    void Move(int finger, Vector3 to) {
        Engine::Input::FingerMove(finger, Screen(to));
        rt.Step(1);
    }
    void Up(int finger, Vector3 at) {
        Engine::Input::FingerUp(finger, Screen(at));
        rt.Step(1);
    }

    // Declared before the references to engine objects, so it is built before them and destroyed
    // after them.
    Engine::HeadlessRuntime rt{Engine::HeadlessOptions{.seed = 1}};
    std::vector<std::string> journal;
    Engine::Ref<Engine::Camera> camera;
    Engine::Ref<TouchController> touch;
    Engine::Ref<Spy> a;
    Engine::Ref<Spy> b;
};

using Journal = std::vector<std::string>;

TEST_F(Touch, OneTouchTalksToTheObjectItBeganOnUntilTheFingerIsLifted) {
    Down(0, {-1, 0, 0});
    Move(0, {-0.8f, 0.1f, 0});
    Move(0, {1, 0, 0});  // over the other object: still the first one's drag
    Up(0, {1, 0, 0});
    EXPECT_EQ(journal, (Journal{"a.down", "a.drag", "a.drag", "a.up"}));
    EXPECT_EQ(touch->elementClicked(), nullptr);
}

TEST_F(Touch, TheTouchPositionIsTheFingerInWorldCoordinatesAtDepthZero) {
    // Moves the camera off depth 0, so that the exact zero expected for z cannot simply be the
    // camera's own depth.
    camera->gameObject()->SetPosition({0, 0, -10});
    Down(0, {1.25f, -2.5f, 0});
    // The point goes from world to screen and back in floats, hence a tolerance for x and y.
    EXPECT_NEAR(TouchController::touchPosition.x, 1.25f, 1e-4f);
    EXPECT_NEAR(TouchController::touchPosition.y, -2.5f, 1e-4f);
    EXPECT_EQ(TouchController::touchPosition.z, 0.0f);
}

TEST_F(Touch, ARestingFingerCausesNoDrag) {
    Down(0, {-1, 0, 0});
    // The finger stays down for five more frames without a move event; a drag sent for each held
    // frame would add five entries.
    rt.Step(5);
    EXPECT_EQ(journal, (Journal{"a.down"}));
}

TEST_F(Touch, ASecondFingerDropsTheObjectWithoutTouchUpAndLiftingItDoesNotGiveItBack) {
    Down(0, {-1, 0, 0});
    Down(1, {1, 0, 0});
    EXPECT_EQ(touch->elementClicked(), nullptr);
    Up(1, {1, 0, 0});
    // Finger 0 is alone again and moves, but it began its touch before the second finger came. An
    // object is picked only when a touch begins, so neither drag nor up follows.
    Move(0, {-0.5f, 0, 0});
    Up(0, {-0.5f, 0, 0});
    EXPECT_EQ(journal, (Journal{"a.down"}));
}

TEST_F(Touch, ATouchCancelledByTheSystemCallsNothingAndIsDroppedOnTheNextFrameWithoutFingers) {
    Down(0, {-1, 0, 0});
    // The cancelled phase is seen in the next frame and leaves the object in place. Only the frame
    // after that, with no finger left, drops it.
    Engine::Input::FingerCancel(0);
    rt.Step(1);
    EXPECT_EQ(touch->elementClicked(), a.get());  // the cancelled phase is ignored
    rt.Step(1);
    EXPECT_EQ(touch->elementClicked(), nullptr);
    EXPECT_EQ(journal, (Journal{"a.down"}));
}

TEST_F(Touch, ATouchBegunOnTheBackgroundStaysWithoutAnObjectWhenItSlidesOntoOne) {
    // The point (0, 3) lies away from both spies, so the touch begins with no object. The later
    // moves pass over "a" but do not pick it.
    Down(0, {0, 3, 0});
    Move(0, {-1, 0, 0});
    Move(0, {-1.1f, 0, 0});
    Up(0, {-1.1f, 0, 0});
    EXPECT_TRUE(journal.empty());
}

TEST_F(Touch, ClearingWithAnotherObjectLeavesTheCurrentOne) {
    Down(0, {-1, 0, 0});
    // The argument is compared with the object now held, so an object can give up only its own
    // touch and not one that belongs to another.
    TouchController::ClearElementClicked(b.get());
    EXPECT_EQ(touch->elementClicked(), a.get());
    TouchController::ClearElementClicked(a.get());
    EXPECT_EQ(touch->elementClicked(), nullptr);
}

TEST_F(Touch, WhileInputIsOffNothingChanges) {
    Down(0, {-1, 0, 0});
    // The position is kept to show that switching input off freezes it too, not just the calls to
    // the object.
    const Vector3 where = TouchController::touchPosition;
    TouchController::cancel = true;
    Move(0, {1, 1, 0});
    // The finger is lifted while input is off. The controller does not see it, so "a" is still
    // held afterwards.
    Up(0, {1, 1, 0});
    EXPECT_EQ(touch->elementClicked(), a.get());
    EXPECT_EQ(TouchController::touchPosition, where);
    EXPECT_EQ(journal, (Journal{"a.down"}));
}

TEST_F(Touch, AfterInputComesBackTheStillDownFingerCallsNothingUntilANewTouchBegins) {
    a->clearOnDrag = true;
    Down(0, {-1, 0, 0});
    Move(0, {-0.2f, 0, 0});  // the drag that asks for a swap drops the touch
    TouchController::cancel = true;
    Move(0, {-0.1f, 0, 0});
    TouchController::cancel = false;
    // The finger is back over "a" with input on, but this is a move and not a new touch, so the
    // object dropped earlier is not picked again.
    Move(0, {-1, 0, 0});
    Up(0, {-1, 0, 0});
    EXPECT_EQ(journal, (Journal{"a.down", "a.drag"}));
    Down(0, {-1, 0, 0});
    // The last entry before this touch was "a.drag", so finding "a.down" at the end proves that a
    // new call arrived.
    EXPECT_EQ(journal.back(), "a.down");
}

TEST_F(Touch, TheFirstTouchableBehaviourOfTheObjectHearsTheTouchAmongOthers) {
    // Behind the collider and a renderer of types met before, and before a second touchable.
    auto obj = Engine::GameObject::Create("c");
    obj->SetPosition({0, 3, 0});
    obj->AddComponent<Engine::BoxCollider2D>();
    obj->AddComponent<Engine::SpriteRenderer>();
    auto first = obj->AddComponent<Spy>("c", journal);
    obj->AddComponent<Spy>("c2", journal);
    // The second round meets the same component types again, so anything remembered from the first
    // round must lead to the same spies.
    for (int round = 0; round < 2; ++round) {
        Down(0, {-1, 0, 0});
        Up(0, {-1, 0, 0});
        Down(0, {0, 3, 0});
        Up(0, {0, 3, 0});
    }
    EXPECT_EQ(journal,
              (Journal{"a.down", "a.up", "c.down", "c.up", "a.down", "a.up", "c.down", "c.up"}));
    // With the first spy gone, the second one on the same object must be found, so the choice
    // cannot be fixed once per object.
    Engine::DestroyImmediate(Engine::Ref<Engine::Object>(first));
    Down(0, {0, 3, 0});
    EXPECT_EQ(journal.back(), "c2.down");
}

TEST_F(Touch, EachObjectOfATouchableTypeHearsItsOwnTouches) {
    // Objects of two touchable kinds laid out in turn, each touched twice, in an order that
    // goes back and forth between the kinds.
    std::vector<Vector3> places;
    for (int i = 0; i < 4; ++i) {
        const Vector3 at{static_cast<float>(i) - 1.5f, 2, 0};
        auto obj = Engine::GameObject::Create("t");
        obj->SetPosition(at);
        obj->AddComponent<Engine::BoxCollider2D>();
        const std::string name = "t" + std::to_string(i);
        if (i % 2)
            obj->AddComponent<Spy>(name, journal);
        else
            obj->AddComponent<TouchableFirst>(name, journal);
        places.push_back(at);
    }
    rt.Step(1);
    Journal expected;
    for (int i : {0, 2, 1, 3, 2, 0, 3, 1}) {
        Down(0, places[static_cast<std::size_t>(i)]);
        Move(0, places[static_cast<std::size_t>(i)] + Vector3{0.2f, 0, 0});
        Up(0, places[static_cast<std::size_t>(i)]);
        const std::string name = "t" + std::to_string(i);
        expected.insert(expected.end(), {name + ".down", name + ".drag", name + ".up"});
    }
    EXPECT_EQ(journal, expected);
}

TEST_F(Touch, AnObjectDestroyedWhileTouchedIsDroppedUnheard) {
    Down(0, {-1, 0, 0});
    // The object goes while the controller still holds its spy. The following move and lift must
    // neither reach the destroyed spy nor leave it as the current object.
    Engine::DestroyImmediate(a->gameObject());
    Move(0, {-0.5f, 0, 0});
    Up(0, {-0.5f, 0, 0});
    EXPECT_EQ(journal, (Journal{"a.down"}));
    EXPECT_EQ(touch->elementClicked(), nullptr);
}

TEST_F(Touch, OneFingerWithoutAMainCameraFailsWithANullReferenceOnEveryFrame) {
    Engine::LogCapture log;
    camera->gameObject()->SetTag("Untagged");
    // One event is enough: the finger stays down through the three frames, and each of them fails
    // anew, giving three errors. A failure in one frame does not stop the controller from running
    // in the next.
    Engine::Input::FingerDown(0, {10, 10});
    rt.Step(3);
    int failures = 0;
    for (const auto& line : log.Texts(Engine::LogLevel::Error))
        if (line.find("NullReference") != std::string::npos) ++failures;
    EXPECT_EQ(failures, 3);
}

// ---- the drag threshold with the real gems ----

struct DragCase {
    // The distance is in world units along x, and swaps is the number of swap requests expected
    // after one drag of that length.
    float distance;
    int swaps;
};

class GemDrag : public gameplay_test::GameSceneFixture,
                public ::testing::WithParamInterface<DragCase> {};

TEST_P(GemDrag, ADragAsksForASwapOnlyBeyondThreeQuartersOfACell) {
    ASSERT_TRUE(RunUntilPlaying());
    auto camera = Engine::Camera::main();
    const Vector3 gem = Gem(2, 2)->gameObject()->position();
    const Vector3 down = camera->WorldToScreenPoint(gem);
    Engine::Input::FingerDown(0, {down.x, down.y});
    rt().Step(1);
    // The screen point whose world reading is the wanted distance, not a hair more.
    Vector3 to = camera->WorldToScreenPoint({gem.x + GetParam().distance, gem.y, 0});
    // Converting to the screen and back may land slightly above the wanted distance. At 0.75 that
    // would already count as beyond the threshold and ask for a swap, so x steps down one float at
    // a time until the reading is no longer above it.
    while (camera->ScreenToWorldPoint(to).x - gem.x > GetParam().distance)
        to.x = std::nextafter(to.x, 0.0f);
    Engine::Input::FingerMove(0, {to.x, to.y});
    rt().Step(1);
    EXPECT_NEAR(TouchController::touchPosition.x - gem.x, GetParam().distance, 1e-5f);
    EXPECT_EQ(counter.swaps, GetParam().swaps);
    Engine::Input::FingerUp(0, {to.x, to.y});
    // A drag of 0.76 or 1.0 sets off a swap, so the board is given time to come to rest before the
    // test ends.
    ASSERT_TRUE(RunUntilStill());
}

// The pair 0.75 and 0.76 pins the limit: exactly three quarters asks for nothing, and the least
// bit tested above it asks for one swap.
INSTANTIATE_TEST_SUITE_P(Touch, GemDrag,
                         ::testing::Values(DragCase{0.5f, 0}, DragCase{0.75f, 0},
                                           DragCase{0.76f, 1}, DragCase{1.0f, 1}));

}  // namespace
