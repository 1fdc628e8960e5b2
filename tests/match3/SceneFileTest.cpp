// Scene data is checked before anything is built: every problem names the file, the entry and
// what is wrong, and the program does not start.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "src/match3/GameData.h"
#include "src/match3/program/HeadlessProgram.h"
#include "src/match3/scenes/Match3Scenes.h"
#include "src/match3/scenes/SceneDataError.h"
#include "src/match3/scenes/SceneFile.h"

namespace {

// Checks scene data at two levels. Small JSON texts go to SceneFile::Parse, which must raise a
// SceneDataError with an exact message or build objects that Find can reach by path. Then the
// whole headless program runs on a damaged copy of the shipped data and must stop with the
// bad-data status and a message on its error stream. Those runs leave objects in engine-wide
// registries, so their fixture cleans up after each test.
struct BadScene {
    const char* name;
    const char* json;
    const char* message;  // the whole message after "test.json: "
};

class SceneData : public ::testing::TestWithParam<BadScene> {};

// The second argument of Parse is only a label that heads the message; no such file exists. The
// message is compared whole, so a case should hold a single problem.
TEST_P(SceneData, IsRejectedWithTheFileTheEntryAndTheProblem) {
    try {
        (void)SceneFile::Parse(GetParam().json, "test.json");
        FAIL() << "accepted";
    } catch (const SceneDataError& e) {
        EXPECT_EQ(std::string(e.what()), std::string("test.json: ") + GetParam().message);
    }
}

const char* const kText = R"({"name": "T", "rect": {}, "components": [{"type": "Text"}]})";

// Puts the fields into a UIController next to two objects they can refer to: T, which has a Text,
// and G, which has a CanvasGroup. The fields follow a comma in the JSON, so they must not be empty
// or end with a comma.
std::string WithUi(const std::string& fields) {
    return std::string(R"({"objects": [)") + kText +
           R"(, {"name": "G", "components": [{"type": "CanvasGroup"}]},
              {"name": "UI", "components": [{"type": "UIController", )" +
           fields + "}]}]}";
}

// Valid references for the UIController fields except msgText, which each case below leaves out or
// sets wrongly. It must be defined before the strings built from it, as they are initialized in
// this order.
const std::string kUiFields =
    R"("mainScreen": "G", "gameScreen": "G", "scoreText": "T", "comboScoreText": "T",
       "comboMultiplierText": "T", "goalScoreText": "T", "timeLeftText": "T", "highscoreText": "T")";

// BadScene keeps only a pointer to its JSON, so these built texts are named strings that live as
// long as the test cases.
const std::string kMissingMsg = WithUi(kUiFields);
const std::string kBadRef = WithUi(kUiFields + R"(, "msgText": "Canvas/Nope")");
// G exists but has only a CanvasGroup, so the path is found and the kind check fails.
const std::string kWrongKind = WithUi(kUiFields + R"(, "msgText": "G")");

// Messages name an entry by its path once it has a usable name, and by its index, as in
// objects/[0], before that. Entry names are matched by case: fontsize is unknown while fontSize is
// known and gets its type checked. The last argument turns the case names into test names, so they
// must stay unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Scene, SceneData,
    ::testing::Values(
        BadScene{"NoObjects", "{}", "objects: missing, or not a list of objects"},
        BadScene{"UnknownTopLevelEntry", R"({"objects": [], "object": []})",
                 "object: unknown entry"},
        BadScene{"ObjectWithoutName", R"({"objects": [{"components": []}]})",
                 "objects/[0]: needs a non-empty \"name\""},
        BadScene{"SlashInName", R"({"objects": [{"name": "a/b"}]})",
                 "objects/[0]: a name cannot contain '/'"},
        BadScene{"TwoObjectsOnePath", R"({"objects": [{"name": "A"}, {"name": "A"}]})",
                 "objects/A: two objects have this path; paths must be unique"},
        BadScene{"UnknownObjectEntry", R"({"objects": [{"name": "A", "postion": [0, 0, 0]}]})",
                 "objects/A: unknown entry \"postion\""},
        BadScene{"ShortPosition", R"({"objects": [{"name": "A", "position": [0, 0]}]})",
                 "objects/A/position: must be [x, y, z]"},
        BadScene{"BadRect", R"({"objects": [{"name": "A", "rect": {"anchorMin": [0]}}]})",
                 "objects/A/rect/anchorMin: must be [x, y]"},
        BadScene{"UnknownComponent",
                 R"({"objects": [{"name": "A", "components": [{"type": "Txet"}]}]})",
                 "objects/A/components[0]: unknown component type \"Txet\""},
        BadScene{"UnknownField",
                 R"({"objects": [{"name": "A", "components": [{"type": "Text", "fontsize": 3}]}]})",
                 "objects/A/components[0] (Text): unknown field \"fontsize\""},
        BadScene{
            "WrongFieldType",
            R"({"objects": [{"name": "A", "components": [{"type": "Text", "fontSize": "big"}]}]})",
            "objects/A/components[0] (Text) field 'fontSize': must be a whole number"},
        BadScene{
            "BadAlignment",
            R"({"objects": [{"name": "A", "components": [{"type": "Text", "alignment": "Left"}]}]})",
            "objects/A/components[0] (Text) field 'alignment': must be one of UpperLeft, "
            "UpperCenter, MiddleLeft, MiddleCenter, LowerCenter, MiddleRight"},
        BadScene{
            "BelowTheMinimum",
            R"({"objects": [{"name": "B", "components": [{"type": "BoardController", "width": 0}]}]})",
            "objects/B/components[0] (BoardController) field 'width': must be at least 1"},
        BadScene{"MissingRequiredField", kMissingMsg.c_str(),
                 "objects/UI/components[0] (UIController): missing field \"msgText\""},
        BadScene{"ReferenceToNothing", kBadRef.c_str(),
                 "objects/UI/components[0] (UIController) field 'msgText': no object at "
                 "'Canvas/Nope'"},
        BadScene{"ReferenceToTheWrongKind", kWrongKind.c_str(),
                 "objects/UI/components[0] (UIController) field 'msgText': the object at 'G' "
                 "has no Text"},
        BadScene{
            "UnknownAnimator",
            R"({"objects": [{"name": "A", "components": [{"type": "Animator", "controller": "pulse"}]}]})",
            "objects/A/components[0] (Animator) field 'controller': no animator named "
            "\"pulse\" in \"animators\""},
        BadScene{"BrokenAnimator", R"({"animators": {"p": {"states": []}}, "objects": []})",
                 "animators/p: animator 'p': default state '' is not defined"},
        BadScene{
            "UnknownCall",
            R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"call": "Game.Start"}]}]}]})",
            "objects/A/components[0] (Button) field 'onClick' call 0: unknown call "
            "\"Game.Start\""},
        BadScene{
            "CallTargetWithoutTheComponent",
            R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"call": "GameController.StartGame", "target": "A"}]}]}]})",
            "objects/A/components[0] (Button) field 'onClick' call 0: the object at 'A' "
            "has no GameController"},
        BadScene{
            "CallWithoutTarget",
            R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"call": "GameController.PlayAd"}]}]}]})",
            "objects/A/components[0] (Button) field 'onClick' call 0: missing field "
            "\"target\""},
        BadScene{"TemplateObjectWithComponents",
                 R"({"objects": [{"name": "A", "prefab": "P", "components": []}]})",
                 "objects/A: unknown entry \"components\" (an object built from a template has "
                 "no components or children of its own)"},
        BadScene{
            "SpriteWithoutSize",
            R"({"objects": [{"name": "A", "components": [{"type": "SpriteRenderer", "sprite": {"name": "x", "file": "x.png", "size": [0, 1]}}]}]})",
            "objects/A/components[0] (SpriteRenderer) field 'sprite': the sprite's size "
            "must be positive"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scene, NotValidJsonIsNamedAsSuch) {
    try {
        (void)SceneFile::Parse("{\"objects\": [", "broken.json");
        FAIL() << "accepted";
    } catch (const SceneDataError& e) {
        // rfind with position 0 tests for a prefix. The text after it, which gives the details of
        // the syntax error, is left open; the text ends inside the list, so the place named is
        // objects[0].
        EXPECT_EQ(std::string(e.what()).rfind("broken.json: objects[0]: not valid JSON: ", 0), 0u)
            << e.what();
    }
}

TEST(Scene, TheShippedScenesAreValid) {
    for (const char* file : {"GameScene.json", "HomeScene.json"}) {
        const auto path = std::string(MATCH3_ASSET_DIR) + "/data/scenes/" + file;
        EXPECT_NO_THROW((void)SceneFile::Load(path)) << file;
    }
    const SceneFile game =
        SceneFile::Load(std::string(MATCH3_ASSET_DIR) + "/data/scenes/GameScene.json");
    ASSERT_NE(game.Find("Canvas/MainScreen/StartSdk"), nullptr);  // where the ad shell starts
    EXPECT_NE(game.Find("Canvas/MainScreen/PlayButton"), nullptr);
}

TEST(Scene, ObjectsAreFoundByTheirWholePath) {
    // Both trees spell ABC when their names are run together, so a search that ignores the level
    // boundaries would mix up AB/C and A/B/C.
    const SceneFile scene = SceneFile::Parse(
        R"({"objects": [{"name": "AB", "children": [{"name": "C"}]},
                        {"name": "A", "children": [{"name": "B", "children": [{"name": "C"}]}]}]})",
        "paths.json");
    ASSERT_NE(scene.Find("A/B/C"), nullptr);
    // Addresses are compared: Find gives a pointer into the scene itself, which is valid only
    // while the scene lives.
    EXPECT_EQ(scene.Find("A/B/C"), &scene.objects[1].children[0].children[0]);
    EXPECT_EQ(scene.Find("AB/C"), &scene.objects[0].children[0]);
    EXPECT_EQ(scene.Find("A/B"), &scene.objects[1].children[0]);
    EXPECT_EQ(scene.Find("A"), &scene.objects[1]);
    // A path must start at the top and name each level: A/C skips B, and a bare B is not searched
    // for deeper down. Empty parts, as in A/ and /A, match nothing.
    for (const char* missing : {"A/C", "AB/B", "A/B/C/D", "B", "", "A/", "/A"})
        EXPECT_EQ(scene.Find(missing), nullptr) << missing;
}

// ---- the program with bad data ----

class BadAssets : public ::testing::Test {
  protected:
    // Each test damages its own copy of the data, so the shipped files stay as they are. The
    // process id and test name keep parallel runs apart, and the folder is emptied first in case
    // an earlier process with the same id left one.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("match3-assets-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::copy(std::string(MATCH3_ASSET_DIR) + "/data", dir / "data",
                              std::filesystem::copy_options::recursive);
    }
    // The program runs inside the test process, so the game data, resources and registered scenes
    // it loaded would otherwise still be there for the next test.
    void TearDown() override {
        std::filesystem::remove_all(dir);
        for (auto& data : Engine::Resources::FindObjectsOfTypeAll<GameData>())
            Engine::DestroyImmediate(Engine::Ref<Engine::Object>(data));
        Engine::Resources::Clear();
        Engine::SceneManager::ClearRegistry();
    }
    // Changes the first occurrence only. Text that is not found fails the test, since the program
    // would then run on undamaged data; the assertion returns from this helper alone, not from the
    // calling test.
    void Replace(const std::string& file, const std::string& from, const std::string& to) {
        std::ifstream in(dir / "data" / file);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const auto at = s.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        s.replace(at, from.size(), to);
        // Opening the file for writing empties it, so this must come after the whole text has been
        // read into s.
        std::ofstream(dir / "data" / file) << s;
    }
    int RunProgram(std::string& err) {
        ProgramOptions options = ProgramOptions::Parse({"--headless", "--autoplay", "1"});
        options.assetDir = dir;
        std::ostringstream out;
        std::ostringstream errors;
        const int status = HeadlessProgram::Run(options, out, errors);
        err = errors.str();
        // Bad data must be reported before anything reaches the normal output. A non-fatal check
        // is needed here because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(out.str(), "");
        return status;
    }
    std::filesystem::path dir;
};

TEST_F(BadAssets, ABrokenSceneFileStopsTheProgramWithItsNameTheEntryAndTheProblem) {
    // The result is still valid JSON, so the error comes from the field's type check and not from
    // the parser.
    Replace("scenes/GameScene.json", "\"fallSpeed\": 10", "\"fallSpeed\": \"fast\"");
    std::string err;
    EXPECT_EQ(RunProgram(err), HeadlessProgram::kBadData);
    EXPECT_EQ(err, "match3: bad scene data: " + (dir / "data/scenes/GameScene.json").string() +
                       ": objects/GameController/components[0] (GameController) field "
                       "'fallSpeed': must be a number\n");
}

TEST_F(BadAssets, AnUnregisteredTemplateIsNamed) {
    // The name is well formed and only the lookup among registered templates fails. The message
    // expected below belongs to the object that holds the first occurrence in the file.
    Replace("scenes/GameScene.json", "Prefabs/Gems/gemPrefab", "Prefabs/Gems/gemPrefob");
    std::string err;
    EXPECT_EQ(RunProgram(err), HeadlessProgram::kBadData);
    EXPECT_NE(err.find("objects/GemMenu/gem/prefab: no template registered at "
                       "\"Prefabs/Gems/gemPrefob\""),
              std::string::npos)
        << err;
}

TEST_F(BadAssets, AConfigurationThatCannotKeepTheFirstBoardFreeOfMatchesIsRejected) {
    // Four gem rows become one, which leaves too few kinds for preventInitialMatches. The searched
    // text spans several lines and must match the file down to its indentation, so reformatting
    // gamedata.json makes Replace fail.
    Replace("gamedata.json",
            R"({"type": "Orange", "sprite": "orange.svg", "minMatch": 3},
    {"type": "Bread", "sprite": "bread.svg", "minMatch": 3},
    {"type": "Lettuce", "sprite": "lettuce.svg", "minMatch": 3},
    {"type": "Coconut", "sprite": "coconut.svg", "minMatch": 3})",
            R"({"type": "Orange", "sprite": "orange.svg", "minMatch": 1})");
    std::string err;
    EXPECT_EQ(RunProgram(err), HeadlessProgram::kBadData);
    EXPECT_NE(err.find("preventInitialMatches needs at least three different kinds"),
              std::string::npos)
        << err;
}

TEST_F(BadAssets, AMissingSceneFileIsNamed) {
    // The missing scene stops the run at once, and the message has (file) where it would otherwise
    // name an entry.
    std::filesystem::remove(dir / "data/scenes/HomeScene.json");
    std::string err;
    EXPECT_EQ(RunProgram(err), HeadlessProgram::kBadData);
    EXPECT_EQ(err, "match3: bad scene data: " + (dir / "data/scenes/HomeScene.json").string() +
                       ": (file): cannot be read\n");
}

}  // namespace
