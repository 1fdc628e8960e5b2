// The services' settings file: Load gives settings or one error text, and never throws. The
// input is written to a private file (Load reads a file) and loaded with an empty environment.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/log/Log.h"
#include "src/services/ServiceSettings.h"

namespace {

// This process's private folder; kept alive to the end, when the exit handler removes it.
const std::filesystem::path* folder = nullptr;

const std::filesystem::path& SettingsFile() {
    static const std::filesystem::path file = [] {
        Engine::Log::SetStderrEnabled(false);
        folder = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                           ("match3-fuzz-settings-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*folder);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
        return *folder / "settings.json";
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
