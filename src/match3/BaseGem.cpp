#include "src/match3/BaseGem.h"

#include <cmath>
#include <typeinfo>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/input/Physics2D.h"
#include "engine/time/Time.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameData.h"
#include "src/match3/GemHolds.h"
#include "src/match3/GemMotions.h"
#include "src/match3/MatchInfo.h"
#include "src/match3/SoundController.h"
#include "src/match3/TouchController.h"
#include "src/utilities/Miscellaneous.h"

using Engine::Ref;
using Engine::Vector3;

namespace {
// A drag must reach further than this from the gem's centre to ask for a swap.
constexpr float kDragDistance = 0.75f;
}  // namespace

BaseGem::~BaseGem() {
    // The batches moving and holding this gem hold no reference to it: the gem leaves them first.
    if (batch_) LeaveMotion();
    if (GemHoldBatch* batch = hold_) batch->Leave(holdIndex_);
}

void BaseGem::Awake() {
    // Components are only ever appended: a part built first of its type, still alive on this
    // object, is what the search would find.
    const auto built = [this](const auto& part) {
        return builtParts_ && part && part->gameObjectPtr() == gameObjectPtr();
    };
    if (!built(spriteRenderer)) spriteRenderer = GetComponent<Engine::SpriteRenderer>();
    if (!built(animator)) animator = GetComponent<Engine::Animator>();
}

void BaseGem::TouchDown() {}

void BaseGem::TouchDrag() {
    Vector3 touch = TouchController::touchPosition;
    Vector3 here = gameObject()->position();
    float dx = touch.x - here.x;
    float dy = touch.y - here.y;
    if (std::sqrt(dx * dx + dy * dy) <= kDragDistance) return;
    Vector2Int step = std::fabs(dx) > std::fabs(dy) ? Vector2Int{dx >= 0 ? 1 : -1, 0}
                                                    : Vector2Int{0, dy >= 0 ? 1 : -1};
    Ref<BaseGem> neighbour = BoardController::GetGem(position + step);
    if (neighbour) {
        BoardController::TryMatch(Engine::RefTo(this), neighbour);
        SoundController::PlaySfx(GameData::GetAudioClip("swap"), 1);
    }
    TouchController::ClearElementClicked();
}

void BaseGem::TouchUp() {
    TouchController::ClearElementClicked();
}

GemType BaseGem::type() const {
    return _type;
}
void BaseGem::SetType(GemType value) {
    _type = value;
    RefreshKinds();
}
std::int32_t BaseGem::minMatch() const {
    return _minMatch;
}
void BaseGem::SetMinMatch(std::int32_t value) {
    _minMatch = value;
    RefreshKinds();
}

void BaseGem::RefreshKinds() {
    if (holdKinds_) {
        kindsStale_ = true;
        return;
    }
    BoardController::kindGrid.Refresh(*this);
}

GemPredicate BaseGem::validateGem() {
    GemType mine = type();
    return [mine](const Ref<BaseGem>& other) { return other->type() == mine; };
}

std::shared_ptr<MatchInfo> BaseGem::GetMatch() {
    // An ordinary gem's predicate is its own kind; a class of its own may accept otherwise.
    if (typeid(*this) == typeid(BaseGem)) return BoardController::GetKindMatch(Engine::RefTo(this));
    return BoardController::GetCrossMatch(Engine::RefTo(this), validateGem());
}

Ref<Engine::Collider2D> BaseGem::collider() const {
    // Components are only ever appended, so the built collider, first when built, stays the
    // first live one for as long as it lives.
    if (builtCollider_ && builtCollider_->gameObjectPtr() == gameObjectPtr()) return builtCollider_;
    return GetComponent<Engine::Collider2D>();
}

void BaseGem::KeepBuiltParts(Ref<Engine::SpriteRenderer> renderer, Ref<Engine::Animator> animator,
                             Ref<Engine::Collider2D> collider) {
    spriteRenderer = std::move(renderer);
    this->animator = std::move(animator);
    builtCollider_ = std::move(collider);
    builtParts_ = true;
}

void BaseGem::SetType(const GemData& gemData) {
    // The kind grid takes the kind and the minimum match once, when both are set (or when the
    // sprite could not be set, with the kind alone).
    struct Hold {
        BaseGem& gem;
        ~Hold() {
            gem.holdKinds_ = false;
            if (std::exchange(gem.kindsStale_, false)) BoardController::kindGrid.Refresh(gem);
        }
    };
    holdKinds_ = true;
    const Hold hold{*this};
    SetType(gemData.type);
    spriteRenderer->SetSprite(gemData.sprite);
    SetMinMatch(gemData.minMatch);
}

void BaseGem::SetPosition(Vector2Int value) {
    const Vector2Int from = position;
    position = value;
    auto& board = BoardController::gemBoard;
    board(value.x, value.y) = Engine::RefTo(this);
    BoardController::kindGrid.Move(*this, from, value, board.GetLength(0), board.GetLength(1));
}

float BaseGem::MoveTo(Vector3 target, float speed, float delay) {
    float duration = Vector3::Distance(gameObject()->position(), target) / speed + delay;
    LeaveMotion();
    moveTask = StartTask(IEMoveTo(target, speed, delay));
    return duration;
}

void BaseGem::LeaveMotion() {
    if (GemMotionBatch* batch = batch_) {
        GemMotion& motion = batch->motions[batchIndex_];
        if (motion.gem == this) batch->End(motion);
        batch_ = nullptr;
        moveTask = {};
        return;
    }
    StopTask(moveTask);
}

Engine::StepTask BaseGem::IEMoveTo(Vector3 target, float speed, float delay) {
    co_await Engine::Seconds(delay);
    Ref<Engine::GameObject> object = gameObject();
    while (!StepTowards(*object, target, speed * Engine::Time::deltaTime()))
        co_await Engine::NextFrame();
}

namespace {
const Engine::AnimatorTrigger kCreating{"creating"};
const Engine::AnimatorTrigger kMatched{"matched"};
}  // namespace

float BaseGem::Creating(float delay) {
    return PlayState(kCreating, delay);
}

float BaseGem::Matched(float delay) {
    return PlayState(kMatched, delay);
}

float BaseGem::PlayState(const Engine::AnimatorTrigger& trigger, float delay) {
    LeaveHold();
    // The hold below switches the animator off first thing; switched off before the trigger is
    // set, the animator takes the trigger without rejoining the per-frame pass in between. (A
    // gem on an inactive object starts no hold, and its animator stays as it is.)
    const Engine::GameObject* object = gameObjectPtr();
    if (IsAlive() && object && object->activeInHierarchy()) animator->SetEnabled(false);
    animator->SetTrigger(trigger);
    // A gem of the board is held with the others held in this frame for as long.
    if (!GemHolds::Hold(*this, delay)) animationTask = StartTask(IEAnimationDelay(delay));
    return Utilities::Miscellaneous::GetCurrentStateDuration(animator.get(), 0) + delay;
}

void BaseGem::LeaveHold() {
    if (GemHoldBatch* batch = hold_) {
        batch->Leave(holdIndex_);
        return;
    }
    StopTask(animationTask);
}

void BaseGem::OnDisable() {
    if (!hold_) return;
    const Engine::GameObject* object = gameObjectPtr();
    if (!IsAlive() || !object || !object->activeInHierarchy()) LeaveHold();
}

void BaseGem::Hint(bool start) {
    animator->SetBool("hinting", start);
}

Engine::StepTask BaseGem::IEAnimationDelay(float delay) {
    Ref<Engine::Animator> held = animator;
    held->SetEnabled(false);
    co_await Engine::Seconds(delay);
    held->SetEnabled(true);
}

void BaseGem::DestroyGem() {
    float duration = Matched(0);
    Engine::Destroy(gameObject(), duration);
}
