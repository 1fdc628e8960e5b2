#include "src/standins/JavaBridge.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "src/standins/JavaException.h"

namespace Standins {
namespace {

// The installed bridge. Read from any thread; written by Install on the main thread.
std::atomic<JavaBridge*> current{nullptr};

std::unique_ptr<JavaBridge>& Owner() {
    static std::unique_ptr<JavaBridge> owner;
    return owner;
}

std::mutex& InstallMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

JavaBridge& JavaBridge::Current() {
    JavaBridge* bridge = current.load(std::memory_order_acquire);
    if (bridge == nullptr) {
        throw JavaException("java.lang.UnsatisfiedLinkError: no Java VM in this process");
    }
    return *bridge;
}

bool JavaBridge::IsInstalled() noexcept {
    return current.load() != nullptr;
}

void JavaBridge::Install(std::unique_ptr<JavaBridge> bridge) {
    std::lock_guard lock(InstallMutex());
    std::unique_ptr<JavaBridge>& owner = Owner();
    if (owner) owner->Shutdown();  // its threads end while it is still the current bridge
    current.store(bridge.get(), std::memory_order_release);
    std::unique_ptr<JavaBridge> old = std::exchange(owner, std::move(bridge));
    old.reset();
}

}  // namespace Standins
