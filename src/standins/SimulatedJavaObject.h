#pragma once
// One object of the simulated Java VM: its class name, its instance methods and, for a
// java.lang.String, its characters. Immutable once made, so any thread may call it.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "src/standins/JavaValue.h"

namespace Standins {

class SimulatedJavaObject final : public JavaObjectHandle {
  public:
    using Method = std::function<JavaValue(const JavaArgs&)>;
    using Methods = std::map<std::string, Method, std::less<>>;

    SimulatedJavaObject(std::string className, Methods methods, std::string text = {})
        : className_(std::move(className)), methods_(std::move(methods)), text_(std::move(text)) {}

    [[nodiscard]] static std::shared_ptr<SimulatedJavaObject> Make(std::string className,
                                                                   Methods methods = {},
                                                                   std::string text = {}) {
        return std::make_shared<SimulatedJavaObject>(std::move(className), std::move(methods),
                                                     std::move(text));
    }

    [[nodiscard]] const std::string& className() const noexcept { return className_; }
    // The characters of a java.lang.String (empty for other objects).
    [[nodiscard]] const std::string& text() const noexcept { return text_; }

    // Runs the method `method`; throws JavaException when the object has none of that name.
    JavaValue Call(std::string_view method, const JavaArgs& args) const;

  private:
    std::string className_;
    Methods methods_;
    std::string text_;
};

}  // namespace Standins
