/*
 * Projects the sprites through the main camera and paints those that touch the view. Draw collects
 * the usable renderers in sorted order, and Place works out each one's world position, size and
 * opacity after animation looks. The result is converted to view pixels, culled, and drawn as a
 * texture or a plain box. Nothing is kept between calls.
 */
#include "engine/sdl/WorldDrawer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Player.h"
#include "engine/input/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/sdl/AnimationLook.h"
#include "engine/sdl/Painter.h"
#include "engine/sdl/PictureCache.h"

namespace Engine {
namespace {

struct Placed {
    // Position is the sprite's centre; alpha starts from the renderer's own colour.
    Vector3 position;
    Vector2 size;  // world units
    float alpha = 1;
};

// The sprite's place after the looks of the animators on its object and above.
Placed Place(const SpriteRenderer& renderer) {
    const GameObject& obj = *renderer.gameObject().get();
    Vector3 scale = obj.lossyScale();
    Vector2 size = renderer.sprite()->worldSize();
    Placed p{obj.position(), {size.x * scale.x, size.y * scale.y}, renderer.color.a};
    // Goes from the object up to the root, so inner looks apply before outer ones.
    for (const GameObject* o = &obj; o;) {
        LookSample look = LookOn(*o);
        if (look.scale != 1) {
            Vector3 q = o->position();
            // Moves the centre towards or away from the animator's object: a sprite at x 10 under
            // an ancestor at x 4 with scale 0.5 lands at 7. Depth is unchanged. On the sprite's
            // own object only the size changes.
            p.position = {q.x + (p.position.x - q.x) * look.scale,
                          q.y + (p.position.y - q.y) * look.scale, p.position.z};
            p.size = p.size * look.scale;
        }
        p.alpha *= look.alpha;
        auto parent = o->parent();
        o = parent.IsSet() ? parent.get() : nullptr;
    }
    return p;
}

std::vector<const SpriteRenderer*> SortedRenderers(const Player& player) {
    std::vector<const SpriteRenderer*> out;
    for (const auto& b : player.behaviours()) {
        auto* r = dynamic_cast<const SpriteRenderer*>(b.get());
        // The sprite test is needed because Place and Draw dereference it unchecked.
        if (r && r->IsAlive() && r->isActiveAndEnabled() && r->sprite()) out.push_back(r);
    }
    std::stable_sort(out.begin(), out.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

}  // namespace

Color WorldDrawer::Background() {
    auto cam = Camera::main();
    return cam ? cam->backgroundColor : Color{0.1f, 0.1f, 0.15f, 1};
}

int WorldDrawer::Draw(const Player& player, Painter& painter, PictureCache& pictures) {
    auto cam = Camera::main();
    // A size of zero or less would make the division below meaningless.
    if (!cam || cam->orthographicSize <= 0) return 0;
    const ViewLayout& view = painter.view();
    // The orthographic size is half the visible height: 1080 pixels at size 5 give 108 pixels per
    // unit.
    const float ppu = static_cast<float>(view.height()) / (2 * cam->orthographicSize);
    const Rect whole{0, 0, static_cast<float>(view.width()), static_cast<float>(view.height())};
    int drawn = 0;
    for (const SpriteRenderer* r : SortedRenderers(player)) {
        Placed p = Place(*r);
        if (p.alpha <= 0) continue;
        Vector3 c = cam->WorldToScreenPoint(p.position);
        float w = p.size.x * ppu;
        float h = p.size.y * ppu;
        // Keeps the sign of a mirrored size: centre 100 with w -40 gives x 120 and width -40.
        Rect rect{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
        // Culling, the picture lookup and the fallback box need plain sizes, so the sign is
        // dropped for them.
        float aw = std::abs(w);
        float ah = std::abs(h);
        if (c.x + aw * 0.5f < whole.x || c.x - aw * 0.5f > whole.width ||
            c.y + ah * 0.5f < whole.y || c.y - ah * 0.5f > whole.height)
            continue;
        Color tint = r->color;
        // Replaces the alpha rather than multiplying it, since Place already included the
        // renderer's own.
        tint.a = p.alpha;
        if (PictureDraw d = pictures.Get(r->sprite()->file(), aw, ah, tint); d.texture)
            painter.DrawTexture(d.texture, rect, d.tint);
        else
            painter.FillRect({c.x - aw * 0.5f, c.y - ah * 0.5f, aw, ah}, tint);
        // Boxes drawn for missing pictures count as well; faded and culled sprites do not.
        ++drawn;
    }
    return drawn;
}

}  // namespace Engine
