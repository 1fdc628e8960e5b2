/*
 * Loads a sound file into a MixedSound at the caller's rate, either holding an open SampleFile or
 * its own 16-bit samples. A path without an Ogg extension is first offered to SampleFile; if that
 * yields nothing, the whole file is decoded into a Raw and converted by SDL. Ogg files take the
 * decoding path directly. Failure gives null, with the reason in `why`.
 */
#include "engine/sdl/SoundDecoder.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace Engine {
namespace {

// Decoded samples as read, before conversion.
struct Raw {
    SDL_AudioFormat format = AUDIO_S16SYS;
    int channels = 1;
    int rate = 0;
    std::vector<Uint8> bytes;
};

// Goes by the extension alone, ignoring case: "A.OGG" counts as Ogg, whatever the file holds.
bool IsOgg(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".ogg" || ext == ".oga";
}

bool ReadWav(const std::filesystem::path& path, Raw& raw, std::string& why) {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) {
        why = SDL_GetError();
        return false;
    }
    raw.format = spec.format;
    raw.channels = spec.channels;
    raw.rate = spec.freq;
    raw.bytes.assign(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    return true;
}

bool ReadOgg(const std::filesystem::path& path, Raw& raw, std::string& why) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        why = "not an Ogg Vorbis file, or it cannot be read";
        return false;
    }
    const vorbis_info* info = ov_info(&file, -1);
    raw.format = AUDIO_S16SYS;
    // A missing info leaves zeros here, which the check after the loop rejects.
    raw.channels = info ? info->channels : 0;
    raw.rate = info ? static_cast<int>(info->rate) : 0;
    const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    char block[16384];
    int section = 0;
    long got = 0;
    // Each call may return less than a full block, so only `got` bytes are appended; 0 ends the
    // stream and a negative value is an error. Word size 2, signed, in native byte order matches
    // AUDIO_S16SYS.
    while ((got = ov_read(&file, block, sizeof block, bigEndian, 2, 1, &section)) > 0)
        raw.bytes.insert(raw.bytes.end(), block, block + got);
    ov_clear(&file);
    if (got < 0 || raw.channels <= 0 || raw.rate <= 0) {
        why = "the Ogg Vorbis stream is damaged";
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<const MixedSound> SoundDecoder::Load(const std::filesystem::path& path, int rate,
                                                     std::string& why) {
    if (!IsOgg(path)) {
        if (std::shared_ptr<const SampleFile> file = SampleFile::OpenWav(path, rate)) {
            auto sound = std::make_shared<MixedSound>();
            sound->channels = file->channels();
            sound->file = std::move(file);
            return sound;
        }
    }
    Raw raw;
    if (!(IsOgg(path) ? ReadOgg(path, raw, why) : ReadWav(path, raw, why))) return nullptr;
    // Mono stays mono; anything wider is mixed down, so 6 channels become 2.
    const int channels = std::min(raw.channels, 2);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, raw.format, static_cast<Uint8>(raw.channels), raw.rate,
                          AUDIO_S16SYS, static_cast<Uint8>(channels), rate) < 0) {
        why = SDL_GetError();
        return nullptr;
    }
    auto sound = std::make_shared<MixedSound>();
    sound->channels = channels;
    if (cvt.needed) {
        // The conversion works in place in a buffer sized for its widest step.
        cvt.len = static_cast<int>(raw.bytes.size());
        // With 1000 bytes and a len_mult of 4, the buffer grows to 4000 while cvt.len stays 1000.
        // The pointer is taken afterwards because resizing may move the data.
        raw.bytes.resize(raw.bytes.size() * static_cast<std::size_t>(cvt.len_mult));
        cvt.buf = raw.bytes.data();
        if (SDL_ConvertAudio(&cvt) != 0) {
            why = SDL_GetError();
            return nullptr;
        }
        raw.bytes.resize(static_cast<std::size_t>(cvt.len_cvt));
    }
    // Counts single values, not frames: 4000 stereo bytes give 2000 samples, or 1000 per channel.
    sound->samples.resize(raw.bytes.size() / sizeof(Sint16));
    std::memcpy(sound->samples.data(), raw.bytes.data(), sound->samples.size() * sizeof(Sint16));
    return sound;
}

}  // namespace Engine
