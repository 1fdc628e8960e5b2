#include "src/match3/UiExButton.h"

#include "src/match3/GameData.h"
#include "src/match3/SoundController.h"

namespace {

// The label's bottom edge while held and while released, from its anchors.
constexpr float kPressedBottom = -20;
constexpr float kReleasedBottom = 10;

void SetLabelBottom(const Engine::Ref<Engine::Text>& label, float bottom) {
    auto rect = label->GetComponent<Engine::RectTransform>();
    rect->offsetMin = {rect->offsetMin.x, bottom};
}

}  // namespace

namespace UiEx {

void Button::Pressed() {
    SetLabelBottom(buttonName, kPressedBottom);
    SoundController::PlaySfx(GameData::GetAudioClip("click"), 1);
}

void Button::Released() {
    SetLabelBottom(buttonName, kReleasedBottom);
}

}  // namespace UiEx
