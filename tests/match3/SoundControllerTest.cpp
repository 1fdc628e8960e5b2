// Music with real-time fades, the shared effects source and the self-removing emitters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Player.h"
#include "engine/time/Time.h"
#include "src/match3/SFXInstance.h"
#include "tests/match3/UiSceneFixture.h"

namespace gameplay_test {
namespace {

// Tests start sounds through the controller, run frames, then read the sources back. For fades,
// SampleMusic records the volume changes, Volumes turns them into comparable levels and
// ExpectTenthsApart checks their timing.
class Music : public UiSceneFixture {
  protected:
    struct Step {
        float volume;
        double at;  // real seconds since the sampling began
    };
    // Runs frames for `seconds` of real time, recording every change of the music volume.
    std::vector<Step> SampleMusic(double seconds) {
        // The first entry is the volume at time 0, before a frame has run, so a volume that never
        // changes gives a list of exactly one step.
        std::vector<Step> steps;
        const double start = Engine::Time::realtimeAsDouble();
        auto music = Sound()->musicSource;
        steps.push_back({music->volume(), 0});
        // Running a frame has to move the real-time clock on, even at time scale 0, or this loop
        // would not end.
        while (Engine::Time::realtimeAsDouble() - start < seconds) {
            rt.Step(1);
            if (music->volume() != steps.back().volume)
                steps.push_back({music->volume(), Engine::Time::realtimeAsDouble() - start});
        }
        return steps;
    }
    // Each step waits 0.1 s of real time, which the frame clock rounds up to whole frames.
    static void ExpectTenthsApart(const std::vector<Step>& steps, std::size_t from,
                                  std::size_t to) {
        // Checks the gaps between neighbours from `from` up to, but not including, `to`. A `to`
        // past the end is cut to the list, and a list of one step checks nothing.
        for (std::size_t i = from + 1; i < to && i < steps.size(); ++i) {
            const double gap = steps[i].at - steps[i - 1].at;
            EXPECT_GE(gap, 0.1 - 1e-9) << "step " << i;
            // One frame of 1/60 s is the allowed lateness, so a gap may be at most about 0.117 s.
            EXPECT_LE(gap, 0.1 + 1.0 / 60 + 1e-9) << "step " << i;
        }
    }
    static std::vector<float> Volumes(const std::vector<Step>& steps) {
        std::vector<float> v;
        // Repeated float steps drift slightly from the decimal values. Rounding to thousandths,
        // then dividing, gives the same float as a literal such as 0.3f, so the lists can be
        // compared exactly.
        for (const auto& s : steps)
            v.push_back(std::round(s.volume * 1000) / 1000);
        return v;
    }
};

TEST_F(Music, TheControllerMakesALoopingMusicSourceAndAnEffectsSource) {
    EXPECT_TRUE(Sound()->musicSource->loop());
    EXPECT_FALSE(Sound()->sfxSource->loop());
    EXPECT_EQ(Sound()->sfxSource->volume(), 1.0f);
    EXPECT_FALSE(Sound()->musicSource->isPlaying());
}

TEST_F(Music, TheFirstMusicStartsSilentAndRisesInTenStepsOfRealTimeEvenWithGameTimeStopped) {
    Engine::Time::SetTimeScale(0);
    const float gameTime = Engine::Time::time();
    SoundController::PlayMusic(bgm, 1);
    EXPECT_EQ(Sound()->musicSource->clip(), bgm);
    EXPECT_TRUE(Sound()->musicSource->isPlaying());
    // Ten waits of at most 0.117 s take under 1.2 s, so the whole rise fits in the window.
    const auto steps = SampleMusic(1.5);
    EXPECT_EQ(Volumes(steps),
              (std::vector<float>{0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1}));
    ExpectTenthsApart(steps, 0, steps.size());
    EXPECT_EQ(Engine::Time::time(), gameTime);
}

TEST_F(Music, AFadeInBelowFullVolumeEndsWithAJump) {
    SoundController::PlayMusic(bgm, 0.5f);
    // The step is a tenth of the target, 0.05, not a fixed 0.1. After 0.2 the volume goes straight
    // to 0.5.
    EXPECT_EQ(Volumes(SampleMusic(1)), (std::vector<float>{0, 0.05f, 0.1f, 0.15f, 0.2f, 0.5f}));
}

TEST_F(Music, RequestingTheMusicThatIsSetChangesNothing) {
    SoundController::PlayMusic(bgm, 1);
    rt.RunFor(2);
    const float playedFor = Sound()->musicSource->time();
    SoundController::PlayMusic(bgm, 0.3f);
    const auto steps = SampleMusic(1);
    EXPECT_EQ(steps.size(), 1u);
    // About 1 s of sampling must add about 1 s to the position; a restart would bring it back to
    // about 1 instead.
    EXPECT_NEAR(Sound()->musicSource->time(), playedFor + 1, 0.05);  // not restarted
}

TEST_F(Music, AChangeOfMusicFadesOutForASecondThenInForASecondInRealTime) {
    SoundController::PlayMusic(bgm, 1);
    // Lets the first fade-in finish, so that the change starts from volume 1.
    rt.RunFor(1.5);
    // At a quarter of normal speed a wait in game time would last 0.4 s of real time and break the
    // gap limit checked below.
    Engine::Time::SetTimeScale(0.25f);
    SoundController::PlayMusic(jingle, 1);
    const auto steps = SampleMusic(2.5);
    const auto volumes = Volumes(steps);
    // Also guards the iterator range below, which needs at least ten entries.
    ASSERT_GE(volumes.size(), 20u);
    EXPECT_EQ(std::vector<float>(volumes.begin(), volumes.begin() + 10),
              (std::vector<float>{1, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f}));
    EXPECT_EQ(Sound()->musicSource->clip(), jingle);
    EXPECT_EQ(volumes.back(), 1.0f);
    ExpectTenthsApart(steps, 0, steps.size());
    EXPECT_GE(steps.back().at, 2.0 - 0.1);
    // Ten steps down and ten up make twenty waits, each up to one frame late: 2.33 s at most,
    // inside the 2.5 s sampled.
    EXPECT_LE(steps.back().at, 2.0 + 20.0 / 60);
}

TEST_F(Music, ASecondSharedEffectCutsOffTheFirst) {
    auto swap = Engine::Ref<Engine::AudioClip>(std::make_shared<Engine::AudioClip>("swap", 1));
    SoundController::PlaySfx(swap, 0.7f);
    rt.RunFor(0.3);
    // Both effects use one source, so this call replaces clip, volume and position together: 0.7
    // becomes 1 and the time returns to 0.
    SoundController::PlaySfx(click, 1);
    auto source = Sound()->sfxSource;
    EXPECT_EQ(source->clip(), click);
    EXPECT_EQ(source->volume(), 1.0f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0, 1e-6);
}

TEST_F(Music, EachEmitterPlaysToItsEndAndIsGoneHalfASecondLater) {
    auto a = SoundController::PlaySfxInstance(click, 1);
    auto b = SoundController::PlaySfxInstance(click, 0.5f);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    EXPECT_EQ(b->volume(), 0.5f);
    EXPECT_EQ(Emitters(), 2);
    rt.RunFor(0.55);  // the 0.1 s click ended at 0.1 s
    EXPECT_EQ(Emitters(), 2);
    // Removal is due at 0.1 + 0.5 = 0.6 s, between the checks at 0.55 s and 0.65 s.
    rt.RunFor(0.1);
    EXPECT_EQ(Emitters(), 0);
    EXPECT_FALSE(a->gameObject());
}

TEST_F(Music, MuteHoldsOnlyUntilTheNextSoundAppliesTheMutedSetting) {
    SoundController::PlayMusic(bgm, 1);
    auto emitter = SoundController::PlaySfxInstance(click, 1);
    SoundController::Mute(true);
    EXPECT_TRUE(Sound()->musicSource->mute());
    EXPECT_TRUE(Sound()->sfxSource->mute());
    EXPECT_FALSE(emitter->mute());
    // Each play call applies the setting to its own source: the effect unmutes the effects source
    // and leaves the music muted until PlayMusic runs.
    SoundController::PlaySfx(click, 1);
    EXPECT_FALSE(Sound()->sfxSource->mute());
    EXPECT_TRUE(Sound()->musicSource->mute());
    SoundController::PlayMusic(jingle, 1);
    EXPECT_FALSE(Sound()->musicSource->mute());

    SoundController::soundMuted = true;  // emitters follow the setting on every frame
    auto muted = SoundController::PlaySfxInstance(click, 1);
    EXPECT_TRUE(muted->mute());
    SoundController::soundMuted = false;
    rt.Step(1);
    EXPECT_FALSE(muted->mute());
}

TEST_F(Music, FadeOutLowersInTenStepsAndStopsLeavingATenthOfTheVolume) {
    SoundController::PlayMusic(bgm, 1);
    rt.RunFor(1.5);
    // Starting from 0.8 shows that the step is a tenth of the volume at the call, 0.08. The
    // fade-in must be over by now, or it could overwrite this value.
    Sound()->musicSource->SetVolume(0.8f);
    SoundController::FadeOut(Sound()->musicSource);
    const auto volumes = Volumes(SampleMusic(1.2));
    EXPECT_EQ(volumes, (std::vector<float>{0.8f, 0.72f, 0.64f, 0.56f, 0.48f, 0.4f, 0.32f, 0.24f,
                                           0.16f, 0.08f}));
    EXPECT_FALSE(Sound()->musicSource->isPlaying());
}

TEST_F(Music, NoMusicClipWhileNoneIsSetDoesNothing) {
    SoundController::PlayMusic({}, 1);
    rt.RunFor(0.5);
    EXPECT_FALSE(Sound()->musicSource->isPlaying());
    // The volume stays at 1, whereas starting a real clip would first set it to 0.
    EXPECT_EQ(Sound()->musicSource->volume(), 1.0f);
}

}  // namespace
}  // namespace gameplay_test
