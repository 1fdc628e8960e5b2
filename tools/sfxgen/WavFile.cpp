/*
 * Builds a WAV image in memory and puts bytes on disk through a temporary neighbour file. WavImage
 * works out the data size first because the header stores it ahead of the samples. WriteFile takes
 * finished bytes of any kind and renames the temporary file over the target only after a
 * successful flush.
 */
#include "tools/sfxgen/WavFile.h"

#include <fstream>
#include <string_view>
#include <system_error>

namespace SfxGen {

namespace {

void Put(std::vector<std::uint8_t>& out, std::string_view tag) {
    for (const char c : tag)
        out.push_back(static_cast<std::uint8_t>(c));
}

// Shifting takes the low byte first whatever the host's byte order: 44100 (0xAC44) becomes 44 AC
// 00 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

std::vector<std::uint8_t> WavImage(std::span<const std::int16_t> pcm, int sampleRate) {
    constexpr std::uint16_t kChannels = 1;
    constexpr std::uint16_t kBits = 16;
    constexpr std::uint16_t kBlock = kChannels * kBits / 8;
    // The header holds sizes in 32 bits, so 36 + dataBytes must fit there.
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * kBlock);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    Put(out, "RIFF");
    // Counts everything after this field: 100 samples make 200 data bytes, so 236 of the 244 in
    // the file.
    Put32(out, 36 + dataBytes);
    Put(out, "WAVE");
    Put(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, kChannels);
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    Put32(out, static_cast<std::uint32_t>(sampleRate) * kBlock);
    Put16(out, kBlock);
    Put16(out, kBits);
    Put(out, "data");
    Put32(out, dataBytes);
    for (const std::int16_t s : pcm)
        Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

bool WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::filesystem::path partial = path;
    // Stays in the target's folder, so the rename need not cross file systems.
    partial += ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // A failed write shows here too, as the stream keeps its error state.
        if (!file.flush()) {
            // Closed first because Windows normally refuses to remove an open file.
            file.close();
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (!ec) return true;
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return false;
}

}  // namespace SfxGen
