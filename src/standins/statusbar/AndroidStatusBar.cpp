/*
 * Draws the status bar as a small tree of UI objects: a root with the canvas and clock, a
 * background strip, and a content layer with the time and icons. Both setters store their value
 * and then call Apply, which builds the tree when it is first needed and afterwards only adjusts
 * visibility and alpha. The clock component refreshes its text separately from Apply.
 */
#include "src/standins/statusbar/AndroidStatusBar.h"

#include <cstdio>

#include "engine/core/Player.h"
#include "engine/time/DeviceClock.h"
#include "engine/ui/UiElements.h"

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Ref;
using Engine::Vector2;

constexpr float kHeight = 72;  // canvas units of the 1080 × 1920 reference screen
constexpr float kOpaqueAlpha = 1.0f;
constexpr float kTranslucentAlpha = 0.35f;
constexpr float kDimmedAlpha = 0.4f;

// Keeps the strip's clock text on the device's local time.
class StatusBarClock final : public Engine::Behaviour {
  public:
    Ref<Engine::Text> time;

  protected:
    void Update() override {
        const Engine::LocalDateTime now = Engine::DeviceClock::LocalNow();
        // Five characters and the terminator need 6 bytes; 09:05 keeps its zeros through %02d.
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", now.hour, now.minute);
        // Empty until BuildStrip assigns it, which happens after the component has been added.
        if (time) time->SetText(text);
    }
};

Ref<GameObject> Box(const std::string& name, const Ref<GameObject>& parent, Vector2 anchorMin,
                    Vector2 anchorMax, Vector2 offsetMin, Vector2 offsetMax) {
    Ref<GameObject> obj = GameObject::Create(name, parent);
    auto rect = obj->AddComponent<Engine::RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->offsetMin = offsetMin;
    rect->offsetMax = offsetMax;
    return obj;
}

// A plain filled rectangle at the strip's right edge, `right` units from it.
void Icon(const std::string& name, const Ref<GameObject>& parent, float right, Vector2 size,
          float radius) {
    // Both anchors sit at the middle of the parent's right edge, so the offsets are plain
    // distances from there: the battery (right 36, size 80 × 36) spans x -116 to -36 and y -18 to
    // 18.
    Ref<GameObject> obj = Box(name, parent, {1, 0.5f}, {1, 0.5f}, {-right - size.x, -size.y / 2},
                              {-right, size.y / 2});
    auto image = obj->AddComponent<Engine::Image>();
    image->color = Color{1, 1, 1, 1};
    image->cornerRadius = radius;
}

void SignalBars(const Ref<GameObject>& parent) {
    for (int i = 0; i < 4; ++i) {
        // Bars grow and move right together: the first is 12 high and ends 250 from the edge, the
        // last is 33 high and ends 208 from it. All stand on y = -20, and a step of 14 with a
        // width of 9 leaves gaps of 5.
        const float h = 12.0f + 7.0f * static_cast<float>(i);
        const float right = 250.0f - 14.0f * static_cast<float>(i);
        Ref<GameObject> bar = Box("Signal" + std::to_string(i), parent, {1, 0.5f}, {1, 0.5f},
                                  {-right - 9, -20}, {-right, -20 + h});
        bar->AddComponent<Engine::Image>()->color = Color{1, 1, 1, 1};
    }
}

Ref<GameObject> BuildStrip() {
    Ref<GameObject> root = GameObject::Create("AndroidStatusBar");
    root->DontDestroyOnLoad();
    auto canvas = root->AddComponent<Engine::Canvas>();
    canvas->sortingOrder = 30000;
    // Anchored to the full width of the top edge and hanging kHeight below it. Apply finds this
    // object and its child by the names "Strip" and "Strip/Content", so renaming either means
    // changing Apply too.
    Ref<GameObject> strip = Box("Strip", root, {0, 1}, {1, 1}, {0, -kHeight}, {0, 0});
    strip->AddComponent<Engine::Image>()->color = Color{0, 0, 0, kOpaqueAlpha};
    strip->AddComponent<Engine::CanvasGroup>();
    Ref<GameObject> content = Box("Content", strip, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // A group of its own lets dimming fade the time and icons while the background keeps its
    // alpha.
    content->AddComponent<Engine::CanvasGroup>();
    Ref<GameObject> timeObj = Box("Time", content, {0, 0}, {0, 1}, {36, 0}, {236, 0});
    auto time = timeObj->AddComponent<Engine::Text>();
    time->fontSize = 40;
    time->alignment = Engine::TextAnchor::MiddleLeft;
    SignalBars(content);
    Icon("Wifi", content, 150, {40, 30}, 15);
    Icon("Battery", content, 36, {80, 36}, 6);
    root->AddComponent<StatusBarClock>()->time = time;
    return root;
}

}  // namespace

void AndroidStatusBar::SetStatusBarState(States state) {
    state_ = state;
    Apply();
}

void AndroidStatusBar::SetDimmed(bool dimmed) {
    dimmed_ = dimmed;
    Apply();
}

void AndroidStatusBar::ResetForTesting() noexcept {
    state_ = States::Unknown;
    dimmed_ = false;
    // Apply is not run here; with no view held, the next setter call that leads to a shown state
    // builds a new strip.
    view_.Reset();
}

void AndroidStatusBar::Apply() {
    const bool shown = state_ == States::Visible || state_ == States::VisibleOverContent ||
                       state_ == States::TranslucentOverContent;
    if (!view_) {
        // Nothing is built for a hidden bar or without a player. The state and flag are already
        // stored, so a later setter call that gets past this check applies both, including a
        // dimming set earlier.
        if (!shown || !Engine::Player::Exists()) return;
        view_ = BuildStrip();
    }
    view_->SetActive(shown);
    Ref<GameObject> strip = view_->Find("Strip");
    strip->GetComponent<Engine::Image>()->color.a =
        state_ == States::TranslucentOverContent ? kTranslucentAlpha : kOpaqueAlpha;
    view_->Find("Strip/Content")
        ->GetComponent<Engine::CanvasGroup>()
        ->SetAlpha(dimmed_ ? kDimmedAlpha : 1.0f);
}
