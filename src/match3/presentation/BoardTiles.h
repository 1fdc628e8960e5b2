#pragma once
// The board's tiles: one sprite behind each cell of the board, laid out when the scene starts
// (BoardController's cells and world mapping). Drawing only; nothing of the game reads them.
//
// With a screen group to follow, the tiles take its opacity (none while its object is
// inactive), so the empty board fades in and out with the game screen instead of standing
// behind the home screen.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiElements.h"

class BoardTiles : public Engine::Behaviour {
  public:
    // The picture of one tile (world size: one cell).
    Engine::Ref<Engine::Sprite> tile;
    // The tiles' tint (its alpha times the followed group's opacity is drawn).
    Engine::Color color{1, 1, 1, 1};
    // The drawing order of the tiles (below the gems' 0).
    int sortingOrder = -10;
    // The screen group whose opacity the tiles take; none: always shown.
    Engine::Ref<Engine::CanvasGroup> follow;

    // The opacity the tiles are drawn with now.
    [[nodiscard]] float alpha() const noexcept { return alpha_; }
    [[nodiscard]] const std::vector<Engine::Ref<Engine::SpriteRenderer>>& tiles() const noexcept {
        return tiles_;
    }

  protected:
    void Start() override;
    void Update() override;

  private:
    [[nodiscard]] [[gnu::noinline]] float FollowedAlpha();
    // Update's step when the group followed may have changed (FollowedAlpha), out of line so
    // that the usual frame's step needs no frame of its own.
    [[gnu::noinline]] void TakeUpFollowedAlpha();
    [[gnu::noinline]] void SetAlpha(float alpha);

    std::vector<Engine::Ref<Engine::SpriteRenderer>> tiles_;
    float alpha_ = 1;
    // The group last followed and its object (a behaviour keeps its object), read every frame.
    Engine::Ref<Engine::CanvasGroup> followed_;
    Engine::Ref<Engine::GameObject> followedObject_;
};
