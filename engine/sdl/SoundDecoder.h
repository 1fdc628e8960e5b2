#pragma once
// Reads a sound file into a sound ready to mix (SoundMixer): WAV through SDL (PCM, ADPCM,
// float, A-law and mu-law), Ogg Vorbis through libvorbisfile, converted to 16-bit samples at
// the device's rate, keeping one channel or two (more are mixed down to two). A long WAV file
// already stored as the device plays it is not read here but while it plays (SampleFile).

#include <filesystem>
#include <memory>
#include <string>

#include "engine/sdl/SoundMixer.h"

namespace Engine {

class SoundDecoder {
  public:
    // The sound of `path` for a device playing `rate` frames a second; null with the reason on
    // `why` when it cannot be read.
    [[nodiscard]] static std::shared_ptr<const MixedSound> Load(const std::filesystem::path& path,
                                                                int rate, std::string& why);
};

}  // namespace Engine
