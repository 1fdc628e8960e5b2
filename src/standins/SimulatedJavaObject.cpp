/*
 * Dispatches an instance call by name without a lock, which works because the method map does not
 * change after construction.
 */
#include "src/standins/SimulatedJavaObject.h"

#include "src/standins/JavaException.h"

namespace Standins {

JavaValue SimulatedJavaObject::Call(std::string_view method, const JavaArgs& args) const {
    auto found = methods_.find(method);
    if (found == methods_.end()) {
        throw JavaException("java.lang.NoSuchMethodError: " + className_ + "." +
                            std::string(method));
    }
    return found->second(args);
}

}  // namespace Standins
