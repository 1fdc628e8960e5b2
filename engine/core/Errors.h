#pragma once
// The platform's errors. Behaviours do not catch them: the runtime logs an error line
// for any exception that leaves a notification or a step task, and goes on with the frame.

#include <stdexcept>
#include <string>

namespace Engine {

// Use of a reference that is none (never set, or set to a destroyed object's engine part).
class NullReferenceError : public std::runtime_error {
  public:
    explicit NullReferenceError(
        const std::string& what = "NullReferenceException: object reference is none")
        : std::runtime_error(what) {}
};

// An index outside a collection.
class IndexOutOfRangeError : public std::out_of_range {
  public:
    explicit IndexOutOfRangeError(
        const std::string& what = "IndexOutOfRangeException: index was outside the bounds")
        : std::out_of_range(what) {}
};

// A required argument that is none or empty.
class ArgumentNullError : public std::invalid_argument {
  public:
    explicit ArgumentNullError(
        const std::string& what = "ArgumentNullException: value cannot be none")
        : std::invalid_argument(what) {}
};

// A text that does not parse.
class FormatError : public std::invalid_argument {
  public:
    explicit FormatError(const std::string& what) : std::invalid_argument(what) {}
};

}  // namespace Engine
