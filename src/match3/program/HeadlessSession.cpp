/*
 * Brings up one run of the game in order: static game state, application identity, settings store,
 * runtime, scene registration and finally the request for the game scene. End takes the run down
 * again and serves both the destructor and a constructor that fails during registration.
 */
#include "src/match3/program/HeadlessSession.h"

#include "engine/app/Application.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/random/Random.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameController.h"
#include "src/match3/HintController.h"
#include "src/match3/TouchController.h"
#include "src/match3/scenes/Match3Scenes.h"

namespace {

// The game's process-wide state back to how a fresh process starts.
void ResetGameState() {
    GameController::state = GameState::Menu;
    TouchController::cancel = false;
    TouchController::touchPosition = {};
    BoardController::updatingBoard = false;
    HintController::paused = false;
}

}  // namespace

HeadlessSession::HeadlessSession(const Settings& settings) {
    ResetGameState();
    Engine::Application::SetIdentifier(settings.package);
    Engine::Application::SetProductName("Match3");
    OpenStore(settings);
    // Remembered so that End closes the store only when this session opened it from a file.
    ownsStore_ = settings.storeFile.has_value();
    runtime_ = std::make_unique<Engine::HeadlessRuntime>(
        Engine::HeadlessOptions{.step = settings.step,
                                .seed = settings.seed,
                                .startTime = settings.startTime,
                                .isAndroid = settings.isAndroid});
    // Read back from the random source, so the seed is known even when the settings gave none.
    seed_ = Engine::Random::CurrentSeed();
    try {
        Match3Scenes::Register(settings.assetDir);
    } catch (...) {
        // C++ does not run the destructor of an object whose constructor threw, so the teardown
        // has to be called here.
        End();
        throw;
    }
    Engine::SceneManager::LoadScene(Match3Scenes::kGameScene);
}

HeadlessSession::~HeadlessSession() {
    End();
}

void HeadlessSession::End() {
    // An empty runtime_ means the teardown is already done.
    if (!runtime_) return;
    // The player shuts down while the assets, the runtime and the store are still there; a store
    // file is closed last.
    runtime_->player().Shutdown();
    Match3Scenes::UnloadAssets();
    runtime_.reset();
    if (ownsStore_) Engine::PrefsStore::Close();
}

void HeadlessSession::OpenStore(const Settings& settings) {
    if (settings.storeFile) {
        Engine::PrefsStore::Open(*settings.storeFile);
        return;
    }
    // An empty store of this session only: the best score starts at 0.
    if (Engine::PrefsStore::IsOpen()) Engine::PrefsStore::Close();
    Engine::PrefsStore::DeleteKey(GameController::kHighscoreKey);
}
