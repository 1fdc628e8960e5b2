/*
 * Backs the typed templates of the class handle: they convert the arguments, the methods here pass
 * the untyped call to the current bridge, and the templates convert what comes back.
 */
#include "src/standins/AndroidJavaClass.h"

#include "engine/core/Errors.h"
#include "src/standins/JavaBridge.h"

namespace Standins {

AndroidJavaClass::AndroidJavaClass(std::string_view className)
    : className_(className), ref_(JavaBridge::Current().FindClass(className)) {}

const JavaRef& AndroidJavaClass::Checked(std::string_view what) const {
    if (!ref_) {
        throw Engine::NullReferenceError("NullReferenceException: Java class is null (using " +
                                         std::string(what) + ")");
    }
    return ref_;
}

JavaValue AndroidJavaClass::GetStaticValue(std::string_view field) const {
    // Current() is evaluated before Checked(), so without a bridge a none handle gets
    // JavaException, not NullReferenceError.
    return JavaBridge::Current().GetStatic(Checked(field), field);
}

JavaValue AndroidJavaClass::CallStaticValue(std::string_view method, const JavaArgs& args) const {
    return JavaBridge::Current().CallStatic(Checked(method), method, args);
}

}  // namespace Standins
