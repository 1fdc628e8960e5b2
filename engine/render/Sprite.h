#pragma once
// Sprites and the renderer that shows one at its object's position.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace Engine {

// A picture: the name the back end finds it by (a file under the art folder) and its size in
// world units when drawn at scale 1.
class Sprite final : public Object {
  public:
    Sprite(std::string name, std::string file, Vector2 worldSize = {1, 1})
        : file_(std::move(file)), worldSize_(worldSize) {
        SetName(std::move(name));
    }
    [[nodiscard]] const std::string& file() const noexcept { return file_; }
    [[nodiscard]] Vector2 worldSize() const noexcept { return worldSize_; }

  private:
    std::string file_;
    Vector2 worldSize_;
};

class SpriteRenderer : public Behaviour {
  public:
    [[nodiscard]] const Ref<Sprite>& sprite() const noexcept { return sprite_; }
    void SetSprite(Ref<Sprite> sprite) { sprite_ = std::move(sprite); }
    Color color{1, 1, 1, 1};
    int sortingOrder = 0;

  private:
    Ref<Sprite> sprite_;
};

}  // namespace Engine
