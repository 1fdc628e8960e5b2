#pragma once
// The values that cross the Java bridge in both directions.
//
// Java's null is std::monostate. A java.lang.String travels as a text (std::string); an object or
// class travels as a JavaRef, a handle that only the bridge which made it can read. A C++ object
// that implements a Java interface travels as a proxy (AndroidJavaProxy).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Standins {

// One Java object or class as the bridge that made it holds it. Opaque to the system code.
class JavaObjectHandle {
  public:
    JavaObjectHandle() = default;
    JavaObjectHandle(const JavaObjectHandle&) = delete;
    JavaObjectHandle& operator=(const JavaObjectHandle&) = delete;
    virtual ~JavaObjectHandle() = default;
};

using JavaRef = std::shared_ptr<JavaObjectHandle>;

class AndroidJavaProxy;

using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double,
                               std::string, JavaRef, std::shared_ptr<AndroidJavaProxy>>;
using JavaArgs = std::vector<JavaValue>;

// The Java name of a value's kind, for error texts.
[[nodiscard]] inline std::string_view JavaTypeName(const JavaValue& value) noexcept {
    constexpr std::string_view names[] = {"null",   "boolean", "int",    "long",
                                          "double", "String",  "Object", "Proxy"};
    return names[value.index()];
}

}  // namespace Standins
