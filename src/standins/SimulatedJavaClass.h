#pragma once
// One class of the simulated Java VM: static fields, static methods and a constructor.
//
// Defined by the simulation before it is published; static fields may change later (the
// simulation sets "currentActivity", for example). Thread-safe: members are read under a lock
// and methods run outside it, so a method may call back into the bridge.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "src/standins/JavaValue.h"

namespace Standins {

class SimulatedJavaClass final : public JavaObjectHandle {
  public:
    using StaticMethod = std::function<JavaValue(const JavaArgs&)>;
    using Constructor = std::function<JavaRef(const JavaArgs&)>;

    explicit SimulatedJavaClass(std::string name) : name_(std::move(name)) {}

    [[nodiscard]] const std::string& name() const noexcept { return name_; }

    // Defines or changes the static field `field`.
    void SetStatic(std::string field, JavaValue value);
    // Defines the static method `method`.
    void DefineMethod(std::string method, StaticMethod body);
    // Defines the constructor.
    void DefineConstructor(Constructor body);

    // These throw JavaException for a field, method or constructor the class does not have.
    [[nodiscard]] JavaValue GetStatic(std::string_view field) const;
    JavaValue CallStatic(std::string_view method, const JavaArgs& args) const;
    [[nodiscard]] JavaRef New(const JavaArgs& args) const;

  private:
    std::string name_;
    mutable std::mutex mutex_;
    std::map<std::string, JavaValue, std::less<>> statics_;
    std::map<std::string, StaticMethod, std::less<>> methods_;
    Constructor constructor_;
};

}  // namespace Standins
