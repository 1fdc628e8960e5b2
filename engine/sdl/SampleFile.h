#pragma once
// The samples of a long sound read from its file while it is mixed, instead of held in memory:
// a WAV file of 16-bit PCM, one or two channels, recorded at the device's rate, whose samples
// are played as they are stored. The music (the longest sound) then costs a few kilobytes a
// block of the mix instead of all of its samples for the whole run.
//
// Reads are positioned (the file's offset is never moved), so channels playing the same sound
// read it at once; the file stays open while the sound is kept.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>

namespace Engine {

class SampleFile {
  public:
    // Files shorter than this are held whole: reading them in blocks would save little.
    static constexpr std::uintmax_t kMinBytes = 256 * 1024;

    // The samples of `path` when it is such a WAV file, at least kMinBytes of samples long, for
    // a device playing `rate` frames a second (on a little-endian machine, as the file stores
    // them); none otherwise (the caller decodes the file whole).
    [[nodiscard]] static std::shared_ptr<const SampleFile> OpenWav(
        const std::filesystem::path& path, int rate);
    ~SampleFile();
    SampleFile(const SampleFile&) = delete;
    SampleFile& operator=(const SampleFile&) = delete;

    [[nodiscard]] int channels() const noexcept { return channels_; }
    [[nodiscard]] std::size_t frames() const noexcept { return frames_; }
    // Writes frames `first`..`first + count` (within the sound) to `out`, `channels()` samples
    // a frame; what cannot be read (the file changed under it) is silence.
    void Read(std::size_t first, std::size_t count, Sint16* out) const noexcept;

  private:
    SampleFile(int fd, std::uint64_t dataOffset, std::size_t frames, int channels) noexcept
        : fd_(fd), dataOffset_(dataOffset), frames_(frames), channels_(channels) {}

    int fd_;
    std::uint64_t dataOffset_;  // where the first sample is stored
    std::size_t frames_;
    int channels_;
};

}  // namespace Engine
