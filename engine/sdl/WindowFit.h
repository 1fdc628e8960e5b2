#pragma once
// Where a new window goes on the screen: the largest size of the game's aspect that fits the
// display's usable area (the screen less panels and docks) with the window manager's frame
// around it, never larger than the size asked for, centred in that area.

namespace Engine {

// A rectangle in screen points (origin upper-left).
struct ScreenRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The frame the window manager draws around a window's content, in points.
struct FrameBorders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

struct WindowPlace {
    int x = 0;  // the content's upper-left corner
    int y = 0;
    int w = 0;  // the content's size
    int h = 0;
};

// The content size `wantW`×`wantH` scaled down (never up, aspect kept, at least 1×1) until the
// content with `frame` around it fits `area`, and placed so the framed window is centred there.
// An empty area (nothing known of the screen) keeps the asked-for size at the area's origin.
[[nodiscard]] WindowPlace FitWindow(int wantW, int wantH, ScreenRect area,
                                    FrameBorders frame = {}) noexcept;

}  // namespace Engine
