/*
 * Handle sorts each SDL event to a helper, which converts positions with the mapping from
 * SetMapping and passes pointers on to the router. mouseDown_ and fingers_ record the presses that
 * were accepted, so moves and releases of refused presses are dropped. composition_ holds text an
 * input method is still composing, and while it is not empty the editing keys are left to that
 * method. Requests for the runtime are only noted in the outcome.
 */
#include "engine/sdl/SdlInput.h"

#include "engine/input/Input.h"
#include "engine/sdl/UiLayout.h"

namespace Engine {
namespace {

// The engine's key for an SDL key, when it is one the engine knows.
std::optional<KeyCode> EngineKey(SDL_Keycode sym) noexcept {
    // Relies on the letters of KeyCode being consecutive from A, as SDL's are: SDLK_c is 2 past
    // SDLK_a and becomes A + 2.
    if (sym >= SDLK_a && sym <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    switch (sym) {
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        default:
            return std::nullopt;
    }
}

}  // namespace

void SdlInput::SetMapping(const ViewLayout& view, float pixelsPerPointX, float pixelsPerPointY,
                          int windowW, int windowH) noexcept {
    view_ = view;
    sx_ = pixelsPerPointX;
    sy_ = pixelsPerPointY;
    // Finger positions are multiplied by these sizes, so they are kept at 1 or more.
    windowW_ = windowW > 0 ? windowW : 1;
    windowH_ = windowH > 0 ? windowH : 1;
}

// Two steps: window points are scaled to target pixels, then the view maps those to its own. At a
// scale of 2, window point (100, 50) enters ToView as (200, 100).
Vector2 SdlInput::FromWindow(float x, float y) const noexcept {
    return view_.ToView(x * sx_, y * sy_);
}

void SdlInput::Handle(const SDL_Event& e, const UiLayout& layout, SdlInputOutcome& outcome) {
    switch (e.type) {
        case SDL_QUIT:
            outcome.quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            HandleMouse(e, layout);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            HandleFinger(e, layout);
            break;
        case SDL_KEYDOWN:
            HandleKey(e.key, layout, outcome);
            break;
        case SDL_TEXTINPUT:
            // Committed text replaces what was being composed, so Backspace and Enter act on the
            // field again.
            composition_.clear();
            router_.Type(e.text.text);
            break;
        case SDL_TEXTEDITING:
            composition_ = e.edit.text;
            break;
        case SDL_WINDOWEVENT:
            HandleWindow(e.window, outcome);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            outcome.minimised = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            outcome.minimised = false;
            break;
        default:
            break;
    }
}

void SdlInput::HandleMouse(const SDL_Event& e, const UiLayout& layout) {
    if (e.type == SDL_MOUSEMOTION) {
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
        router_.Move(0, FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        return;
    }
    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
    Vector2 p = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        // Only the press is tested against the view. A release over a letterbox bar still goes
        // through below, so the pressed button gets its PointerUp.
        if (mouseDown_ || !view_.Contains(p)) return;
        mouseDown_ = true;
        router_.Down(0, p, layout);
    } else if (mouseDown_) {
        mouseDown_ = false;
        router_.Up(0, p, layout);
    }
}

// Returns the engine id of an SDL finger. An unknown finger gets -1, or with create the lowest id
// not in use: if 1 and 2 are down and 1 lifts, the next finger becomes 1.
int SdlInput::FingerId(SDL_FingerID sdlId, bool create) {
    if (auto it = fingers_.find(sdlId); it != fingers_.end()) return it->second;
    if (!create) return -1;
    auto taken = [this](int id) {
        for (const auto& [k, v] : fingers_)
            if (v == id) return true;
        return false;
    };
    int id = 1;  // 0 is the mouse
    while (taken(id))
        ++id;
    fingers_[sdlId] = id;
    return id;
}

void SdlInput::HandleFinger(const SDL_Event& e, const UiLayout& layout) {
    const SDL_TouchFingerEvent& f = e.tfinger;
    // SDL gives touch positions as fractions of the window, so they are first turned into window
    // points: 0.5 across a 540-point window is 270.
    Vector2 p = FromWindow(f.x * static_cast<float>(windowW_), f.y * static_cast<float>(windowH_));
    if (e.type == SDL_FINGERDOWN) {
        if (fingers_.contains(f.fingerId) || !view_.Contains(p)) return;
        router_.Down(FingerId(f.fingerId, true), p, layout);
        return;
    }
    // A finger whose press was refused, or that CancelPointers dropped, has no id, and the rest of
    // its events end here.
    int id = FingerId(f.fingerId, false);
    if (id < 0) return;
    if (e.type == SDL_FINGERMOTION) {
        router_.Move(id, p);
    } else {
        // The id was copied above, so the entry can go first; the id is free again by the time the
        // router reports the release.
        fingers_.erase(f.fingerId);
        router_.Up(id, p, layout);
    }
}

void SdlInput::HandleKey(const SDL_KeyboardEvent& key, const UiLayout& layout,
                         SdlInputOutcome& outcome) {
    // Must come first: it refreshes the field that Backspace and Submit act on below. Being read
    // before Submit, it also keeps the Return that ends an edit from counting as a key press for
    // the game.
    const bool typing = static_cast<bool>(router_.SyncFocus(layout));
    if (const std::optional<KeyCode> engineKey = EngineKey(key.keysym.sym);
        engineKey && !key.repeat && (!typing || *engineKey == KeyCode::Escape))
        Input::KeyPressed(*engineKey);
    switch (key.keysym.sym) {
        case SDLK_ESCAPE:
            if (escapeQuits_) outcome.quit = true;
            break;
        case SDLK_F11:
            if (!key.repeat) outcome.toggleFullscreen = true;
            break;
        case SDLK_BACKSPACE:
            // Repeats are let through here, so holding the key goes on deleting.
            if (composition_.empty()) router_.Backspace();
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (composition_.empty()) router_.Submit();
            break;
        default:
            break;
    }
}

void SdlInput::HandleWindow(const SDL_WindowEvent& w, SdlInputOutcome& outcome) {
    switch (w.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            outcome.minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            outcome.minimised = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            CancelPointers();
            break;
        default:
            break;
    }
}

// Clearing the records along with the router makes late releases harmless: a mouse-up finds
// mouseDown_ false and a finger-up finds no id.
void SdlInput::CancelPointers() {
    router_.CancelAll();
    mouseDown_ = false;
    fingers_.clear();
}

}  // namespace Engine
