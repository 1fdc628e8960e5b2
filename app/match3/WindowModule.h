#pragma once
// The windowed program's module (match3-window.so beside the program), loaded at the first
// run that needs the window, so that a headless run loads neither SDL nor its libraries.

#include <ostream>
#include <string>
#include <vector>

#include "engine/sdl/SdlOptions.h"
#include "src/match3/program/ProgramOptions.h"

namespace WindowModule {

// The windowed program's operations (see WindowedProgram.h).
struct Functions {
    void (*takeOptions)(std::vector<std::string>& args, Engine::SdlOptions& window);
    void (*checkHeadless)(const Engine::SdlOptions& window);
    int (*run)(const ProgramOptions& options, Engine::SdlOptions window, std::ostream& out,
               std::ostream& err);
    std::string (*usage)();
};

// The name the module exports its table under.
inline constexpr const char* kEntry = "Match3WindowFunctions";

// The module's operations, loading it the first time; none, with a line on `err` naming the
// file and the loader's reason, when it cannot be loaded.
[[nodiscard]] const Functions* Load(std::ostream& err);

}  // namespace WindowModule
