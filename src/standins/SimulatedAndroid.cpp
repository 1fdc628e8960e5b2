/*
 * Plays the Java VM inside the process: a table of simulated classes, first filled by the
 * constructor, answers the lookups and calls that the handles forward. Each call casts the opaque
 * handle back to its simulated type and lets that object run the method by name. Code meant for
 * the UI thread gets there through the activity's runOnUiThread. mutex_ guards the class table,
 * the component list and the shutdown flag, but is not held while simulated methods run.
 */
#include "src/standins/SimulatedAndroid.h"

#include "src/standins/AndroidJavaRunnable.h"
#include "src/standins/AndroidNames.h"
#include "src/standins/JavaException.h"
#include "src/standins/SimulatedArgs.h"
#include "src/standins/SimulatedJavaObject.h"
#include "src/standins/ToastOverlay.h"

namespace Standins {
namespace {

constexpr std::string_view kString = "java.lang.String";
constexpr std::string_view kToast = "android.widget.Toast";

// The shared pointer returned keeps the UiThread object alive while the caller uses it. Java
// methods hold only weak references, so an object that outlives the VM gets an exception here.
std::shared_ptr<UiThread> LockUi(const std::weak_ptr<UiThread>& ui) {
    auto locked = ui.lock();
    if (!locked) throw JavaException("java.lang.IllegalStateException: the Android VM has ended");
    return locked;
}

[[noreturn]] void ForeignHandle() {
    throw JavaException("java.lang.IllegalArgumentException: handle of another bridge");
}

}  // namespace

// uiThread_ must be set before this body runs, since the player and toast methods take weak
// references to it.
SimulatedAndroid::SimulatedAndroid() {
    DefineString();
    DefinePlayer();
    DefineToast();
}

SimulatedAndroid::~SimulatedAndroid() {
    Shutdown();
}

SimulatedAndroid& SimulatedAndroid::Install() {
    auto android = std::make_unique<SimulatedAndroid>();
    // Taken before ownership moves away; the reference holds until a later Install replaces this
    // bridge.
    SimulatedAndroid& installed = *android;
    JavaBridge::Install(std::move(android));
    return installed;
}

void SimulatedAndroid::Shutdown() {
    // Called without mutex_, which a running UI task may need for FindClass. It also comes before
    // the flag test, so it runs again when the destructor follows the Shutdown made by
    // JavaBridge::Install.
    uiThread_->Stop();
    std::vector<std::shared_ptr<Component>> components;
    {
        std::lock_guard lock(mutex_);
        if (shutDown_) return;
        shutDown_ = true;
        // Components are shut down from a copy, outside the lock, so that they can still call into
        // the bridge while they end.
        components = components_;
    }
    for (auto& component : components)
        component->Shutdown();
}

// ---- bridge ---------------------------------------------------------------

JavaRef SimulatedAndroid::FindClass(std::string_view className) {
    std::lock_guard lock(mutex_);
    auto found = classes_.find(className);
    if (found == classes_.end()) {
        throw JavaException("java.lang.ClassNotFoundException: " + std::string(className));
    }
    return found->second;
}

std::shared_ptr<SimulatedJavaClass> SimulatedAndroid::ClassOf(const JavaRef& cls) const {
    auto simulated = std::dynamic_pointer_cast<SimulatedJavaClass>(cls);
    // A null handle fails the cast as well and gets the same exception as a handle from another
    // bridge.
    if (!simulated) ForeignHandle();
    return simulated;
}

JavaRef SimulatedAndroid::NewObject(const JavaRef& cls, const JavaArgs& args) {
    return ClassOf(cls)->New(args);
}

JavaValue SimulatedAndroid::GetStatic(const JavaRef& cls, std::string_view field) {
    return ClassOf(cls)->GetStatic(field);
}

JavaValue SimulatedAndroid::CallStatic(const JavaRef& cls, std::string_view method,
                                       const JavaArgs& args) {
    return ClassOf(cls)->CallStatic(method, args);
}

JavaValue SimulatedAndroid::Call(const JavaRef& object, std::string_view method,
                                 const JavaArgs& args) {
    auto simulated = std::dynamic_pointer_cast<SimulatedJavaObject>(object);
    if (!simulated) ForeignHandle();
    return simulated->Call(method, args);
}

// ---- simulation side --------------------------------------------------------

void SimulatedAndroid::DefineClass(std::shared_ptr<SimulatedJavaClass> cls) {
    std::lock_guard lock(mutex_);
    // The name is copied out before `cls` is moved. Defining a name again replaces the table
    // entry, while handles already given out keep the former class.
    std::string name = cls->name();
    classes_[std::move(name)] = std::move(cls);
}

void SimulatedAndroid::AddComponent(std::shared_ptr<Component> component) {
    std::lock_guard lock(mutex_);
    components_.push_back(std::move(component));
}

// Only the static field changes; activity_ itself is kept, so turning presence off and on again
// yields the same object. While absent, the field reads as Java null and becomes a none handle.
void SimulatedAndroid::SetActivityPresent(bool present) {
    auto player = ClassOf(FindClass(AndroidNames::kPlayerClass));
    player->SetStatic("currentActivity", present ? JavaValue(activity_) : JavaValue());
}

bool SimulatedAndroid::WaitForUiIdle(std::chrono::milliseconds limit) {
    return uiThread_->WaitIdle(limit);
}

// ---- the platform's classes ---------------------------------------------------

namespace {

JavaRef MakeString(std::string text) {
    // Both methods share this one copy, which lives as long as the Java object does; `text` itself
    // is moved into the object at the end.
    auto shared = std::make_shared<std::string>(text);
    SimulatedJavaObject::Methods methods{
        {"toString",
         [shared](const JavaArgs& args) -> JavaValue {
             RequireArgCount(args, 0, "String.toString");
             return *shared;
         }},
        {"length",
         [shared](const JavaArgs& args) -> JavaValue {
             RequireArgCount(args, 0, "String.length");
             return static_cast<std::int32_t>(shared->size());
         }},
    };
    return SimulatedJavaObject::Make(std::string(kString), std::move(methods), std::move(text));
}

}  // namespace

void SimulatedAndroid::DefineString() {
    auto cls = std::make_shared<SimulatedJavaClass>(std::string(kString));
    cls->DefineConstructor([](const JavaArgs& args) -> JavaRef {
        // No argument makes the empty string, as in Java; any other count goes on to the check for
        // exactly one.
        if (args.empty()) return MakeString("");
        RequireArgCount(args, 1, "String.<init>");
        return MakeString(TextArg(args, 0, "String.<init>"));
    });
    DefineClass(std::move(cls));
}

void SimulatedAndroid::DefinePlayer() {
    JavaRef application = SimulatedJavaObject::Make("android.app.Application");
    // Weak, because the activity can be held by handles that outlast the bridge and must not keep
    // the UI thread object alive with it.
    std::weak_ptr<UiThread> weakUi = uiThread_;
    SimulatedJavaObject::Methods methods{
        {"getApplicationContext",
         [application](const JavaArgs& args) -> JavaValue {
             RequireArgCount(args, 0, "Activity.getApplicationContext");
             return application;
         }},
        {"runOnUiThread",
         [weakUi](const JavaArgs& args) -> JavaValue {
             RequireArgCount(args, 1, "Activity.runOnUiThread");
             auto task =
                 ProxyArg(args, 0, AndroidJavaRunnable::kInterface, "Activity.runOnUiThread");
             // The task is captured by value, since `args` is gone by the time the UI thread runs
             // it. The caller does not get the result of "run".
             LockUi(weakUi)->Post([task] { task->Invoke("run", {}); });
             return {};
         }},
    };
    activity_ = SimulatedJavaObject::Make("android.app.Activity", std::move(methods));
    auto player = std::make_shared<SimulatedJavaClass>(std::string(AndroidNames::kPlayerClass));
    // Needs activity_ from the step above; SetActivityPresent later puts the same object back into
    // this field.
    player->SetStatic("currentActivity", activity_);
    DefineClass(std::move(player));
}

void SimulatedAndroid::DefineToast() {
    auto cls = std::make_shared<SimulatedJavaClass>(std::string(kToast));
    cls->SetStatic("LENGTH_SHORT", kLengthShort);
    cls->SetStatic("LENGTH_LONG", kLengthLong);
    std::weak_ptr<UiThread> weakUi = uiThread_;
    cls->DefineMethod("makeText", [weakUi](const JavaArgs& args) -> JavaValue {
        constexpr std::string_view what = "Toast.makeText";
        // Checked before the arguments, so a call from the wrong thread reports the thread even if
        // its arguments are wrong too. Callers get here by way of runOnUiThread.
        if (std::this_thread::get_id() != LockUi(weakUi)->id()) {
            throw JavaException(
                "java.lang.RuntimeException: Can't toast on a thread that has not called "
                "Looper.prepare()");
        }
        RequireArgCount(args, 3, what);
        RequireContextArg(args, 0, what);
        std::string text = TextArg(args, 1, what);
        // Only kLengthLong selects the long time; any other integer, not just kLengthShort, gets
        // the short one.
        double seconds = IntArg(args, 2, what) == kLengthLong ? kLongSeconds : kShortSeconds;
        SimulatedJavaObject::Methods methods{
            {"show",
             [text, seconds](const JavaArgs& showArgs) -> JavaValue {
                 RequireArgCount(showArgs, 0, "Toast.show");
                 ToastOverlay::Instance().Show(text, seconds);
                 return {};
             }},
        };
        return JavaRef(SimulatedJavaObject::Make(std::string(kToast), std::move(methods)));
    });
    DefineClass(std::move(cls));
}

}  // namespace Standins
