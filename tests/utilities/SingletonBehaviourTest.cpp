// The behaviour singleton: which instance registers, and what happens to the others.
#include <gtest/gtest.h>

#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "src/utilities/SingletonBehaviour.h"

using Engine::GameObject;
using Utilities::SingletonBehaviour;

namespace {

// Each test uses its own type: the registered instance is process-wide.
class KeptController : public SingletonBehaviour<KeptController> {
  public:
    // Set after the base class has done its work, it shows whether the rest of the derived Awake
    // was reached.
    bool ownCreationRan = false;

  protected:
    void Awake() override {
        // An override has to call the base Awake, since registration happens there; without the
        // call the instance would stay unknown.
        SingletonBehaviour<KeptController>::Awake();
        ownCreationRan = true;
    }
};
class ReplacedController : public SingletonBehaviour<ReplacedController> {};
class InactiveController : public SingletonBehaviour<InactiveController> {};
// An unrelated behaviour on the same object as the surplus instance, to show that it is spared.
class Sibling : public Engine::Behaviour {};

struct SingletonBehaviourFixture : ::testing::Test {
    Engine::HeadlessRuntime rt{Engine::HeadlessOptions{.seed = 1}};
};

}  // namespace

TEST_F(SingletonBehaviourFixture, FirstInstanceStaysAndTheSecondLosesOnlyThatBehaviour) {
    EXPECT_FALSE(KeptController::instance().IsSet());
    // The object is active, so Awake runs within AddComponent and the instance is registered
    // without waiting for a frame.
    auto first = GameObject::Create("first")->AddComponent<KeptController>();
    auto secondObject = GameObject::Create("second");
    auto sibling = secondObject->AddComponent<Sibling>();
    auto second = secondObject->AddComponent<KeptController>();
    EXPECT_EQ(KeptController::instance(), first);
    EXPECT_TRUE(second->ownCreationRan);  // the derived creation work still runs

    // The surplus behaviour is checked after a frame has run, by which time its removal has taken
    // effect.
    rt.Step();
    EXPECT_EQ(KeptController::instance(), first);
    EXPECT_TRUE(first);
    // A reference to a destroyed object tests as false, while the object that carried it and its
    // sibling still test as true.
    EXPECT_FALSE(second);
    EXPECT_FALSE(secondObject->GetComponent<KeptController>().IsSet());
    EXPECT_TRUE(secondObject);
    EXPECT_TRUE(sibling);
}

TEST_F(SingletonBehaviourFixture, DestroyedInstanceIsStillReturnedUntilANewOneRegisters) {
    auto firstObject = GameObject::Create("first");
    auto first = firstObject->AddComponent<ReplacedController>();
    // Destroys the object together with its behaviour at once, without waiting for a frame.
    Engine::DestroyImmediate(firstObject);

    auto stale = ReplacedController::instance();
    // IsSet only tells whether the reference points at something, dead or alive. Code that goes on
    // to use the instance needs the liveness test, since IsSet is true here.
    EXPECT_TRUE(stale.IsSet());
    EXPECT_EQ(stale.get(), first.get());
    EXPECT_TRUE(stale == nullptr);  // the liveness test reads none

    // A dead instance does not block the place: the new one registers and is still alive after the
    // frame, unlike a second instance beside a living one.
    auto next = GameObject::Create("next")->AddComponent<ReplacedController>();
    rt.Step();
    EXPECT_EQ(ReplacedController::instance(), next);
    EXPECT_TRUE(next);
}

TEST_F(SingletonBehaviourFixture, RegistersWhenItsInactiveObjectIsFirstActivated) {
    auto object = GameObject::Create("held");
    // The object must be inactive before the component is added, otherwise Awake would run at once
    // and register it.
    object->SetActive(false);
    auto controller = object->AddComponent<InactiveController>();
    EXPECT_FALSE(InactiveController::instance().IsSet());
    // The first activation runs the postponed Awake, and the instance is available right after
    // this call, with no frame in between.
    object->SetActive(true);
    EXPECT_EQ(InactiveController::instance(), controller);
}
