#include "src/services/AndroidToast.h"

#include <memory>
#include <optional>

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "src/standins/AndroidJavaRunnable.h"
#include "src/standins/AndroidNames.h"
#include "src/standins/JavaBridge.h"
#include "src/standins/JavaException.h"

namespace Assets::Scripts::Tools {
namespace {

using Standins::AndroidJavaClass;
using Standins::AndroidJavaObject;

std::optional<AndroidToast::Fields>& Statics() {
    static std::optional<AndroidToast::Fields> statics;
    return statics;
}

// Runs one binding step; a Java-side failure leaves the handle missing, with an error line.
template <class Step>
bool Bind(Step&& step) {
    try {
        step();
        return true;
    } catch (const Standins::JavaException& e) {
        Engine::Log::Error(std::string("AndroidToast: ") + e.what());
        return false;
    }
}

// The five binding steps in order, each only for a handle still missing. A step whose
// source handle is missing leaves its own handle missing, and so does a Java-side failure.
void BindMissing(AndroidToast::Fields& f) {
    if (!Standins::JavaBridge::IsInstalled()) return;  // no Java at all: everything stays missing
    if (!f.playerClass)
        Bind([&] { f.playerClass = AndroidJavaClass(Standins::AndroidNames::kPlayerClass); });
    if (!f.Toast) Bind([&] { f.Toast = AndroidJavaClass("android.widget.Toast"); });
    if (!f.javaString) Bind([&] { f.javaString = AndroidJavaObject("java.lang.String", ""); });
    if (!f.activity && f.playerClass) {
        Bind([&] { f.activity = f.playerClass.GetStatic<AndroidJavaObject>("currentActivity"); });
    }
    if (!f.context && f.activity) {
        Bind([&] { f.context = f.activity.Call<AndroidJavaObject>("getApplicationContext"); });
    }
}

}  // namespace

AndroidToast::Fields& AndroidToast::fields() {
    std::optional<Fields>& statics = Statics();
    if (!statics) {
        statics.emplace();
        BindMissing(*statics);
    }
    return *statics;
}

void AndroidToast::Init() {
    BindMissing(fields());
}

void AndroidToast::ShowToast(const std::string& text) {
    Engine::Log::Info(text);
    Fields& f = fields();
    if (!f.context) Init();
    if (!f.context) {
        Engine::Log::Info("Toast 初始化失败，context == null");
        return;
    }
    if (!Bind([&] { f.javaString = AndroidJavaObject("java.lang.String", text); })) return;
    if (!Engine::Application::isAndroid()) return;
    // The task owns copies of the handles, this request's text among them.
    auto show = [toast = f.Toast, context = f.context, message = f.javaString] {
        auto duration = toast.GetStatic<std::int32_t>("LENGTH_LONG");
        toast.CallStatic<AndroidJavaObject>("makeText", context, message, duration).Call("show");
    };
    Bind([&] { f.activity.Call("runOnUiThread", Standins::AndroidJavaRunnable::Make(show)); });
}

void AndroidToast::ResetForTesting() {
    Statics().reset();
}

}  // namespace Assets::Scripts::Tools
