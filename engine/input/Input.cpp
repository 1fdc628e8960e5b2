#include "engine/input/Input.h"

#include "engine/input/InputLog.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Errors.h"

namespace Engine {

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) throw IndexOutOfRangeError();
    return touches_[static_cast<std::size_t>(index)];
}

Input::Finger* Input::Find(int id) {
    for (auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

void Input::FingerDown(int fingerId, Vector2 position) {
    if (InputLog::Listening())
        InputLog::Notify(
            {.kind = InputEvent::Kind::FingerDown, .fingerId = fingerId, .position = position});
    if (Finger* f = Find(fingerId)) {
        f->position = position;
        f->moved = true;
        return;
    }
    fingers_.push_back({fingerId, position, position});
    quiet_ = false;
}

void Input::FingerMove(int fingerId, Vector2 position) {
    if (InputLog::Listening())
        InputLog::Notify(
            {.kind = InputEvent::Kind::FingerMove, .fingerId = fingerId, .position = position});
    if (Finger* f = Find(fingerId); f && f->down) {
        // Set but not cleared here: a finger that goes from 10 to 12 and back within a frame still
        // reports Moved, with a zero delta.
        if (!(f->position == position)) f->moved = true;
        f->position = position;
    }
}

void Input::FingerUp(int fingerId, Vector2 position) {
    if (InputLog::Listening())
        InputLog::Notify(
            {.kind = InputEvent::Kind::FingerUp, .fingerId = fingerId, .position = position});
    if (Finger* f = Find(fingerId); f && f->down) {
        f->position = position;
        f->down = false;
    }
}

void Input::FingerCancel(int fingerId) {
    if (InputLog::Listening())
        InputLog::Notify({.kind = InputEvent::Kind::FingerCancel, .fingerId = fingerId});
    if (Finger* f = Find(fingerId); f && f->down) {
        f->down = false;
        f->canceled = true;
    }
}

void Input::KeyPressed(KeyCode key) {
    if (InputLog::Listening()) InputLog::Notify({.kind = InputEvent::Kind::Key, .key = key});
    pendingKeys_.push_back(key);
    quiet_ = false;
}

bool Input::IsKeyDown(KeyCode key) noexcept {
    return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

void Input::BeginBusyFrame() {
    // This frame's presses are those since the last frame; both lists keep their capacity.
    if (!pendingKeys_.empty() || !keysDown_.empty()) {
        keysDown_.swap(pendingKeys_);
        pendingKeys_.clear();
    }
    touches_.clear();
    if (!fingers_.empty()) ReportFingers();
    if (!touches_.empty() && !touchWaiters_.empty()) ResumeWaiters(touchWaiters_);
    if (!keysDown_.empty() && !keyWaiters_.empty()) ResumeWaiters(keyWaiters_);
    // The next frame clears this one's touches and presses; after that, with no new finger or
    // key, there is nothing to do.
    quiet_ = fingers_.empty() && touches_.empty() && keysDown_.empty();
}

void Input::ResumeOnTouch(Behaviour& b) {
    touchWaiters_.push_back({b.weak_from_this(), &b});
}

void Input::ResumeOnKey(Behaviour& b) {
    keyWaiters_.push_back({b.weak_from_this(), &b});
}

void Input::ResumeWaiters(std::vector<Waiter>& waiters) {
    // A resumed behaviour may wait again at once (from its own step, later in the frame): the
    // list is taken whole first.
    resuming_.swap(waiters);
    for (const Waiter& w : resuming_)
        if (!w.ref.expired()) w.behaviour->ResumeUpdates();
    resuming_.clear();
}

void Input::ReportFingers() {
    // The fingers still down stay, in their order (in place: the list keeps its capacity).
    std::size_t kept = 0;
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
        Finger& f = fingers_[i];
        Touch t{f.id, TouchPhase::Stationary, f.position, f.position - f.lastReported};
        bool keep = f.down;
        if (!f.reportedBegan) {
            t.phase = TouchPhase::Began;
            t.deltaPosition = {};
            f.reportedBegan = true;
            // A finger lifted before its first frame ends in the next one.
            keep = true;
        } else if (f.canceled) {
            // Tested before the lifted case because FingerCancel clears `down` too, and the touch
            // would otherwise read as Ended.
            t.phase = TouchPhase::Canceled;
        } else if (!f.down) {
            t.phase = TouchPhase::Ended;
        } else if (f.moved) {
            t.phase = TouchPhase::Moved;
        }
        touches_.push_back(t);
        f.lastReported = f.position;
        f.moved = false;
        // `kept` never passes `i`, so the copy cannot overwrite a finger not yet reported.
        if (keep) fingers_[kept++] = f;
    }
    fingers_.resize(kept);
}

void Input::Reset() {
    touches_.clear();
    fingers_.clear();
    pendingKeys_.clear();
    keysDown_.clear();
    touchWaiters_.clear();
    keyWaiters_.clear();
    quiet_ = true;
}

}  // namespace Engine
