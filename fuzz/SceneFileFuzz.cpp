// Scene files: a text is either a scene or refused with SceneDataError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/log/Log.h"
#include "src/match3/scenes/SceneDataError.h"
#include "src/match3/scenes/SceneFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Engine::Log::SetStderrEnabled(false), true);  // refusals log
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        (void)SceneFile::Parse(text, "scene.json");
    } catch (const SceneDataError&) {
    }
    return 0;
}
