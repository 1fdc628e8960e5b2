// Destruction as the frame carries it out: due times, the lists a destroyed behaviour leaves,
// and the world transforms of what remains.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

std::vector<std::string> journal;

class Noter : public Behaviour {
  public:
    explicit Noter(std::string tag) : tag_(std::move(tag)) {}

  protected:
    void Start() override { journal.push_back(tag_ + ".Start"); }
    void Update() override { journal.push_back(tag_ + ".Update"); }
    void OnDestroy() override {
        journal.push_back(tag_ + ".OnDestroy @" + std::to_string(Time::frameCount()));
    }

  private:
    std::string tag_;
};

struct DestructionFixture : ::testing::Test {
    HeadlessRuntime rt{HeadlessOptions{.step = 0.1, .seed = 1}};
    void SetUp() override { journal.clear(); }

    static Ref<Noter> Make(const std::string& tag, Ref<GameObject> parent = {}) {
        return GameObject::Create(tag, std::move(parent))->AddComponent<Noter>(tag);
    }
};

}  // namespace

TEST_F(DestructionFixture, DueDestructionsRunEarliestFirstAndAShorterDelayBringsOneForward) {
    struct Case {
        const char* tag;
        float delay;
    };
    // Asked in this order; "b" is asked again with a shorter delay.
    const std::vector<Case> asked = {{"a", 0.35f}, {"b", 0.55f}, {"c", 0}, {"d", 0.15f}};
    std::vector<Ref<Noter>> noters;
    for (const auto& c : asked)
        noters.push_back(Make(c.tag));
    rt.Step();
    journal.clear();
    for (std::size_t i = 0; i < asked.size(); ++i)
        Destroy(noters[i]->gameObject(), asked[i].delay);
    Destroy(noters[1]->gameObject(), 0.15f);
    rt.Step(6);
    std::vector<std::string> destroyed;
    for (const auto& line : journal)
        if (line.find("OnDestroy") != std::string::npos) destroyed.push_back(line);
    // Asked at 0.1 s of game time, 0.1 s a frame: "c" goes at the end of frame 2, "b" and "d"
    // (both due at 0.25, in the order asked) in frame 3, "a" (due at 0.45) in frame 5.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"c.OnDestroy @2", "b.OnDestroy @3",
                                                   "d.OnDestroy @3", "a.OnDestroy @5"}));
}

TEST_F(DestructionFixture, ABehaviourDestroyedBeforeItsStartNeverStartsAndOthersStillDo) {
    // Several frames of objects made and destroyed before they start, with survivors between.
    std::vector<Ref<Noter>> kept;
    for (int frame = 0; frame < 4; ++frame) {
        auto doomed = Make("doomed" + std::to_string(frame));
        kept.push_back(Make("kept" + std::to_string(frame)));
        DestroyImmediate(doomed->gameObject());
        rt.Step();
    }
    for (const auto& line : journal)
        EXPECT_FALSE(line.find("doomed") != std::string::npos &&
                     line.find(".Start") != std::string::npos)
            << line;
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_NE(
            std::find(journal.begin(), journal.end(), "kept" + std::to_string(frame) + ".Start"),
            journal.end());
    journal.clear();
    rt.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"kept0.Update", "kept1.Update", "kept2.Update",
                                                 "kept3.Update"}));
}

TEST_F(DestructionFixture, DestroyingDuringTheUpdatePassKeepsTheRestOfThePassInOrder) {
    // A behaviour that destroys its victim in its per-frame step, placed before the victim.
    struct Destroyer : Behaviour {
        Ref<GameObject> victim;
        void Update() override {
            if (victim) DestroyImmediate(victim);
        }
    };
    auto a = Make("a");
    auto destroyer = a->gameObject()->AddComponent<Destroyer>();
    auto b = Make("b");
    auto c = Make("c");
    rt.Step();
    journal.clear();
    destroyer->victim = b->gameObject();
    rt.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "b.OnDestroy @2", "c.Update"}));
    journal.clear();
    rt.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "c.Update"}));
}

TEST_F(DestructionFixture, AChildsWorldPositionFollowsItsParentUntilTheParentIsFreed) {
    auto parent = GameObject::Create("parent");
    parent->SetPosition({10, 20, 0});
    parent->SetLocalScale({2, 2, 1});
    auto child = GameObject::Create("child", parent);
    child->SetLocalPosition({1, 1, 0});
    auto sibling = GameObject::Create("sibling", parent);
    EXPECT_EQ(child->position(), (Vector3{12, 22, 0}));
    // Freeing a leaf sibling leaves the child's transform as it was.
    DestroyImmediate(sibling);
    sibling.Reset();
    rt.Step();
    EXPECT_EQ(child->position(), (Vector3{12, 22, 0}));
    parent->SetPosition({0, 0, 0});
    EXPECT_EQ(child->position(), (Vector3{2, 2, 0}));
    // Once the parent is freed, the child (destroyed with it, still reachable through this
    // reference) reads its local place: nothing computed through the parent is kept.
    DestroyImmediate(parent);
    parent.Reset();
    rt.Step();
    EXPECT_EQ(child->position(), (Vector3{1, 1, 0}));
    EXPECT_EQ(child->lossyScale(), (Vector3{1, 1, 1}));
}

TEST_F(DestructionFixture, DestroyedChildrenAndRootsLeaveTheOthersInTheirOrder) {
    // Children of one parent and root objects of the scene, some destroyed at the end of a
    // frame and some at once: the rest keep their order, and later ones join at the end.
    auto board = GameObject::Create("board");
    std::vector<Ref<GameObject>> children;
    std::vector<Ref<GameObject>> roots;
    for (const char* name : {"c0", "c1", "c2", "c3", "c4", "c5"}) {
        children.push_back(GameObject::Create(name, board));
        roots.push_back(GameObject::Create(std::string("r") + name));
    }
    Destroy(children[1]);
    Destroy(children[4]);
    Destroy(roots[0]);
    rt.Step();
    DestroyImmediate(children[5]);
    DestroyImmediate(roots[3]);
    GameObject::Create("c6", board);
    const auto names = [](const std::vector<Ref<GameObject>>& list) {
        std::vector<std::string> out;
        for (const auto& o : list)
            out.push_back(o->name());
        return out;
    };
    EXPECT_EQ(names(board->children()), (std::vector<std::string>{"c0", "c2", "c3", "c6"}));
    EXPECT_EQ(board->GetChild(2)->name(), "c3");
    std::vector<Ref<GameObject>> live;
    for (const auto& r : Player::Current().activeScene()->roots())
        if (r->IsAlive() && r->name() != "board") live.emplace_back(r);
    EXPECT_EQ(names(live), (std::vector<std::string>{"rc1", "rc2", "rc4", "rc5"}));
}

TEST_F(DestructionFixture, ChildrenReadInOrderThroughManyRemovalsAndMoves) {
    // Two parents whose children come and go: destroyed at once or at the frame end, moved to
    // the other parent, new ones appended. After every step each parent reads as a plain list
    // in the same order would: its count, each index, the walk, a search by name and a parent
    // found through its child.
    auto left = GameObject::Create("left");
    auto right = GameObject::Create("right");
    std::vector<std::vector<Ref<GameObject>>> model(2);
    const std::vector<Ref<GameObject>> parents{left, right};
    int made = 0;
    const auto check = [&](int step) {
        for (std::size_t p = 0; p < 2; ++p) {
            const auto& want = model[p];
            const auto& parent = parents[p];
            ASSERT_EQ(parent->childCount(), static_cast<int>(want.size())) << "step " << step;
            const std::vector<Ref<GameObject>> walked = parent->children();
            ASSERT_EQ(walked.size(), want.size()) << "step " << step;
            for (std::size_t i = 0; i < want.size(); ++i) {
                EXPECT_EQ(walked[i], want[i]) << "step " << step << ", child " << i;
                EXPECT_EQ(parent->GetChild(static_cast<int>(i)), want[i]) << "step " << step;
                EXPECT_EQ(parent->Find(want[i]->name()), want[i]) << "step " << step;
                EXPECT_EQ(want[i]->parent(), parent) << "step " << step;
                EXPECT_EQ(want[i]->parentPtr(), parent.get()) << "step " << step;
            }
            EXPECT_EQ(parent->Subtree().size(), want.size() + 1) << "step " << step;
        }
    };
    // A fixed walk of the four kinds of change, with the child picked by a simple recurrence.
    unsigned pick = 7;
    for (int step = 0; step < 400; ++step) {
        pick = pick * 1103515245u + 12345u;
        const std::size_t p = (pick >> 8) % 2;
        auto& list = model[p];
        const unsigned kind = (pick >> 12) % 4;
        if (list.empty() || kind == 0) {
            list.push_back(GameObject::Create("g" + std::to_string(made++), parents[p]));
        } else {
            const std::size_t at = (pick >> 16) % list.size();
            Ref<GameObject> child = list[at];
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
            if (kind == 1) {
                DestroyImmediate(child);
            } else if (kind == 2) {
                Destroy(child);
                rt.Step();
            } else {
                child->SetParent(parents[1 - p]);
                model[1 - p].push_back(child);
            }
        }
        check(step);
    }
}

TEST_F(DestructionFixture, AnObjectMissingFromItsScenesRootsLeavesThemAsTheyWere) {
    // A root taken off the scene's list by hand is still destroyed; the list keeps its order.
    std::vector<Ref<GameObject>> roots;
    for (const char* name : {"a", "b", "c", "d"})
        roots.push_back(GameObject::Create(name));
    auto& list = Player::Current().activeScene()->roots();
    std::erase(list, roots[1].shared());
    const auto before = list;
    DestroyImmediate(roots[1]);
    EXPECT_FALSE(roots[1]);
    EXPECT_EQ(list, before);
}

TEST_F(DestructionFixture, DestroyedBehavioursAreLetGoAtTheFrameEndAndTheRestKeepCreationOrder) {
    // Rounds of destruction, each at a different stride through the survivors, with newcomers
    // between: enough to empty most of the runtime's list more than once.
    std::vector<Ref<Noter>> live;
    int made = 0;
    const auto make = [&](int n) {
        for (int i = 0; i < n; ++i, ++made)
            live.push_back(Make("n" + std::to_string(made)));
    };
    const auto listed = [] {
        std::vector<std::string> out;
        for (const auto& b : Player::Current().behaviours())
            if (b->IsAlive() && dynamic_cast<Noter*>(b.get())) out.push_back(b->name());
        return out;
    };
    make(40);
    rt.Step();
    for (const std::size_t stride : {2, 3, 1, 5, 2}) {
        std::vector<std::weak_ptr<Behaviour>> gone;
        std::vector<Ref<Noter>> kept;
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (i % stride == 0) {
                gone.push_back(live[i].shared());
                Destroy(live[i]->gameObject());
            } else {
                kept.push_back(live[i]);
            }
        }
        live = std::move(kept);
        make(7);
        rt.Step();
        std::vector<std::string> expected;
        for (const auto& n : live)
            expected.push_back(n->name());
        EXPECT_EQ(listed(), expected) << "stride " << stride;
        // Freed once the frame is over (only these weak references remained).
        for (const auto& w : gone)
            EXPECT_TRUE(w.expired()) << "stride " << stride;
    }
}

TEST_F(DestructionFixture, UpcastReferencesToADestroyedObjectReadAsNoneAndStillReachIt) {
    Ref<Noter> noter = Make("n");
    Ref<Behaviour> copied = noter;             // the original stays set
    Ref<Behaviour> moved = Ref<Noter>(noter);  // from a temporary
    Ref<Object> taken = std::move(moved);      // leaves `moved` unset
    EXPECT_TRUE(noter.IsSet());
    EXPECT_FALSE(moved.IsSet());  // NOLINT(bugprone-use-after-move): what a move leaves
    DestroyImmediate(noter->gameObject());
    const std::vector<Ref<Object>> refs = {noter, copied, taken};
    for (const auto& r : refs) {
        EXPECT_FALSE(r);
        EXPECT_TRUE(r == nullptr);
        EXPECT_EQ(r.get(), static_cast<Object*>(noter.get()));
    }
}

// Lets go of the one reference its object's owner kept to a target, as soon as it is told.
class Forgetter : public Behaviour {
  public:
    Ref<Object>* kept = nullptr;
    std::vector<std::string>* told = nullptr;

  protected:
    void OnDisable() override { Forget("OnDisable"); }
    void OnDestroy() override { Forget("OnDestroy"); }

  private:
    void Forget(const char* what) {
        told->push_back(std::string(what) + (IsAlive() ? " alive" : " destroyed"));
        if (kept) kept->Reset();
    }
};

TEST_F(DestructionFixture, ADestructionWhoseNotificationsLetGoOfItsReferenceRunsToItsEnd) {
    // DestroyImmediate is handed the very reference a notification resets: a leaf object, an
    // object with a child, and a lone behaviour each still get every notification and end
    // destroyed, with nothing reached after it was freed (the ASan build would tell).
    for (int shape = 0; shape < 3; ++shape) {
        std::vector<std::string> told;
        auto object = GameObject::Create("target");
        if (shape == 1) GameObject::Create("child", object)->AddComponent<Noter>("child");
        Ref<Forgetter> forgetter = object->AddComponent<Forgetter>();
        Ref<Object> kept = shape == 2 ? Ref<Object>(forgetter) : Ref<Object>(object);
        forgetter->kept = &kept;
        forgetter->told = &told;
        const std::weak_ptr<Object> watch = kept.shared();
        object.Reset();
        forgetter.Reset();
        DestroyImmediate(kept);
        EXPECT_FALSE(kept.IsSet()) << "shape " << shape;
        EXPECT_EQ(told, (std::vector<std::string>{"OnDisable alive", "OnDestroy alive"}))
            << "shape " << shape;
        rt.Step();
        EXPECT_TRUE(watch.expired()) << "shape " << shape;
    }
}
