#pragma once
// A board in a headless runtime, written as text.
//
//     SetBoard("ABC\n"
//              "CAB\n"
//              "*.A");   // top row first; the last line is row 0
//
// Letters A..G are the kinds Milk..Flower, '*' a special gem (the "Blender" template), '.' an
// empty cell. Gems are real objects made by the board (CreateGem) and stand in their cells.
// The fixture's configuration asset draws every refill from one "filler" row (a kind outside
// the named ones, shown as '?', minMatch 99) that never starts a match, so cascades come only from
// the layout. It builds the controllers the board talks to: game (disabled, so it never starts a
// game), UI texts, sound, touch and hints.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/resources/Resources.h"
#include "engine/time/Time.h"
#include "engine/ui/UiElements.h"
#include "src/match3/BlenderGem.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameController.h"
#include "src/match3/GameData.h"
#include "src/match3/GameObserver.h"
#include "src/match3/GameObservers.h"
#include "src/match3/GemPrefabs.h"
#include "src/match3/HintController.h"
#include "src/match3/SoundController.h"
#include "src/match3/TouchController.h"
#include "src/match3/UIController.h"

namespace board_test {

// The letter of a kind in layouts: 'A' + value; '*' for a special gem.
inline GemType KindOf(char letter) {
    return static_cast<GemType>(letter - 'A');
}

// A layout with no line and no move: kinds (x + 2y) mod 5 never stand two alike in a row or a
// column.
constexpr const char* kNoMove =
    "ABCDE\n"
    "DEABC\n"
    "BCDEA\n"
    "EABCD\n"
    "CDEAB";

// Records the board's notifications in order.
struct EventLog : GameObserver {
    std::vector<std::string> events;
    void OnSwapTried() override { events.push_back("swap"); }
    void OnSwapUndone() override { events.push_back("undone"); }
    void OnCascade() override { events.push_back("cascade"); }
    void OnShuffle() override { events.push_back("shuffle"); }
    void OnSpecialGemMade() override { events.push_back("special"); }
};

class BoardFixture : public ::testing::Test {
  protected:
    static constexpr float kSwapSpeed = 5;
    static constexpr float kFallSpeed = 8;

    Engine::HeadlessRuntime rt{Engine::HeadlessOptions{.seed = 11}};
    Engine::LogCapture log;
    EventLog events;
    std::shared_ptr<GameData> data;
    Engine::Ref<BoardController> board;
    Engine::Ref<HintController> hintController;
    Engine::Ref<GameController> game;
    Engine::Ref<UIController> ui;
    // The rows layout gems are made from, one per kind A..G (minMatch 3 unless changed).
    std::map<GemType, GemData> rows;

    void SetUp() override;
    void TearDown() override;

    // A configuration asset with `comboMessages` messages ("combo 1", ...), the filler row and
    // the "Blender" template; replaces the current one.
    void UseGameData(int comboMessages = 5, bool withBlender = true);
    // The game's own configuration asset (assets/data/gamedata.json).
    void UseAssetGameData();
    // Replaces the board by `layout` (see above); width and height follow the text.
    void SetBoard(std::string_view layout);
    // The layout letters of the board now ('*' special, '.' empty, '?' any other kind).
    [[nodiscard]] std::string Layout() const;
    [[nodiscard]] static Engine::Ref<BaseGem> Gem(int x, int y) {
        return BoardController::GetGem(x, y);
    }
    // Runs frames until the board is still (not updating), at most `maxSeconds`.
    bool RunUntilStill(double maxSeconds = 60);
    // Starts the swap turn of the gems at `a` and `b` and runs until the board is still.
    void Swap(Vector2Int a, Vector2Int b);
    [[nodiscard]] static std::string MessageShown();
    // True when some ordinary gem of the board stands in a valid match.
    [[nodiscard]] static bool AnyMatch();
    // The gems now on the board, column by column from the bottom.
    [[nodiscard]] static std::vector<Engine::Ref<BaseGem>> AllGems();

  private:
    Engine::Ref<Engine::Text> AddText(const Engine::Ref<Engine::GameObject>& parent,
                                      const char* name, bool pulsed);
    void BuildControllers();
};

}  // namespace board_test
