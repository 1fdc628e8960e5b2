/*
 * Rejects each interface call that a derived proxy leaves to the base, naming interface and
 * method.
 */
#include "src/standins/AndroidJavaProxy.h"

#include "src/standins/JavaException.h"

namespace Standins {

JavaValue AndroidJavaProxy::Invoke(std::string_view method, const JavaArgs& /*args*/) {
    throw JavaException("java.lang.NoSuchMethodError: " + javaInterface_ + "." +
                        std::string(method));
}

}  // namespace Standins
