// When creation, enable, start, per-frame, disable and destroy notifications run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"

using namespace Engine;

namespace {

// Checks the order of lifecycle notifications by letting small behaviours append
// "tag.Notification" lines to one shared journal, which the tests compare with the exact sequence
// expected. A typical test builds objects, steps the runtime, clears the journal to drop the
// setup's lines, then acts and steps again. Lines that appear before a step come from calls that
// notify at once; the rest come from the frame. The later tests apply the same stepping to object
// lookup, prefab copies, logged exceptions and scene loading.
std::vector<std::string> journal;

class Recorder : public Behaviour {
  public:
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    // Runs after the Update line is recorded, so whatever it causes lands behind that line in the
    // journal. Left empty, it does nothing.
    std::function<void()> onUpdate;

  protected:
    void Awake() override { journal.push_back(tag_ + ".Awake"); }
    void OnEnable() override { journal.push_back(tag_ + ".OnEnable"); }
    void Start() override { journal.push_back(tag_ + ".Start"); }
    void Update() override {
        journal.push_back(tag_ + ".Update");
        if (onUpdate) onUpdate();
    }
    void OnDisable() override { journal.push_back(tag_ + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(tag_ + ".OnDestroy"); }

  private:
    std::string tag_;
};

// A behaviour with the base per-frame step: it records everything else.
class Quiet : public Behaviour {
  public:
    explicit Quiet(std::string tag) : tag_(std::move(tag)) {}

  protected:
    void OnEnable() override { journal.push_back(tag_ + ".OnEnable"); }
    void Start() override { journal.push_back(tag_ + ".Start"); }
    void OnDisable() override { journal.push_back(tag_ + ".OnDisable"); }

  private:
    std::string tag_;
};

// A behaviour with the base start and per-frame steps.
class Silent : public Behaviour {
  public:
    explicit Silent(std::string tag) : tag_(std::move(tag)) {}

  protected:
    void OnEnable() override { journal.push_back(tag_ + ".OnEnable"); }
    void OnDisable() override { journal.push_back(tag_ + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(tag_ + ".OnDestroy"); }

  private:
    std::string tag_;
};

// Each test gets its own runtime, but the journal and the scene registry outlive it, so one is
// cleared before the test and the other after. Clearing the registry also drops builders that
// captured a test's local variables by reference.
struct LifecycleFixture : ::testing::Test {
    HeadlessRuntime rt{HeadlessOptions{.seed = 1}};
    void SetUp() override { journal.clear(); }
    void TearDown() override { SceneManager::ClearRegistry(); }
};

}  // namespace

TEST_F(LifecycleFixture, SceneObjectsAllAwakeBeforeAnyStartAndStartBeforeTheFirstUpdate) {
    // Registering only stores the builder; its objects are made when the scene loads inside the
    // step.
    SceneManager::Register("S", [](Scene&) {
        GameObject::Create("a")->AddComponent<Recorder>("a");
        GameObject::Create("b")->AddComponent<Recorder>("b");
    });
    SceneManager::LoadScene("S");
    EXPECT_TRUE(journal.empty());  // loads happen at the next frame
    rt.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable",
                                                 "a.Start", "b.Start", "a.Update", "b.Update"}));
}

TEST_F(LifecycleFixture, AnObjectCreatedDuringAFrameStartsInTheNextFrame) {
    auto spawner = GameObject::Create("spawner")->AddComponent<Recorder>("s");
    bool spawned = false;
    // The guard limits this to one spawn; without it each later frame would add another "late" and
    // its lines to the journal.
    spawner->onUpdate = [&] {
        if (spawned) return;
        spawned = true;
        GameObject::Create("late")->AddComponent<Recorder>("late");
    };
    rt.Step();
    // Awake and OnEnable run inside AddComponent, in the middle of the spawner's step, but the new
    // behaviour gets neither Start nor Update in this frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"s.Awake", "s.OnEnable", "s.Start", "s.Update",
                                                 "late.Awake", "late.OnEnable"}));
    journal.clear();
    rt.Step();
    // Starts run ahead of the whole update pass, so "late.Start" comes before the step of the
    // older spawner.
    EXPECT_EQ(journal, (std::vector<std::string>{"late.Start", "s.Update", "late.Update"}));
}

TEST_F(LifecycleFixture, DeactivatingAndDestroyingRunDisableThenDestroy) {
    auto obj = GameObject::Create("x");
    obj->AddComponent<Recorder>("x");
    rt.Step();
    journal.clear();
    obj->SetActive(false);
    obj->SetActive(true);
    // Both notifications arrive inside SetActive, without a frame, and reactivating repeats
    // neither Awake nor Start.
    EXPECT_EQ(journal, (std::vector<std::string>{"x.OnDisable", "x.OnEnable"}));
    journal.clear();
    Destroy(obj);
    EXPECT_TRUE(static_cast<bool>(obj));  // still alive until the end of the frame
    rt.Step();
    // Destruction waits for the end of the frame, so the object still gets its update first and is
    // then disabled and destroyed.
    EXPECT_EQ(journal, (std::vector<std::string>{"x.Update", "x.OnDisable", "x.OnDestroy"}));
    EXPECT_FALSE(static_cast<bool>(obj));
    EXPECT_TRUE(obj == nullptr);
    EXPECT_EQ(obj->name(), "x");  // the memory stays valid
}

TEST_F(LifecycleFixture, AnObjectCreatedInactiveAwakesWhenFirstActivated) {
    auto parent = GameObject::Create("p");
    // The parent is made inactive before the child exists, so the child's behaviour is never
    // active in the hierarchy and its Awake is held back.
    parent->SetActive(false);
    auto child = GameObject::Create("c", parent);
    child->AddComponent<Recorder>("c");
    rt.Step();
    EXPECT_TRUE(journal.empty());
    parent->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    // Start and the first Update both fall in this one frame, since the behaviour was activated
    // before it began.
    rt.Step();
    EXPECT_EQ(journal.back(), "c.Update");
}

TEST_F(LifecycleFixture, ADisabledBehaviourStartsOnlyOnceEnabled) {
    auto obj = GameObject::Create("x");
    auto r = obj->AddComponent<Recorder>("x");
    r->SetEnabled(false);
    // Drops the Awake, OnEnable and OnDisable lines already recorded while the behaviour was added
    // and switched off.
    journal.clear();
    rt.Step(2);
    EXPECT_TRUE(journal.empty());
    r->SetEnabled(true);
    rt.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"x.OnEnable", "x.Start", "x.Update"}));
}

TEST_F(LifecycleFixture, BehavioursWithoutAPerFrameStepLeaveTheOthersInCreationOrder) {
    // The first of a quiet type takes part in one pass; later ones of that type none. Their
    // other notifications, and the per-frame steps of the behaviours around them, are unchanged.
    auto a = GameObject::Create("a");
    a->AddComponent<Quiet>("q1");
    a->AddComponent<Recorder>("r1");
    rt.Step(2);
    auto b = GameObject::Create("b");
    auto q2 = b->AddComponent<Quiet>("q2");
    b->AddComponent<Recorder>("r2");
    journal.clear();
    rt.Step();
    // Starts follow the order of creation, then the updates run with the older r1 first. The quiet
    // behaviour records no Update, so its absence here says nothing about whether its base step
    // ran.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"q2.Start", "r2.Start", "r1.Update", "r2.Update"}));
    journal.clear();
    // Toggling the behaviour notifies q2 alone, whereas toggling its object notifies q2 and r2
    // together: both go off, then both come on.
    q2->SetEnabled(false);
    q2->SetEnabled(true);
    b->SetActive(false);
    b->SetActive(true);
    rt.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"q2.OnDisable", "q2.OnEnable", "q2.OnDisable",
                                                 "r2.OnDisable", "q2.OnEnable", "r2.OnEnable",
                                                 "r1.Update", "r2.Update"}));
    // One created by a per-frame step starts in the next frame, as any other.
    auto* r1 = a->GetComponent<Recorder>().get();
    bool spawned = false;
    r1->onUpdate = [&] {
        if (spawned) return;
        spawned = true;
        // These join object "a" while the update pass is running over it.
        a->AddComponent<Quiet>("q3");
        a->AddComponent<Recorder>("r3");
    };
    journal.clear();
    rt.Step(2);
    // In the second frame r3 updates after r2 although it shares an object with r1: the pass
    // follows the creation order of behaviours, not their grouping by object.
    EXPECT_EQ(journal, (std::vector<std::string>{"r1.Update", "q3.OnEnable", "r3.Awake",
                                                 "r3.OnEnable", "r2.Update", "q3.Start", "r3.Start",
                                                 "r1.Update", "r2.Update", "r3.Update"}));
}

TEST_F(LifecycleFixture, BehavioursWithNothingToStartOrStepGetEveryOtherNotification) {
    // The first of the type runs its base steps once; the later ones, created active, created
    // inactive, disabled before their first frame or destroyed in it, are told as ever.
    GameObject::Create("first")->AddComponent<Silent>("s0");
    auto r = GameObject::Create("r")->AddComponent<Recorder>("r");
    rt.Step(2);
    auto a = GameObject::Create("a");
    auto s1 = a->AddComponent<Silent>("s1");
    auto b = GameObject::Create("b");
    // Deactivated before its component is added, so s2 gets no OnEnable until the object is
    // activated further down.
    b->SetActive(false);
    b->AddComponent<Silent>("s2");
    auto s3 = GameObject::Create("c")->AddComponent<Silent>("s3");
    // s3 was enabled on being added and is disabled here, both before the journal is cleared, so
    // only its later OnEnable is seen.
    s3->SetEnabled(false);
    journal.clear();
    rt.Step();
    b->SetActive(true);
    s1->SetEnabled(false);
    s3->SetEnabled(true);
    Destroy(a);
    rt.Step();
    // The three enable and disable lines precede "r.Update" because those calls notify at once. s1
    // is already disabled when its object is destroyed, so it gets OnDestroy without a second
    // OnDisable.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Update", "s2.OnEnable", "s1.OnDisable",
                                                 "s3.OnEnable", "r.Update", "s1.OnDestroy"}));
    EXPECT_FALSE(static_cast<bool>(s1));
    EXPECT_TRUE(static_cast<bool>(s3));
}

TEST_F(LifecycleFixture, DestroyingOneBehaviourKeepsItsObjectAndTheOthers) {
    auto obj = GameObject::Create("x");
    auto a = obj->AddComponent<Recorder>("a");
    auto b = obj->AddComponent<Recorder>("b");
    Destroy(a);
    rt.Step();
    EXPECT_FALSE(static_cast<bool>(a));
    EXPECT_TRUE(static_cast<bool>(obj));
    // "a" was the first Recorder on the object; once it is destroyed the lookup moves on to "b".
    EXPECT_EQ(obj->GetComponent<Recorder>(), b);
    // A behaviour waiting for its destruction is not started or updated.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.Start"), 0);
}

TEST_F(LifecycleFixture, DelayedDestructionKeepsTheEarliestTime) {
    auto obj = GameObject::Create("x");
    // The second request brings the due time forward from 1.0 s to 0.5 s, and the third, at 2.0 s,
    // must not push it back. The object is therefore alive after 0.45 s and gone after 0.55 s.
    Destroy(obj, 1.0f);
    Destroy(obj, 0.5f);
    Destroy(obj, 2.0f);
    rt.RunFor(0.45);
    EXPECT_TRUE(static_cast<bool>(obj));
    rt.RunFor(0.1);
    EXPECT_FALSE(static_cast<bool>(obj));
}

TEST_F(LifecycleFixture, ChildrenAreDestroyedWithTheirParentAndFoundByPath) {
    auto root = GameObject::Create("Panel");
    auto list = GameObject::Create("List", root);
    auto text = GameObject::Create("adCountText", list);
    // The path starts below the object searched, so it does not include "Panel" itself.
    EXPECT_EQ(root->Find("List/adCountText"), text);
    EXPECT_FALSE(root->Find("List/missing").IsSet());
    list->SetActive(false);
    EXPECT_EQ(root->Find("List/adCountText"), text);  // inactive children are found too
    DestroyImmediate(root);
    // No frame has run: the immediate destruction has already reached an object two levels down.
    EXPECT_FALSE(static_cast<bool>(text));
}

TEST_F(LifecycleFixture, AComponentIsFoundOnTheObjectOrItsChildren) {
    auto root = GameObject::Create("r");
    auto child = GameObject::Create("c", root);
    auto rec = child->AddComponent<Recorder>("c");
    // The plain lookup sees only the object's own components, not those of its children.
    EXPECT_FALSE(root->GetComponent<Recorder>().IsSet());
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rec);
    child->SetActive(false);
    // Inactive children are skipped unless the argument asks for them, as in the next call.
    EXPECT_FALSE(root->GetComponentInChildren<Recorder>().IsSet());
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), rec);
}

TEST_F(LifecycleFixture, APrefabCopyAwakesOnlyOnceWholeAndStandsWhereAsked) {
    auto prefab = Resources::Register("Prefabs/test", [](Ref<GameObject> parent) {
        // Runs when the copy is made, not at registration. Notifications are held until the
        // builder returns, which is what the check inside it relies on.
        auto o = GameObject::Create("copy", parent);
        o->AddComponent<Recorder>("first");
        // The second behaviour is added after the first; the first's Awake must not run yet.
        EXPECT_TRUE(journal.empty());
        o->AddComponent<Recorder>("second");
        return o;
    });
    auto parent = GameObject::Create("board");
    parent->SetPosition({10, 0, 0});
    auto copy = Instantiate(Resources::Load("Prefabs/test"), {1, 2, 0}, parent);
    EXPECT_EQ(copy->parent(), parent);
    // The position asked for is a world position: under a parent at x = 10 the copy still stands
    // at x = 1, so its local x has to be -9.
    EXPECT_EQ(copy->position(), (Vector3{1, 2, 0}));
    EXPECT_EQ(journal, (std::vector<std::string>{"first.Awake", "first.OnEnable", "second.Awake",
                                                 "second.OnEnable"}));
    // The fixture's teardown clears only scenes, so the prefab registered here is removed by the
    // test itself.
    Resources::Clear();
}

TEST_F(LifecycleFixture, AnExceptionInANotificationIsLoggedAndTheFrameGoesOn) {
    // Has to exist before the step, since the message is logged during the frame.
    LogCapture capture;
    auto a = GameObject::Create("a")->AddComponent<Recorder>("a");
    a->onUpdate = [] { throw NullReferenceError(); };
    GameObject::Create("b")->AddComponent<Recorder>("b");
    rt.Step();
    // "b" comes after the throwing behaviour in the same pass, so its line shows that the
    // exception ended only the one notification.
    EXPECT_EQ(journal.back(), "b.Update");
    EXPECT_TRUE(capture.HasFragment("NullReferenceException"));
}

TEST_F(LifecycleFixture, ABehaviourIsNamedAfterItsObjectUntilItIsGivenANameOfItsOwn) {
    LogCapture capture;
    auto object = GameObject::Create("gem");
    auto recorder = object->AddComponent<Recorder>("r");
    EXPECT_EQ(recorder->name(), "gem");
    // A renamed object (a prefab copy placed in a scene) renames its behaviours, and the lines
    // logged about them.
    object->SetName("piece");
    EXPECT_EQ(recorder->name(), "piece");
    recorder->onUpdate = [] { throw NullReferenceError(); };
    rt.Step();
    EXPECT_TRUE(capture.HasFragment("of 'piece'"));
    recorder->SetName("own");
    EXPECT_EQ(recorder->name(), "own");
    EXPECT_EQ(object->name(), "piece");
}

TEST_F(LifecycleFixture, SingleLoadsReplaceScenesButKeepSurvivingObjects) {
    // Declared outside the builder and captured by reference so that the test can follow the
    // objects after the scene that made them is gone.
    Ref<GameObject> keeper, plain;
    SceneManager::Register("A", [&](Scene&) {
        keeper = GameObject::Create("keeper");
        keeper->DontDestroyOnLoad();
        plain = GameObject::Create("plain");
    });
    SceneManager::Register("B", [](Scene&) { GameObject::Create("b"); });
    SceneManager::Register("Extra", [](Scene&) { GameObject::Create("extra"); });
    SceneManager::LoadScene("A");
    rt.Step();
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    SceneManager::LoadScene("Extra", LoadSceneMode::Additive);
    // A requested scene can already be found by name before the frame that loads it: valid, but
    // not yet loaded.
    auto pending = SceneManager::GetSceneByName("Extra");
    EXPECT_TRUE(pending.isValid);
    EXPECT_FALSE(pending.isLoaded);
    rt.Step();
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_TRUE(SceneManager::GetSceneByName("Extra").isLoaded);
    SceneManager::LoadScene("B");
    rt.Step();
    // The single load drops both "A" and the additive "Extra". The surviving keeper does not hold
    // its old scene in the count.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_TRUE(static_cast<bool>(keeper));
    EXPECT_FALSE(static_cast<bool>(plain));
    EXPECT_FALSE(SceneManager::GetSceneByName("A").isValid);
    EXPECT_FALSE(SceneManager::GetSceneByName("Extra").isValid);
}

TEST_F(LifecycleFixture, AnUnknownSceneIsReportedAndNothingLoads) {
    LogCapture capture;
    SceneManager::LoadScene("Nowhere");
    rt.Step();
    EXPECT_TRUE(capture.HasFragment("Nowhere"));
    // The failed load leaves the runtime with the one scene it already had.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}
