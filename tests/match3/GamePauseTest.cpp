// The player's keys on the real game scene, headless: P or Space pause and resume a running
// game (the clock, the board, the sound and the hints stand still, the board takes no touch),
// Esc opens and closes the pause overlay or, on the home screen, ends the program, and M mutes
// music and sounds, remembered across starts.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/Application.h"
#include "engine/audio/AudioListener.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/UiElements.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameController.h"
#include "src/match3/GameData.h"
#include "src/match3/GamePause.h"
#include "src/match3/HintController.h"
#include "src/match3/MuteSetting.h"
#include "src/match3/SoundController.h"
#include "tests/match3/GameSceneFixture.h"

namespace gameplay_test {
namespace {

using Engine::KeyCode;

// Starts each test in a running game and presses keys through the engine's input, so the key
// handling runs as part of normal frames.
class PlayerKeys : public GameSceneFixture {
  protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // a running game.
        ASSERT_TRUE(RunUntilPlaying());
    }
    void TearDown() override {
        GameSceneFixture::TearDown();
        // The stored mute, the static mute flag and the quit request all outlive the scene. Left
        // in place, a test that pressed M or quit would change the start of the next one.
        Engine::PrefsStore::DeleteKey(MuteSetting::kKey);
        SoundController::soundMuted = false;
        Engine::Application::ResetQuit();
    }
    // Presses `key` and runs the frame that sees it.
    void Press(KeyCode key) {
        // The key has to be queued before the step that reads it. Each Press therefore also moves
        // the game on by one frame.
        Engine::Input::KeyPressed(key);
        rt().Step(1);
    }
    // False both when the overlay does not exist and when it or one of its parents is inactive.
    [[nodiscard]] static bool OverlayShown() {
        auto overlay = Find("Canvas/PauseOverlay");
        return overlay && overlay->activeInHierarchy();
    }
    // Runs the game until the home screen is fully shown after the game's end (through the
    // game-over card's "Home").
    bool RunUntilHome() {
        // The second wait matters because the home screen becomes current before it has faded in,
        // and Esc acts there only once HomeShown is true.
        return GoHomeThroughTheCard(400) && rt().RunUntil([] { return GamePause::HomeShown(); }, 5);
    }
};

class PauseKey : public PlayerKeys, public ::testing::WithParamInterface<KeyCode> {};

TEST_P(PauseKey, StopsTheClockAndTheBoardUntilPressedAgain) {
    Press(GetParam());
    ASSERT_TRUE(GamePause::paused());
    EXPECT_TRUE(OverlayShown());
    EXPECT_TRUE(Engine::AudioListener::pause());
    // Taken after the pause has begun, so the comparisons below can ask for exact equality, with
    // no allowance for a running frame.
    const float left = GameController::timeLeft();
    const std::string shown = Ui()->timeLeftText->text();
    rt().RunFor(10);
    EXPECT_EQ(GameController::timeLeft(), left);
    EXPECT_EQ(Ui()->timeLeftText->text(), shown);
    EXPECT_FALSE(HintController::isShowing()) << "the hint countdown holds";

    Press(GetParam());
    EXPECT_FALSE(GamePause::paused());
    EXPECT_FALSE(OverlayShown());
    EXPECT_FALSE(Engine::AudioListener::pause());
    EXPECT_EQ(Engine::Time::timeScale(), 1);
    rt().RunFor(2);
    // Only the two seconds after the pause may be missing from the clock, none of the ten spent
    // paused. The tolerance leaves room for the frame of the key press.
    EXPECT_NEAR(GameController::timeLeft(), left - 2, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Keys, PauseKey, ::testing::Values(KeyCode::P, KeyCode::Space),
                         [](const auto& info) {
                             // Every value other than P is named "Space", so a further key needs
                             // its own branch, or two tests would get the same name.
                             return info.param == KeyCode::P ? std::string("P")
                                                             : std::string("Space");
                         });

TEST_F(PlayerKeys, TheBoardTakesNoTouchWhilePausedNotEvenFromAGemHeldBefore) {
    SetLayout(
        "ABCDEF\n"
        "BCDEFA\n"
        "CDEFAB\n"
        "AAEABC\n"
        "EFABCD\n"
        "FABCDE");
    Press(KeyCode::P);
    Drag(3, 2, -1, 0);  // would line up three A in the third row
    EXPECT_EQ(counter.swaps, 0);

    Press(KeyCode::P);
    ASSERT_FALSE(GamePause::paused());
    Engine::Input::FingerDown(0, CellOnScreen(3, 2));
    rt().Step(1);
    Press(KeyCode::P);  // the gem is held when the pause begins
    Engine::Input::FingerMove(0, CellOnScreen(2, 2));
    rt().Step(1);
    Press(KeyCode::P);
    Engine::Input::FingerUp(0, CellOnScreen(2, 2));
    rt().Step(2);
    EXPECT_EQ(counter.swaps, 0);
    EXPECT_FALSE(BoardController::updatingBoard);
}

TEST_F(PlayerKeys, SoundsStandStillWhilePausedAndPlayOnAfter) {
    auto clip = GameData::GetAudioClip("match");
    ASSERT_TRUE(clip);
    SoundController::PlaySfx(clip, 1);
    auto source = SoundController::instance()->sfxSource;
    rt().Step(1);
    Press(KeyCode::P);
    const float at = source->time();
    // Longer than the whole clip, so a source that kept running would have reached its end. It
    // must still report itself as playing, at the same position.
    rt().RunFor(clip->length() + 5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), at);
    Press(KeyCode::P);
    EXPECT_TRUE(source->isPlaying());
    // One clip length is enough, because part of the clip may already have been played before the
    // pause.
    rt().RunFor(clip->length());
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(PlayerKeys, EscOpensTheOverlayAndItsButtonsResumeOrQuit) {
    Press(KeyCode::Escape);
    ASSERT_TRUE(GamePause::paused());
    EXPECT_TRUE(OverlayShown());
    EXPECT_EQ(Find("Canvas/PauseOverlay/Title")->GetComponent<Engine::Text>()->text(), "Paused");
    Press(KeyCode::Escape);
    EXPECT_FALSE(GamePause::paused());

    Press(KeyCode::Escape);
    // Click acts at once, so the results are checked without stepping a frame.
    Find("Canvas/PauseOverlay/ResumeButton")->GetComponent<Engine::Button>()->Click();
    EXPECT_FALSE(GamePause::paused());
    EXPECT_FALSE(OverlayShown());
    // Checked before the quit button is used, because a quit request stays set until TearDown
    // resets it.
    EXPECT_FALSE(Engine::Application::quitRequested());

    Press(KeyCode::Escape);
    Find("Canvas/PauseOverlay/QuitButton")->GetComponent<Engine::Button>()->Click();
    EXPECT_TRUE(Engine::Application::quitRequested());
}

TEST_F(PlayerKeys, OnTheHomeScreenPauseDoesNothingAndEscEndsTheProgram) {
    ASSERT_TRUE(RunUntilHome());
    Press(KeyCode::P);
    EXPECT_FALSE(GamePause::paused());
    EXPECT_FALSE(OverlayShown());
    EXPECT_FALSE(Engine::Application::quitRequested());
    Press(KeyCode::Escape);
    EXPECT_TRUE(Engine::Application::quitRequested());
}

TEST_F(PlayerKeys, EscWhileTheHomeScreenFadesInNeitherPausesNorQuits) {
    ASSERT_TRUE(GoHomeThroughTheCard(400));
    // The current screen changes at the start of the fade, so the key falls between the two
    // screens. The check on alpha below makes sure the fade is still under way; once it is over,
    // Esc would end the program.
    ASSERT_TRUE(rt().RunUntil([] { return Ui()->currentScreen == Ui()->mainScreen; }, 5));
    ASSERT_LT(Ui()->mainScreen->alpha(), 1);
    Press(KeyCode::Escape);
    EXPECT_FALSE(GamePause::paused());
    EXPECT_FALSE(Engine::Application::quitRequested());
}

// Time scale and listener pause are global engine state, not part of the scene. If ending the
// scene did not restore them, the new session would start frozen and silent.
TEST_F(PlayerKeys, APauseEndsWithTheScene) {
    Press(KeyCode::P);
    ASSERT_EQ(Engine::Time::timeScale(), 0);
    StartSession();
    EXPECT_FALSE(GamePause::paused());
    EXPECT_EQ(Engine::Time::timeScale(), 1);
    EXPECT_FALSE(Engine::AudioListener::pause());
}

TEST_F(PlayerKeys, MMutesAndUnmutesTheMusicAndTheEffectsAndStoresIt) {
    auto sound = SoundController::instance();
    Press(KeyCode::M);
    EXPECT_TRUE(SoundController::soundMuted);
    EXPECT_TRUE(sound->musicSource->mute());
    EXPECT_TRUE(sound->sfxSource->mute());
    // The default of -1 tells a key that was never written from a stored 0 or 1.
    EXPECT_EQ(Engine::PrefsStore::GetInt(MuteSetting::kKey, -1), 1);
    // Starting a new effect must not lift the mute on its source.
    SoundController::PlaySfx(GameData::GetAudioClip("swap"), 1);
    EXPECT_TRUE(sound->sfxSource->mute()) << "a sound started while muted is silent";

    Press(KeyCode::M);
    EXPECT_FALSE(SoundController::soundMuted);
    EXPECT_FALSE(sound->musicSource->mute());
    EXPECT_EQ(Engine::PrefsStore::GetInt(MuteSetting::kKey, -1), 0);
}

TEST_F(PlayerKeys, TheHomeScreenSaysInOneLineHowToPlayAndWhichKeysPauseMuteAndQuit) {
    auto hint = Find("Canvas/MainScreen/KeysHint");
    ASSERT_TRUE(hint);
    const std::string text = hint->GetComponent<Engine::Text>()->text();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    for (const char* part :
         {"Drag a gem onto a neighbour to swap", "P/Space pause", "M mute", "Esc quit"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

// Uses no fixture, because it needs two complete sessions, one after the other, on the same store
// file.
TEST(MuteSettingStore, TheMuteHoldsAtTheNextStart) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("match3-mute-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // A store left by an earlier run could hold a mute and spoil the first session's check that
    // sound is on.
    std::filesystem::remove_all(dir);
    HeadlessSession::Settings settings;
    settings.seed = 5;
    settings.assetDir = MATCH3_ASSET_DIR;
    settings.storeFile = dir / "prefs.sqlite";
    {
        // The inner scope ends this session before the next one opens the same store, as a real
        // restart would.
        HeadlessSession session(settings);
        session.runtime().Step(1);
        EXPECT_FALSE(SoundController::soundMuted);
        Engine::Input::KeyPressed(KeyCode::M);
        session.runtime().Step(1);
        ASSERT_TRUE(SoundController::soundMuted);
    }
    // The flag is static and survives the session. Cleared here, it can be true in the second
    // session only if it was read back from the store.
    SoundController::soundMuted = false;
    {
        HeadlessSession session(settings);
        session.runtime().RunFor(3);
        EXPECT_TRUE(SoundController::soundMuted);
        EXPECT_TRUE(SoundController::instance()->musicSource->mute());
        // Muting silences the music without stopping it, so the source still counts as playing.
        EXPECT_TRUE(SoundController::instance()->musicSource->isPlaying());
        Engine::Input::KeyPressed(KeyCode::M);
        session.runtime().Step(1);
    }
    SoundController::soundMuted = false;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gameplay_test
