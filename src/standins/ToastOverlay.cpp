/*
 * Holds a queue of toasts and the one on screen under a single mutex. Show only appends; Advance,
 * driven by the player's frame-end hook, is what moves a toast from the queue to the screen and
 * counts down its time.
 */
#include "src/standins/ToastOverlay.h"

#include "engine/core/Player.h"
#include "engine/time/Time.h"

namespace Standins {
namespace {

// Sums of frame steps are not exact; a toast with less than this left has ended.
constexpr double kEpsilon = 1e-9;

}  // namespace

ToastOverlay& ToastOverlay::Instance() {
    static ToastOverlay overlay;
    return overlay;
}

void ToastOverlay::Show(std::string text, double seconds) {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(text), seconds});
}

void ToastOverlay::Advance(double realSeconds) {
    std::lock_guard lock(mutex_);
    if (current_) {
        current_->remainingSeconds -= realSeconds;
        // A loop, because one long step can outlast several toasts. With 0.05 s left and a step of
        // 0.1 s, 0.05 s is carried over and a following 3.5 s toast starts at 3.45 s.
        while (current_ && current_->remainingSeconds <= kEpsilon) {
            double carried = current_->remainingSeconds;  // zero or below: time already spent
            current_.reset();
            if (queue_.empty()) break;
            current_ = Shown{std::move(queue_.front().text), queue_.front().seconds + carried};
            queue_.pop_front();
        }
        if (current_) return;
    }
    if (queue_.empty()) return;
    // Nothing was on screen during this step, so the toast starts with its full duration.
    current_ = Shown{std::move(queue_.front().text), queue_.front().seconds};
    queue_.pop_front();
}

std::optional<ToastOverlay::Shown> ToastOverlay::Current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

std::size_t ToastOverlay::QueuedCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void ToastOverlay::Clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
    current_.reset();
}

void ToastOverlay::DriveFrom(Engine::Player& player) {
    player.AddFrameEndHook([this] { Advance(Engine::Time::unscaledDeltaTime()); });
}

}  // namespace Standins
