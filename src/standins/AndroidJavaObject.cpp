/*
 * Carries out the untyped half of object calls and construction, and raises the error for results
 * that FromJava cannot convert.
 */
#include "src/standins/AndroidJavaObject.h"

#include "engine/core/Errors.h"
#include "src/standins/JavaBridge.h"
#include "src/standins/JavaException.h"

namespace Standins {

JavaValue AndroidJavaObject::CallValue(std::string_view method, const JavaArgs& args) const {
    // Tested before the bridge is fetched, so a none handle gives this error even when no bridge
    // is installed.
    if (!ref_) {
        throw Engine::NullReferenceError("NullReferenceException: Java object is null (calling " +
                                         std::string(method) + ")");
    }
    return JavaBridge::Current().Call(ref_, method, args);
}

JavaRef AndroidJavaObject::NewValue(std::string_view className, const JavaArgs& args) {
    JavaBridge& bridge = JavaBridge::Current();
    // Lookup and construction use the same bridge, because only the bridge that made a class
    // handle can read it.
    return bridge.NewObject(bridge.FindClass(className), args);
}

// A long read as std::int32_t from "getCount" gives "getCount gave long, expected int".
void ThrowWrongJavaType(const JavaValue& value, std::string_view wanted, std::string_view what) {
    throw JavaException("java.lang.ClassCastException: " + std::string(what) + " gave " +
                        std::string(JavaTypeName(value)) + ", expected " + std::string(wanted));
}

}  // namespace Standins
