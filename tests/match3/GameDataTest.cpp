// The configuration asset: loading in row order, look-ups by name and kind, and the checks
// that reject a configuration the game cannot run with.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/Errors.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/resources/Resources.h"
#include "src/match3/GameData.h"
#include "src/match3/GemPrefabs.h"

namespace {

// `file` is a bare file name: "gamedata.json" becomes MATCH3_ASSET_DIR + "/data/gamedata.json".
std::string AssetPath(const char* file) {
    return std::string(MATCH3_ASSET_DIR) + "/data/" + file;
}

// Gives each test its own runtime with the gem templates registered. A test hands its asset to
// Use, after which the static look-ups of GameData answer from that asset until TearDown destroys
// it.
class GameDataFile : public ::testing::Test {
  protected:
    // The fixed seed makes the random draws the same in each run. `rt` is declared before `data`,
    // so the asset pointer is released while the runtime still exists.
    Engine::HeadlessRuntime rt{Engine::HeadlessOptions{.seed = 5}};
    std::shared_ptr<GameData> data;

    void SetUp() override {
        // An asset another test left loaded would be found first.
        if (auto stale = GameData::instance())
            Engine::DestroyImmediate(Engine::Ref<Engine::Object>(stale));
        // The templates must be in place before a test reads a GameData file, because a special
        // gem whose template path is not registered is rejected. TearDown clears them, so they are
        // registered anew for each test.
        RegisterGemPrefabs(GemPrefabAssets::LoadFromFile(AssetPath("gemprefabs.json")));
    }
    void TearDown() override {
        // `data` is set only by Use. A test that loads an asset without Use has to destroy it
        // itself.
        if (data) Engine::DestroyImmediate(Engine::Ref<Engine::Object>(data));
        Engine::Resources::Clear();
    }
    // Takes shared ownership and registers the asset, which is what lets the static look-ups find
    // it. Meant for one call per test: a second call would replace `data`, and TearDown would then
    // destroy only the later asset.
    void Use(std::shared_ptr<GameData> d) {
        data = std::move(d);
        Engine::Resources::AddAsset(data);
    }
    // A valid file with `gems` as its gem list.
    static std::string WithGems(const std::string& gems) {
        // `gems` must be a whole JSON list, brackets included. The single combo message satisfies
        // the check on that list, so a rejection can only come from the gems: WithGems("[]")
        // yields the same text as the NoGemRow case below.
        return R"({"gems": )" + gems + R"(, "comboMessages": ["one"]})";
    }
};

TEST_F(GameDataFile, TheGameAssetLoadsWithItsRowsInFileOrder) {
    Use(GameData::LoadFromFile(AssetPath("gamedata.json")));
    std::vector<GemType> kinds;
    for (const auto& row : data->gems)
        kinds.push_back(row.type);
    EXPECT_EQ(kinds, (std::vector<GemType>{GemType::Milk, GemType::Apple, GemType::Orange,
                                           GemType::Bread, GemType::Lettuce, GemType::Coconut}));
    EXPECT_EQ(data->gems[0].sprite->file(), "milk.svg");
    // Combo messages are counted from 0, so with a maximum of 5 the first message is at index 0
    // and the last at index 4.
    EXPECT_EQ(GameData::maxCombo(), 5);
    EXPECT_EQ(GameData::GetComboMessage(0), data->comboMessages.front());
    EXPECT_EQ(GameData::GetComboMessage(4), data->comboMessages.back());
    // The special gem is the very template that SetUp registered under this path, since the file
    // names its template by resource path.
    EXPECT_EQ(GameData::GetSpecialGem("Blender"), Engine::Resources::Load(kBlenderPrefabPath));
    for (const char* name : {"bgm", "swap", "match", "click"})
        EXPECT_TRUE(GameData::GetAudioClip(name)) << name;
    EXPECT_FALSE(GameData::GetAudioClip("Click"));  // names are exact
    // A kind without a row gives null and does not throw, so callers have to test the result.
    EXPECT_EQ(GameData::GemOfType(GemType::Flower), nullptr);
    // True asks for the stricter check for preventInitialMatches, which the game's own asset has
    // to pass as well.
    EXPECT_NO_THROW(data->Validate(true));
}

// The two rows of each pair differ in one value, minMatch 3 against 4 and "1.wav" against "2.wav",
// so the value returned shows which row was found.
TEST_F(GameDataFile, LookUpsTakeTheFirstOfTwoRows) {
    Use(GameData::FromJson(R"({"gems": [{"type": "Milk", "sprite": "a.svg", "minMatch": 3},
                                        {"type": "Milk", "sprite": "b.svg", "minMatch": 4}],
                               "audioClipInfos": [{"name": "match", "file": "1.wav", "length": 1},
                                                  {"name": "match", "file": "2.wav", "length": 1}],
                               "comboMessages": ["one"]})",
                           "t.json"));
    EXPECT_EQ(GameData::GemOfType(GemType::Milk)->minMatch, 3);
    EXPECT_EQ(GameData::GetAudioClip("match")->file(), "1.wav");
    // The file has no "specialGems" list at all. That is allowed, and the look-up then comes back
    // empty.
    EXPECT_FALSE(GameData::GetSpecialGem("Blender"));
}

// RandomGem picks among rows, not among distinct kinds. Two of the three rows are Milk, so about
// 4000 of 6000 draws should be Milk, where an even choice between the two kinds would give about
// 3000. The tolerance of 0.03 allows 180 draws either way, roughly five standard deviations.
TEST_F(GameDataFile, AKindListedTwiceIsDrawnTwiceAsOften) {
    Use(GameData::FromJson(WithGems(R"([{"type": "Milk", "sprite": "m"},
                                       {"type": "Apple", "sprite": "a"},
                                       {"type": "Milk", "sprite": "m"}])"),
                           "t.json"));
    std::map<GemType, int> drawn;
    for (int i = 0; i < 6000; ++i)
        ++drawn[GameData::RandomGem().type];
    EXPECT_NEAR(drawn[GemType::Milk] / 6000.0, 2.0 / 3.0, 0.03);
}

// WithGems supplies one message, so 0 is the only valid index; 1 lies just past the end and -1
// just before the start.
TEST_F(GameDataFile, OutOfRangeLookUpsFailWithTheIndexError) {
    Use(GameData::FromJson(WithGems(R"([{"type": "Milk", "sprite": "m"}])"), "t.json"));
    EXPECT_THROW((void)GameData::GetComboMessage(1), Engine::IndexOutOfRangeError);
    EXPECT_THROW((void)GameData::GetComboMessage(-1), Engine::IndexOutOfRangeError);
    // The list is emptied by hand after loading because a file with no gem row is refused, so
    // FromJson cannot produce this state.
    data->gems.clear();
    EXPECT_THROW((void)GameData::RandomGem(), Engine::IndexOutOfRangeError);
}

// Use is not called and SetUp has removed any earlier asset, so there is no instance to ask. The
// look-up must throw here and not return a default such as 0.
TEST_F(GameDataFile, WithoutAnAssetTheLookUpsFailWithTheNullReferenceError) {
    EXPECT_THROW((void)GameData::maxCombo(), Engine::NullReferenceError);
}

struct BadFile {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits, as GoogleTest requires.
    const char* name;
    const char* json;
    const char* message;  // the whole error text, file name first
};

// Messages have the form file, place, problem. "(file)" stands for the top level, and list entries
// are counted from 0, so the bad minMatch in the second row is reported at gems[1]. The UnknownKey
// row also has an empty gem list and no "comboMessages"; its expected message fixes that unknown
// keys are reported before either of those.
const BadFile kBadFiles[] = {
    {"MalformedJson", R"({"gems": [)", "bad.json: gems[0]: not valid JSON: "},
    {"NotAnObject", R"([1, 2])", "bad.json: (file): must be an object"},
    {"UnknownKey", R"({"gems": [], "comboMesages": []})",
     "bad.json: (file): unknown key \"comboMesages\""},
    {"NoGemList", R"({"comboMessages": ["one"]})", "bad.json: gems: missing"},
    {"NoGemRow", R"({"gems": [], "comboMessages": ["one"]})",
     "bad.json: gems: needs at least one gem row"},
    {"GemsNotAList", R"({"gems": {}, "comboMessages": ["one"]})", "bad.json: gems: must be a list"},
    {"UnknownKind", R"({"gems": [{"type": "Banana", "sprite": "b"}], "comboMessages": ["one"]})",
     "bad.json: gems[0].type: unknown kind \"Banana\""},
    {"KindNotAString", R"({"gems": [{"type": 3, "sprite": "b"}], "comboMessages": ["one"]})",
     "bad.json: gems[0].type: must be a string"},
    {"MinMatchNotAnInteger",
     R"({"gems": [{"type": "Milk", "sprite": "m"}, {"type": "Apple", "sprite": "a", "minMatch": "3"}], "comboMessages": ["one"]})",
     "bad.json: gems[1].minMatch: must be an integer"},
    {"MissingSprite", R"({"gems": [{"type": "Milk"}], "comboMessages": ["one"]})",
     "bad.json: gems[0]: missing \"sprite\""},
    {"NoComboMessage", R"({"gems": [{"type": "Milk", "sprite": "m"}], "comboMessages": []})",
     "bad.json: comboMessages: needs at least one message"},
    {"NoComboList", R"({"gems": [{"type": "Milk", "sprite": "m"}]})",
     "bad.json: comboMessages: missing"},
    {"MessageNotAString", R"({"gems": [{"type": "Milk", "sprite": "m"}], "comboMessages": [1]})",
     "bad.json: comboMessages[0]: must be a string"},
    {"UnknownTemplate",
     R"({"gems": [{"type": "Milk", "sprite": "m"}], "specialGems": [{"name": "Blender", "template": "Prefabs/none"}], "comboMessages": ["one"]})",
     "bad.json: specialGems[0].template: no template at \"Prefabs/none\""},
    {"NegativeClipLength",
     R"({"gems": [{"type": "Milk", "sprite": "m"}], "audioClipInfos": [{"name": "a", "file": "a.wav", "length": -1}], "comboMessages": ["one"]})",
     "bad.json: audioClipInfos[0].length: must not be negative"},
};

// Built on GameDataFile so that the real templates are registered: the UnknownTemplate row then
// fails because of its path, not because there are no templates at all.
class GameDataRejects : public GameDataFile, public ::testing::WithParamInterface<BadFile> {};

TEST_P(GameDataRejects, NamingTheFileTheEntryAndTheProblem) {
    try {
        (void)GameData::FromJson(GetParam().json, "bad.json");
        // FAIL records the failure and returns from the test. An exception of another type is not
        // caught below and fails the test too.
        FAIL() << "accepted";
    } catch (const GameDataError& e) {
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        // MalformedJson depends on it: the parser's own wording follows the expected text and is
        // not compared.
        EXPECT_EQ(std::string(e.what()).rfind(GetParam().message, 0), 0u) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, GameDataRejects, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be opened ends in the same error type as one with bad content, so one handler
// covers both.
TEST_F(GameDataFile, AMissingFileIsRejectedByName) {
    EXPECT_THROW((void)GameData::LoadFromFile("/nonexistent/gamedata.json"), GameDataError);
}

// `gems` is a list for WithGems. `accepted` tells only the outcome of Validate(true); loading and
// Validate(false) must succeed in every case.
struct KindsCase {
    const char* gems;
    bool accepted;
};

class PreventInitialMatches : public GameDataFile,
                              public ::testing::WithParamInterface<KindsCase> {};

TEST_P(PreventInitialMatches, NeedsThreeKindsWithMinimumMatchTwoOrMore) {
    auto d = GameData::FromJson(WithGems(GetParam().gems), "kinds.json");
    // The rows themselves are valid. Only the argument true, for preventInitialMatches, may turn
    // the file down.
    EXPECT_NO_THROW(d->Validate(false));
    if (GetParam().accepted) {
        EXPECT_NO_THROW(d->Validate(true));
    } else {
        try {
            d->Validate(true);
            FAIL() << "accepted";
        } catch (const GameDataError& e) {
            EXPECT_EQ(
                std::string(e.what()).rfind("kinds.json: gems: preventInitialMatches needs", 0),
                0u);
        }
    }
}

// What counts is distinct kinds with minMatch of at least 2. Milk, Apple, Apple is three rows but
// two kinds; Bread with minMatch 1 drops out and also leaves two. Minimums of 2 and 7 both count,
// as does a row that gives none.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PreventInitialMatches,
    ::testing::Values(
        KindsCase{R"([{"type": "Milk", "sprite": "m"}, {"type": "Apple", "sprite": "a"},
                      {"type": "Bread", "sprite": "b"}])",
                  true},
        KindsCase{R"([{"type": "Milk", "sprite": "m"}, {"type": "Apple", "sprite": "a"},
                      {"type": "Apple", "sprite": "a"}])",
                  false},
        KindsCase{R"([{"type": "Milk", "sprite": "m"}, {"type": "Apple", "sprite": "a"},
                      {"type": "Bread", "sprite": "b", "minMatch": 1}])",
                  false},
        KindsCase{
            R"([{"type": "Milk", "sprite": "m", "minMatch": 2}, {"type": "Apple", "sprite": "a"},
                      {"type": "Bread", "sprite": "b", "minMatch": 7}])",
            true}));

// The three inputs are broken JSON, a missing animator, and an animator whose state list is empty.
TEST_F(GameDataFile, GemPrefabDataIsCheckedToo) {
    EXPECT_THROW((void)GemPrefabAssets::FromJson("{", "p.json"), GameDataError);
    EXPECT_THROW((void)GemPrefabAssets::FromJson(R"({"blenderSprite": "b.svg"})", "p.json"),
                 GameDataError);
    EXPECT_THROW((void)GemPrefabAssets::FromJson(
                     R"({"blenderSprite": "b.svg", "animator": {"states": []}})", "p.json"),
                 GameDataError);
}

// Neither asset goes through Use, so both are destroyed by hand below. Both are kept alive during
// the comparisons, as a freed object's address could be reused and make two separate loads look
// the same.
TEST_F(GameDataFile, TheGameAssetReadAgainIsNewAndCheckedAgainstTheTemplatesOfNow) {
    const auto first = GameData::LoadFromFile(AssetPath("gamedata.json"));
    const auto again = GameData::LoadFromFile(AssetPath("gamedata.json"));
    EXPECT_NE(again, first);
    EXPECT_NE(again->gems[0].sprite.get(), first->gems[0].sprite.get());
    EXPECT_EQ(again->gems[0].sprite->file(), first->gems[0].sprite->file());
    Engine::DestroyImmediate(Engine::Ref<Engine::Object>(first));
    Engine::DestroyImmediate(Engine::Ref<Engine::Object>(again));

    // The same file that loaded twice above must now fail, which shows that template paths are
    // resolved at each load and no earlier result is reused.
    Engine::Resources::Clear();  // no templates now
    try {
        (void)GameData::LoadFromFile(AssetPath("gamedata.json"));
        FAIL() << "accepted";
    } catch (const GameDataError& e) {
        // Searches the whole text, since the message starts with a file name that depends on the
        // asset directory.
        EXPECT_NE(std::string(e.what()).find("specialGems[0].template: no template at"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(GameDataFile, AGemPrefabFileReadAgainSharesItsControllerButNotItsSprite) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    // The test works on a copy because it rewrites the file below.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("match3-gemprefabs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "gemprefabs.json";
    std::filesystem::copy_file(AssetPath("gemprefabs.json"), file,
                               std::filesystem::copy_options::overwrite_existing);
    const GemPrefabAssets first = GemPrefabAssets::LoadFromFile(file);
    const GemPrefabAssets again = GemPrefabAssets::LoadFromFile(file);
    // Two reads of unchanged content give the same controller object but separate sprites that
    // agree in file name.
    EXPECT_EQ(again.animator, first.animator);
    EXPECT_NE(again.blenderSprite.get(), first.blenderSprite.get());
    EXPECT_EQ(again.blenderSprite->file(), first.blenderSprite->file());
    EXPECT_EQ(again.blenderSprite->name(), "Blender");

    // The temporary stream is closed at the end of this statement, so the new content is on disk
    // before the next load.
    std::ofstream(file, std::ios::binary)
        << R"({"blenderSprite": "other.svg", "animator": {"default": "idle",
              "states": [{"name": "idle"}], "transitions": []}})";
    const GemPrefabAssets changed = GemPrefabAssets::LoadFromFile(file);
    // The path is the same but the content is not, so a controller must not be shared on the
    // strength of the path alone.
    EXPECT_NE(changed.animator, first.animator);
    EXPECT_EQ(changed.blenderSprite->file(), "other.svg");

    std::ofstream(file, std::ios::binary) << "{";
    EXPECT_THROW((void)GemPrefabAssets::LoadFromFile(file), GameDataError);
    // The second try must fail like the first: a failed read may not leave behind a result that a
    // later call would return.
    EXPECT_THROW((void)GemPrefabAssets::LoadFromFile(file), GameDataError);
    std::filesystem::remove_all(dir);
}

}  // namespace
