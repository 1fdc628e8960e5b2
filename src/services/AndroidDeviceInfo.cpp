/*
 * Collects the device's identifiers through the Java bridge and keeps them for the life of the
 * process. The first call of fields() binds the Java handles and reads every value, and its
 * outcome, good or bad, is kept in one slot that later calls reuse. Init builds on that: it binds
 * and reads again only what is still missing, logs the values, and last hands the library a
 * callback whose answer goes to the log and not back into the slot. The slot has no lock.
 */
#include "src/services/AndroidDeviceInfo.h"

#include <exception>
#include <memory>

#include "engine/log/Log.h"
#include "src/services/TypeInitializationError.h"
#include "src/standins/AndroidNames.h"
#include "src/standins/JavaException.h"

namespace Assets::Scripts::Tools {
namespace {

using Standins::AndroidJavaClass;
using Standins::AndroidJavaObject;
using Text = std::optional<std::string>;

// The fields once set up, or the reason the set-up failed.
struct Statics {
    // Empty when the set-up threw. fields() tests this and not the failure text, which may itself
    // be empty.
    std::optional<AndroidDeviceInfo::Fields> fields;
    std::string failure;
};

// A null pointer means the set-up has not been tried; a Statics without fields means it was tried
// and failed.
std::unique_ptr<Statics>& Slot() {
    static std::unique_ptr<Statics> slot;
    return slot;
}

// The class comes first because the activity is read from its static field. Handles already bound
// are left as they are, so a repeated call is harmless.
void BindPlayer(AndroidDeviceInfo::Fields& f) {
    if (!f.playerClass) f.playerClass = AndroidJavaClass(Standins::AndroidNames::kPlayerClass);
    if (!f.currentActivity) {
        f.currentActivity = f.playerClass.GetStatic<AndroidJavaObject>("currentActivity");
    }
}

void BindLibrary(AndroidDeviceInfo::Fields& f) {
    if (!f.deviceIdentifierClass) {
        f.deviceIdentifierClass = AndroidJavaClass(Standins::AndroidNames::kDeviceIdentifier);
    }
    if (!f.DeviceIDClass) f.DeviceIDClass = AndroidJavaClass(Standins::AndroidNames::kDeviceID);
}

// The Java methods differ in signature: getPseudoID is called without arguments, the others with
// the current activity, so BindPlayer has to run before them.
Text ReadText(const AndroidDeviceInfo::Fields& f, const char* method, bool takesContext) {
    if (!takesContext) return f.deviceIdentifierClass.CallStatic<Text>(method);
    return f.deviceIdentifierClass.CallStatic<Text>(method, f.currentActivity);
}

bool ReadSupported(const AndroidDeviceInfo::Fields& f) {
    return f.DeviceIDClass.CallStatic<bool>("supportedOAID", f.currentActivity);
}

// Binding precedes the reads, which go through the handles. An exception at any step discards the
// local record, so a half-filled one is never stored.
AndroidDeviceInfo::Fields SetUp() {
    AndroidDeviceInfo::Fields f;
    BindPlayer(f);
    BindLibrary(f);
    f.imei = ReadText(f, "getIMEI", true);
    f.androidId = ReadText(f, "getAndroidID", true);
    f.pseudoId = ReadText(f, "getPseudoID", false);
    f.guid = ReadText(f, "getGUID", true);
    f.isSupportedOAID = ReadSupported(f);
    f.oaid = ReadText(f, "getOAID", true);
    f.isDebug = true;
    return f;
}

// An empty text counts as missing too, so Refresh asks the library for it again.
bool MissingOrEmpty(const Text& text) {
    return !text || text->empty();
}

// Fetches `value` again when it is missing or empty, then logs it under `label`.
void Refresh(AndroidDeviceInfo::Fields& f, Text& value, const char* method, bool takesContext,
             const char* label) {
    if (MissingOrEmpty(value)) value = ReadText(f, method, takesContext);
    if (f.isDebug)
        Engine::Log::Info(std::string("AndroidDeviceInfo ") + label + value.value_or(""));
}

}  // namespace

AndroidDeviceInfo::Fields& AndroidDeviceInfo::fields() {
    std::unique_ptr<Statics>& slot = Slot();
    if (!slot) {
        // The slot is filled before the attempt, so a failed set-up is remembered and not run
        // again by the next call.
        slot = std::make_unique<Statics>();
        try {
            slot->fields = SetUp();
        } catch (const std::exception& e) {
            slot->failure = e.what();
        }
    }
    if (!slot->fields) throw TypeInitializationError("AndroidDeviceInfo", slot->failure);
    return *slot->fields;
}

// A Java failure in here goes straight to the caller and is not recorded, so the stored fields
// stay usable.
void AndroidDeviceInfo::Init() {
    Fields& f = fields();
    BindPlayer(f);
    BindLibrary(f);
    Refresh(f, f.imei, "getIMEI", true, "IMEI: ");
    Refresh(f, f.androidId, "getAndroidID", true, "Android ID: ");
    Refresh(f, f.pseudoId, "getPseudoID", false, "Pseudo ID: ");
    Refresh(f, f.guid, "getGUID", true, "GUID: ");
    // Only a false answer is asked again; a true one is kept.
    if (!f.isSupportedOAID) f.isSupportedOAID = ReadSupported(f);
    if (f.isDebug) {
        Engine::Log::Info(std::string("AndroidDeviceInfo 是否支持OAID/AAID: ") +
                          (f.isSupportedOAID ? "True" : "False"));
    }
    if (MissingOrEmpty(f.oaid)) f.oaid = ReadText(f, "getOAID", true);
    if (f.isDebug) Engine::Log::Info("AndroidDeviceInfo OAID/AAID: " + f.oaid.value_or(""));
    // Each call of Init makes a new callback and starts another query.
    f.DeviceIDClass.CallStatic("getOAID", f.currentActivity, std::make_shared<OaidCallback>());
}

// References handed out earlier by fields() dangle after this.
void AndroidDeviceInfo::ResetForTesting() {
    Slot().reset();
}

// ---- OaidCallback -------------------------------------------------------------

AndroidDeviceInfo::OaidCallback::OaidCallback()
    : AndroidJavaProxy(std::string(Standins::AndroidNames::kIGetter)) {}

// Picks the handler by method name and argument count, and answers with an empty value; a call
// that matches neither goes to the base proxy.
Standins::JavaValue AndroidDeviceInfo::OaidCallback::Invoke(std::string_view method,
                                                            const Standins::JavaArgs& args) {
    if (method == "onOAIDGetComplete" && args.size() == 1) {
        onOAIDGetComplete(Standins::FromJava<std::string>(args[0], method));
        return {};
    }
    if (method == "onOAIDGetError" && args.size() == 1) {
        onOAIDGetError(Standins::FromJava<AndroidJavaObject>(args[0], method));
        return {};
    }
    return AndroidJavaProxy::Invoke(method, args);
}

void AndroidDeviceInfo::OaidCallback::onOAIDGetComplete(const std::string& result) {
    Engine::Log::Info("AndroidDeviceInfo 获取OAID/AAID " + HashResult(result));
}

void AndroidDeviceInfo::OaidCallback::onOAIDGetError(const AndroidJavaObject& /*error*/) {
    Engine::Log::Info("AndroidDeviceInfo 获取OAID/AAID失败");
}

}  // namespace Assets::Scripts::Tools
