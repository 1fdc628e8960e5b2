// Key presses as the behaviours read them, and the listener's pause of every sound, on the
// headless runtime's virtual clock.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/input/Input.h"

namespace Engine {
namespace {

// Steps the headless runtime frame by frame to check when a key press becomes visible to a
// behaviour and how the listener's pause holds play positions. Presses are made between steps and
// counted in the behaviour's per-frame step, while sounds are measured against frames of 0.1 s.
// Keys and pause are reached through static calls, so two tests end one runtime and build another
// to show that nothing carries over.
class KeyReader final : public Behaviour {
  public:
    int pDown = 0;
    int mDown = 0;

  protected:
    void Update() override {
        pDown += Input::GetKeyDown(KeyCode::P) ? 1 : 0;
        mDown += Input::GetKeyDown(KeyCode::M) ? 1 : 0;
    }
};

TEST(Keys, APressIsSeenInTheOneFrameAfterIt) {
    HeadlessRuntime rt(HeadlessOptions{.seed = 1});
    auto reader = GameObject::Create("reader")->AddComponent<KeyReader>();
    rt.Step(1);
    Input::KeyPressed(KeyCode::P);
    Input::KeyPressed(KeyCode::M);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::P)) << "not before the next frame";
    // The first of these three frames counts each press; the other two must add nothing, so a
    // press reported for longer would give a count above 1.
    rt.Step(3);
    EXPECT_EQ(reader->pDown, 1);
    EXPECT_EQ(reader->mDown, 1);
    Input::KeyPressed(KeyCode::P);
    Input::KeyPressed(KeyCode::P);  // twice between two frames: one frame sees it
    rt.Step(2);
    EXPECT_EQ(reader->pDown, 2);
}

TEST(Keys, ANewRuntimeForgetsPressesNotYetSeen) {
    {
        HeadlessRuntime rt(HeadlessOptions{.seed = 1});
        // No step follows, so the press is still waiting when the inner scope ends this runtime;
        // the next one must not deliver it.
        Input::KeyPressed(KeyCode::Escape);
    }
    HeadlessRuntime rt(HeadlessOptions{.seed = 1});
    rt.Step(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
}

TEST(Listener, APausedSoundKeepsItsPlaceAndPlaysItsRestAfterThePause) {
    HeadlessRuntime rt(HeadlessOptions{.step = 0.1, .seed = 1});
    auto clip = std::make_shared<AudioClip>("tone", 1.0f);
    auto source = GameObject::Create("source")->AddComponent<AudioSource>();
    source->SetClip(Ref<AudioClip>(clip));
    source->Play();
    rt.Step(4);
    AudioListener::SetPause(true);
    const float at = source->time();
    EXPECT_NEAR(at, 0.4, 1e-6);
    auto later = GameObject::Create("later")->AddComponent<AudioSource>();
    later->SetClip(Ref<AudioClip>(clip));
    later->Play();  // started while paused: waits at its beginning
    // Five seconds pass, far more than the 1 s clip, so a source that still advanced would have
    // ended.
    rt.Step(50);
    EXPECT_FLOAT_EQ(source->time(), at);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(later->time(), 0);
    AudioListener::SetPause(false);
    // Brings the first source to 0.9 s and the later one to 0.5 s, both short of the clip's 1 s.
    rt.Step(5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(later->isPlaying());
    rt.Step(2);
    EXPECT_FALSE(source->isPlaying()) << "0.4 s before, 0.7 s after: the clip has ended";
    EXPECT_TRUE(later->isPlaying());
}

TEST(Listener, ANewRuntimeStartsUnpaused) {
    {
        HeadlessRuntime rt(HeadlessOptions{.seed = 1});
        AudioListener::SetPause(true);
    }
    HeadlessRuntime rt(HeadlessOptions{.seed = 1});
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_DOUBLE_EQ(AudioListener::clock(), 0);
}

}  // namespace
}  // namespace Engine
