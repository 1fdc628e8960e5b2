#pragma once
// A java.lang.Runnable made of a C++ step: what "runOnUiThread" and the like take.
//
// The step runs on the thread the Java side runs it on; it owns copies of whatever it uses.

#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "src/standins/AndroidJavaProxy.h"

namespace Standins {

class AndroidJavaRunnable final : public AndroidJavaProxy {
  public:
    static constexpr std::string_view kInterface = "java.lang.Runnable";

    explicit AndroidJavaRunnable(std::function<void()> run)
        : AndroidJavaProxy(std::string(kInterface)), run_(std::move(run)) {}

    [[nodiscard]] static std::shared_ptr<AndroidJavaRunnable> Make(std::function<void()> run) {
        return std::make_shared<AndroidJavaRunnable>(std::move(run));
    }

    JavaValue Invoke(std::string_view method, const JavaArgs& args) override {
        if (method != "run" || !args.empty()) return AndroidJavaProxy::Invoke(method, args);
        if (run_) run_();
        return {};
    }

  private:
    std::function<void()> run_;
};

}  // namespace Standins
