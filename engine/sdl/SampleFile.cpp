/*
 * Opens a WAV file for streaming and serves blocks of its samples straight from disk. OpenWav has
 * ReadLayout walk the file's chunks to learn the channel count and where the samples lie, then
 * hands the open descriptor to a SampleFile, which closes it when destroyed. Read turns frame
 * numbers into file offsets, and both paths fetch their bytes through ReadAt.
 */
#include "engine/sdl/SampleFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace Engine {
namespace {

std::uint32_t U32(const unsigned char* p) noexcept {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t U16(const unsigned char* p) noexcept {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Reads exactly `size` bytes at `offset`; false when the file has fewer.
bool ReadAt(int fd, void* out, std::size_t size, std::uint64_t offset) noexcept {
    auto* bytes = static_cast<unsigned char*>(out);
    while (size > 0) {
        // pread may return fewer bytes than asked, so the loop goes on from where it stopped. An
        // interrupted call is retried; 0 means the end of the file, and out may then be partly
        // filled.
        const ssize_t got = pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

struct PcmLayout {
    int channels = 0;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataBytes = 0;
};

// The layout of a plain 16-bit PCM WAV file at `rate` (its format chunk before its data
// chunk, as SDL reads them); none for any other file.
std::optional<PcmLayout> ReadLayout(int fd, std::uint64_t fileSize, int rate) {
    std::array<unsigned char, 12> riff{};
    if (!ReadAt(fd, riff.data(), riff.size(), 0) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::optional<PcmLayout> layout;
    std::uint64_t at = riff.size();
    while (at + 8 <= fileSize) {
        std::array<unsigned char, 8> head{};
        if (!ReadAt(fd, head.data(), head.size(), at)) return std::nullopt;
        const std::uint32_t size = U32(head.data() + 4);
        const std::uint64_t body = at + 8;
        if (std::memcmp(head.data(), "fmt ", 4) == 0) {
            std::array<unsigned char, 16> fmt{};
            // The fields used here end at byte 16; a longer format chunk is accepted and its extra
            // bytes are ignored.
            if (size < fmt.size() || !ReadAt(fd, fmt.data(), fmt.size(), body)) return std::nullopt;
            const int channels = U16(fmt.data() + 2);
            // Format tag 1 is PCM. The block size must equal two bytes per channel, so stereo
            // needs 4, because Read computes its offsets from that packing.
            const bool plain = U16(fmt.data()) == 1 && U16(fmt.data() + 14) == 16 &&
                               (channels == 1 || channels == 2) &&
                               U32(fmt.data() + 4) == static_cast<std::uint32_t>(rate) &&
                               U16(fmt.data() + 12) == channels * 2;
            if (!plain) return std::nullopt;
            layout = PcmLayout{channels, 0, 0};
        } else if (std::memcmp(head.data(), "data", 4) == 0) {
            if (!layout) return std::nullopt;
            layout->dataOffset = body;
            // A file cut short holds what it holds.
            layout->dataBytes = std::min<std::uint64_t>(size, fileSize - body);
            return layout;
        }
        // With a 16-byte format chunk at 12, body is 20 and the next chunk starts at 36. An odd
        // size of 17 would give 38 instead of 37. The sum is 64-bit, so a huge size ends the loop
        // rather than wrapping.
        at = body + size + (size & 1);  // chunks are padded to an even size
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<const SampleFile> SampleFile::OpenWav(const std::filesystem::path& path, int rate) {
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN || rate <= 0) return nullptr;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    std::optional<PcmLayout> layout;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        layout = ReadLayout(fd, static_cast<std::uint64_t>(info.st_size), rate);
    // Until a SampleFile exists the descriptor belongs to this function, so a refusal must close
    // it.
    if (!layout || layout->dataBytes < kMinBytes) {
        close(fd);
        return nullptr;
    }
    // The division drops an incomplete last frame: 262147 bytes of stereo give 65536 frames, with
    // 3 bytes left over.
    const std::size_t frames =
        static_cast<std::size_t>(layout->dataBytes / (2 * static_cast<unsigned>(layout->channels)));
    return std::shared_ptr<const SampleFile>(
        new SampleFile(fd, layout->dataOffset, frames, layout->channels));
}

SampleFile::~SampleFile() {
    close(fd_);
}

void SampleFile::Read(std::size_t first, std::size_t count, Sint16* out) const noexcept {
    const std::size_t perFrame = 2 * static_cast<std::size_t>(channels_);
    const std::size_t bytes = count * perFrame;
    // For stereo data starting at byte 44, frame 1024 lies at 44 + 1024 * 4 = 4140.
    const std::uint64_t at = dataOffset_ + static_cast<std::uint64_t>(first) * perFrame;
    // A failed read silences the whole block, including any part that did arrive.
    if (!ReadAt(fd_, out, bytes, at)) std::memset(out, 0, bytes);
}

}  // namespace Engine
