/*
 * Builds a small canvas for the toast strip and, each frame, copies the overlay's current toast
 * into it. Visibility is the strip's active state, and fading is the alpha of the group on the
 * root.
 */
#include "src/standins/ToastView.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "src/standins/ToastOverlay.h"

namespace Standins {

Engine::Ref<ToastView> ToastView::Create(ToastOverlay& overlay) {
    using namespace Engine;
    auto root = GameObject::Create("ToastView");
    root->DontDestroyOnLoad();
    auto canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 1000;
    auto group = root->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    group->interactable = false;

    auto strip = GameObject::Create("strip", root);
    auto rect = strip->AddComponent<RectTransform>();
    rect->SetCentered({0.5f, 0.0f}, {0, 260}, {900, 120});
    auto image = strip->AddComponent<Image>();
    image->color = {0.12f, 0.12f, 0.14f, 0.88f};
    image->cornerRadius = 60;

    auto label = GameObject::Create("text", strip);
    label->AddComponent<RectTransform>()->SetStretch(16);
    auto text = label->AddComponent<Text>();
    text->fontSize = 44;
    text->color = {1, 1, 1, 1};

    // The view sits on the root, not on the strip that it switches on and off.
    auto view = root->AddComponent<ToastView>();
    view->overlay_ = &overlay;
    view->group_ = group;
    view->text_ = text;
    view->strip_ = strip;
    strip->SetActive(false);
    return view;
}

void ToastView::Update() {
    auto shown = overlay_ ? overlay_->Current() : std::nullopt;
    if (!shown) {
        strip_->SetActive(false);
        lastText_.clear();
        return;
    }
    // The active check matters for a toast with empty text, which equals the cleared lastText_.
    // The same text twice in a row does not restart the fade-in.
    if (shown->text != lastText_ || !strip_->activeSelf()) {
        lastText_ = shown->text;
        text_->SetText(shown->text);
        shownFor_ = 0;
        strip_->SetActive(true);
    }
    shownFor_ += Engine::Time::unscaledDeltaTime();
    double fadeIn = std::min(1.0, shownFor_ / kFadeSeconds);
    double fadeOut = std::min(1.0, shown->remainingSeconds / kFadeSeconds);
    // The smaller fade wins: 0.05 s after the start with 1.9 s left gives min(0.2, 1.0), an alpha
    // of 0.2.
    group_->SetAlpha(static_cast<float>(std::clamp(std::min(fadeIn, fadeOut), 0.0, 1.0)));
}

}  // namespace Standins
