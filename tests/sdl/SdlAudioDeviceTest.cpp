/*
 * Plays audio sources through the SDL device on a driver that makes no sound, and checks which
 * mixer channel each source holds, at what volume, and whether it is paused or free again. Sources
 * reach the device through the global one set with AudioDevice::Set, so it has to be in place
 * before they play. The fallback test opens a whole runtime instead, with a driver that does not
 * exist, and expects the run to go on silently.
 */
#include "engine/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "SdlTestSupport.h"
#include "engine/audio/AudioListener.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
#include "engine/sdl/SdlRuntime.h"

namespace Engine {
namespace {

// Sound through SDL's dummy audio driver: the mixer plays, nothing is heard.
class SdlAudioDeviceTest : public testing::Test {
  protected:
    void SetUp() override {
        // Set before the device is opened, because the driver is chosen then. The override
        // priority beats a driver named in the environment.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        dir.Write("tone.wav", SdlTest::ToneWav(0.5));
        device = SdlAudioDevice::Open(dir.path());
        ASSERT_NE(device, nullptr);
        AudioDevice::Set(device);
        clip = std::make_shared<AudioClip>("tone", 0.5f, "tone.wav");
    }
    void TearDown() override {
        // The player is shut down while the device is still set, so its sources can let go of
        // their channels; then the global device is cleared and the last reference dropped.
        rt.player().Shutdown();
        AudioDevice::Set(nullptr);
        device.reset();
        // Hints are global to the process and would otherwise pass the dummy driver on to later
        // tests.
        SDL_ClearHints();
    }
    Ref<AudioSource> MakeSource() {
        auto s = GameObject::Create("source")->AddComponent<AudioSource>();
        s->SetClip(Ref<AudioClip>(clip));
        return s;
    }

    HeadlessRuntime rt{HeadlessOptions{.seed = 1}};
    SdlTest::ScratchDir dir;
    LogCapture log;
    std::shared_ptr<SdlAudioDevice> device;
    std::shared_ptr<AudioClip> clip;
};

TEST_F(SdlAudioDeviceTest, APlayingSourceHoldsAChannelAtItsVolumeAndMuteSilencesIt) {
    auto s = MakeSource();
    s->SetVolume(0.5f);
    s->Play();
    EXPECT_TRUE(device->ChannelPlaying(*s));
    EXPECT_EQ(device->ChannelVolume(*s), SoundMixer::kMaxVolume / 2);
    s->SetMute(true);
    EXPECT_EQ(device->ChannelVolume(*s), 0);
    s->SetMute(false);
    s->SetVolume(1);
    EXPECT_EQ(device->ChannelVolume(*s), SoundMixer::kMaxVolume);
    s->Stop();
    EXPECT_FALSE(device->ChannelPlaying(*s));
    // -1 means that the source holds no channel.
    EXPECT_EQ(s->channel, -1);
}

TEST_F(SdlAudioDeviceTest, ALoopingSourceLoopsOnItsChannel) {
    auto s = MakeSource();
    s->SetLoop(true);
    s->Play();
    ASSERT_GE(s->channel, 0);
    EXPECT_TRUE(device->ChannelPlaying(*s));
    s->Play();  // playing again restarts on the same channel
    EXPECT_TRUE(device->ChannelPlaying(*s));
}

TEST_F(SdlAudioDeviceTest, ManySourcesPlayAtOnceOnChannelsOfTheirOwn) {
    std::vector<Ref<AudioSource>> sources;
    for (int i = 0; i < 40; ++i) {
        sources.push_back(MakeSource());
        sources.back()->Play();
    }
    std::set<int> channels;
    for (const auto& s : sources) {
        EXPECT_TRUE(device->ChannelPlaying(*s));
        channels.insert(s->channel);
    }
    // The set drops duplicates, so equal sizes mean that no two of the 40 sources share a channel.
    EXPECT_EQ(channels.size(), sources.size());
    // Noted before Stop, which sets the source's channel to -1.
    int freed = sources[3]->channel;
    sources[3]->Stop();
    auto next = MakeSource();
    next->Play();
    EXPECT_EQ(next->channel, freed) << "a stopped source's channel is taken again";
}

TEST_F(SdlAudioDeviceTest, ADestroyedSourceStopsItsSound) {
    auto s = MakeSource();
    // Looping, so the sound cannot have ended by itself by the time it is checked.
    s->SetLoop(true);
    s->Play();
    // Kept as a number, because the source is gone when the channel is checked.
    int ch = s->channel;
    DestroyImmediate(s->gameObject());
    EXPECT_FALSE(device->Playing(ch));
}

TEST_F(SdlAudioDeviceTest, AClipThatCannotBeLoadedIsLoggedOnceAndStaysSilent) {
    // Replaces the fixture's clip before MakeSource hands it to the source.
    clip = std::make_shared<AudioClip>("gone", 1.0f, "gone.ogg");
    auto s = MakeSource();
    for (int i = 0; i < 3; ++i)
        s->Play();
    EXPECT_EQ(s->channel, -1);
    EXPECT_TRUE(s->isPlaying()) << "the engine's own account of playing is untouched";
    auto lines = log.Texts(LogLevel::Error);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("SdlAudio: cannot load sound 'gone.ogg' (", 0), 0u) << lines[0];
}

TEST(SdlAudioFallback, NoAudioDeviceMeansSilenceAndOneLine) {
    SdlTest::ScratchDir dir;
    LogCapture log;
    SdlOptions o;
    o.offscreen = true;
    SdlRuntime rt(o);
    // A driver name SDL does not know makes opening the audio fail, as on a machine without sound.
    // It is set before Open, where the audio device is opened.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    ASSERT_TRUE(rt.Open()) << "the run goes on without sound";
    EXPECT_EQ(rt.audio(), nullptr);
    auto source = GameObject::Create("music")->AddComponent<AudioSource>();
    auto clip = std::make_shared<AudioClip>("bgm", 2.0f, "bgm.ogg");
    source->SetClip(Ref<AudioClip>(clip));
    source->Play();
    ASSERT_TRUE(rt.Turn());
    int lines = 0;
    // Counts lines of every level that mention audio, so a further message about the clip that
    // cannot play would fail the test as well.
    for (const auto& t : log.Texts())
        if (t.find("audio") != std::string::npos || t.find("Audio") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(log.Texts(LogLevel::Error).at(0).rfind("SdlAudio: no audio device (", 0), 0u);
}

TEST_F(SdlAudioDeviceTest, TheListenersPauseHoldsEveryChannelAndASoundStartedMeanwhileWaits) {
    auto first = MakeSource();
    first->Play();
    // A paused channel still counts as playing, which is why the second source below is both
    // playing and paused.
    AudioListener::SetPause(true);
    EXPECT_TRUE(device->ChannelPaused(*first));
    auto second = MakeSource();
    second->Play();
    ASSERT_TRUE(device->ChannelPlaying(*second));
    EXPECT_TRUE(device->ChannelPaused(*second)) << "waits at its beginning";
    // The listener's pause and the device's own are separate holds. A channel runs again when both
    // are released, so lifting the listener's alone leaves the first source paused.
    device->Pause();  // minimised as well: the resume of one hold keeps the other
    AudioListener::SetPause(false);
    EXPECT_TRUE(device->ChannelPaused(*first));
    device->Resume();
    EXPECT_FALSE(device->ChannelPaused(*first));
    EXPECT_FALSE(device->ChannelPaused(*second));
}

}  // namespace
}  // namespace Engine
