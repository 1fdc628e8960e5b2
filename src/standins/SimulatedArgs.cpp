/*
 * Turns one entry of a JavaArgs list into the C++ type a simulated method needs, or throws a
 * JavaException whose text begins with a Java exception class name. The simulated methods check
 * the count with RequireArgCount first and then fetch by zero-based index. The getters read
 * through args.at, so an index past the end raises std::out_of_range, not a JavaException.
 */
#include "src/standins/SimulatedArgs.h"

#include "src/standins/AndroidJavaProxy.h"
#include "src/standins/JavaException.h"
#include "src/standins/SimulatedJavaObject.h"

namespace Standins {
namespace {

// Messages count positions from one: index 0 of getOAID reads "getOAID argument 1".
std::string Where(std::string_view method, std::size_t index) {
    return std::string(method) + " argument " + std::to_string(index + 1);
}

[[noreturn]] void NullArgument(std::string_view method, std::size_t index) {
    throw JavaException("java.lang.NullPointerException: " + Where(method, index) + " is null");
}

// Being [[noreturn]], it can stand as the last statement of a getter that has no value to return.
[[noreturn]] void WrongArgument(std::string_view method, std::size_t index, std::string_view wanted,
                                const JavaValue& got) {
    throw JavaException("java.lang.IllegalArgumentException: " + Where(method, index) + " is " +
                        std::string(JavaTypeName(got)) + ", expected " + std::string(wanted));
}

}  // namespace

void RequireArgCount(const JavaArgs& args, std::size_t count, std::string_view method) {
    if (args.size() != count) {
        throw JavaException("java.lang.NoSuchMethodError: " + std::string(method) + " takes " +
                            std::to_string(count) + " arguments, got " +
                            std::to_string(args.size()));
    }
}

std::string TextArg(const JavaArgs& args, std::size_t index, std::string_view method) {
    const JavaValue& value = args.at(index);
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    // Null is tested before the cast below, which would otherwise report it as a wrong type.
    if (std::holds_alternative<std::monostate>(value)) NullArgument(method, index);
    auto object = std::get_if<JavaRef>(&value);
    // A value of another kind, an empty JavaRef and a handle of another class all leave
    // `simulated` null, so one test rejects them together.
    auto simulated = object ? std::dynamic_pointer_cast<SimulatedJavaObject>(*object) : nullptr;
    if (!simulated || simulated->className() != "java.lang.String") {
        WrongArgument(method, index, "String", value);
    }
    return simulated->text();
}

std::int32_t IntArg(const JavaArgs& args, std::size_t index, std::string_view method) {
    const JavaValue& value = args.at(index);
    if (auto* i = std::get_if<std::int32_t>(&value)) return *i;
    // Null ends here too, so for an int it is an IllegalArgumentException and not a
    // NullPointerException.
    WrongArgument(method, index, "int", value);
}

std::shared_ptr<SimulatedJavaObject> ObjectArg(const JavaArgs& args, std::size_t index,
                                               std::string_view method) {
    const JavaValue& value = args.at(index);
    if (std::holds_alternative<std::monostate>(value)) NullArgument(method, index);
    auto object = std::get_if<JavaRef>(&value);
    auto simulated = object ? std::dynamic_pointer_cast<SimulatedJavaObject>(*object) : nullptr;
    if (!simulated) WrongArgument(method, index, "Object", value);
    return simulated;
}

std::shared_ptr<AndroidJavaProxy> ProxyArg(const JavaArgs& args, std::size_t index,
                                           std::string_view javaInterface,
                                           std::string_view method) {
    const JavaValue& value = args.at(index);
    if (std::holds_alternative<std::monostate>(value)) NullArgument(method, index);
    auto proxy = std::get_if<std::shared_ptr<AndroidJavaProxy>>(&value);
    // The variant can hold a proxy pointer that is itself empty, so that is tested before
    // javaInterface() is read through it.
    if (!proxy || !*proxy || (*proxy)->javaInterface() != javaInterface) {
        WrongArgument(method, index, javaInterface, value);
    }
    return *proxy;
}

void RequireContextArg(const JavaArgs& args, std::size_t index, std::string_view method) {
    auto object = ObjectArg(args, index, method);
    const std::string& cls = object->className();
    if (cls != "android.app.Activity" && cls != "android.app.Application") {
        // Null and non-object values have already thrown in ObjectArg; what remains is an object
        // of some other class.
        WrongArgument(method, index, "android.content.Context", args.at(index));
    }
}

}  // namespace Standins
