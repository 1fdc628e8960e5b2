#pragma once
// Turns SDL's input and window events into the engine's: the left mouse button is finger 0,
// each touch-screen finger another id from 1 up (SDL's mouse events made up from touches are
// ignored, so a touch counts once). Positions become view pixels (origin lower-left); a press on
// a letterbox bar is ignored. Pointers go to the UI or the world through PointerRouter; keys
// and typed text go to the focused InputField. Other key presses (Esc, Space, the letters) go
// to the engine's Input, except while a field takes the typing (then only Esc does); a held
// key's repeats are not presses. What only the runtime can act on (quit, full screen,
// minimise) is handed back: Esc quits too unless the application handles it (SetEscapeQuits).

#include <SDL.h>

#include <map>
#include <optional>
#include <string>

#include "engine/sdl/PointerRouter.h"
#include "engine/sdl/ViewLayout.h"

namespace Engine {

class UiLayout;

struct SdlInputOutcome {
    bool quit = false;
    bool toggleFullscreen = false;
    std::optional<bool> minimised;  // set when the window was minimised or brought back
};

class SdlInput {
  public:
    // Where events land: the view in target pixels, and target pixels per window point.
    void SetMapping(const ViewLayout& view, float pixelsPerPointX, float pixelsPerPointY,
                    int windowW, int windowH) noexcept;
    // Handles one event; `outcome` collects what the runtime must do.
    void Handle(const SDL_Event& e, const UiLayout& layout, SdlInputOutcome& outcome);
    // Releases every pointer (the window lost the focus or was minimised).
    void CancelPointers();
    // Whether Esc also ends the run (true) or is only the application's key (false).
    void SetEscapeQuits(bool quits) noexcept { escapeQuits_ = quits; }

    [[nodiscard]] PointerRouter& router() noexcept { return router_; }
    [[nodiscard]] const std::string& composition() const noexcept { return composition_; }
    void ClearComposition() noexcept { composition_.clear(); }

  private:
    [[nodiscard]] Vector2 FromWindow(float x, float y) const noexcept;
    void HandleMouse(const SDL_Event& e, const UiLayout& layout);
    void HandleFinger(const SDL_Event& e, const UiLayout& layout);
    void HandleKey(const SDL_KeyboardEvent& key, const UiLayout& layout, SdlInputOutcome& outcome);
    void HandleWindow(const SDL_WindowEvent& w, SdlInputOutcome& outcome);
    [[nodiscard]] int FingerId(SDL_FingerID sdlId, bool create);

    PointerRouter router_;
    ViewLayout view_;
    float sx_ = 1;
    float sy_ = 1;
    int windowW_ = 1;
    int windowH_ = 1;
    bool mouseDown_ = false;
    bool escapeQuits_ = true;
    std::map<SDL_FingerID, int> fingers_;
    std::string composition_;
};

}  // namespace Engine
