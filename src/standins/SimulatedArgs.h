#pragma once
// Argument checks for the simulated Java methods: each throws the JavaException that the Java
// side would raise for a wrong call.

#include <memory>
#include <string>
#include <string_view>

#include "src/standins/JavaValue.h"

namespace Standins {

class AndroidJavaProxy;
class SimulatedJavaObject;

// Throws unless `args` holds exactly `count` values.
void RequireArgCount(const JavaArgs& args, std::size_t count, std::string_view method);
// The text of argument `index`: a String value or a java.lang.String object; null throws.
[[nodiscard]] std::string TextArg(const JavaArgs& args, std::size_t index, std::string_view method);
// Argument `index` as an int.
[[nodiscard]] std::int32_t IntArg(const JavaArgs& args, std::size_t index, std::string_view method);
// Argument `index` as a simulated object; null throws NullPointerException.
[[nodiscard]] std::shared_ptr<SimulatedJavaObject> ObjectArg(const JavaArgs& args,
                                                             std::size_t index,
                                                             std::string_view method);
// Argument `index` as a proxy implementing `javaInterface`; null throws NullPointerException.
[[nodiscard]] std::shared_ptr<AndroidJavaProxy> ProxyArg(const JavaArgs& args, std::size_t index,
                                                         std::string_view javaInterface,
                                                         std::string_view method);
// Throws unless argument `index` is an Android context (an activity or the application).
void RequireContextArg(const JavaArgs& args, std::size_t index, std::string_view method);

}  // namespace Standins
