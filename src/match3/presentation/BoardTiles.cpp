#include "src/match3/presentation/BoardTiles.h"

#include <string>

#include "src/match3/BoardController.h"

void BoardTiles::Start() {
    const Engine::Ref<Engine::GameObject> self = gameObject();
    for (std::int32_t y = 0; y < BoardController::height(); ++y) {
        for (std::int32_t x = 0; x < BoardController::width(); ++x) {
            auto obj = Engine::GameObject::Create(
                "Tile " + std::to_string(x) + "," + std::to_string(y), self);
            obj->SetPosition(BoardController::GetWorldPosition(x, y));
            auto renderer = obj->AddComponent<Engine::SpriteRenderer>();
            renderer->SetSprite(tile);
            renderer->color = color;
            renderer->sortingOrder = sortingOrder;
            tiles_.push_back(renderer);
        }
    }
    SetAlpha(FollowedAlpha());
}

void BoardTiles::Update() {
    // Most frames follow the same live group on an active object: its alpha is all there is
    // to read (FollowedAlpha's last case, with nothing to take up).
    const Engine::CanvasGroup* group = follow.get();
    const Engine::GameObject* object = followedObject_.get();
    if (group && group == followed_.get() && group->IsAlive() && object &&
        object->activeInHierarchy()) {
        const float a = group->alpha();
        if (a != alpha_) SetAlpha(a);
        return;
    }
    TakeUpFollowedAlpha();
}

void BoardTiles::TakeUpFollowedAlpha() {
    const float a = FollowedAlpha();
    if (a != alpha_) SetAlpha(a);
}

float BoardTiles::FollowedAlpha() {
    // A reference that is not set means full opacity, while one that is set but tests false hides
    // the tiles.
    if (!follow.IsSet()) return 1;
    if (!follow) return 0;
    // The group's object is fetched again only when follow points to another group.
    if (follow != followed_) {
        followed_ = follow;
        followedObject_ = follow->gameObject();
    }
    if (!followedObject_->activeInHierarchy()) return 0;
    return follow->alpha();
}

// Works from the base tint, not the renderer's present alpha, so repeated fades do not compound: a
// tint of 0.5 at opacity 0.5 gives 0.25.
void BoardTiles::SetAlpha(float alpha) {
    alpha_ = alpha;
    for (const auto& renderer : tiles_)
        if (renderer) renderer->color.a = color.a * alpha;
}
