// The game's extra-time control through the whole application, headless with the shipped data:
// one view gives one completion (+120 s when rewarded) in store and in operator mode, and the
// game's clock stands still while the ad view is on the screen.
#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/core/Player.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/time/Time.h"
#include "src/ads/GroMoreAds.h"
#include "src/ads/RewardAdInteractionListener.h"
#include "src/ads/SimpleSdkManager.h"
#include "src/match3/GameController.h"
#include "src/match3/SoundController.h"
#include "src/services/NetManager.h"
#include "src/shell/SceneCtroller.h"
#include "src/shell/ShellSession.h"
#include "src/standins/mediation/MediationSdk.h"
#include "src/standins/mediation/ScriptedAdViewer.h"

namespace {

namespace Mediation = Standins::Mediation;

// Drives the whole application without a window to check what a "+120 s" press does. Open builds a
// ShellSession for a package, fixes the ad simulation's outcomes and runs until a game is being
// played; PressUntilShown then presses until an ad view is up, and the tests step frames until
// that view goes. The order matters, since PressUntilShown uses the game controller that Open's
// run brings up. Clock, pause state and mediation SDK are reached through static calls, so a test
// reads them without holding any object of the session.
class ExtraTimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        // An earlier test in this process may have left the store open, so it is closed before the
        // wipe and no saved value reaches the new application.
        if (Engine::PrefsStore::IsOpen()) Engine::PrefsStore::Close();
        Engine::PrefsStore::DeleteAll();
        // Port 9 on this machine keeps requests to the server off the network.
        Assets::Scripts::NetManager::Configure(
            Assets::Scripts::NetManager::Settings{"http://127.0.0.1:9", "token"});
    }
    void TearDown() override {
        // The session goes first, while stderr logging is still off, so that lines logged as it
        // shuts down stay out of the test output.
        shell.reset();
        Engine::Log::SetStderrEnabled(true);
    }

    // The application for `package`, with every load filled and every video whole, watched by
    // a scripted viewer with `viewer`; runs until the first game is being played.
    void Open(const std::string& package, Mediation::ScriptedAdViewer::Options viewer) {
        shell =
            std::make_unique<ShellSession>(HeadlessSession::Settings{.seed = 5,
                                                                     .step = 0.05,
                                                                     .package = package,
                                                                     .storeFile = {},
                                                                     .assetDir = MATCH3_ASSET_DIR,
                                                                     .startTime = std::nullopt});
        // A copy is changed and handed back whole, so settings not named here keep their values.
        auto sim = Mediation::MediationSdk::simulation();
        sim.load.fillRate = 1;
        sim.video.errorRate = 0;
        // With rewards valid and no play-again, a watched view has one outcome, which lets the
        // tests expect exactly one gain of 120 s.
        sim.reward.validRate = 1;
        sim.playAgain.rate = 0;
        sim.skipThenClose = true;
        Mediation::MediationSdk::Configure(sim);
        Mediation::MediationSdk::SetViewer(std::make_shared<Mediation::ScriptedAdViewer>(viewer));
        if (SceneCtroller::InstanceNotAutoCreate()) SceneCtroller::LoadSdkScene();
        // A fatal assertion in a helper ends the helper only; the calling test goes on with its
        // next line.
        ASSERT_TRUE(rt().RunUntil([] { return GameController::state == GameState::Playing; }, 10));
    }
    Engine::HeadlessRuntime& rt() { return shell->runtime(); }

    // Presses "+120 s" until the ad view is on the screen.
    void PressUntilShown() {
        // A press may find no ad ready, so each round presses, waits for one and presses again.
        // Ten rounds bound the loop if no view ever comes.
        for (int press = 0; press < 10 && !Mediation::MediationSdk::currentView(); ++press) {
            GameController::instance()->PlayAd();
            rt().RunUntil([] { return SimpleSdkManager::instance()->HasRewardAdReady(); }, 5);
            // The wait may also have ended at its limit, so readiness is asked again before the
            // second press.
            if (SimpleSdkManager::instance()->HasRewardAdReady()) {
                GameController::instance()->PlayAd();
                rt().Step(1);
            }
        }
        ASSERT_TRUE(Mediation::MediationSdk::currentView());
    }

    Engine::LogCapture log;
    std::unique_ptr<ShellSession> shell;
};

struct ExtraTimeCase {
    const char* package;
    bool skip;
    float gained;  // seconds on the clock after the view
};

// Reads the clock once the view is up, compares it after each frame until the view is gone, then
// looks for the gain: a watched view takes t to t + 120 and a skipped one leaves t, less the few
// frames that count down afterwards.
TEST_F(ExtraTimeTest, OneViewGivesOneCompletionAndTheClockWaitsWhileItShows) {
    const ExtraTimeCase cases[] = {
        {"com.example.match3.store", false, 120},
        {"com.example.match3.store", true, 0},
        {"com.example.match3.vip", false, 120},
        {"com.example.match3.vip", true, 0},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.package) + (c.skip ? ", skipped" : ", watched");
        Open(c.package, {.skipWhenAllowed = c.skip, .reactionSeconds = 0.5});
        PressUntilShown();
        const float before = GameController::timeLeft();
        const double shownAt = Engine::Time::realtimeAsDouble();
        int framesShown = 0;
        // At 0.05 s a frame, 2000 frames are 100 s, so a view that never closes fails at the
        // assertion below and does not hang the test.
        while (Mediation::MediationSdk::currentView() && framesShown < 2000) {
            rt().Step(1);
            ++framesShown;
            // The last pass checks the frame in which the view went away as well, so the reward
            // may show on the clock only in the frames after it.
            EXPECT_EQ(GameController::timeLeft(), before) << name;
        }
        ASSERT_FALSE(Mediation::MediationSdk::currentView()) << name;
        // Real time runs on while the game's clock stands still, so it can measure how long the
        // view was up.
        EXPECT_GT(Engine::Time::realtimeAsDouble() - shownAt, c.skip ? 4.5 : 15) << name;
        rt().Step(5);  // the view's last events
        // Each frame after the view counts down again.
        EXPECT_NEAR(GameController::timeLeft(), before + c.gained, 6 * rt().step() + 1e-3) << name;
        // The check above allows 6 * 0.05 + 0.001 = 0.301 s either way; this one closes the upper
        // side, as the clock can only have run down.
        EXPECT_LE(GameController::timeLeft(), before + c.gained) << name;
        EXPECT_FALSE(Engine::Application::isPaused()) << name;
        // Open builds the new session before the assignment frees the old one; without this reset
        // two applications would exist at once.
        shell.reset();
    }
}

// A view whose reward arrived and that the SDK then reports skipped and closed twice.
TEST_F(ExtraTimeTest, LateSkipsAndClosesOfARewardedViewAddNoMoreTime) {
    Open("com.example.match3.vip", {});
    PressUntilShown();
    auto ads = Engine::RefCast<GroMoreAds>(SimpleSdkManager::instance()->adsSdk);
    ASSERT_TRUE(ads);
    ASSERT_TRUE(rt().RunUntil([] { return !Mediation::MediationSdk::currentView(); }, 120));
    rt().Step(5);
    // Taken after the view's last events. No frame is stepped from here on, so the clock cannot
    // tick and an exact comparison holds.
    const float after = GameController::timeLeft();
    // A new listener on the same ads object: refusing its calls cannot depend on the listener that
    // heard the real view.
    GroMoreAds::RewardAdInteractionListener late(ads);
    late.OnVideoSkip();
    late.OnAdClose();
    late.OnAdClose();
    EXPECT_EQ(GameController::timeLeft(), after);
    // One skip and two closes give three lines, so each call was turned away.
    EXPECT_EQ(log.Count("GroMoreAds rewardVideoAd close: view already finished"), 3);
}

TEST_F(ExtraTimeTest, TheGameHearsThePauseAndTheResume) {
    Open("com.example.match3.store", {});
    struct Listener final : Engine::Behaviour {
        std::vector<bool> heard;
        void OnApplicationPause(bool pause) override { heard.push_back(pause); }
    };
    // Added once the game is running, so it hears only the pause and resume that the ad view
    // causes.
    auto listener = GameController::instance()->gameObject()->AddComponent<Listener>();
    auto music = SoundController::instance()->musicSource;
    // The music must be playing already, or the later check that it stood still would prove
    // nothing.
    ASSERT_TRUE(music && music->isPlaying());
    PressUntilShown();
    rt().Step(1);
    const float musicAt = music->time();
    EXPECT_TRUE(Engine::Application::isPaused());
    // The pause stops scaled time only; unscaled time goes on.
    EXPECT_EQ(Engine::Time::deltaTime(), 0.0f);
    EXPECT_GT(Engine::Time::unscaledDeltaTime(), 0.0f);
    ASSERT_TRUE(rt().RunUntil([] { return !Mediation::MediationSdk::currentView(); }, 120));
    EXPECT_EQ(music->time(), musicAt) << "the sound stood still while the view showed";
    rt().Step(1);
    // The exact list also rules out a repeated pause or resume.
    EXPECT_EQ(listener->heard, (std::vector<bool>{true, false}));
    EXPECT_GT(Engine::Time::deltaTime(), 0.0f);
}

}  // namespace
