// The engine's component kinds for scene data: camera, sprites, UI, animators, colliders.
#include "engine/anim/Animator.h"
#include "engine/input/Camera.h"
#include "engine/input/Physics2D.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiElements.h"
#include "src/match3/scenes/SceneBuild.h"
#include "src/match3/scenes/SceneComponents.h"
#include "src/match3/scenes/SceneValues.h"

namespace {

using nlohmann::json;
using namespace SceneValues;
using Link = std::function<void()>;

// The fields present in the data are copied while the component is being added. The camera refers
// to no other object of the scene, so there is nothing to do in the later link pass.
void RegisterCamera() {
    SceneComponents::RegisterKind(
        "Camera", {{{"orthographicSize", FieldType::Number}, {"backgroundColor", FieldType::Color}},
                   [](Engine::GameObject& obj, const json& f, SceneBuild&) -> Link {
                       auto camera = obj.AddComponent<Engine::Camera>();
                       Read(f, "orthographicSize", camera->orthographicSize);
                       // The guard keeps the component's own background colour when the data gives
                       // none. It is needed because indexing a const json with a missing key is
                       // undefined.
                       if (f.contains("backgroundColor"))
                           camera->backgroundColor = ColorOf(f["backgroundColor"]);
                       // An empty function is false when tested, so SceneBuild::AddComponents
                       // queues no link for this component.
                       return {};
                   }});
}

// The rule list and the add function name the same fields, so a new field needs an entry in both:
// the rule declares its type, and the function moves the value into the component.
void RegisterSpriteRenderer() {
    SceneComponents::RegisterKind("SpriteRenderer",
                                  {{{"sprite", FieldType::Sprite},
                                    {"color", FieldType::Color},
                                    {"sortingOrder", FieldType::Integer}},
                                   [](Engine::GameObject& obj, const json& f, SceneBuild&) -> Link {
                                       auto renderer = obj.AddComponent<Engine::SpriteRenderer>();
                                       // The sprite goes through SpriteOf and a setter instead of
                                       // a plain assignment, so it has its own presence check;
                                       // without the field SetSprite is not called at all.
                                       if (f.contains("sprite"))
                                           renderer->SetSprite(SpriteOf(f["sprite"]));
                                       if (f.contains("color"))
                                           renderer->color = ColorOf(f["color"]);
                                       Read(f, "sortingOrder", renderer->sortingOrder);
                                       return {};
                                   }});
}

// Three UI kinds that take plain values. Each sets up its component in full while it is added and
// returns an empty link, so they do not depend on the order of objects in the file.
void RegisterCanvasKinds() {
    SceneComponents::RegisterKind(
        "Canvas", {{{"referenceSize", FieldType::Vector2}, {"sortingOrder", FieldType::Integer}},
                   [](Engine::GameObject& obj, const json& f, SceneBuild&) -> Link {
                       auto canvas = obj.AddComponent<Engine::Canvas>();
                       if (f.contains("referenceSize"))
                           canvas->referenceSize = Vector2Of(f["referenceSize"]);
                       Read(f, "sortingOrder", canvas->sortingOrder);
                       return {};
                   }});
    SceneComponents::RegisterKind("CanvasGroup",
                                  {{{"alpha", FieldType::Number}},
                                   [](Engine::GameObject& obj, const json& f, SceneBuild&) -> Link {
                                       auto group = obj.AddComponent<Engine::CanvasGroup>();
                                       // The alpha is applied by a setter, so there is no variable
                                       // to hand to Read; the value is fetched as a float after
                                       // the presence check.
                                       if (f.contains("alpha"))
                                           group->SetAlpha(f["alpha"].get<float>());
                                       return {};
                                   }});
    // The sprite of an Image is declared as a String and read straight into the component, unlike
    // SpriteRenderer, where the field has the Sprite type and is converted by SpriteOf. The two
    // forms are not interchangeable in scene data.
    SceneComponents::RegisterKind("Image",
                                  {{{"color", FieldType::Color},
                                    {"sprite", FieldType::String},
                                    {"cornerRadius", FieldType::Number}},
                                   [](Engine::GameObject& obj, const json& f, SceneBuild&) -> Link {
                                       auto image = obj.AddComponent<Engine::Image>();
                                       if (f.contains("color")) image->color = ColorOf(f["color"]);
                                       Read(f, "sprite", image->sprite);
                                       Read(f, "cornerRadius", image->cornerRadius);
                                       return {};
                                   }});
}

// Mixes two ways of setting values: the size and the bold flag are read straight into the
// component, while the text, colour and alignment need a setter or a conversion and so are guarded
// one by one.
void RegisterText() {
    SceneComponents::RegisterKind("Text",
                                  {{{"text", FieldType::String},
                                    {"fontSize", FieldType::Integer},
                                    {"color", FieldType::Color},
                                    {"alignment", FieldType::Alignment},
                                    {"bold", FieldType::Bool}},
                                   [](Engine::GameObject& obj, const json& f, SceneBuild&) -> Link {
                                       auto text = obj.AddComponent<Engine::Text>();
                                       if (f.contains("text"))
                                           text->SetText(f["text"].get<std::string>());
                                       Read(f, "fontSize", text->fontSize);
                                       if (f.contains("color")) text->color = ColorOf(f["color"]);
                                       // The data's alignment value is converted by AlignmentOf;
                                       // without the field the component keeps the alignment it
                                       // was created with.
                                       if (f.contains("alignment"))
                                           text->alignment = AlignmentOf(f["alignment"]);
                                       Read(f, "bold", text->bold);
                                       return {};
                                   }});
}

// Wires every call of `calls` as a persistent listener of `event`.
void Wire(Engine::UiEvent<>& event, const json& fields, const char* name, SceneBuild& build) {
    // An event that the entry leaves out gets no listeners. The early return also keeps the const
    // lookup below from indexing a missing key.
    if (!fields.contains(name)) return;
    // Listeners are added in the order of the array, so two calls under onClick give two
    // listeners. SceneBuild::Call looks up the target's object here, at wiring time, which is why
    // this must not run before the whole object tree exists.
    for (const auto& call : fields[name])
        event.AddPersistentListener(build.Call(call));
}

// The button itself is made at once, but its events wait for the link pass, since a call may
// target an object or component that comes later in the file.
void RegisterButton() {
    SceneComponents::RegisterKind(
        "Button", {{{"interactable", FieldType::Bool},
                    {"onClick", FieldType::Calls},
                    {"onPointerDown", FieldType::Calls},
                    {"onPointerUp", FieldType::Calls}},
                   [](Engine::GameObject& obj, const json& f, SceneBuild& build) -> Link {
                       auto button = obj.AddComponent<Engine::Button>();
                       Read(f, "interactable", button->interactable);
                       // The button handle and the fields are captured by value because the add
                       // function has returned by the time the link runs. The builder is captured
                       // by reference, which holds because SceneBuild::Build runs the links while
                       // its local builder is still alive.
                       return [button, f, &build] {
                           Wire(button->onClick, f, "onClick", build);
                           Wire(button->onPointerDown, f, "onPointerDown", build);
                           Wire(button->onPointerUp, f, "onPointerUp", build);
                       };
                   }});
}

// The controller field is read without a presence check, so an entry must have it by the time the
// add function runs.
void RegisterAnimator() {
    SceneComponents::RegisterKind(
        "Animator", {{{"controller", FieldType::Animator, true}},
                     [](Engine::GameObject& obj, const json& f, SceneBuild& build) -> Link {
                         // The animator is looked up right away, not in a link, because
                         // AnimatorNamed searches the scene file's own table and needs no built
                         // object. An unknown name throws an error that names the controller field
                         // and the current entry.
                         obj.AddComponent<Engine::Animator>(
                             build.AnimatorNamed(f["controller"].get<std::string>()));
                         return {};
                     }});
}

// Size and offset are independent: giving one leaves the other at the value the component was
// created with.
void RegisterColliders() {
    SceneComponents::RegisterKind("BoxCollider2D",
                                  {{{"size", FieldType::Vector2}, {"offset", FieldType::Vector2}},
                                   [](Engine::GameObject& obj, const json& f, SceneBuild&) -> Link {
                                       auto box = obj.AddComponent<Engine::BoxCollider2D>();
                                       if (f.contains("size")) box->size = Vector2Of(f["size"]);
                                       if (f.contains("offset"))
                                           box->offset = Vector2Of(f["offset"]);
                                       return {};
                                   }});
}

}  // namespace

// Must run before a scene that uses these kinds is built, because SceneBuild::AddComponents finds
// the add function by the type name registered here.
void RegisterEngineComponentKinds() {
    RegisterCamera();
    RegisterSpriteRenderer();
    RegisterCanvasKinds();
    RegisterText();
    RegisterButton();
    RegisterAnimator();
    RegisterColliders();
}
