#include "app/match3/windowed/WindowedSession.h"

#include "engine/app/Application.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefsStore.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameController.h"
#include "src/match3/HintController.h"
#include "src/match3/TouchController.h"
#include "src/match3/scenes/Match3Scenes.h"
#include "src/shell/AdShell.h"
#include "src/shell/ShellScenes.h"

namespace {

// The game's process-wide state back to how a fresh process starts (as the headless session
// does), so that a session after another one in the same process starts the same.
void ResetGameState() {
    GameController::state = GameState::Menu;
    TouchController::cancel = false;
    TouchController::touchPosition = {};
    BoardController::updatingBoard = false;
    HintController::paused = false;
}

// Opens the store file, or empties the in-memory store of this run (the best score starts at 0).
bool OpenStore(const std::optional<std::filesystem::path>& file) {
    if (file) {
        Engine::PrefsStore::Open(*file);
        return true;
    }
    if (Engine::PrefsStore::IsOpen()) Engine::PrefsStore::Close();
    Engine::PrefsStore::DeleteKey(GameController::kHighscoreKey);
    return false;
}

// The puzzle's assets and scenes, and the ad shell's around them (the same order as the
// headless run of the whole application: the shell's component kinds before any scene file is
// read, its assets and scene after the game's, then the game's scenes wrapped for StartSdk).
void RegisterScenes(const WindowedSession::Settings& settings) {
    if (settings.withAdShell) ShellScenes::RegisterKinds();
    Match3Scenes::Register(settings.assetDir);
    if (!settings.withAdShell) return;
    AdShell::RegisterAssets(settings.assetDir);
    ShellScenes::WrapGameScenes(settings.assetDir);
}

}  // namespace

WindowedSession::WindowedSession(Engine::Player& player, const Settings& settings)
    : player_(player) {
    ResetGameState();
    Engine::Application::SetIdentifier(settings.package);
    Engine::Application::SetProductName("Match3");
    ownsStore_ = OpenStore(settings.storeFile);
    try {
        RegisterScenes(settings);
    } catch (...) {
        End();
        throw;
    }
    Engine::SceneManager::LoadScene(Match3Scenes::kGameScene);
}

WindowedSession::~WindowedSession() {
    End();
}

void WindowedSession::End() noexcept {
    if (ended_) return;
    ended_ = true;
    player_.Shutdown();
    Match3Scenes::UnloadAssets();
    if (ownsStore_) Engine::PrefsStore::Close();
}
