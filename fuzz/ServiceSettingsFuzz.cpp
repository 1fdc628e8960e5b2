// The services' settings file: Load gives settings or one error text, and never throws. The
// input is written to a private file (Load reads a file) and loaded with an empty environment.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log/Log.h"
#include "src/services/ServiceSettings.h"

namespace {

const std::filesystem::path& SettingsFile() {
    static const std::filesystem::path file = [] {
        Engine::Log::SetStderrEnabled(false);
        auto dir = std::filesystem::temp_directory_path() /
                   ("match3-fuzz-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir / "settings.json";
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(SettingsFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const ServiceSettings::LoadResult loaded = ServiceSettings::Load(
        SettingsFile(), [](std::string_view) -> std::optional<std::string> { return {}; });
    if (loaded.Ok() == !loaded.error.empty()) std::abort();  // settings or an error, never both
    return 0;
}
