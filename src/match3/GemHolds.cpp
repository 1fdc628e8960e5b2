#include "src/match3/GemHolds.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "src/match3/BaseGem.h"
#include "src/match3/BoardController.h"

bool GemHolds::Hold(BaseGem& gem, float delay) {
    BoardController* board = BoardController::instance().get();
    const Engine::GameObject* object = gem.gameObjectPtr();
    if (!board || !board->IsAlive() || !object || !object->activeInHierarchy() ||
        object->parentPtr() != board->gameObjectPtr())
        return false;
    const std::int64_t frame = Engine::Time::frameCount();
    GemHoldBatch* batch = open_;
    // A batch whose task was stopped (its board made inactive) is let go only at the scheduler's
    // next sweep: until then it is still open_, and takes no more gems.
    if (!batch || batch->frame != frame || batch->board != board || !batch->task.IsRunning()) {
        std::unique_ptr<GemHoldBatch> fresh;
        if (spare_.empty()) {
            fresh = std::make_unique<GemHoldBatch>();
        } else {
            fresh = std::move(spare_.back());
            spare_.pop_back();
        }
        batch = fresh.get();
        batch->board = board;
        batch->frame = frame;
        // The task starts with the first hold, where that hold's own task would have started.
        Engine::TaskHandle task = board->StartTask(IEHold(std::move(fresh)));
        // A board that cannot start tasks (logged by it) has let the batch go, and leaves the
        // gem to its own task.
        if (!task.IsRunning()) return false;
        batch->task = std::move(task);
        open_ = batch;
    }
    batch->holds.push_back(
        GemHoldBatch::Hold{&gem, gem.animator, Engine::Time::timeAsDouble() + delay});
    gem.hold_ = batch;
    gem.holdIndex_ = batch->holds.size() - 1;
    gem.animationTask = batch->task;
    return true;
}

Engine::StepTask GemHolds::IEHold(std::unique_ptr<GemHoldBatch> batch) {
    // However the task ends, the gems still held forget the batch, which is kept for later.
    struct Release {
        std::unique_ptr<GemHoldBatch>& batch;
        ~Release() {
            for (GemHoldBatch::Hold& hold : batch->holds)
                if (hold.gem && hold.gem->hold_ == batch.get()) hold.gem->hold_ = nullptr;
            batch->holds.clear();
            batch->task = {};
            if (open_ == batch.get()) open_ = nullptr;
            spare_.push_back(std::move(batch));
        }
    };
    const Release release{batch};
    // No hold ends before the next frame (a delay of 0 or less waits one frame); the holds of
    // this frame have all joined by then.
    co_await Engine::NextFrame();
    if (open_ == batch.get()) open_ = nullptr;
    // A wait of game time that began after the frame the holds began in ends in the same frame
    // as theirs: the frames in between have not reached the time.
    for (double next = batch->EndHoldsDue(Engine::Time::timeAsDouble()); next != kNone;
         next = batch->EndHoldsDue(Engine::Time::timeAsDouble()))
        co_await Engine::WaitAwaiter{Engine::WaitSpec::Kind::GameTime, next};
}

double GemHoldBatch::EndHoldsDue(double now) {
    double next = GemHolds::kNone;
    for (Hold& hold : holds) {
        BaseGem* gem = hold.gem;
        if (!gem) continue;
        if (now < hold.until) {
            next = std::min(next, hold.until);
            continue;
        }
        gem->hold_ = nullptr;
        if (gem->animationTask == task) gem->animationTask = {};
        hold.gem = nullptr;
        // What would have stopped the gem's own task leaves its animator off.
        const Engine::GameObject* object = gem->gameObjectPtr();
        if (gem->IsAlive() && object && object->activeInHierarchy())
            hold.animator->SetEnabled(true);
        hold.animator.Reset();
    }
    return next;
}

void GemHoldBatch::Leave(std::size_t index) noexcept {
    Hold& hold = holds[index];
    BaseGem& gem = *hold.gem;
    gem.hold_ = nullptr;
    // The handle must not stop the batch's task later, which still holds the other gems.
    if (gem.animationTask == task) gem.animationTask = {};
    hold.gem = nullptr;
    hold.animator.Reset();
}
