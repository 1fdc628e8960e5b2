// The simulated Android behind the Java bridge: Java-side failures arrive as JavaExceptions
// with the Java exception's name, toasts can only be made on the UI thread, handles that
// outlive their bridge fail safely, and the device profile is read strictly.

#include "src/standins/SimulatedAndroid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/log/Log.h"
#include "src/standins/AndroidJavaClass.h"
#include "src/standins/AndroidJavaObject.h"
#include "src/standins/AndroidJavaRunnable.h"
#include "src/standins/AndroidNames.h"
#include "src/standins/DeviceProfile.h"
#include "src/standins/JavaBridge.h"
#include "src/standins/JavaException.h"
#include "src/standins/ToastOverlay.h"

using namespace std::chrono_literals;
using namespace Standins;

namespace {

// Each bridge test starts on a newly installed SimulatedAndroid and ends with no bridge and an
// emptied process-wide toast overlay, so nothing queued in one test reaches the next. Calls take
// the usual path: a class handle gives a static field or object, the object takes method calls,
// and a failure on the Java side comes back as a JavaException whose text JavaError turns into a
// string. The DeviceProfile tests at the end need no bridge; they check how a profile is derived
// from a device key and overlaid with JSON.
class SimulatedAndroidTest : public ::testing::Test {
  protected:
    void SetUp() override { android_ = &SimulatedAndroid::Install(); }
    void TearDown() override {
        JavaBridge::Install(nullptr);
        ToastOverlay::Instance().Clear();
    }

    // Runs `call` and gives the JavaException's text (or "no exception").
    template <class F>
    static std::string JavaError(F&& call) {
        // Catches JavaException alone, so an exception of an unrelated type escapes and fails the
        // test instead of passing for a Java-side failure.
        try {
            call();
        } catch (const JavaException& e) {
            return e.what();
        }
        return "no exception";
    }

    // Not owned. It points at the object Install returned and goes stale once another Install
    // replaces that bridge.
    SimulatedAndroid* android_ = nullptr;
};

TEST_F(SimulatedAndroidTest, JavaSideFailuresNameTheirJavaException) {
    AndroidJavaClass toast("android.widget.Toast");
    auto activity = AndroidJavaClass(AndroidNames::kPlayerClass)
                        .GetStatic<AndroidJavaObject>("currentActivity");
    struct Case {
        std::string name;
        std::function<void()> call;
        std::string starts;
    };
    // The handles above are made while a bridge is installed, and the last row takes that bridge
    // away. It must stay last, since a row after it would run without a bridge.
    const Case cases[] = {
        {"missing class", [] { AndroidJavaClass("com.example.Missing"); },
         "java.lang.ClassNotFoundException: com.example.Missing"},
        {"missing field", [&] { (void)toast.GetStatic<int>("LENGTH_FOREVER"); },
         "java.lang.NoSuchFieldError: android.widget.Toast.LENGTH_FOREVER"},
        {"missing method", [&] { activity.Call("finishAffinity"); },
         "java.lang.NoSuchMethodError: android.app.Activity.finishAffinity"},
        {"wrong result type", [&] { (void)toast.GetStatic<std::string>("LENGTH_LONG"); },
         "java.lang.ClassCastException: LENGTH_LONG gave int, expected String"},
        {"not a runnable", [&] { activity.Call("runOnUiThread", 5); },
         "java.lang.IllegalArgumentException: Activity.runOnUiThread argument 1 is int"},
        {"no Java VM",
         [] {
             JavaBridge::Install(nullptr);
             AndroidJavaClass("java.lang.String");
         },
         "java.lang.UnsatisfiedLinkError"},
    };
    for (const Case& c : cases) {
        // Only the start of the text is compared, so a message may go on after it. The streamed
        // JavaError runs the call a second time, but only once the check has failed.
        EXPECT_TRUE(JavaError(c.call).starts_with(c.starts)) << c.name << ": " << JavaError(c.call);
    }
}

TEST_F(SimulatedAndroidTest, ANoneHandleIsTheNullReferenceError) {
    // A default-constructed handle refers to no Java object. Using it is the engine's own
    // NullReferenceError, unlike a missing method on a real object, which is a JavaException.
    AndroidJavaObject none;
    EXPECT_THROW(none.Call("toString"), Engine::NullReferenceError);
    AndroidJavaClass noClass;
    EXPECT_THROW((void)noClass.GetStatic<int>("x"), Engine::NullReferenceError);
}

TEST_F(SimulatedAndroidTest, AToastCanOnlyBeMadeOnTheUiThread) {
    AndroidJavaClass toast("android.widget.Toast");
    auto activity = AndroidJavaClass(AndroidNames::kPlayerClass)
                        .GetStatic<AndroidJavaObject>("currentActivity");
    auto context = activity.Call<AndroidJavaObject>("getApplicationContext");
    // The test's own thread is not the UI thread, so makeText itself is refused, before any show.
    // Fetching the activity and context from this thread is allowed.
    EXPECT_TRUE(JavaError([&] {
                    toast.CallStatic<AndroidJavaObject>("makeText", context, "x", 1);
                }).starts_with("java.lang.RuntimeException: Can't toast on a thread"));

    std::string onUiThread;
    activity.Call(
        "runOnUiThread", AndroidJavaRunnable::Make([&] {
            // The inner JavaError has to catch on the UI thread, because an exception thrown there
            // would not reach the test's stack. Its text comes back through onUiThread.
            onUiThread = JavaError([&] {
                toast.CallStatic<AndroidJavaObject>("makeText", context, "x", 1).Call("show");
            });
        }));
    // The wait must come before the read, as the runnable writes onUiThread from another thread.
    // The string starts out empty, so "no exception" also proves that the runnable ran.
    ASSERT_TRUE(android_->WaitForUiIdle(2s));
    EXPECT_EQ(onUiThread, "no exception");
}

TEST_F(SimulatedAndroidTest, AHandleThatOutlivesItsBridgeFailsSafely) {
    // This handle belongs to the bridge from SetUp. After the replacement, a call through it must
    // report IllegalStateException rather than quietly run on the new bridge.
    auto activity = AndroidJavaClass(AndroidNames::kPlayerClass)
                        .GetStatic<AndroidJavaObject>("currentActivity");
    SimulatedAndroid::Install();  // a new process-wide bridge; the old one and its thread end
    EXPECT_TRUE(JavaError([&] {
                    activity.Call("runOnUiThread", AndroidJavaRunnable::Make([] {}));
                }).starts_with("java.lang.IllegalStateException"));
}

TEST(DeviceProfile, TheSettingsProfileIsAppliedStrictly) {
    DeviceProfile base = DeviceProfile::ForDevice("0f3a");
    std::string problem;
    auto applied = DeviceProfile::FromJson(
        nlohmann::json::parse(
            R"({"imei":null,"oaid":"o-1","supportedOAID":false,"oaidDelayMs":5,"oaidError":"x"})"),
        base, &problem);
    ASSERT_TRUE(applied) << problem;
    // JSON null empties the optional field, whereas a key left out keeps the value of the base
    // profile, as androidId does below.
    EXPECT_FALSE(applied->imei);
    EXPECT_EQ(applied->oaid, "o-1");
    EXPECT_FALSE(applied->supportedOAID);
    EXPECT_EQ(applied->oaidDelayMs, 5);
    EXPECT_EQ(applied->oaidError, "x");
    EXPECT_EQ(applied->androidId, base.androidId);

    // Each text breaks one rule: a misspelt key, a number for a string, a string for a boolean, a
    // negative delay, a fractional delay, and an array where an object is due.
    const char* refused[] = {
        R"({"imie":"1"})",       R"({"oaid":5})",          R"({"supportedOAID":"yes"})",
        R"({"oaidDelayMs":-1})", R"({"oaidDelayMs":1.5})", R"([])"};
    for (const char* text : refused) {
        EXPECT_FALSE(DeviceProfile::FromJson(nlohmann::json::parse(text), base, &problem)) << text;
        EXPECT_FALSE(problem.empty());
    }
}

TEST(DeviceProfile, ADesktopDevicesIdsAreStableAndItsOwn) {
    DeviceProfile one = DeviceProfile::ForDevice("0f3a");
    EXPECT_EQ(one.imei, "");
    EXPECT_EQ(one.androidId->size(), 16u);
    EXPECT_EQ(one.oaid->size(), 36u);
    // The same key must give the same oaid on a second call, so it can't be drawn at random. A key
    // differing only in its last character must give another.
    EXPECT_EQ(DeviceProfile::ForDevice("0f3a").oaid, one.oaid);
    EXPECT_NE(DeviceProfile::ForDevice("0f3b").oaid, one.oaid);
    EXPECT_NE(one.guid, one.oaid);
}

}  // namespace
