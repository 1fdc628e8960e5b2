#pragma once
// The RIFF/WAVE image of 16-bit PCM mono audio, written byte by byte in little-endian order so
// that the file is the same on every machine.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace SfxGen {

// The complete file image: a 44-byte header (RIFF, "fmt " chunk for PCM, "data" chunk) and the
// samples.
[[nodiscard]] std::vector<std::uint8_t> WavImage(std::span<const std::int16_t> pcm, int sampleRate);

// Writes `bytes` to `path`, replacing it. False, with nothing half-written left behind under
// `path`, when the file cannot be written.
[[nodiscard]] bool WriteFile(const std::filesystem::path& path,
                             std::span<const std::uint8_t> bytes);

}  // namespace SfxGen
