#pragma once
// An error raised on the Java side of the bridge: a class, field or method that does not exist,
// an argument of the wrong type, or an exception thrown by the Java code itself. The text names
// the Java exception class first ("java.lang.NullPointerException: ..."), as the phone's bridge
// reports it.

#include <stdexcept>
#include <string>

namespace Standins {

class JavaException : public std::runtime_error {
  public:
    explicit JavaException(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace Standins
