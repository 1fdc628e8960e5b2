#pragma once
// Whether a window manager looks after the window. Without one (a bare X server), nobody
// carries out SDL's full-screen request: SDL reports the display's size while the window keeps
// its own, and only a strip of the picture shows. The runtime then covers the display by hand.

struct SDL_Window;

namespace Engine {

// True unless the window is on an X server without a window manager (one that sets
// _NET_SUPPORTING_WM_CHECK on the root window, as every current window manager does). Other
// video systems always have their compositor.
[[nodiscard]] bool WindowManagerRunning(SDL_Window* window);

}  // namespace Engine
