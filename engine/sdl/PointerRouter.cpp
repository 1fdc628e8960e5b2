/*
 * Down settles who owns a pointer by entering its id in ui_ or world_; Move and Up only look the
 * id up, so a drag keeps its owner wherever it goes. focused_ is a cached copy of the field being
 * edited, which SyncFocus brings up to date before Type, Backspace or Submit rely on it.
 */
#include "engine/sdl/PointerRouter.h"

#include "engine/input/Input.h"
#include "engine/sdl/UiLayout.h"

namespace Engine {

bool PointerRouter::Reacts(const Ref<Button>& b, bool interactive) {
    return b && interactive && b->interactable && b->isActiveAndEnabled();
}

void PointerRouter::Down(int id, Vector2 p, const UiLayout& layout) {
    const UiItem* hit = layout.HitTest(p);
    Ref<InputField> field = hit ? hit->field : Ref<InputField>();
    if (focused_ && !(field == focused_)) Unfocus();
    if (hit && field) {
        if (hit->interactive && field->interactable && field->isActiveAndEnabled()) {
            field->Focus();
            if (field->isFocused()) focused_ = field;
        }
        // The empty entry still marks the pointer as the UI's, so its moves and its release never
        // reach the world.
        ui_[id] = Ref<Button>();
        return;
    }
    if (hit && hit->button) {
        if (Reacts(hit->button, hit->interactive)) {
            hit->button->PointerDown();
            ui_[id] = hit->button;
        } else {
            ui_[id] = Ref<Button>();
        }
        return;
    }
    world_.insert(id);
    Input::FingerDown(id, p);
}

void PointerRouter::Move(int id, Vector2 p) {
    if (world_.contains(id)) Input::FingerMove(id, p);
}

void PointerRouter::Up(int id, Vector2 p, const UiLayout& layout) {
    if (auto it = ui_.find(id); it != ui_.end()) {
        Ref<Button> button = it->second;
        // Erased before PointerUp, so code run by the button already sees this pointer as lifted.
        ui_.erase(it);
        if (!button) return;
        const UiItem* hit = layout.HitTest(p);
        button->PointerUp(hit && hit->button == button);
        return;
    }
    if (world_.erase(id) > 0) Input::FingerUp(id, p);
}

void PointerRouter::CancelAll() {
    // Moved out first, so a handler that calls back into the router cannot disturb this loop.
    auto owned = std::move(ui_);
    ui_.clear();
    for (auto& [id, button] : owned)
        if (button) button->PointerUp(false);
    for (int id : world_)
        Input::FingerCancel(id);
    world_.clear();
}

Ref<InputField> PointerRouter::SyncFocus(const UiLayout& layout) {
    if (focused_ && !focused_->isFocused()) focused_.Reset();
    if (!focused_) {
        for (const auto& item : layout.items())
            if (item.kind == UiItem::Kind::Field && item.field && item.field->isFocused()) {
                focused_ = item.field;
                break;
            }
    }
    return focused_;
}

void PointerRouter::Type(const std::string& utf8) {
    if (focused_) focused_->Type(utf8);
}

void PointerRouter::Backspace() {
    if (focused_) focused_->Backspace();
}

void PointerRouter::Submit() {
    Unfocus();
}

void PointerRouter::Unfocus() {
    // focused_ is emptied before EndEdit, so whatever that call runs finds no field in focus here.
    Ref<InputField> field = std::move(focused_);
    focused_.Reset();
    if (field) field->EndEdit();
}

}  // namespace Engine
