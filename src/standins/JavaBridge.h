#pragma once
// The Java bridge: how the system code reaches Java classes and objects on the phone.
//
// One bridge serves the process. On the phone it would be the JNI; on the desktop it is the
// simulated Android (SimulatedAndroid). The system code never talks to a bridge directly: it
// uses the handles AndroidJavaClass, AndroidJavaObject and AndroidJavaProxy, which forward here.
//
// Every operation throws JavaException for a Java-side failure. Calls may come from any thread
// (the main loop, the Android UI thread, a library's callback thread); a bridge is thread-safe.
//
// Lifetime: Install replaces the process's bridge. The old bridge is shut down first (its own
// threads end) and destroyed afterwards, so no thread of it can still be using it. Install runs
// on the main thread, outside any call into the bridge.

#include <memory>
#include <string_view>

#include "src/standins/JavaValue.h"

namespace Standins {

class JavaBridge {
  public:
    JavaBridge() = default;
    JavaBridge(const JavaBridge&) = delete;
    JavaBridge& operator=(const JavaBridge&) = delete;
    virtual ~JavaBridge() = default;

    // The class named `className` (fully qualified, dots between parts).
    [[nodiscard]] virtual JavaRef FindClass(std::string_view className) = 0;
    // A new object of `cls` made by its constructor with `args`.
    [[nodiscard]] virtual JavaRef NewObject(const JavaRef& cls, const JavaArgs& args) = 0;
    // The value of the static field `field` of `cls`.
    [[nodiscard]] virtual JavaValue GetStatic(const JavaRef& cls, std::string_view field) = 0;
    // Calls the static method `method` of `cls`; null for a void method.
    virtual JavaValue CallStatic(const JavaRef& cls, std::string_view method,
                                 const JavaArgs& args) = 0;
    // Calls the instance method `method` of `object`; null for a void method.
    virtual JavaValue Call(const JavaRef& object, std::string_view method,
                           const JavaArgs& args) = 0;
    // Ends the bridge's own threads; pending work of theirs is dropped. Called once by Install.
    virtual void Shutdown() {}

    // The process's bridge; throws JavaException when none is installed.
    [[nodiscard]] static JavaBridge& Current();
    [[nodiscard]] static bool IsInstalled() noexcept;
    // Makes `bridge` the process's bridge (none: no bridge), shutting the old one down first.
    static void Install(std::unique_ptr<JavaBridge> bridge);
};

}  // namespace Standins
