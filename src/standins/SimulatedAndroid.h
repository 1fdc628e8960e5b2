#pragma once
// The simulated Android behind the Java bridge on the desktop.
//
// It plays the parts of the phone that the system reaches through the bridge:
//   - java.lang.String: new String(text), toString(), length();
//   - the player class (AndroidNames::kPlayerClass) with its static field "currentActivity": an
//     android.app.Activity with getApplicationContext() (the android.app.Application) and
//     runOnUiThread(Runnable), which queues the runnable on the simulated UI thread;
//   - android.widget.Toast: LENGTH_SHORT (0, 2 s), LENGTH_LONG (1, 3.5 s), makeText(context,
//     text, duration) and show() on the result, which puts the text on the ToastOverlay. As on
//     the phone, makeText refuses to run on any thread but the UI thread.
// Outside libraries (the device-identifier library) add their classes as components; they are
// shut down with the bridge.
//
// Threads: the UI thread is the simulation's own; every bridge operation is thread-safe.

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "src/standins/JavaBridge.h"
#include "src/standins/SimulatedJavaClass.h"
#include "src/standins/UiThread.h"

namespace Standins {

class SimulatedAndroid final : public JavaBridge {
  public:
    static constexpr std::int32_t kLengthShort = 0;
    static constexpr std::int32_t kLengthLong = 1;
    static constexpr double kShortSeconds = 2.0;
    static constexpr double kLongSeconds = 3.5;

    // A simulated library that lives as long as the bridge and owns threads of its own.
    class Component {
      public:
        virtual ~Component() = default;
        // Ends the component's threads; pending work is dropped.
        virtual void Shutdown() = 0;
    };

    SimulatedAndroid();
    // Shutdown().
    ~SimulatedAndroid() override;

    // A fresh simulated Android made the process's Java bridge (replacing any other).
    static SimulatedAndroid& Install();

    // JavaBridge
    [[nodiscard]] JavaRef FindClass(std::string_view className) override;
    [[nodiscard]] JavaRef NewObject(const JavaRef& cls, const JavaArgs& args) override;
    [[nodiscard]] JavaValue GetStatic(const JavaRef& cls, std::string_view field) override;
    JavaValue CallStatic(const JavaRef& cls, std::string_view method,
                         const JavaArgs& args) override;
    JavaValue Call(const JavaRef& object, std::string_view method, const JavaArgs& args) override;
    void Shutdown() override;

    // Publishes a class (replacing one of the same name).
    void DefineClass(std::shared_ptr<SimulatedJavaClass> cls);
    // Keeps `component` alive with the bridge and shuts it down with it.
    void AddComponent(std::shared_ptr<Component> component);
    // The activity present or gone: "currentActivity" reads null while it is gone.
    void SetActivityPresent(bool present);

    // Waits until the UI thread has run everything posted; true when it has.
    bool WaitForUiIdle(std::chrono::milliseconds limit);
    [[nodiscard]] std::thread::id uiThreadId() const noexcept { return uiThread_->id(); }

  private:
    void DefineString();
    void DefinePlayer();
    void DefineToast();
    [[nodiscard]] std::shared_ptr<SimulatedJavaClass> ClassOf(const JavaRef& cls) const;

    // Shared so that objects handed out capture it weakly: a handle that outlives the bridge
    // then fails with a JavaException instead of reaching a thread that is gone.
    std::shared_ptr<UiThread> uiThread_ = std::make_shared<UiThread>();
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<SimulatedJavaClass>, std::less<>> classes_;
    std::vector<std::shared_ptr<Component>> components_;
    JavaRef activity_;
    bool shutDown_ = false;
};

}  // namespace Standins
