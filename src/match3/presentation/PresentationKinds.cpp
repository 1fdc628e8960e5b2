/*
 * Makes BoardTiles available to scene data by registering a field table together with a factory.
 * The factory adds the component and fills in its plain values at once, but hands back a closure
 * for the reference to another component.
 */
#include "src/match3/presentation/PresentationKinds.h"

#include "src/match3/presentation/BoardTiles.h"
#include "src/match3/scenes/SceneBuild.h"
#include "src/match3/scenes/SceneComponents.h"
#include "src/match3/scenes/SceneValues.h"

namespace {

using nlohmann::json;
using Link = std::function<void()>;

Link AddBoardTiles(Engine::GameObject& obj, const json& f, SceneBuild& build) {
    auto tiles = obj.AddComponent<BoardTiles>();
    tiles->tile = SceneValues::SpriteOf(f["sprite"]);
    SceneValues::Read(f, "sortingOrder", tiles->sortingOrder);
    if (f.contains("color")) tiles->color = SceneValues::ColorOf(f["color"]);
    // An empty function tells the caller there is nothing to link.
    if (!f.contains("follow")) return {};
    // The JSON is captured by copy but build by reference, so the SceneBuild must still exist when
    // this closure runs.
    return [tiles, f, &build] {
        tiles->follow =
            build.Component<Engine::CanvasGroup>(f["follow"].get<std::string>(), "follow");
    };
}

}  // namespace

void RegisterPresentationKinds() {
    SceneComponents::RegisterKind("BoardTiles",
                                  {{{"sprite", FieldType::Sprite, true},
                                    {"color", FieldType::Color},
                                    {"sortingOrder", FieldType::Integer},
                                    {"follow", FieldType::ComponentRef, false, "CanvasGroup"}},
                                   AddBoardTiles});
}
