/*
 * Holds one process-wide table of component kinds and one of calls, filled by the register
 * functions and searched by name when scene data is checked.
 */
#include "src/match3/scenes/SceneComponents.h"

#include <map>

namespace {

struct Registry {
    std::map<std::string, ComponentKind, std::less<>> kinds;
    std::map<std::string, CallKind, std::less<>> calls;
};

// The registry, with the built-in kinds registered on first use (main thread, at start-up).
Registry& TheRegistry() {
    static Registry registry;
    static bool registering = false;
    static bool registered = false;
    // A registration made by the two functions below re-enters here; `registering` lets it through
    // to the table instead of recursing without end.
    if (!registered && !registering) {
        registering = true;
        RegisterEngineComponentKinds();
        RegisterMatch3ComponentKinds();
        registered = true;
    }
    return registry;
}

}  // namespace

void SceneComponents::RegisterKind(const std::string& type, ComponentKind kind) {
    TheRegistry().kinds[type] = std::move(kind);
}

const ComponentKind* SceneComponents::FindKind(std::string_view type) {
    auto& kinds = TheRegistry().kinds;
    // The pointer handed out stays valid while other kinds are added, since map entries do not
    // move.
    auto it = kinds.find(type);
    return it == kinds.end() ? nullptr : &it->second;
}

void SceneComponents::RegisterCall(const std::string& name, CallKind kind) {
    TheRegistry().calls[name] = std::move(kind);
}

const CallKind* SceneComponents::FindCall(std::string_view name) {
    auto& calls = TheRegistry().calls;
    auto it = calls.find(name);
    return it == calls.end() ? nullptr : &it->second;
}
