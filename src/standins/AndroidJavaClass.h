#pragma once
// A handle to one Java class, for its static fields and static methods.
//
// A default-made handle is none; use on a none handle throws the platform's NullReferenceError.
// Making a handle looks the class up at once and throws JavaException when it does not exist.
// Conversions are those of AndroidJavaObject.

#include <string>
#include <string_view>

#include "src/standins/AndroidJavaObject.h"

namespace Standins {

class AndroidJavaClass {
  public:
    AndroidJavaClass() = default;
    // The class `className` (fully qualified).
    explicit AndroidJavaClass(std::string_view className);

    explicit operator bool() const noexcept { return ref_ != nullptr; }
    [[nodiscard]] const std::string& className() const noexcept { return className_; }

    // The static field `field` as R.
    template <class R>
    [[nodiscard]] R GetStatic(std::string_view field) const {
        return FromJava<R>(GetStaticValue(field), field);
    }
    // Calls the static method `method` with `args`; the result as R.
    template <class R = void, class... A>
    R CallStatic(std::string_view method, const A&... args) const {
        return FromJava<R>(CallStaticValue(method, JavaArgs{ToJava(args)...}), method);
    }

    [[nodiscard]] JavaValue GetStaticValue(std::string_view field) const;
    JavaValue CallStaticValue(std::string_view method, const JavaArgs& args) const;

  private:
    [[nodiscard]] const JavaRef& Checked(std::string_view what) const;

    std::string className_;
    JavaRef ref_;
};

}  // namespace Standins
