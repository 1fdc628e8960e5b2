/*
 * Gives board tests a known start and a text view of the board. SetUp clears the static state the
 * controllers share, installs a configuration asset and only then builds the controllers by hand,
 * without a scene. SetBoard turns text into gems through the board's own CreateGem, and Layout
 * reads the static board back in the same format, so a test can compare text before and after a
 * move. Swap and RunUntilStill advance the runtime's frames until the board reports that it has
 * stopped updating. TearDown takes the shared state down again, starting with the observer that
 * lives inside the fixture.
 */
#include "tests/match3/BoardFixture.h"

#include <algorithm>

#include "engine/anim/Animator.h"

namespace board_test {

using Engine::Ref;

namespace {

std::string AssetPath(const char* file) {
    return std::string(MATCH3_ASSET_DIR) + "/data/" + file;
}

// The row every refill is drawn from: a kind outside the named ones (so no layout letter and
// no special-kind row), that never starts a match.
GemData FillerRow() {
    // The two 99s do different work. The first is a kind above Flower, which Layout prints as '?';
    // the second is the minimum match, far longer than a line on these small boards can be.
    return GemData{static_cast<GemType>(99), {}, 99};
}

}  // namespace

void BoardFixture::SetUp() {
    // These members are static and outlive a test, so a board, pause or touch left by the previous
    // one would leak into this one.
    BoardController::gemBoard = {};
    BoardController::updatingBoard = false;
    HintController::paused = false;
    TouchController::cancel = false;
    TouchController::touchPosition = {};
    GameController::state = GameState::Menu;
    Engine::PrefsStore::DeleteKey(GameController::kHighscoreKey);
    // The templates come before UseGameData, which loads the Blender one by its path.
    RegisterGemPrefabs(GemPrefabAssets::LoadFromFile(AssetPath("gemprefabs.json")));
    // An asset another test left loaded would be found first.
    if (auto stale = GameData::instance()) Engine::DestroyImmediate(Ref<Engine::Object>(stale));
    // 'A' to 'G' become kinds 0 to 6. SetBoard looks letters up here with at(), so a letter
    // without a row throws instead of making a gem.
    for (char c = 'A'; c <= 'G'; ++c)
        rows[KindOf(c)] = GemData{KindOf(c), {}, 3};
    UseGameData();
    BuildControllers();
    GameObservers::Add(&events);
}

void BoardFixture::TearDown() {
    // The observer list was given the address of a fixture member, so it must be removed before
    // the fixture is destroyed.
    GameObservers::Remove(&events);
    // The player shuts down while the configuration asset still exists; the asset, the resource
    // table and the static board's references go after it.
    rt.player().Shutdown();
    if (data) Engine::DestroyImmediate(Ref<Engine::Object>(data));
    Engine::Resources::Clear();
    BoardController::gemBoard = {};
}

void BoardFixture::UseGameData(int comboMessages, bool withBlender) {
    // The old asset must leave the resource table before the new one enters, or a lookup could
    // still find it. `data` keeps the memory alive after DestroyImmediate, so the pointer given to
    // RemoveAsset is still valid.
    if (data) {
        Engine::DestroyImmediate(Ref<Engine::Object>(data));
        Engine::Resources::RemoveAsset(data.get());
    }
    data = std::make_shared<GameData>();
    data->sourceName = "test";
    // With a single row to draw from, what a refill brings does not depend on the random seed.
    data->gems = {FillerRow()};
    if (withBlender)
        data->specialGems = {{GameData::kBlender, Engine::Resources::Load(kBlenderPrefabPath)}};
    for (const char* name : {"swap", "match", "click"})
        data->audioClipInfos.push_back(
            {name, Ref<Engine::AudioClip>(std::make_shared<Engine::AudioClip>(name, 0.2f))});
    // Messages are numbered from 1: a count of 2 gives "combo 1" and "combo 2", and 0 leaves the
    // list empty. The count matters to scores too, as it caps the combo multiplier.
    for (int i = 1; i <= comboMessages; ++i)
        data->comboMessages.push_back("combo " + std::to_string(i));
    Engine::Resources::AddAsset(data);
}

// Does the same exchange as UseGameData, but refills then come from the file's rows instead of the
// filler, so new gems may take part in matches.
void BoardFixture::UseAssetGameData() {
    if (data) {
        Engine::DestroyImmediate(Ref<Engine::Object>(data));
        Engine::Resources::RemoveAsset(data.get());
    }
    data = GameData::LoadFromFile(AssetPath("gamedata.json"));
    Engine::Resources::AddAsset(data);
}

Ref<Engine::Text> BoardFixture::AddText(const Ref<Engine::GameObject>& parent, const char* name,
                                        bool pulsed) {
    // A pulsed text carries its Animator on its own object, beside the Text component.
    auto object = Engine::GameObject::Create(name, parent);
    if (pulsed) object->AddComponent<Engine::Animator>();
    return object->AddComponent<Engine::Text>();
}

void BoardFixture::BuildControllers() {
    auto gameObject = Engine::GameObject::Create("Game");
    game = gameObject->AddComponent<GameController>();
    game->SetEnabled(false);  // no scene start, no timer: the tests drive the board alone
    game->swapSpeed = kSwapSpeed;
    // At 8 cells per second a gem falls one cell in 0.125 s; the timing tests compute their
    // expected values from this constant.
    game->fallSpeed = kFallSpeed;
    game->_timeLeft = 120;

    auto uiObject = Engine::GameObject::Create("UI");
    ui = uiObject->AddComponent<UIController>();
    auto scoreBox = Engine::GameObject::Create("Score", uiObject);
    // The score's Animator sits on the box around the text, which is why scoreText itself is added
    // unpulsed.
    scoreBox->AddComponent<Engine::Animator>();
    ui->scoreText = AddText(scoreBox, "scoreText", false);
    ui->comboScoreText = AddText(uiObject, "comboScoreText", true);
    ui->comboMultiplierText = AddText(uiObject, "comboMultiplierText", false);
    ui->goalScoreText = AddText(uiObject, "goalScoreText", true);
    ui->timeLeftText = AddText(uiObject, "timeLeftText", true);
    ui->highscoreText = AddText(uiObject, "highscoreText", false);
    ui->msgText = AddText(uiObject, "msgText", true);

    Engine::GameObject::Create("Sound")->AddComponent<SoundController>();
    Engine::GameObject::Create("Touch")->AddComponent<TouchController>();
    hintController = Engine::GameObject::Create("Hints")->AddComponent<HintController>();
    board = Engine::GameObject::Create("Board")->AddComponent<BoardController>();
}

void BoardFixture::SetBoard(std::string_view layout) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The `<=` keeps an empty last line: "AB\n" gives "AB" and "", so a trailing newline adds an
    // empty row 0. "AB\nBA" gives exactly two lines.
    while (start <= layout.size()) {
        std::size_t end = layout.find('\n', start);
        if (end == std::string_view::npos) end = layout.size();
        lines.emplace_back(layout.substr(start, end - start));
        start = end + 1;
    }
    const int height = static_cast<int>(lines.size());
    int width = 0;
    // The longest line sets the width; cells past the end of a shorter line stay empty.
    for (const auto& line : lines)
        width = std::max(width, static_cast<int>(line.size()));
    board->_width = width;
    board->_height = height;
    BoardController::gemBoard = Utilities::Array2D<Ref<BaseGem>>(width, height);
    for (int row = 0; row < height; ++row) {
        // Text runs from the top and rows from the bottom: with three lines, row 0 reads lines[2]
        // and row 2 reads lines[0].
        const std::string& line = lines[static_cast<std::size_t>(height - 1 - row)];
        for (int x = 0; x < static_cast<int>(line.size()); ++x) {
            const char c = line[static_cast<std::size_t>(x)];
            if (c == '.') continue;
            float creating = 0;
            auto where = BoardController::GetWorldPosition(x, row);
            // The special gem is handled before the row lookup, because '*' has no entry in
            // `rows`. It is made from a template and passes no row.
            if (c == '*')
                board->CreateGem(x, row, nullptr, where, 0, creating,
                                 Engine::Resources::Load(kBlenderPrefabPath));
            else
                board->CreateGem(x, row, &rows.at(KindOf(c)), where, 0, creating);
        }
    }
}

std::string BoardFixture::Layout() const {
    std::string out;
    // Goes from the top row down and puts no newline after row 0, so an untouched rectangular
    // board gives back the text passed to SetBoard.
    for (int y = BoardController::height() - 1; y >= 0; --y) {
        for (int x = 0; x < BoardController::width(); ++x) {
            Ref<BaseGem> gem = Gem(x, y);
            // A reference to a destroyed gem also tests false, so it prints as an empty cell.
            if (!gem)
                out += '.';
            else if (Engine::RefCast<BlenderGem>(gem).IsSet())
                out += '*';
            else if (gem->type() <= GemType::Flower)
                out += static_cast<char>('A' + static_cast<int>(gem->type()));
            else
                out += '?';
        }
        if (y > 0) out += '\n';
    }
    return out;
}

// Start the work before calling this: while updatingBoard is false the condition already holds.
// Callers assert the result, since running out of time gives false.
bool BoardFixture::RunUntilStill(double maxSeconds) {
    return rt.RunUntil([] { return !BoardController::updatingBoard; }, maxSeconds);
}

void BoardFixture::Swap(Vector2Int a, Vector2Int b) {
    BoardController::TryMatch(Gem(a.x, a.y), Gem(b.x, b.y));
    // A fatal assertion leaves only this helper, so the calling test still runs on after the
    // failure is recorded.
    ASSERT_TRUE(RunUntilStill());
}

bool BoardFixture::AnyMatch() {
    for (const auto& gem : AllGems())
        if (gem->type() != GemType::Special && gem->GetMatch()->isValid()) return true;
    return false;
}

std::vector<Ref<BaseGem>> BoardFixture::AllGems() {
    std::vector<Ref<BaseGem>> gems;
    // The bounds come from the array itself. The list holds its own references, so a test can keep
    // it and check the gems after the board has been emptied.
    for (int x = 0; x < BoardController::gemBoard.GetLength(0); ++x)
        for (int y = 0; y < BoardController::gemBoard.GetLength(1); ++y)
            if (Gem(x, y)) gems.push_back(Gem(x, y));
    return gems;
}

std::string BoardFixture::MessageShown() {
    return UIController::instance()->msgText->text();
}

}  // namespace board_test
