/*
 * Keeps the members of a simulated class in maps behind one mutex and looks them up by name. Calls
 * copy the stored function while holding the lock and run the copy after releasing it, so a
 * running body may use this class again.
 */
#include "src/standins/SimulatedJavaClass.h"

#include "src/standins/JavaException.h"

namespace Standins {

void SimulatedJavaClass::SetStatic(std::string field, JavaValue value) {
    std::lock_guard lock(mutex_);
    statics_[std::move(field)] = std::move(value);
}

void SimulatedJavaClass::DefineMethod(std::string method, StaticMethod body) {
    std::lock_guard lock(mutex_);
    methods_[std::move(method)] = std::move(body);
}

void SimulatedJavaClass::DefineConstructor(Constructor body) {
    std::lock_guard lock(mutex_);
    constructor_ = std::move(body);
}

JavaValue SimulatedJavaClass::GetStatic(std::string_view field) const {
    std::lock_guard lock(mutex_);
    auto found = statics_.find(field);
    if (found == statics_.end()) {
        throw JavaException("java.lang.NoSuchFieldError: " + name_ + "." + std::string(field));
    }
    return found->second;
}

JavaValue SimulatedJavaClass::CallStatic(std::string_view method, const JavaArgs& args) const {
    StaticMethod body;
    {
        std::lock_guard lock(mutex_);
        auto found = methods_.find(method);
        if (found == methods_.end()) {
            throw JavaException("java.lang.NoSuchMethodError: " + name_ + "." +
                                std::string(method));
        }
        // The copy keeps the body valid even if DefineMethod replaces the entry while it runs;
        // std::mutex is not recursive, so running it under the lock could deadlock.
        body = found->second;
    }
    return body(args);
}

JavaRef SimulatedJavaClass::New(const JavaArgs& args) const {
    Constructor body;
    {
        std::lock_guard lock(mutex_);
        body = constructor_;
    }
    // An empty function means DefineConstructor was not called with a body.
    if (!body) throw JavaException("java.lang.InstantiationException: " + name_);
    return body(args);
}

}  // namespace Standins
