#include "tests/match3/GameSceneFixture.h"

#include "engine/core/Player.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/resources/Resources.h"
#include "src/match3/AdSeam.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameController.h"
#include "src/match3/GameData.h"
#include "src/match3/GameObservers.h"
#include "src/match3/GameOverCard.h"
#include "src/match3/TouchController.h"

namespace gameplay_test {

void GameSceneFixture::SetUp() {
    StartSession();
}

void GameSceneFixture::StartSession(int screenWidth, int screenHeight) {
    // A test may call StartSession again for another screen size. Removing the counter first keeps
    // it registered once, and the old session is gone before the new one is built.
    GameObservers::Remove(&counter);
    session_.reset();
    Engine::Screen::SetSize(screenWidth, screenHeight);
    HeadlessSession::Settings settings;
    settings.seed = 5;
    settings.assetDir = MATCH3_ASSET_DIR;
    settings.startTime = std::chrono::system_clock::time_point(std::chrono::seconds(1704067200));
    session_ = std::make_unique<HeadlessSession>(settings);
    GameObservers::Add(&counter);
    rt().Step(1);
}

void GameSceneFixture::TearDown() {
    GameObservers::Remove(&counter);
    session_.reset();
    AdSeam::playReliveVideoAd = {};
    AdSeam::isVip = {};
    AdSeam::vipPanel = {};
    Engine::Screen::SetSize(540, 960);
    for (auto& data : Engine::Resources::FindObjectsOfTypeAll<GameData>())
        Engine::DestroyImmediate(Engine::Ref<Engine::Object>(data));
    Engine::Resources::Clear();
    Engine::SceneManager::ClearRegistry();
    BoardController::gemBoard = {};
}

bool GameSceneFixture::RunUntilPlaying(double maxSeconds) {
    return rt().RunUntil(
        [] {
            // The state alone is not enough: in a game that is Playing the board may still be
            // updating or touches may be cancelled.
            return GameController::state == GameState::Playing && !BoardController::updatingBoard &&
                   !TouchController::cancel;
        },
        maxSeconds);
}

bool GameSceneFixture::RunUntilStill(double maxSeconds) {
    return rt().RunUntil([] { return !BoardController::updatingBoard; }, maxSeconds);
}

bool GameSceneFixture::GoHomeThroughTheCard(double maxSeconds) {
    if (!rt().RunUntil([] { return GameOverCard::Showing(); }, maxSeconds)) return false;
    GameOverCard::instance()->homeButton->Click();
    return true;
}

void GameSceneFixture::SetLayout(std::string_view layout) {
    std::vector<std::string_view> lines;
    // With "AB\nCD" the lines start at 0 and 3, and 6 ends the loop. A trailing newline adds an
    // empty line to the count.
    for (std::size_t start = 0; start <= layout.size();) {
        std::size_t end = std::min(layout.find('\n', start), layout.size());
        lines.push_back(layout.substr(start, end - start));
        start = end + 1;
    }
    const int height = BoardController::height();
    ASSERT_EQ(static_cast<int>(lines.size()), height);
    auto board = BoardController::instance();
    for (int x = 0; x < BoardController::width(); ++x) {
        for (int y = 0; y < height; ++y) {
            if (auto old = Gem(x, y)) Engine::DestroyImmediate(old->gameObject());
            const char letter =
                lines[static_cast<std::size_t>(height - 1 - y)][static_cast<std::size_t>(x)];
            const GemData* row = GameData::GemOfType(static_cast<GemType>(letter - 'A'));
            ASSERT_NE(row, nullptr) << letter;
            board->CreateGem(x, y, row, BoardController::GetWorldPosition(x, y));
        }
    }
}

Engine::Ref<BaseGem> GameSceneFixture::Gem(int x, int y) {
    return BoardController::GetGem(x, y);
}

Engine::Ref<Engine::GameObject> GameSceneFixture::Find(const std::string& path) {
    const std::string root = path.substr(0, path.find('/'));
    auto obj = Engine::Player::Current().activeScene()->FindRoot(root);
    if (!obj) return {};
    Engine::Ref<Engine::GameObject> ref(obj);
    // A path without a slash is its own root; otherwise the rest after the slash is looked up
    // below the root.
    return root.size() == path.size() ? ref : ref->Find(path.substr(root.size() + 1));
}

Engine::Vector2 GameSceneFixture::CellOnScreen(int x, int y) {
    auto p = Engine::Camera::main()->WorldToScreenPoint(BoardController::GetWorldPosition(x, y));
    return Engine::Vector2{p.x, p.y};
}

void GameSceneFixture::DragAndLift(int x, int y, int dx, int dy) {
    Engine::Input::FingerDown(0, CellOnScreen(x, y));
    rt().Step(1);
    Engine::Input::FingerMove(0, CellOnScreen(x + dx, y + dy));
    rt().Step(1);
    Engine::Input::FingerUp(0, CellOnScreen(x + dx, y + dy));
}

void GameSceneFixture::Drag(int x, int y, int dx, int dy) {
    DragAndLift(x, y, dx, dy);
    rt().Step(1);
    ASSERT_TRUE(RunUntilStill());
}

}  // namespace gameplay_test
