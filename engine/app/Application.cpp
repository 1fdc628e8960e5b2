#include "engine/app/Application.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace Engine {
namespace {

struct AppState {
    std::mutex mutex;
    std::string identifier = "com.example.match3.vip";
    std::string productName = "Match3";
    std::string model, name, uniqueId;  // overrides
    std::atomic<bool> android{false};
    std::atomic<bool> quit{false};
};

AppState& State() {
    static AppState s;
    return s;
}

// A file that cannot be opened gives an empty string, because getline then leaves the line empty,
// and callers take that as the cue for their next fallback. A first line of nothing but spaces is
// trimmed to empty and counts the same.
std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// 64-bit FNV-1a, seeded.
std::uint64_t Fnv1a(const std::string& s, std::uint64_t h) {
    // Bytes must be unsigned: where char is signed, 0xE9 would widen to 0xFFFFFFFFFFFFFFE9 and the
    // xor would flip the upper bits as well.
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

const std::string& Application::identifier() noexcept {
    return State().identifier;
}
void Application::SetIdentifier(std::string id) {
    std::lock_guard lock(State().mutex);
    State().identifier = std::move(id);
}
const std::string& Application::productName() noexcept {
    return State().productName;
}
void Application::SetProductName(std::string name) {
    std::lock_guard lock(State().mutex);
    State().productName = std::move(name);
}

bool Application::isAndroid() noexcept {
    return State().android;
}
void Application::SetIsAndroid(bool android) noexcept {
    State().android = android;
}

std::string Application::deviceModel() {
    {
        std::lock_guard lock(State().mutex);
        if (!State().model.empty()) return State().model;
    }
    std::string model = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    return model.empty() ? std::string("Linux PC") : model;
}

std::string Application::deviceName() {
    {
        std::lock_guard lock(State().mutex);
        if (!State().name.empty()) return State().name;
    }
    char host[256] = {};
    // Passing one byte less than the buffer keeps its last zero, so a name cut at 255 characters
    // is still terminated.
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "localhost";
    return host;
}

std::string Application::deviceUniqueIdentifier() {
    {
        std::lock_guard lock(State().mutex);
        if (!State().uniqueId.empty()) return State().uniqueId;
    }
    std::string machine = FirstLine("/etc/machine-id");
    if (machine.empty()) machine = FirstLine("/var/lib/dbus/machine-id");
    // deviceName takes the same non-recursive mutex, so the block above must have released it by
    // now. On this path the id follows the host name, or its override, and changes with it.
    if (machine.empty()) machine = deviceName();
    // 32 hex digits, like the phone's identifier, that do not reveal the machine id.
    char out[33];
    std::snprintf(
        out, sizeof out, "%016llx%016llx",
        static_cast<unsigned long long>(Fnv1a("match3-device:" + machine, 14695981039346656037ull)),
        static_cast<unsigned long long>(Fnv1a(machine + ":match3-device", 1469598103934665603ull)));
    return out;
}

void Application::SetDeviceModel(std::string model) {
    std::lock_guard lock(State().mutex);
    State().model = std::move(model);
}
void Application::SetDeviceName(std::string name) {
    std::lock_guard lock(State().mutex);
    State().name = std::move(name);
}
void Application::SetDeviceUniqueIdentifier(std::string id) {
    std::lock_guard lock(State().mutex);
    State().uniqueId = std::move(id);
}

void Application::Quit() noexcept {
    State().quit = true;
}
bool Application::quitRequested() noexcept {
    return State().quit;
}
void Application::ResetQuit() noexcept {
    State().quit = false;
}

}  // namespace Engine
