/*
 * Checks the mixer's arithmetic and channel rules on small hand-made sounds, then how sound files
 * are loaded for it. No audio device is opened: a test calls Mix itself, as a device callback
 * would, and compares the exact samples. The decoder tests write WAV files into a scratch folder
 * and check whether a sound is held in memory or read from its file during playback. One test
 * plays both kinds side by side and expects the same output.
 */
#include "engine/sdl/SoundMixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SdlTestSupport.h"
#include "engine/sdl/SoundDecoder.h"

namespace Engine {
namespace {

std::shared_ptr<const MixedSound> Sound(std::vector<Sint16> samples, int channels = 1) {
    auto s = std::make_shared<MixedSound>();
    s->samples = std::move(samples);
    s->channels = channels;
    return s;
}

// Samples that differ from one to the next, so a frame read from the wrong place shows.
std::vector<Sint16> Ramp(std::size_t count) {
    // Runs from -10000 to 9999 in steps of 37 and wraps: index 540 gives 9980 and index 541 gives
    // -9983. Values repeat only after 20,000 samples.
    std::vector<Sint16> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<Sint16>(static_cast<int>(i * 37 % 20000) - 10000);
    return out;
}

// The next `frames` stereo frames of the mix.
std::vector<Sint16> Next(SoundMixer& mixer, int frames) {
    // Filled with -1 so that samples the mixer leaves untouched are not mistaken for silence.
    std::vector<Sint16> out(static_cast<std::size_t>(frames) * 2, -1);
    // Mix takes its length in bytes: 4 stereo frames are 16.
    mixer.Mix(reinterpret_cast<Uint8*>(out.data()), frames * 2 * static_cast<int>(sizeof(Sint16)));
    return out;
}

// A mixer for no device (its lock is then nothing), of four channels, mixing two sides.
class SoundMixerTest : public testing::Test {
  protected:
    void SetUp() override { mixer.Attach(0, 2); }
    SoundMixer mixer{4};
};

TEST_F(SoundMixerTest, AMonoSoundIsHeardOnBothSidesAtItsVolumeAndEndsFreeingItsChannel) {
    mixer.Play(0, Sound({1000, -2000, 3000}), false, SoundMixer::kMaxVolume / 2);
    EXPECT_TRUE(mixer.Playing(0));
    // The block is longer than the sound: three frames at half volume, then zeros. Reaching the
    // end inside the block is enough to free the channel.
    EXPECT_EQ(Next(mixer, 4), (std::vector<Sint16>{500, 500, -1000, -1000, 1500, 1500, 0, 0}));
    EXPECT_FALSE(mixer.Playing(0)) << "ended";
    EXPECT_EQ(Next(mixer, 1), (std::vector<Sint16>{0, 0})) << "silence after its end";
}

TEST_F(SoundMixerTest, ALoopingSoundStartsAgainAndAStereoSoundKeepsItsSides) {
    mixer.Play(1, Sound({100, -100, 200, -200}, 2), true, SoundMixer::kMaxVolume);
    // Four stereo samples are two frames, so the third frame of the block is the first one again,
    // without a gap.
    EXPECT_EQ(Next(mixer, 3), (std::vector<Sint16>{100, -100, 200, -200, 100, -100}));
    EXPECT_TRUE(mixer.Playing(1));
    mixer.Halt(1);
    EXPECT_FALSE(mixer.Playing(1));
}

TEST_F(SoundMixerTest, SoundsAddUpAndTheSumIsClippedNotWrapped) {
    mixer.Play(0, Sound({30000, -30000, 10}), false, SoundMixer::kMaxVolume);
    mixer.Play(2, Sound({30000, -30000, 20}), false, SoundMixer::kMaxVolume);
    // The sums of 60000 and -60000 stop at the limits of 16 bits. The last frame, 10 + 20 = 30,
    // shows that the two channels are otherwise simply added.
    EXPECT_EQ(Next(mixer, 3), (std::vector<Sint16>{32767, 32767, -32768, -32768, 30, 30}));
}

TEST_F(SoundMixerTest, APausedChannelHoldsItsPlaceAndAMutedOneGoesOnSilently) {
    mixer.Play(0, Sound({1, 2, 3, 4}), false, SoundMixer::kMaxVolume);
    mixer.Play(1, Sound({50, 60, 70, 80}), false, 0);
    EXPECT_EQ(Next(mixer, 1), (std::vector<Sint16>{1, 1}));
    mixer.SetAllPaused(true);
    EXPECT_TRUE(mixer.Paused(0));
    EXPECT_EQ(Next(mixer, 2), (std::vector<Sint16>{0, 0, 0, 0}));
    mixer.SetPaused(0, false);
    mixer.SetVolume(1, SoundMixer::kMaxVolume);  // still paused: it stays where it was
    EXPECT_EQ(Next(mixer, 1), (std::vector<Sint16>{2, 2}));
    mixer.SetPaused(1, false);
    // Channel 1 passed 50 while muted, then stood at 60 through the pause and the frame in which
    // only channel 0 played. Channel 0 is at its third sample, 3, so both sides read 63.
    EXPECT_EQ(Next(mixer, 1), (std::vector<Sint16>{3 + 60, 3 + 60}))
        << "the muted sound went on while muted, not while paused";
    EXPECT_EQ(mixer.Volume(1), SoundMixer::kMaxVolume);
    EXPECT_EQ(mixer.Volume(9), -1) << "no such channel";
}

TEST_F(SoundMixerTest, ChannelsAreAddedAndNeverTakenAway) {
    EXPECT_EQ(mixer.channelCount(), 4);
    mixer.Allocate(9);
    EXPECT_EQ(mixer.channelCount(), 9);
    // A count below the present one is ignored, so sounds in the higher channels are not cut off.
    mixer.Allocate(2);
    EXPECT_EQ(mixer.channelCount(), 9);
    mixer.Play(12, Sound({1}), false, 1);  // no such channel: nothing happens
    EXPECT_FALSE(mixer.Playing(12));
}

TEST(SoundDecoder, AWavIsReadAtTheDevicesRateKeepingOneChannel) {
    SdlTest::ScratchDir dir;
    const auto path = dir.Write("tone.wav", SdlTest::ToneWav(0.5));  // 22,050 Hz, mono
    std::string why;
    auto sound = SoundDecoder::Load(path, 44100, why);
    ASSERT_NE(sound, nullptr) << why;
    EXPECT_EQ(sound->channels, 1);
    // The 11,025 recorded frames double at 44,100 Hz. The tolerance allows for the few frames a
    // rate converter may add or drop at the ends.
    EXPECT_NEAR(static_cast<double>(sound->frames()), 22050.0, 64.0) << "half a second";
    auto same = SoundDecoder::Load(path, 22050, why);
    ASSERT_NE(same, nullptr) << why;
    EXPECT_EQ(same->frames(), 11025u) << "at its own rate: as recorded";
}

// 150,000 frames are about 3.4 seconds. The 45 blocks of 4,000 frames make 180,000, so playback
// passes the end once, 2,000 frames into the 38th block, and the read from the file has to join
// the end to the start there. Mono and stereo are both tried, as they differ in the bytes a frame
// takes.
TEST(SoundDecoder, ALongWavStoredAsTheDevicePlaysIsReadWhilePlayingAndSoundsAsIfHeld) {
    SdlTest::ScratchDir dir;
    for (std::uint16_t channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::vector<Sint16> samples = Ramp(150000u * channels);
        const auto path = dir.Write("long.wav", SdlTest::PcmWav(44100, channels, samples));
        std::string why;
        auto streamed = SoundDecoder::Load(path, 44100, why);
        ASSERT_NE(streamed, nullptr) << why;
        ASSERT_NE(streamed->file, nullptr) << "read while it plays";
        EXPECT_TRUE(streamed->samples.empty());
        EXPECT_EQ(streamed->channels, channels);
        EXPECT_EQ(streamed->frames(), 150000u);
        // The reference has the same samples in memory and plays with the same settings, so a
        // difference can only come from how the sound is read.
        auto held = std::make_shared<MixedSound>();
        held->samples = samples;
        held->channels = channels;
        SoundMixer fromFile{1};
        SoundMixer fromMemory{1};
        fromFile.Attach(0, 2);
        fromMemory.Attach(0, 2);
        fromFile.Play(0, streamed, true, 100);
        fromMemory.Play(0, held, true, 100);
        // Past the end and round again, in blocks that do not divide the sound.
        for (int block = 0; block < 45; ++block)
            ASSERT_EQ(Next(fromFile, 4000), Next(fromMemory, 4000)) << "block " << block;
    }
}

TEST(SoundDecoder, ShortWavsAndWavsAtAnotherRateAreHeldWhole) {
    SdlTest::ScratchDir dir;
    std::string why;
    auto tone = SoundDecoder::Load(dir.Write("tone.wav", SdlTest::ToneWav(0.5)), 22050, why);
    ASSERT_NE(tone, nullptr) << why;
    EXPECT_EQ(tone->file, nullptr) << "short";
    EXPECT_EQ(tone->samples.size(), 11025u);
    // As many frames as the streamed sound above, so it is the rate and not the length that makes
    // this one held. Conversion doubles it to about 300,000.
    auto other = SoundDecoder::Load(dir.Write("slow.wav", SdlTest::PcmWav(22050, 1, Ramp(150000))),
                                    44100, why);
    ASSERT_NE(other, nullptr) << why;
    EXPECT_EQ(other->file, nullptr) << "converted to the device's rate when loaded";
    EXPECT_NEAR(static_cast<double>(other->frames()), 300000.0, 64.0);
}

TEST(SoundDecoder, AFileThatIsNotASoundSaysWhy) {
    SdlTest::ScratchDir dir;
    std::string why;
    EXPECT_EQ(SoundDecoder::Load(dir.Write("noise.wav", "not a sound"), 44100, why), nullptr);
    EXPECT_FALSE(why.empty());
    // Cleared before each further attempt, so a message left by the last failure cannot pass for a
    // new one.
    why.clear();
    EXPECT_EQ(SoundDecoder::Load(dir.Write("noise.ogg", "not a sound"), 44100, why), nullptr);
    EXPECT_FALSE(why.empty());
    why.clear();
    EXPECT_EQ(SoundDecoder::Load(dir.path() / "gone.ogg", 44100, why), nullptr);
    EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace Engine
