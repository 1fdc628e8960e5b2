#pragma once
// A class whose one-time static set-up failed is unusable for the rest of the process: every
// later use throws this error, carrying the set-up's own error text.

#include <stdexcept>
#include <string>

class TypeInitializationError : public std::runtime_error {
  public:
    TypeInitializationError(const std::string& className, const std::string& cause)
        : std::runtime_error("TypeInitializationException: the set-up of " + className +
                             " failed: " + cause) {}
};
