#pragma once
// A handle to one Java object, as the system code holds it.
//
// A default-made handle is none (Java null). Calls go through the process's JavaBridge and
// throw JavaException for a Java-side failure; a call on a none handle throws the platform's
// NullReferenceError. Copies refer to the same Java object.
//
// Arguments convert to Java as: bool -> boolean, 32-bit int -> int, 64-bit int -> long,
// double -> double, texts -> String, AndroidJavaObject -> its object (none -> null), a proxy
// (shared_ptr to an AndroidJavaProxy kind) -> that proxy. Results convert back with
// FromJava<R>: void, bool, std::int32_t, std::int64_t, double, std::string (null -> empty),
// std::optional<std::string> (null -> nothing), AndroidJavaObject (null -> none).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "src/standins/AndroidJavaProxy.h"
#include "src/standins/JavaValue.h"

namespace Standins {

class AndroidJavaObject {
  public:
    AndroidJavaObject() = default;
    explicit AndroidJavaObject(JavaRef ref) noexcept : ref_(std::move(ref)) {}
    // A new object of the class `className`, made by its constructor with `args`.
    template <class... A>
    explicit AndroidJavaObject(std::string_view className, const A&... args);

    // True when the handle refers to an object (not null).
    explicit operator bool() const noexcept { return ref_ != nullptr; }
    [[nodiscard]] const JavaRef& ref() const noexcept { return ref_; }

    // Calls the instance method `method` with `args`; the result as R.
    template <class R = void, class... A>
    R Call(std::string_view method, const A&... args) const;

    // The untyped forms the templates use.
    JavaValue CallValue(std::string_view method, const JavaArgs& args) const;
    [[nodiscard]] static JavaRef NewValue(std::string_view className, const JavaArgs& args);

  private:
    JavaRef ref_;
};

// ---- conversions ----------------------------------------------------------

inline JavaValue ToJava(bool value) {
    return value;
}
inline JavaValue ToJava(std::int32_t value) {
    return value;
}
inline JavaValue ToJava(std::int64_t value) {
    return value;
}
inline JavaValue ToJava(double value) {
    return value;
}
inline JavaValue ToJava(const char* text) {
    return std::string(text);
}
inline JavaValue ToJava(std::string_view text) {
    return std::string(text);
}
inline JavaValue ToJava(const std::string& text) {
    return text;
}
inline JavaValue ToJava(const AndroidJavaObject& object) {
    if (!object) return std::monostate{};
    return object.ref();
}
template <class P>
requires std::is_base_of_v<AndroidJavaProxy, P> JavaValue ToJava(const std::shared_ptr<P>& proxy) {
    if (!proxy) return std::monostate{};
    return std::shared_ptr<AndroidJavaProxy>(proxy);
}

// Throws JavaException when `value` does not hold what R needs; `what` names the call.
[[noreturn]] void ThrowWrongJavaType(const JavaValue& value, std::string_view wanted,
                                     std::string_view what);

template <class R>
R FromJava(JavaValue value, std::string_view what) {
    if constexpr (std::is_void_v<R>) {
        (void)value;
        (void)what;
    } else if constexpr (std::is_same_v<R, AndroidJavaObject>) {
        if (std::holds_alternative<std::monostate>(value)) return AndroidJavaObject();
        if (auto* ref = std::get_if<JavaRef>(&value)) return AndroidJavaObject(*ref);
        ThrowWrongJavaType(value, "Object", what);
    } else if constexpr (std::is_same_v<R, std::optional<std::string>>) {
        if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
        if (auto* text = std::get_if<std::string>(&value)) return std::move(*text);
        ThrowWrongJavaType(value, "String", what);
    } else if constexpr (std::is_same_v<R, std::string>) {
        if (std::holds_alternative<std::monostate>(value)) return std::string();
        if (auto* text = std::get_if<std::string>(&value)) return std::move(*text);
        ThrowWrongJavaType(value, "String", what);
    } else if constexpr (std::is_same_v<R, std::int64_t>) {
        if (auto* i = std::get_if<std::int32_t>(&value)) return *i;
        if (auto* l = std::get_if<std::int64_t>(&value)) return *l;
        ThrowWrongJavaType(value, "long", what);
    } else {
        static_assert(
            std::is_same_v<R, bool> || std::is_same_v<R, std::int32_t> || std::is_same_v<R, double>,
            "no Java conversion for this type");
        if (auto* v = std::get_if<R>(&value)) return *v;
        ThrowWrongJavaType(value,
                           std::is_same_v<R, bool>     ? "boolean"
                           : std::is_same_v<R, double> ? "double"
                                                       : "int",
                           what);
    }
}

// ---- templates ------------------------------------------------------------

template <class... A>
AndroidJavaObject::AndroidJavaObject(std::string_view className, const A&... args)
    : ref_(NewValue(className, JavaArgs{ToJava(args)...})) {}

template <class R, class... A>
R AndroidJavaObject::Call(std::string_view method, const A&... args) const {
    return FromJava<R>(CallValue(method, JavaArgs{ToJava(args)...}), method);
}

}  // namespace Standins
