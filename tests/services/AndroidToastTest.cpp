// Toasts through the simulated Android: posted to the UI thread in call order, each shown for
// the long duration (3.5 s of real time on the virtual clock) one after another; only logged
// off Android; the failure line when no context can be reached.

#include "src/services/AndroidToast.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "src/standins/AndroidJavaClass.h"
#include "src/standins/AndroidJavaRunnable.h"
#include "src/standins/AndroidNames.h"
#include "src/standins/JavaBridge.h"
#include "src/standins/SimulatedAndroid.h"
#include "src/standins/ToastOverlay.h"

using namespace std::chrono_literals;
using Assets::Scripts::Tools::AndroidToast;
using Standins::ToastOverlay;

namespace {

constexpr const char* kInitFailed = "Toast 初始化失败，context == null";

// Toasts pass through three stages: the request, a task on the simulated UI thread, and the
// overlay that shows them as frames advance. Tests therefore wait for the UI thread to be idle and
// then step the runtime before looking at the screen.
class AndroidToastTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        AndroidToast::ResetForTesting();
        ToastOverlay::Instance().Clear();
        android_ = &Standins::SimulatedAndroid::Install();
    }
    void TearDown() override {
        // The runtime drives the overlay, so it is ended before the bridge is removed and the
        // overlay cleared.
        rt_.reset();
        Standins::JavaBridge::Install(nullptr);
        AndroidToast::ResetForTesting();
        ToastOverlay::Instance().Clear();
        Engine::Log::SetStderrEnabled(true);
    }

    // Separate from SetUp so that each test can choose its platform. Connecting the overlay to the
    // player is what lets Step advance the toasts.
    void StartRuntime(bool isAndroid) {
        rt_.emplace(Engine::HeadlessOptions{.isAndroid = isAndroid});
        ToastOverlay::Instance().DriveFrom(rt_->player());
    }

    // No value means nothing is on the screen, which differs from a toast whose text is empty.
    [[nodiscard]] static std::optional<std::string> Shown() {
        auto current = ToastOverlay::Instance().Current();
        if (!current) return std::nullopt;
        return current->text;
    }

    // Steps while `text` is on the screen; the real time it stayed.
    double SecondsShown(const std::string& text) {
        double from = Engine::Time::realtimeAsDouble();
        int frames = 0;
        // The text must already be showing, or the result is zero. Two toasts in a row with equal
        // texts would be measured as one. The frame limit ends the loop if the toast never leaves.
        while (Shown() == text && frames < 1000) {
            rt_->Step();
            ++frames;
        }
        return Engine::Time::realtimeAsDouble() - from;
    }

    Engine::LogCapture log_;
    Standins::SimulatedAndroid* android_ = nullptr;
    std::optional<Engine::HeadlessRuntime> rt_;
};

TEST_F(AndroidToastTest, ToastsAppearInCallOrderEachForTheLongDuration) {
    StartRuntime(true);
    Engine::Time::SetTimeScale(0);  // a paused game does not hold toasts: they run in real time
    rt_->Step();
    AndroidToast::ShowToast("预计本次获得 0.25米");
    AndroidToast::ShowToast("second");
    ASSERT_TRUE(android_->WaitForUiIdle(2s));
    // Both tasks have run, but the overlay takes a toast from its queue only when a frame is
    // stepped.
    EXPECT_EQ(ToastOverlay::Instance().QueuedCount(), 2u);

    rt_->Step();
    EXPECT_EQ(Shown(), "预计本次获得 0.25米");
    // The end can only be seen on a frame, so the tolerance is one and a half frames at 60 a
    // second, or 0.025 s.
    EXPECT_NEAR(SecondsShown("预计本次获得 0.25米"), 3.5, 1.5 / 60);
    EXPECT_EQ(Shown(), "second");
    EXPECT_NEAR(SecondsShown("second"), 3.5, 1.5 / 60);
    EXPECT_EQ(Shown(), std::nullopt);
    EXPECT_EQ(log_.Texts(), (std::vector<std::string>{"预计本次获得 0.25米", "second"}));
    // The time scale is shared by the process, so it is put back for later tests.
    Engine::Time::SetTimeScale(1);
}

// Both requests are made before either task runs, so a task that read the shared latest text when
// it ran would show "second" twice.
TEST_F(AndroidToastTest, EachTaskShowsItsOwnTextThoughTheLatestRequestReplacedIt) {
    StartRuntime(true);
    // Hold the UI thread so that both requests are queued before either task runs.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    auto activity = Standins::AndroidJavaClass(Standins::AndroidNames::kPlayerClass)
                        .GetStatic<Standins::AndroidJavaObject>("currentActivity");
    // Posted ahead of the toasts, so it blocks them. The condition covers a release that comes
    // before the wait begins, and the 2 s limit frees the thread even if none comes.
    activity.Call("runOnUiThread", Standins::AndroidJavaRunnable::Make([&] {
                      std::unique_lock lock(mutex);
                      released.wait_for(lock, 2s, [&] { return release; });
                  }));
    AndroidToast::ShowToast("first");
    AndroidToast::ShowToast("second");
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    // The blocking task refers to the local mutex, condition and flag, so it must be finished
    // before they go out of scope.
    ASSERT_TRUE(android_->WaitForUiIdle(2s));

    rt_->Step();
    EXPECT_EQ(Shown(), "first");
    (void)SecondsShown("first");
    EXPECT_EQ(Shown(), "second");
}

TEST_F(AndroidToastTest, AnEmptyTextIsLoggedAndShownUnchanged) {
    StartRuntime(true);
    AndroidToast::ShowToast("");
    ASSERT_TRUE(android_->WaitForUiIdle(2s));
    rt_->Step();
    EXPECT_EQ(Shown(), "");
    // One empty line and no failure line: an empty text takes the same way as any other.
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{""});
}

TEST_F(AndroidToastTest, OffAndroidTheTextIsOnlyLogged) {
    StartRuntime(false);
    AndroidToast::ShowToast("hello");
    ASSERT_TRUE(android_->WaitForUiIdle(2s));
    // Several frames are stepped so that a toast wrongly queued would have had the chance to
    // appear.
    rt_->Step(10);
    EXPECT_EQ(Shown(), std::nullopt);
    EXPECT_EQ(ToastOverlay::Instance().QueuedCount(), 0u);
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{"hello"});
}

// The request is logged before the context is looked for, so its text precedes the failure line.
// Unlike the device identifiers, a failed binding is tried again at the next request.
TEST_F(AndroidToastTest, WithoutAnActivityOnlyTheFailureIsAddedAndALaterRequestBindsAgain) {
    StartRuntime(true);
    android_->SetActivityPresent(false);
    AndroidToast::ShowToast("one");
    ASSERT_TRUE(android_->WaitForUiIdle(2s));
    rt_->Step();
    EXPECT_EQ(Shown(), std::nullopt);
    EXPECT_EQ(log_.Texts(), (std::vector<std::string>{"one", kInitFailed}));

    android_->SetActivityPresent(true);
    AndroidToast::ShowToast("two");
    ASSERT_TRUE(android_->WaitForUiIdle(2s));
    rt_->Step();
    EXPECT_EQ(Shown(), "two");
    EXPECT_TRUE(AndroidToast::fields().context);
}

// With no bridge there is no UI thread to wait for, and the log is checked straight after the
// call.
TEST_F(AndroidToastTest, WithoutAJavaBridgeTheToastCannotBeInitialised) {
    Standins::JavaBridge::Install(nullptr);
    StartRuntime(true);
    AndroidToast::ShowToast("one");
    EXPECT_EQ(log_.Texts(), (std::vector<std::string>{"one", kInitFailed}));
}

// No runtime is started, so this looks at the handles alone.
TEST_F(AndroidToastTest, TheSetUpBindsEveryHandle) {
    AndroidToast::Fields& f = AndroidToast::fields();
    EXPECT_TRUE(f.playerClass);
    EXPECT_TRUE(f.Toast);
    EXPECT_TRUE(f.javaString);
    EXPECT_TRUE(f.activity);
    EXPECT_TRUE(f.context);
    EXPECT_EQ(f.javaString.Call<std::string>("toString"), "");
    AndroidToast::ShowToast("latest");
    // The reference sees the shared handle change: it now holds the text of the latest request.
    EXPECT_EQ(f.javaString.Call<std::string>("toString"), "latest");
}

}  // namespace
