// The clips under assets/sound: exactly what tools/sfxgen makes, well-formed WAV files of the
// expected lengths, normalised without clipping, silent at their edges, and a music loop that
// joins its end to its start without a step.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/assets/AssetFiles.h"

namespace {

namespace fs = std::filesystem;

// A parsed WAV file: the format fields and the samples of its data chunk.
struct Wav {
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bits = 0;
    std::vector<std::int16_t> samples;
};

// Builds a little-endian number by folding from the last byte down: the bytes 44 AC give 0xAC44,
// which is 44100. The caller must make sure that at + bytes lies within b, and bytes may be at
// most 4.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// The size test comes first, so a file too short for the tag compares false instead of being read
// past its end.
bool TagAt(const std::vector<std::uint8_t>& b, std::size_t at, const char* tag) {
    return at + 4 <= b.size() && std::equal(tag, tag + 4, b.begin() + static_cast<long>(at));
}

// Walks the RIFF chunks; nothing when the file is not a consistent RIFF/WAVE file.
std::optional<Wav> ParseWav(const std::vector<std::uint8_t>& b) {
    if (!TagAt(b, 0, "RIFF") || !TagAt(b, 8, "WAVE")) return std::nullopt;
    // The RIFF size leaves out the first 8 bytes, so a file of 1000 bytes must say 992. The WAVE
    // tag found at 8 already proves that bytes 4 to 7 exist.
    if (Le(b, 4, 4) + 8 != b.size()) return std::nullopt;
    Wav wav;
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = Le(b, at + 4, 4);
        const std::size_t body = at + 8;
        // A chunk claiming more bytes than the file holds is refused here, which keeps the reads
        // below within b.
        if (body + size > b.size()) return std::nullopt;
        // The fields read below end at body + 15, hence the minimum of 16. A shorter format chunk
        // is passed over and leaves haveFormat false.
        if (TagAt(b, at, "fmt ") && size >= 16) {
            wav.format = static_cast<std::uint16_t>(Le(b, body, 2));
            wav.channels = static_cast<std::uint16_t>(Le(b, body + 2, 2));
            wav.sampleRate = Le(b, body + 4, 4);
            wav.byteRate = Le(b, body + 8, 4);
            wav.blockAlign = static_cast<std::uint16_t>(Le(b, body + 12, 2));
            wav.bits = static_cast<std::uint16_t>(Le(b, body + 14, 2));
            haveFormat = true;
        } else if (TagAt(b, at, "data")) {
            // Samples need a format chunk before them and an even byte count, since each one takes
            // two bytes.
            if (!haveFormat || size % 2 != 0) return std::nullopt;
            for (std::size_t i = 0; i < size; i += 2) {
                // The cast restores the sign: 0xFFFF becomes −1. Samples are read as 16-bit
                // whatever the bits field says, so the format test checks that field itself.
                wav.samples.push_back(static_cast<std::int16_t>(Le(b, body + i, 2)));
            }
            // Parsing ends at the first data chunk; chunks after it are not examined.
            return wav;
        }
        // Chunks start on even offsets, so a body of 5 bytes is followed by one pad byte and the
        // walk moves on by 6.
        at = body + size + size % 2;
    }
    return std::nullopt;
}

std::optional<Wav> ReadWav(const fs::path& path) {
    return ParseWav(AssetTest::ReadBytes(path));
}

fs::path SoundDir() {
    return AssetTest::AssetDir() / "sound";
}

// Runs the generator with `outputDir` as its one argument; its exit status, or −1.
int RunGenerator(const fs::path& outputDir) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const std::string bin = SFXGEN_BIN;
        const std::string arg = outputDir.string();
        execl(bin.c_str(), bin.c_str(), arg.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, which would otherwise run or be written a second time.
        _exit(127);
    }
    int status = 0;
    // A generator killed by a signal gives −1, which no real exit status (0 to 255) can equal.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Full scale, 32768, is 0 dB, so a peak of about 23198 gives −3. Widening to int lets −32768 have
// an absolute value. Silence or an empty clip gives minus infinity, which fails the peak test.
double PeakDbfs(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (const std::int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return 20.0 * std::log10(peak / 32768.0);
}

// One generated run shared by the tests that compare against it.
class SoundGenerator : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes running side by side out of each other's folders,
        // and remove_all clears what an earlier process with the same id may have left.
        out_ = fs::temp_directory_path() / ("sfxgen-test-" + std::to_string(getpid()));
        fs::remove_all(out_);
        // Only stored here; the test that needs a successful run asserts it.
        status_ = RunGenerator(out_);
    }
    static void TearDownTestSuite() { fs::remove_all(out_); }

    static inline fs::path out_;
    static inline int status_ = -1;
};

struct ClipCase {
    // Serves both as the test's name suffix and as the key looked up in the manifest, so it must
    // be unique and fit for a GoogleTest name.
    const char* name;
    const char* file;
    double minSeconds;
    double maxSeconds;
    bool loops;
};

// The lengths are inclusive bounds in seconds: at 44100 Hz, swap may hold 6174 to 7056 samples.
constexpr ClipCase kClips[] = {
    {"bgm", "bgm.wav", 8.0, 16.0, true},
    {"swap", "swap.wav", 0.14, 0.16, false},
    {"match", "match.wav", 0.33, 0.37, false},
    {"click", "click.wav", 0.045, 0.055, false},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ClipCase.
void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.file;
}

class SoundClip : public ::testing::TestWithParam<ClipCase> {};

std::string ClipName(const ::testing::TestParamInfo<ClipCase>& info) {
    return info.param.name;
}

}  // namespace

TEST_F(SoundGenerator, RebuildsTheCommittedFilesByteForByte) {
    ASSERT_EQ(status_, 0) << "the generator failed";
    for (const char* file : {"bgm.wav", "swap.wav", "match.wav", "click.wav", "manifest.json"}) {
        const auto made = AssetTest::ReadBytes(out_ / file);
        const auto committed = AssetTest::ReadBytes(SoundDir() / file);
        // ReadBytes gives an empty vector for a missing file, so without this check two missing
        // files would count as equal.
        ASSERT_FALSE(made.empty()) << file << " not generated";
        // Comparing inside EXPECT_TRUE keeps GoogleTest from printing the contents of both vectors
        // on a mismatch.
        EXPECT_TRUE(made == committed) << file << " differs from the committed copy; run "
                                       << "`ninja regenerate_sound` and commit the result";
    }
}

TEST_F(SoundGenerator, FailsWhenItCannotCreateTheOutputFolder) {
    // A regular file in the place of the parent folder blocks creation even for root, which a
    // permission bit would not.
    const fs::path blocker =
        fs::temp_directory_path() / ("sfxgen-file-" + std::to_string(getpid()));
    { std::ofstream(blocker) << "a file, not a folder"; }
    EXPECT_NE(RunGenerator(blocker / "sub"), 0);
    fs::remove(blocker);
}

TEST_P(SoundClip, IsSixteenBitMonoPcmOfTheExpectedLength) {
    const ClipCase& c = GetParam();
    const auto wav = ReadWav(SoundDir() / c.file);
    ASSERT_TRUE(wav) << c.file << " is not a well-formed WAV file";
    EXPECT_EQ(wav->format, 1);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->sampleRate, 44100u);
    EXPECT_EQ(wav->bits, 16);
    EXPECT_EQ(wav->blockAlign, 2);
    EXPECT_EQ(wav->byteRate, 88200u);
    const double seconds = static_cast<double>(wav->samples.size()) / 44100.0;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
}

TEST_P(SoundClip, PeaksAtMinusThreeDecibelsWithoutClipping) {
    const auto wav = ReadWav(SoundDir() / GetParam().file);
    ASSERT_TRUE(wav);
    // The tolerance lets the peak lie between about 22930 and 23470.
    EXPECT_NEAR(PeakDbfs(wav->samples), -3.0, 0.1);
}

TEST_P(SoundClip, StartsAndEndsWithoutAClick) {
    const ClipCase& c = GetParam();
    const auto wav = ReadWav(SoundDir() / c.file);
    ASSERT_TRUE(wav);
    const auto& s = wav->samples;
    // Guarantees that front and back exist and that the list of steps below is not empty.
    ASSERT_GT(s.size(), 2u);
    if (c.loops) {
        // The step from the last sample back to the first is no bigger than 99 in 100 of the
        // steps inside the loop.
        std::vector<int> steps;
        for (std::size_t i = 1; i < s.size(); ++i)
            steps.push_back(std::abs(s[i] - s[i - 1]));
        // Puts only the value of that rank in its sorted place, index 990 of 1000 steps, without
        // sorting the rest.
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 99 / 100),
                         steps.end());
        const int p99 = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(s.front() - s.back()), p99);
    } else {
        // A one-shot effect rises from and falls back to silence (within −54 dBFS).
        EXPECT_LE(std::abs(s.front()), 64);
        EXPECT_LE(std::abs(s.back()), 64);
    }
}

TEST_P(SoundClip, IsListedInTheManifestWithItsExactLength) {
    const ClipCase& c = GetParam();
    const auto manifest = nlohmann::json::parse(AssetTest::ReadText(SoundDir() / "manifest.json"));
    const auto wav = ReadWav(SoundDir() / c.file);
    ASSERT_TRUE(wav);
    const auto& clips = manifest.at("clips");
    const auto entry = std::find_if(clips.begin(), clips.end(),
                                    [&](const auto& e) { return e.at("name") == c.name; });
    ASSERT_NE(entry, clips.end()) << c.name << " missing from the manifest";
    EXPECT_EQ(entry->at("file"), c.file);
    EXPECT_EQ(entry->at("samples").get<std::size_t>(), wav->samples.size());
    // Allows only a few units in the last place, so the manifest must carry the length at full
    // double precision, not rounded to milliseconds.
    EXPECT_DOUBLE_EQ(entry->at("length").get<double>(),
                     static_cast<double>(wav->samples.size()) / 44100.0);
    EXPECT_EQ(entry->at("loop").get<bool>(), c.loops);
}

INSTANTIATE_TEST_SUITE_P(Assets, SoundClip, ::testing::ValuesIn(kClips), ClipName);
