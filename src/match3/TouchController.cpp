#include "src/match3/TouchController.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/input/Physics2D.h"
#include "src/match3/GamePause.h"

namespace {

// The behaviour types met under a finger, by their type's identity: whether each is touchable
// and, when it is, where its touchable base lies. A cast walks the type's whole class tree, and
// the behaviours under a finger are mostly renderers, animators and colliders, and gems of a few
// kinds. In every object of one type the touchable base lies at the same distance from its
// behaviour base, so one cast per type tells it for all.
struct KnownType {
    const std::type_info* type;
    bool touchable;
    std::ptrdiff_t offset;  // of the touchable base from the behaviour base, when touchable
};
std::vector<KnownType>& KnownTypes() {
    static std::vector<KnownType> types;
    return types;
}

// The touchable base of `c`, whose type was met as `known`.
ITouchable* TouchableBase(Engine::Behaviour* c, const KnownType& known) noexcept {
    const auto at = reinterpret_cast<std::uintptr_t>(c) + static_cast<std::uintptr_t>(known.offset);
    return reinterpret_cast<ITouchable*>(at);
}

// What the cast tells of the type of `c`, noted for its next objects.
const KnownType& LearnType(Engine::Behaviour* c, const std::type_info* type) {
    auto* t = dynamic_cast<ITouchable*>(c);
    const std::ptrdiff_t offset =
        t ? static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(t) -
                                        reinterpret_cast<std::uintptr_t>(c))
          : 0;
    return KnownTypes().emplace_back(KnownType{type, t != nullptr, offset});
}

// The touchable behaviour on `obj`, with the behaviour itself; null when there is none.
std::pair<ITouchable*, Engine::Ref<Engine::Object>> FindTouchable(const Engine::GameObject& obj) {
    const auto& known = KnownTypes();
    for (const auto& c : obj.components()) {
        if (!c->IsAlive()) continue;
        const Engine::Behaviour& behaviour = *c;
        const std::type_info* type = &typeid(behaviour);
        auto it = std::find_if(known.begin(), known.end(),
                               [type](const KnownType& k) { return k.type == type; });
        const KnownType& kind = it != known.end() ? *it : LearnType(c.get(), type);
        if (kind.touchable)
            return {TouchableBase(c.get(), kind),
                    Engine::Ref<Engine::Object>(std::shared_ptr<Engine::Object>(c))};
    }
    return {nullptr, {}};
}

}  // namespace

void TouchController::ClearElementClicked() {
    instance()->SetElementClicked(nullptr, {});
}

void TouchController::ClearElementClicked(const ITouchable* other) {
    const auto& self = instance();
    if (self->elementClicked_ == other) self->SetElementClicked(nullptr, {});
}

void TouchController::SetElementClicked(ITouchable* touchable,
                                        Engine::Ref<Engine::Object> owner) noexcept {
    elementClicked_ = touchable;
    elementClickedOwner_ = std::move(owner);
}

void TouchController::Update() {
    if (!cancel) {
        if (GamePause::paused())
            ClearElementClicked();  // the board takes no touch while paused: a held gem is let go
        else
            HandleInput();
    }
    // With no finger on the screen and nothing held, every step until a touch comes would do
    // nothing: the touch brings this one back in its frame.
    if (Engine::Input::touchCount() == 0 && !elementClicked_) {
        PauseUpdates();
        Engine::Input::ResumeOnTouch(*this);
    }
}

void TouchController::HandleInput() {
    if (Engine::Input::touchCount() != 1) {
        ClearElementClicked();
        return;
    }
    const Engine::Touch touch = Engine::Input::GetTouch(0);
    Engine::Vector3 world =
        Engine::Camera::main()->ScreenToWorldPoint({touch.position.x, touch.position.y, 0});
    touchPosition = {world.x, world.y, 0};

    // A touched object destroyed since (the board cleared at a game over) is dropped unheard.
    if (elementClicked_ && !elementClickedOwner_) SetElementClicked(nullptr, {});

    if (elementClicked_) {
        if (touch.phase == Engine::TouchPhase::Ended) {
            ITouchable* touched = elementClicked_;
            touched->TouchUp();
            SetElementClicked(nullptr, {});
        } else if (touch.phase == Engine::TouchPhase::Moved) {
            elementClicked_->TouchDrag();
        }
        return;
    }
    if (touch.phase != Engine::TouchPhase::Began) return;
    // Only a touch that begins looks for what it touches.
    const Engine::RaycastHit2D hit = Engine::Physics2D::Raycast({touchPosition.x, touchPosition.y});
    if (hit) {
        auto [touchable, owner] = FindTouchable(*hit.collider->gameObject().get());
        SetElementClicked(touchable, std::move(owner));
    }
    if (elementClicked_) elementClicked_->TouchDown();
}
