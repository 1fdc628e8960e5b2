#pragma once
// Draws the world: every active sprite renderer through the main camera, by sortingOrder, then
// creation order (later over earlier).
//
// A sprite is centred on its object's world position, sized by the sprite's world size times
// the object's world scale (a negative scale mirrors it), tinted by the renderer's colour.
// An Animator on the object or an ancestor whose state has a look scales the sprite about that
// animator's object and multiplies its opacity. A sprite whose picture cannot be loaded is drawn
// as a box of its colour, so it stays visible. Without a main camera the world is not drawn.

#include "engine/core/Math.h"

namespace Engine {

class Player;
class Painter;
class PictureCache;

class WorldDrawer {
  public:
    // The colour behind the world: the main camera's background, or a dark default.
    [[nodiscard]] static Color Background();
    // Returns the number of sprites drawn.
    static int Draw(const Player& player, Painter& painter, PictureCache& pictures);
};

}  // namespace Engine
