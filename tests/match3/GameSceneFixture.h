#pragma once
// The real game scene, built from its data files, on a headless runtime: the fixture of the
// gameplay tests. The scene starts a game by itself; `RunUntilPlaying` runs until the first
// board has fallen in and is still. `SetLayout` replaces the board's gems with a layout written
// as text (top row first; letters A..F are the kinds Milk..Coconut of the game data).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
#include "engine/ui/UiElements.h"
#include "src/match3/BaseGem.h"
#include "src/match3/GameObserver.h"
#include "src/match3/UIController.h"
#include "src/match3/program/HeadlessSession.h"

namespace gameplay_test {

// Counts what the game reports.
struct Counter : GameObserver {
    int swaps = 0, undone = 0, cascades = 0, shuffles = 0, goals = 0, gameOvers = 0, starts = 0;
    void OnSwapTried() override { ++swaps; }
    void OnSwapUndone() override { ++undone; }
    void OnCascade() override { ++cascades; }
    void OnShuffle() override { ++shuffles; }
    void OnGameStarted() override { ++starts; }
    void OnGoalReached(std::int32_t) override { ++goals; }
    void OnGameOver(std::int32_t) override { ++gameOvers; }
};

class GameSceneFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the session (done by SetUp with the defaults).
    void StartSession(int screenWidth = 540, int screenHeight = 960);
    [[nodiscard]] Engine::HeadlessRuntime& rt() { return session_->runtime(); }
    // Runs until a game is playing and its board is still and takes touches.
    bool RunUntilPlaying(double maxSeconds = 30);
    // Runs until the board is still.
    bool RunUntilStill(double maxSeconds = 30);
    // Runs until the game-over card shows, then presses its "Home".
    bool GoHomeThroughTheCard(double maxSeconds = 5);
    // Replaces every gem of the board by `layout`.
    void SetLayout(std::string_view layout);
    [[nodiscard]] static Engine::Ref<BaseGem> Gem(int x, int y);
    [[nodiscard]] static Engine::Ref<UIController> Ui() { return UIController::instance(); }
    // The object at `path` ("Canvas/MainScreen/PlayButton") of the loaded scene.
    [[nodiscard]] static Engine::Ref<Engine::GameObject> Find(const std::string& path);
    // The screen point of the centre of cell (x, y).
    [[nodiscard]] static Engine::Vector2 CellOnScreen(int x, int y);
    // Puts the scripted finger down on gem (x, y), moves it onto its neighbour (x + dx, y + dy)
    // a frame later and lifts it there a frame after that; the frame of the lift is not stepped.
    void DragAndLift(int x, int y, int dx, int dy);
    // As DragAndLift, then runs until the board is still again.
    void Drag(int x, int y, int dx, int dy);

    Engine::LogCapture log;
    Counter counter;

  private:
    std::unique_ptr<HeadlessSession> session_;
};

}  // namespace gameplay_test
