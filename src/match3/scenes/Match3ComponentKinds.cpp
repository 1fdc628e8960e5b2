// The puzzle's component kinds for scene data (controllers, the button feedback) and the calls
// that UI events may be wired to.
#include "engine/core/Scene.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameController.h"
#include "src/match3/GameData.h"
#include "src/match3/GameOverCard.h"
#include "src/match3/GamePause.h"
#include "src/match3/HintController.h"
#include "src/match3/KeyControls.h"
#include "src/match3/SoundController.h"
#include "src/match3/StartGame.h"
#include "src/match3/TouchController.h"
#include "src/match3/UIController.h"
#include "src/match3/UiExButton.h"
#include "src/match3/presentation/PresentationKinds.h"
#include "src/match3/scenes/SceneBuild.h"
#include "src/match3/scenes/SceneComponents.h"
#include "src/match3/scenes/SceneValues.h"

namespace {

using nlohmann::json;
using namespace SceneValues;
using Link = std::function<void()>;

// A kind without fields.
template <class T>
ComponentKind Plain() {
    // Returns a kind with an empty rule list, whose add function ignores the fields and the
    // builder. T must be addable without constructor arguments, and with no link returned, such a
    // component gets no references from the scene data.
    return {{}, [](Engine::GameObject& obj, const json&, SceneBuild&) -> Link {
                obj.AddComponent<T>();
                return {};
            }};
}

// Works in two steps: the numbers and flags are set as the component is added, and the references
// to other scene objects are filled in by the link once the tree is complete.
void RegisterGameController() {
    SceneComponents::RegisterKind(
        "GameController", {{{"cameraWidth", FieldType::Number, false, "", 0.01},
                            {"autoCameraWidth", FieldType::Bool},
                            {"bg", FieldType::ComponentRef, true, "SpriteRenderer"},
                            {"gemMenu", FieldType::ObjectRef, true},
                            {"swapSpeed", FieldType::Number, true, "", 0.01},
                            {"fallSpeed", FieldType::Number, true, "", 0.01},
                            {"preventInitialMatches", FieldType::Bool},
                            {"gameData", FieldType::String, true}},
                           [](Engine::GameObject& obj, const json& f, SceneBuild& build) -> Link {
                               auto gc = obj.AddComponent<GameController>();
                               Read(f, "cameraWidth", gc->cameraWidth);
                               Read(f, "autoCameraWidth", gc->autoCameraWidth);
                               Read(f, "swapSpeed", gc->swapSpeed);
                               Read(f, "fallSpeed", gc->fallSpeed);
                               Read(f, "preventInitialMatches", gc->preventInitialMatches);
                               // The link owns a copy of the fields and a handle to the
                               // controller, because both are used after this function has
                               // returned.
                               return [gc, f, &build] {
                                   // The rule names a SpriteRenderer, yet what is stored is the
                                   // object at that path, not the component. An unknown path makes
                                   // Object throw.
                                   gc->bg = build.Object(f["bg"].get<std::string>());
                                   gc->gemMenu = build.Object(f["gemMenu"].get<std::string>());
                                   // The asset comes from GameData::instance(), not from a lookup
                                   // by the text of the gameData field. It therefore has to be
                                   // loaded before the scene is built, which
                                   // Match3Scenes::Register does before it registers the scenes.
                                   gc->gameData = GameData::instance();
                                   // Building stops here with an error on the gameData field, so
                                   // the controller is not left with a null configuration.
                                   if (!gc->gameData)
                                       build.Fail("gameData", "no configuration asset is loaded");
                               };
                           }});
}

// These components take plain values or nothing from the data, so none of them needs a link.
void RegisterBoardKinds() {
    SceneComponents::RegisterKind("BoardController",
                                  {{{"width", FieldType::Integer, false, "", 1},
                                    {"height", FieldType::Integer, false, "", 1}},
                                   [](Engine::GameObject& obj, const json& f, SceneBuild&) -> Link {
                                       auto board = obj.AddComponent<BoardController>();
                                       // The board size is in place before the links run, because
                                       // the whole component pass comes first in
                                       // SceneBuild::Build.
                                       Read(f, "width", board->_width);
                                       Read(f, "height", board->_height);
                                       return {};
                                   }});
    SceneComponents::RegisterKind("HintController",
                                  {{{"hintDelay", FieldType::Number, false, "", 0}},
                                   [](Engine::GameObject& obj, const json& f, SceneBuild&) -> Link {
                                       auto hints = obj.AddComponent<HintController>();
                                       Read(f, "hintDelay", hints->hintDelay);
                                       return {};
                                   }});
    // These three kinds have no settings in the scene data, so the shared template supplies both
    // the rules and the add function.
    SceneComponents::RegisterKind("TouchController", Plain<TouchController>());
    SceneComponents::RegisterKind("SoundController", Plain<SoundController>());
    SceneComponents::RegisterKind("StartGame", Plain<StartGame>());
}

void RegisterPauseKinds() {
    SceneComponents::RegisterKind(
        "GamePause", {{{"overlay", FieldType::ObjectRef, true}},
                      [](Engine::GameObject& obj, const json& f, SceneBuild& build) -> Link {
                          auto pause = obj.AddComponent<GamePause>();
                          // The overlay may stand later in the file than the pause component, so
                          // its path is resolved in the link. An overlay marked inactive is still
                          // found, as objects are looked up by path and switched off only after
                          // the links have run.
                          return [pause, f, &build] {
                              pause->overlay = build.Object(f["overlay"].get<std::string>());
                          };
                      }});
    SceneComponents::RegisterKind("KeyControls", Plain<KeyControls>());
}

// All seven fields refer to other parts of the scene, so adding the component sets nothing and the
// link does the whole setup.
void RegisterGameOverCard() {
    SceneComponents::RegisterKind(
        "GameOverCard",
        {{{"card", FieldType::ObjectRef, true},
          {"scoreText", FieldType::ComponentRef, true, "Text"},
          {"goalsText", FieldType::ComponentRef, true, "Text"},
          {"bestText", FieldType::ComponentRef, true, "Text"},
          {"newBest", FieldType::ObjectRef, true},
          {"playAgainButton", FieldType::ComponentRef, true, "Button"},
          {"homeButton", FieldType::ComponentRef, true, "Button"}},
         [](Engine::GameObject& obj, const json& f, SceneBuild& build) -> Link {
             auto card = obj.AddComponent<GameOverCard>();
             return [card, f, &build] {
                 // The helpers use the field name twice: as the key that yields the object's path
                 // and as the argument that tells Component which field the lookup is for. They
                 // capture by reference, which is fine as they are used only inside this link.
                 auto text = [&](const char* n) {
                     return build.Component<Engine::Text>(f[n].get<std::string>(), n);
                 };
                 auto button = [&](const char* n) {
                     return build.Component<Engine::Button>(f[n].get<std::string>(), n);
                 };
                 // The card and the new-best mark are stored as whole objects, while the texts and
                 // buttons are stored as components. This matches the ObjectRef and ComponentRef
                 // types in the rules above.
                 card->card = build.Object(f["card"].get<std::string>());
                 card->scoreText = text("scoreText");
                 card->goalsText = text("goalsText");
                 card->bestText = text("bestText");
                 card->newBest = build.Object(f["newBest"].get<std::string>());
                 card->playAgainButton = button("playAgainButton");
                 card->homeButton = button("homeButton");
             };
         }});
}

// The rules are generated from two name lists, but the link spells out the same names again. A new
// text or screen must be added in both places: a name only in the list is never assigned, and a
// name only in the link has no rule.
void RegisterUIController() {
    static const char* const kScreens[] = {"mainScreen", "gameScreen"};
    static const char* const kTexts[] = {"scoreText",     "comboScoreText", "comboMultiplierText",
                                         "goalScoreText", "timeLeftText",   "highscoreText",
                                         "msgText"};
    // The loops give nine rules: two that expect a CanvasGroup and seven that expect a Text.
    std::vector<FieldRule> fields;
    for (const char* name : kScreens)
        fields.push_back({name, FieldType::ComponentRef, true, "CanvasGroup"});
    for (const char* name : kTexts)
        fields.push_back({name, FieldType::ComponentRef, true, "Text"});
    SceneComponents::RegisterKind(
        "UIController",
        {fields, [](Engine::GameObject& obj, const json& f, SceneBuild& build) -> Link {
             auto ui = obj.AddComponent<UIController>();
             // Screens and texts usually sit on other objects than the controller, so they are
             // resolved after the component pass, when the components of the whole tree have been
             // added.
             return [ui, f, &build] {
                 auto screen = [&](const char* n) {
                     return build.Component<Engine::CanvasGroup>(f[n].get<std::string>(), n);
                 };
                 auto text = [&](const char* n) {
                     return build.Component<Engine::Text>(f[n].get<std::string>(), n);
                 };
                 ui->mainScreen = screen("mainScreen");
                 ui->gameScreen = screen("gameScreen");
                 ui->scoreText = text("scoreText");
                 ui->comboScoreText = text("comboScoreText");
                 ui->comboMultiplierText = text("comboMultiplierText");
                 ui->goalScoreText = text("goalScoreText");
                 ui->timeLeftText = text("timeLeftText");
                 ui->highscoreText = text("highscoreText");
                 ui->msgText = text("msgText");
             };
         }});
}

void RegisterUiExButton() {
    SceneComponents::RegisterKind(
        "UiEx.Button", {{{"buttonName", FieldType::ComponentRef, true, "Text"}},
                        [](Engine::GameObject& obj, const json& f, SceneBuild& build) -> Link {
                            auto button = obj.AddComponent<UiEx::Button>();
                            return [button, f, &build] {
                                // Despite its name, the field holds the path of an object, not the
                                // words on the button. Two lookups use it: the Text is kept, while
                                // the RectTransform result is discarded, so that second call
                                // serves only as a check on the label's object.
                                const std::string label = f["buttonName"].get<std::string>();
                                button->buttonName =
                                    build.Component<Engine::Text>(label, "buttonName");
                                (void)build.Component<Engine::RectTransform>(label, "buttonName");
                            };
                        }});
}

// A call of a method without arguments on the component T of the call's target.
template <class T, void (T::*Method)()>
CallKind MethodCall(const char* component) {
    // The component name must not be empty here: SceneBuild::Call resolves a target only for kinds
    // that name a component, and this binder dereferences the target.
    return {component, {}, [](Engine::Ref<Engine::GameObject> target, const json&) {
                // The component is looked up once, when the event is wired, and then captured.
                // This works because wiring happens in the link pass, after the components have
                // been added.
                Engine::Ref<T> c = target->GetComponent<T>();
                // The unary star binds tighter than the member pointer operator, so the handle is
                // dereferenced first. The outer parentheses are needed because a call would
                // otherwise bind before the member pointer is applied.
                return std::function<void()>([c] { (*c.*Method)(); });
            }};
}

// Registers the names that a call entry in scene data may use. Calls on a component go through
// MethodCall and need a target; calls of static functions leave the component name empty and
// ignore the target.
void RegisterCalls() {
    SceneComponents::RegisterCall(
        "GameController.StartGame",
        MethodCall<GameController, &GameController::StartGame>("GameController"));
    SceneComponents::RegisterCall(
        "GameController.PlayAd",
        MethodCall<GameController, &GameController::PlayAd>("GameController"));
    // With an empty component name, SceneBuild::Call does not read a target from the entry and
    // passes an empty reference, which the binder leaves unused.
    SceneComponents::RegisterCall(
        "GameOverCard.PlayAgain",
        {"", {}, [](Engine::Ref<Engine::GameObject>, const json&) {
             return std::function<void()>([] { GameOverCard::PlayAgain(); });
         }});
    SceneComponents::RegisterCall("GameOverCard.Home",
                                  {"", {}, [](Engine::Ref<Engine::GameObject>, const json&) {
                                       return std::function<void()>([] { GameOverCard::Home(); });
                                   }});
    SceneComponents::RegisterCall("GamePause.Resume",
                                  {"", {}, [](Engine::Ref<Engine::GameObject>, const json&) {
                                       return std::function<void()>([] { GamePause::Resume(); });
                                   }});
    SceneComponents::RegisterCall("GamePause.Quit",
                                  {"", {}, [](Engine::Ref<Engine::GameObject>, const json&) {
                                       return std::function<void()>([] { GamePause::Quit(); });
                                   }});
    // The component text is the name under which the kind is registered, not the C++ type name, so
    // the two must be changed together.
    SceneComponents::RegisterCall("UiEx.Button.Pressed",
                                  MethodCall<UiEx::Button, &UiEx::Button::Pressed>("UiEx.Button"));
    SceneComponents::RegisterCall("UiEx.Button.Released",
                                  MethodCall<UiEx::Button, &UiEx::Button::Released>("UiEx.Button"));
    SceneComponents::RegisterCall(
        "SceneManager.LoadScene",
        {"",
         {{"scene", FieldType::String, true}},
         [](Engine::Ref<Engine::GameObject>, const json& call) {
             // The scene name is copied out of the json at wiring time, so the listener owns its
             // string and does not depend on the entry when the event fires later.
             const std::string scene = call["scene"].get<std::string>();
             return std::function<void()>([scene] { Engine::SceneManager::LoadScene(scene); });
         }});
}

}  // namespace

// The rules above refer to engine kinds such as Text, Button, CanvasGroup and SpriteRenderer, so
// scenes that use these controllers also need RegisterEngineComponentKinds to have run before they
// are built.
void RegisterMatch3ComponentKinds() {
    RegisterGameController();
    RegisterBoardKinds();
    RegisterPauseKinds();
    RegisterGameOverCard();
    RegisterUIController();
    RegisterUiExButton();
    RegisterCalls();
    RegisterPresentationKinds();
}
