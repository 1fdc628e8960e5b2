#pragma once
// A C++ object that implements a Java interface, handed to Java code as a callback.
//
// The Java side calls Invoke with the method's name and arguments, on whatever thread the Java
// code runs (the UI thread, a library's own thread). A derived class answers the methods of its
// interface; the base answers every method with a JavaException, as a Java proxy without that
// method would. Keep Invoke thread-safe.

#include <string>
#include <string_view>

#include "src/standins/JavaValue.h"

namespace Standins {

class AndroidJavaProxy {
  public:
    // A proxy for the interface `javaInterface` (fully qualified name).
    explicit AndroidJavaProxy(std::string javaInterface)
        : javaInterface_(std::move(javaInterface)) {}
    AndroidJavaProxy(const AndroidJavaProxy&) = delete;
    AndroidJavaProxy& operator=(const AndroidJavaProxy&) = delete;
    virtual ~AndroidJavaProxy() = default;

    [[nodiscard]] const std::string& javaInterface() const noexcept { return javaInterface_; }

    // Answers one call of the interface's method `method`; null for a void method.
    virtual JavaValue Invoke(std::string_view method, const JavaArgs& args);

  private:
    std::string javaInterface_;
};

}  // namespace Standins
