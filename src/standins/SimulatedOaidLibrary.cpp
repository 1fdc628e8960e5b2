/*
 * Answers device-identifier queries from a DeviceProfile through two classes published on the
 * simulated Android. The text getters and supportedOAID read the profile at once, while the getter
 * form of getOAID starts a worker thread that waits out the profile's delay and then calls the
 * proxy. One mutex guards the profile, the worker list, the pending count and the stop flag. One
 * condition variable serves both the delayed workers and WaitForAnswers, hence notify_all
 * throughout.
 */
#include "src/standins/SimulatedOaidLibrary.h"

#include <exception>
#include <functional>

#include "engine/log/Log.h"
#include "src/standins/AndroidJavaProxy.h"
#include "src/standins/AndroidNames.h"
#include "src/standins/JavaException.h"
#include "src/standins/SimulatedArgs.h"
#include "src/standins/SimulatedJavaObject.h"

namespace Standins {
namespace {

using Library = SimulatedOaidLibrary;
using ProfileText = std::optional<std::string> DeviceProfile::*;

JavaValue TextOrNull(const std::optional<std::string>& text) {
    if (!text) return std::monostate{};
    return *text;
}

// The classes hold the library weakly, so a class handle kept after the library is gone gets a
// JavaException. The returned pointer keeps the library alive for the length of the call.
std::shared_ptr<Library> Lock(const std::weak_ptr<Library>& library) {
    auto locked = library.lock();
    if (!locked) throw JavaException("java.lang.IllegalStateException: the library has ended");
    return locked;
}

// A static method `name` that checks its context (when it takes one) and answers a text.
SimulatedJavaClass::StaticMethod TextGetter(std::weak_ptr<Library> library, std::string name,
                                            bool takesContext, ProfileText member) {
    return [library, name, takesContext, member](const JavaArgs& args) -> JavaValue {
        RequireArgCount(args, takesContext ? 1 : 0, name);
        if (takesContext) RequireContextArg(args, 0, name);
        // profile() returns a copy that lives until the end of this statement, long enough for
        // TextOrNull to copy the chosen member out.
        return TextOrNull(Lock(library)->profile().*member);
    };
}

JavaRef MakeError(const std::string& message) {
    SimulatedJavaObject::Methods methods{
        {"getMessage", [message](const JavaArgs&) -> JavaValue { return message; }},
        {"toString",
         [message](const JavaArgs&) -> JavaValue {
             return "java.lang.RuntimeException: " + message;
         }},
    };
    return SimulatedJavaObject::Make("java.lang.RuntimeException", std::move(methods));
}

}  // namespace

SimulatedOaidLibrary::~SimulatedOaidLibrary() {
    Shutdown();
}

std::shared_ptr<SimulatedOaidLibrary> SimulatedOaidLibrary::Install(SimulatedAndroid& android,
                                                                    DeviceProfile profile) {
    // The library must be owned by a shared_ptr before the Define calls, because weak_from_this
    // yields an empty pointer otherwise and every later call would throw.
    auto library = std::make_shared<SimulatedOaidLibrary>(std::move(profile));
    library->DefineDeviceIdentifier(android);
    library->DefineDeviceID(android);
    android.AddComponent(library);
    return library;
}

std::shared_ptr<SimulatedOaidLibrary> SimulatedOaidLibrary::InstallForDevice(
    SimulatedAndroid& android, std::string_view uniqueId, const nlohmann::json& profile,
    std::string* problem) {
    // The device's own profile is the base and the JSON is applied over it; on failure nothing has
    // been defined on `android` yet.
    auto applied = DeviceProfile::FromJson(profile, DeviceProfile::ForDevice(uniqueId), problem);
    if (!applied) return nullptr;
    return Install(android, std::move(*applied));
}

// Answers already waiting keep the profile they were asked under, since AnswerLater copies it.
void SimulatedOaidLibrary::SetProfile(DeviceProfile profile) {
    std::lock_guard lock(mutex_);
    profile_ = std::move(profile);
}

DeviceProfile SimulatedOaidLibrary::profile() const {
    std::lock_guard lock(mutex_);
    return profile_;
}

void SimulatedOaidLibrary::DefineDeviceIdentifier(SimulatedAndroid& android) {
    std::weak_ptr<Library> self = weak_from_this();
    auto cls = std::make_shared<SimulatedJavaClass>(std::string(AndroidNames::kDeviceIdentifier));
    cls->DefineMethod("getIMEI", TextGetter(self, "getIMEI", true, &DeviceProfile::imei));
    cls->DefineMethod("getAndroidID",
                      TextGetter(self, "getAndroidID", true, &DeviceProfile::androidId));
    cls->DefineMethod("getPseudoID",
                      TextGetter(self, "getPseudoID", false, &DeviceProfile::pseudoId));
    cls->DefineMethod("getGUID", TextGetter(self, "getGUID", true, &DeviceProfile::guid));
    // This synchronous form looks only at the oaid text: with supportedOAID false and an oaid set,
    // it still returns the oaid, while the asynchronous form reports an error.
    cls->DefineMethod("getOAID", TextGetter(self, "getOAID", true, &DeviceProfile::oaid));
    android.DefineClass(std::move(cls));
}

void SimulatedOaidLibrary::DefineDeviceID(SimulatedAndroid& android) {
    std::weak_ptr<Library> self = weak_from_this();
    auto cls = std::make_shared<SimulatedJavaClass>(std::string(AndroidNames::kDeviceID));
    cls->DefineMethod("supportedOAID", [self](const JavaArgs& args) -> JavaValue {
        RequireArgCount(args, 1, "supportedOAID");
        RequireContextArg(args, 0, "supportedOAID");
        return Lock(self)->profile().supportedOAID;
    });
    cls->DefineMethod("getOAID", [self](const JavaArgs& args) -> JavaValue {
        RequireArgCount(args, 2, "getOAID");
        RequireContextArg(args, 0, "getOAID");
        // The proxy is checked on the calling thread, so a null or wrong getter throws to the
        // caller and no worker is started.
        Lock(self)->AnswerLater(ProxyArg(args, 1, AndroidNames::kIGetter, "getOAID"));
        return {};
    });
    android.DefineClass(std::move(cls));
}

void SimulatedOaidLibrary::AnswerLater(std::shared_ptr<AndroidJavaProxy> getter) {
    std::lock_guard lock(mutex_);
    // After Shutdown has taken the worker list a new thread would not be joined, so the request is
    // dropped without an answer.
    if (stopping_) return;
    // Counted before the thread exists, so WaitForAnswers cannot see zero between the request and
    // the worker's start.
    ++pending_;
    DeviceProfile profile = profile_;
    workers_.emplace_back([this, getter = std::move(getter), profile = std::move(profile)] {
        std::unique_lock wait(mutex_);
        // Returns the predicate's value: false when the full delay passed, true when Shutdown
        // ended the wait early. With oaidDelayMs at 0 it answers without waiting.
        bool stopped = changed_.wait_for(wait, std::chrono::milliseconds(profile.oaidDelayMs),
                                         [this] { return stopping_; });
        // The callback runs unlocked, because it may call back into the library and take the same
        // mutex.
        wait.unlock();
        if (!stopped) Answer(getter, profile);
        wait.lock();
        // Dropped answers are counted down as well, so WaitForAnswers also ends after a shutdown.
        --pending_;
        changed_.notify_all();
    });
}

void SimulatedOaidLibrary::Answer(const std::shared_ptr<AndroidJavaProxy>& getter,
                                  const DeviceProfile& profile) {
    try {
        // A set oaidError wins even when an oaid is present. For example, no oaidError,
        // supportedOAID true and no oaid gives "no OAID on this device".
        if (profile.oaidError || !profile.supportedOAID || !profile.oaid) {
            std::string message = profile.oaidError.value_or(
                profile.supportedOAID ? "no OAID on this device" : "OAID is not supported");
            getter->Invoke("onOAIDGetError", {MakeError(message)});
        } else {
            getter->Invoke("onOAIDGetComplete", {*profile.oaid});
        }
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("OAID library: callback failed: ") + e.what());
    }
}

bool SimulatedOaidLibrary::WaitForAnswers(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return pending_ == 0; });
}

void SimulatedOaidLibrary::Shutdown() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // The threads are moved out under the lock but joined after it, since each worker needs
        // the mutex to finish. A second call, such as the destructor's, finds an empty list. It
        // must not be called from a getter's callback, as a thread cannot join itself.
        workers.swap(workers_);
    }
    changed_.notify_all();
    for (auto& worker : workers)
        worker.join();
}

}  // namespace Standins
