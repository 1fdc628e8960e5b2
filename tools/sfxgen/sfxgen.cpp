// sfxgen: synthesises the game's sound clips and their manifest into a folder.
//
//   sfxgen OUTPUT_DIR
//
// Writes bgm.wav, swap.wav, match.wav, click.wav (16-bit mono PCM at 44.1 kHz) and
// manifest.json (name, file, exact length in seconds, sample count, loop flag of each clip).
// The output depends on nothing but this program, so running it again gives the same bytes;
// the committed files under assets/sound are its output.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tools/sfxgen/Clips.h"
#include "tools/sfxgen/SynthMath.h"
#include "tools/sfxgen/WavFile.h"

namespace {

using SfxGen::Clip;

// The shortest decimal text that reads back as exactly `value`.
std::string ShortestDecimal(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string ManifestText(const std::vector<Clip>& clips) {
    std::string text =
        "{\n    \"sampleRate\": " + std::to_string(SfxGen::kSampleRate) + ",\n    \"clips\": [\n";
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Clip& c = clips[i];
        const double seconds = static_cast<double>(c.pcm.size()) / SfxGen::kSampleRate;
        text += "        {\"name\": \"" + c.name + "\", \"file\": \"" + c.file +
                "\", \"length\": " + ShortestDecimal(seconds) +
                ", \"samples\": " + std::to_string(c.pcm.size()) +
                ", \"loop\": " + (c.loops ? "true" : "false") + "}";
        text += i + 1 < clips.size() ? ",\n" : "\n";
    }
    text += "    ]\n}\n";
    return text;
}

bool Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    if (SfxGen::WriteFile(path, bytes)) return true;
    std::fprintf(stderr, "sfxgen: cannot write %s\n", path.string().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sfxgen OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "sfxgen: cannot create %s: %s\n", dir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    const std::vector<Clip> clips = SfxGen::RenderAll();
    for (const Clip& c : clips) {
        if (!Write(dir / c.file, SfxGen::WavImage(c.pcm, SfxGen::kSampleRate))) return 1;
    }
    const std::string manifest = ManifestText(clips);
    if (!Write(dir / "manifest.json",
               std::vector<std::uint8_t>(manifest.begin(), manifest.end()))) {
        return 1;
    }
    return 0;
}
