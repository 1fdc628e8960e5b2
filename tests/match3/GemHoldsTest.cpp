// The board's gems held in batches (GemHolds): frame by frame, each gem's animator is switched
// on, plays its states and reads its clip time exactly as a twin gem off the board, held by its
// own task, through the same calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/match3/GemHolds.h"
#include "tests/match3/BoardFixture.h"

namespace board_test {
namespace {

using Engine::Ref;

// One call made between two frames on a gem of the board and on its twin: 'C' Creating(delay),
// 'M' Matched(delay), 'I' its object made inactive, 'A' made active again, 'D' destroyed.
struct HoldStep {
    int frame;
    int gem;
    char what;
    float delay = 0;
};

struct HoldCase {
    const char* name;
    std::vector<HoldStep> steps;
};

const HoldCase kHolds[] = {
    {"ThreeGemsOneDelay", {{0, 0, 'C', 0.1f}, {0, 1, 'C', 0.1f}, {0, 2, 'C', 0.1f}}},
    {"ADelayOfZeroWaitsOneFrame", {{0, 0, 'M'}, {0, 1, 'M'}, {2, 2, 'M'}}},
    {"DelaysInARow", {{0, 0, 'C', 0}, {0, 1, 'C', 0.25f}, {0, 2, 'C', 0.5f}}},
    {"DelaysTakingTurns", {{0, 0, 'C', 0.1f}, {0, 1, 'C', 0.3f}, {0, 2, 'C', 0.1f}}},
    {"ALongHoldOutlivesTheOthersReplaced",
     {{0, 0, 'C', 0}, {0, 1, 'C', 0.5f}, {0, 2, 'M', 0.2f}, {4, 0, 'M', 0.1f}, {20, 1, 'M'}}},
    {"OneDelayInTwoFrames", {{0, 0, 'C', 0.2f}, {1, 1, 'C', 0.2f}, {1, 2, 'C', 0.2f}}},
    {"ALaterStateReplacesTheHold",
     {{0, 0, 'C', 0.3f}, {0, 1, 'C', 0.3f}, {3, 0, 'M', 0.1f}, {3, 2, 'M', 0.1f}}},
    {"ReplacedInTheFrameItWasHeld", {{0, 0, 'C', 0.2f}, {0, 1, 'C', 0.2f}, {0, 0, 'M', 0.2f}}},
    {"MadeInactiveItStaysOff",
     {{0, 0, 'C', 0.2f}, {0, 1, 'C', 0.2f}, {2, 0, 'I'}, {5, 0, 'A'}, {30, 0, 'M'}}},
    {"DestroyedTheOthersGoOn", {{0, 0, 'M', 0.1f}, {0, 1, 'M', 0.1f}, {2, 0, 'D'}}},
    {"AllLeaveBeforeTheEnd", {{0, 0, 'C', 0.2f}, {0, 1, 'C', 0.2f}, {1, 0, 'D'}, {1, 1, 'M'}}},
};

class GemHolding : public BoardFixture, public ::testing::WithParamInterface<HoldCase> {
  protected:
    // A gem put together by hand off the board: it holds its animator with its own task.
    Ref<BaseGem> Twin(const Ref<BaseGem>& of) {
        auto object = Engine::GameObject::Create("twin");
        object->AddComponent<Engine::SpriteRenderer>();
        object->AddComponent<Engine::Animator>(of->animator->controller());
        return object->AddComponent<BaseGem>();
    }

    static void Apply(const HoldStep& step, const Ref<BaseGem>& gem) {
        switch (step.what) {
            case 'C':
                EXPECT_FLOAT_EQ(gem->Creating(step.delay), 0.25f + step.delay);
                break;
            case 'M':
                EXPECT_FLOAT_EQ(gem->Matched(step.delay), 0.3f + step.delay);
                break;
            case 'I':
                gem->gameObject()->SetActive(false);
                break;
            case 'A':
                gem->gameObject()->SetActive(true);
                break;
            default:
                Engine::Destroy(Ref<Engine::Object>(gem->gameObject()));
                break;
        }
    }
};

TEST_P(GemHolding, EachGemOfABatchPlaysAsItsOwnHoldWouldHavePlayedIt) {
    SetBoard("ABC");
    rt.RunFor(1);
    std::vector<Ref<BaseGem>> gems{Gem(0, 0), Gem(1, 0), Gem(2, 0)};
    std::vector<Ref<BaseGem>> twins;
    for (const auto& gem : gems)
        twins.push_back(Twin(gem));
    // Gems and twins alike have played "creating" into "idle" from the same frame.
    rt.Step();
    for (std::size_t i = 0; i < gems.size(); ++i) {
        gems[i]->Creating(0);
        twins[i]->Creating(0);
    }
    rt.RunFor(1);
    for (int frame = 0; frame <= 60; ++frame) {
        for (const HoldStep& step : GetParam().steps) {
            if (step.frame != frame) continue;
            Apply(step, gems[step.gem]);
            Apply(step, twins[step.gem]);
        }
        rt.Step();
        for (std::size_t i = 0; i < gems.size(); ++i) {
            const std::string at = "gem " + std::to_string(i) + ", frame " + std::to_string(frame);
            ASSERT_EQ(static_cast<bool>(gems[i]), static_cast<bool>(twins[i])) << at;
            if (!gems[i]) continue;
            const Engine::Animator& held = *gems[i]->animator;
            const Engine::Animator& own = *twins[i]->animator;
            EXPECT_EQ(held.enabled(), own.enabled()) << at;
            EXPECT_EQ(held.currentStateName(), own.currentStateName()) << at;
            EXPECT_EQ(held.stateTime(), own.stateTime()) << at;
            EXPECT_EQ(gems[i]->animationTask.IsRunning(), twins[i]->animationTask.IsRunning())
                << at;
        }
    }
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, GemHolding, ::testing::ValuesIn(kHolds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardFixture, GemsHeldInOneFrameShareOneTaskOfTheBoardWhateverTheirDelays) {
    SetBoard("ABC");
    rt.RunFor(1);
    Gem(0, 0)->Matched(0);
    Gem(1, 0)->Matched(0);
    Gem(2, 0)->Matched(0.5f);
    EXPECT_TRUE(Gem(0, 0)->animationTask.IsRunning());
    EXPECT_EQ(Gem(0, 0)->animationTask, Gem(1, 0)->animationTask);
    EXPECT_EQ(Gem(2, 0)->animationTask, Gem(0, 0)->animationTask);
    rt.Step();
    // The short holds have ended; the task goes on for the long one alone.
    EXPECT_TRUE(Gem(1, 0)->animator->enabled());
    EXPECT_FALSE(Gem(1, 0)->animationTask.IsRunning());
    EXPECT_FALSE(Gem(2, 0)->animator->enabled());
    EXPECT_TRUE(Gem(2, 0)->animationTask.IsRunning());
    // A gem held in a later frame is held by another task.
    Gem(0, 0)->Matched(0);
    EXPECT_TRUE(Gem(0, 0)->animationTask.IsRunning());
    EXPECT_FALSE(Gem(0, 0)->animationTask == Gem(2, 0)->animationTask);
    rt.RunFor(1);
    EXPECT_TRUE(Gem(2, 0)->animator->enabled());
    EXPECT_FALSE(Gem(2, 0)->animationTask.IsRunning());
}

// The board made inactive and active again in one frame stops the batch its gems were held in;
// a gem held later in that frame, for as long, is held by a task that runs.
TEST_F(BoardFixture, AGemHeldAfterItsBoardsTasksStoppedInTheSameFrameIsHeldByARunningTask) {
    SetBoard("ABC");
    rt.RunFor(1);
    rt.Step();
    Gem(0, 0)->Matched(0.1f);
    board->gameObject()->SetActive(false);
    board->gameObject()->SetActive(true);
    Gem(1, 0)->Matched(0.1f);
    EXPECT_FALSE(Gem(1, 0)->animator->enabled());
    EXPECT_TRUE(Gem(1, 0)->animationTask.IsRunning());
    rt.RunFor(1);
    EXPECT_TRUE(Gem(1, 0)->animator->enabled());
}

}  // namespace
}  // namespace board_test
