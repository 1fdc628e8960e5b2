#include "app/match3/WindowModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace WindowModule {
namespace {

// The module's file: beside the running program.
std::filesystem::path ModulePath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::path(".") : self.parent_path()) / MATCH3_WINDOW_MODULE;
}

}  // namespace

const Functions* Load(std::ostream& err) {
    static const Functions* loaded = nullptr;
    if (loaded) return loaded;
    const std::filesystem::path path = ModulePath();
    // Functions are bound at their first call, as for the libraries a program is linked with:
    // binding every function of the module's eighty-odd libraries at once would cost a good
    // part of the window's start-up. The module is built with the program, so a missing
    // function is a broken build; a missing data symbol still fails the load itself.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        err << "match3: the window cannot be loaded from " << path << ": "
            << (why ? why : "unknown reason") << '\n';
        return nullptr;
    }
    using Entry = const Functions* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module, kEntry));
    if (!entry) {
        err << "match3: " << path << " has no " << kEntry << '\n';
        return nullptr;
    }
    loaded = entry();
    return loaded;
}

}  // namespace WindowModule
