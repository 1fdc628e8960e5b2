#include "engine/sdl/WindowManagerCheck.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace Engine {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The window that `owner`'s _NET_SUPPORTING_WM_CHECK names; 0 when there is none.
Window CheckWindow(Display* display, Window owner, Atom check) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, owner, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return named;
}

bool X11WindowManagerRunning(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;  // no client ever named the atom: no window manager
    const Window named = CheckWindow(display, DefaultRootWindow(display), check);
    // A window manager that has gone leaves the property on the root but not its window.
    return named != 0 && CheckWindow(display, named, check) == named;
}
#endif

}  // namespace

bool WindowManagerRunning(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return X11WindowManagerRunning(info.info.x11.display);
#endif
    return true;
}

}  // namespace Engine
