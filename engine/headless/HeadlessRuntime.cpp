#include "engine/headless/HeadlessRuntime.h"

#include "engine/app/Application.h"
#include "engine/app/MainThreadDispatcher.h"
#include "engine/audio/AudioListener.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/random/Random.h"
#include "engine/time/DeviceClock.h"
#include "engine/time/Time.h"

namespace Engine {

void ResetEngineState() {
    Time::Reset();
    Input::Reset();
    AudioListener::Reset();
    MainThreadDispatcher::Clear();
    Application::ResetQuit();
    // A new Player starts unpaused, so a leftover pause would be sent to behaviours on its first
    // frame.
    Application::SetPaused(false);
}

HeadlessRuntime::HeadlessRuntime(HeadlessOptions options) : options_(options) {
    ResetEngineState();
    if (options_.seed)
        Random::Seed(*options_.seed);
    else
        Random::SeedFromEntropy();
    DeviceClock::UseVirtual(options_.startTime.value_or(std::chrono::system_clock::now()));
    Application::SetIsAndroid(options_.isAndroid);
    player_ = std::make_unique<Player>();
}

HeadlessRuntime::~HeadlessRuntime() {
    // Shutdown runs destroy notifications, so settings they write still reach the save below.
    player_.reset();
    // Writes not yet saved on the store's own schedule are made durable before the runtime goes.
    if (PrefsStore::IsOpen()) PrefsStore::Save();
    DeviceClock::UseReal();
}

void HeadlessRuntime::Step(int frames) {
    // One frame at a time is the usual call (a driver looking at the game after each frame): it
    // goes straight to the frame, and more frames are a loop of their own.
    if (frames != 1) {
        RunFrames(frames);
        return;
    }
    Input::BeginFrame();
    player_->Frame(options_.step);
}

void HeadlessRuntime::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        Input::BeginFrame();
        player_->Frame(options_.step);
    }
}

void HeadlessRuntime::RunFor(double seconds) {
    // The half step absorbs rounding: 0.1 seconds at step 0.02 ends at 0.09, giving five frames,
    // not six.
    const double end = Time::realtimeAsDouble() + seconds - options_.step * 0.5;
    while (Time::realtimeAsDouble() < end)
        Step();
}

bool HeadlessRuntime::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    const double end = Time::realtimeAsDouble() + maxSeconds;
    while (Time::realtimeAsDouble() < end) {
        Step();
        // Checked only after a frame, so an already true condition still costs one.
        if (done()) return true;
    }
    return false;
}

}  // namespace Engine
