/*
 * Shrinks the wanted content size to the room left inside the frame, then centres the framed
 * window in the area.
 */
#include "engine/sdl/WindowFit.h"

#include <algorithm>
#include <cstdint>

namespace Engine {

WindowPlace FitWindow(int wantW, int wantH, ScreenRect area, FrameBorders frame) noexcept {
    WindowPlace place{area.x + frame.left, area.y + frame.top, std::max(wantW, 1),
                      std::max(wantH, 1)};
    const int roomW = area.w - frame.left - frame.right;
    const int roomH = area.h - frame.top - frame.bottom;
    if (area.w <= 0 || area.h <= 0) return place;
    // Widened to 64 bits so the products below do not overflow int.
    const std::int64_t w = place.w;
    const std::int64_t h = place.h;
    // Scaled by the tighter of the two limits, in whole points.
    if (roomW > 0 && roomH > 0 && (w > roomW || h > roomH)) {
        // For 1600×900 in a room of 1200×800, 1280000 exceeds 1080000, so the result is 1200×675.
        if (w * roomH > h * roomW) {  // the width binds
            place.w = roomW;
            place.h = static_cast<int>(h * roomW / w);
        } else {
            place.h = roomH;
            place.w = static_cast<int>(w * roomH / h);
        }
    } else if (roomW <= 0 || roomH <= 0) {
        place.w = 1;
        place.h = 1;
    }
    // The integer division above can round a very thin side down to 0.
    place.w = std::max(place.w, 1);
    place.h = std::max(place.h, 1);
    // Centres the outer frame, then steps in by the left border to reach the content.
    place.x = area.x + (area.w - (place.w + frame.left + frame.right)) / 2 + frame.left;
    place.y = area.y + (area.h - (place.h + frame.top + frame.bottom)) / 2 + frame.top;
    return place;
}

}  // namespace Engine
