#include "src/match3/GemMotions.h"

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "src/match3/BaseGem.h"

using Engine::Vector3;

float GemMotions::MoveTo(BaseGem& gem, Vector3 target, float speed, float delay) {
    Engine::GameObject* object = gem.gameObjectPtr();
    if (!object || !object->activeInHierarchy()) return gem.MoveTo(target, speed, delay);
    const float duration = Vector3::Distance(object->position(), target) / speed + delay;
    // A gem that was moved by a batch before has neither; one moved by its own task stops it.
    if (gem.batch_ || gem.moveTask.IsSet()) gem.LeaveMotion();
    // A batch whose task has ended (every gem arrived) takes no more gems.
    if (batch_ && batch_->task.IsSet() && !batch_->task.IsRunning()) batch_.reset();
    if (!batch_) {
        // A batch lives for a few frames: its blocks are recycled (FramePool.h).
        batch_ =
            std::allocate_shared<GemMotionBatch>(Engine::FramePool::Allocator<GemMotionBatch>());
        batch_->motions.reserve(16);
    }
    GemMotionBatch& batch = *batch_;
    batch.motions.push_back(GemMotion{&gem, object, target, speed,
                                      Engine::Time::timeAsDouble() + delay,
                                      Engine::Time::frameCount(), true});
    ++batch.moving;
    gem.batch_ = &batch;
    gem.batchIndex_ = batch.motions.size() - 1;
    // The task starts with the first motion, where that motion's own task would have started.
    if (!batch.task.IsSet()) {
        batch.task = owner_.StartTask(IEDrive(batch_));
        // An owner that cannot start tasks (logged by it) leaves the gem to its own motion.
        if (!batch.task.IsRunning()) {
            batch.End(batch.motions.back());
            batch_.reset();
            return gem.MoveTo(target, speed, delay);
        }
    }
    gem.moveTask = batch.task;
    return duration;
}

GemMotionBatch::~GemMotionBatch() {
    for (GemMotion& motion : motions)
        if (motion.gem && motion.gem->batch_ == this) motion.gem->batch_ = nullptr;
}

void GemMotionBatch::End(GemMotion& motion) {
    BaseGem& gem = *motion.gem;
    gem.batch_ = nullptr;
    // The handle must not stop the batch's task later, which still moves the other gems.
    if (gem.moveTask == task) gem.moveTask = {};
    motion.gem = nullptr;
    motion.object = nullptr;
    --moving;
    ++holes;
}

// Inlined in its one caller, the batch's task, which resumes for it every frame.
[[gnu::always_inline]] inline void GemMotionBatch::Step() {
    // Nothing in a step changes the clock, so it is read once for every motion.
    const std::int64_t frame = Engine::Time::frameCount();
    const double now = Engine::Time::timeAsDouble();
    const float deltaTime = Engine::Time::deltaTime();
    // A step changes no transform but the gems' own, and ends no object's life.
    Engine::GameObject::Placer placer;
    GemMotion* const last = motions.data() + motions.size();
    for (GemMotion* motion = motions.data(); motion != last; ++motion) {
        BaseGem* const gem = motion->gem;
        if (!gem) continue;
        // What would have stopped the gem's own task ends its motion here.
        if (!gem->IsAlive() || !motion->object->activeInHierarchy()) {
            End(*motion);
            continue;
        }
        // The first step comes on the first frame after the motion was given whose time has
        // reached the end of its wait.
        if (motion->waiting) {
            if (frame <= motion->setFrame || now < motion->until) continue;
            motion->waiting = false;
        }
        // The gem's own task would take one more step, which finds the gem on its target and
        // places it there again, changing nothing: the batch lets it go at once.
        if (BaseGem::StepOnto(*motion->object, motion->target, motion->speed * deltaTime, placer))
            End(*motion);
    }
    if (holes > moving) CloseUp();
}

void GemMotionBatch::CloseUp() {
    GemMotion* const first = motions.data();
    GemMotion* kept = first;
    for (GemMotion& motion : motions) {
        if (!motion.gem) continue;
        *kept = motion;
        kept->gem->batchIndex_ = static_cast<std::size_t>(kept - first);
        ++kept;
    }
    motions.erase(motions.begin() + (kept - first), motions.end());
    holes = 0;
}

Engine::StepTask GemMotions::IEDrive(std::shared_ptr<GemMotionBatch> batch) {
    while (batch->moving > 0) {
        co_await Engine::NextFrame();
        batch->Step();
    }
}
