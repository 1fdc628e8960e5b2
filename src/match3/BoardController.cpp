// The board grid, its properties and the creation of gems.
#include "src/match3/BoardController.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "src/match3/GameController.h"
#include "src/match3/GameData.h"
#include "src/match3/GemMotions.h"

using Engine::Ref;
using Engine::Vector3;

namespace {
// A cell whose kind is still re-drawn after this many draws cannot be kept free of matches:
// GameData::Validate rejects such configurations, so this only guards against a hang.
constexpr int kMaxRedraws = 10000;
}  // namespace

std::int32_t BoardController::width() {
    return instance()->_width;
}
// Changes the field only: GetWorldPosition follows at once, while the array keeps its size until
// the next CreateBoard.
void BoardController::SetWidth(std::int32_t value) {
    instance()->_width = value;
}
std::int32_t BoardController::height() {
    return instance()->_height;
}
void BoardController::SetHeight(std::int32_t value) {
    instance()->_height = value;
}
std::int32_t BoardController::matchCounter() {
    return instance()->_matchCounter;
}

void BoardController::SetMatchCounter(std::int32_t value) {
    instance()->_matchCounter = std::min(value, GameData::maxCombo());
}

// Read from the game controller on every call, so a changed speed applies from the next motion
// started.
float BoardController::fallSpeed() {
    return GameController::instance()->fallSpeed;
}
float BoardController::swapSpeed() {
    return GameController::instance()->swapSpeed;
}

Ref<BaseGem> BoardController::GetGem(std::int32_t x, std::int32_t y) {
    // The array has width x height cells once a board was created.
    const Ref<BaseGem>* entry = GemEntry(x, y);
    return entry ? *entry : Ref<BaseGem>{};
}

Ref<BaseGem> BoardController::GetGem(Vector2Int position) {
    return GetGem(position.x, position.y);
}

Vector3 BoardController::GetWorldPosition(Vector2Int position) {
    return GetWorldPosition(position.x, position.y);
}

Vector3 BoardController::GetWorldPosition(std::int32_t x, std::int32_t y) {
    const auto& self = instance();
    return CellPlaces(self->_width, self->_height)(x, y);
}

float BoardController::CreateBoard() {
    const auto& self = instance();
    // The array and the kind grid are renewed together and before any gem is made, because
    // CreateGem writes each gem into its cell.
    gemBoard = Utilities::Array2D<Ref<BaseGem>>(self->_width, self->_height);
    kindGrid.Reset(self->_width, self->_height);
    const bool preventMatches = GameController::instance()->preventInitialMatches;
    float delay = 0;
    GemMotions motions(*self);
    for (std::int32_t y = self->_height - 1; y >= 0; --y) {
        float rowEnd = delay;
        for (std::int32_t x = 0; x < self->_width; ++x) {
            Ref<BaseGem> gem =
                self->CreateGem(x, y, &GameData::RandomGem(), GetWorldPosition(x, y + 1), delay);
            // CanMatch comes first because it needs no record. The rows below are still empty, so
            // only gems to the left and above can complete a run.
            for (int draws = 0; preventMatches && CanMatch(*gem) && gem->GetMatch()->isValid();
                 ++draws) {
                // `draws` counts the redraws already made: the error comes when the 10000th still
                // leaves a match.
                if (draws == kMaxRedraws)
                    throw GameDataError("cannot fill cell (" + std::to_string(x) + ", " +
                                        std::to_string(y) + ") without a match");
                gem->SetType(GameData::RandomGem());
            }
            float d = motions.MoveTo(*gem, GetWorldPosition(gem->position), fallSpeed(), delay);
            rowEnd = std::max(rowEnd, d);
        }
        // The durations already include `delay`, so rowEnd counts from the start of the fill and
        // the next row waits until this one has landed. Each drop is one unit: at fall speed 10
        // the rows end at 0.1, 0.2, 0.3 seconds and so on.
        delay = rowEnd;
    }
    return delay;
}

const Ref<Engine::Prefab>& BoardController::GemPrefab() {
    const std::uint64_t generation = Engine::Resources::generation();
    if (!gemPrefab_ || gemPrefabGeneration_ != generation) {
        gemPrefab_ = Engine::Resources::Load(kGemPrefabPath);
        gemPrefabGeneration_ = generation;
    }
    return gemPrefab_;
}

Ref<BaseGem> BoardController::CreateGem(std::int32_t x, std::int32_t y, const GemData* type,
                                        Vector3 worldPosition, float delay, float& creatingDuration,
                                        Ref<Engine::Prefab> templateObject) {
    const bool useTemplate = static_cast<bool>(templateObject);
    // A reference of its own: a creation step may load the templates again.
    const Ref<Engine::Prefab> source = useTemplate ? templateObject : GemPrefab();
    Ref<Engine::GameObject> copy = Engine::Instantiate(source, worldPosition, gameObject());
    Ref<BaseGem> gem = copy->GetComponent<BaseGem>();
    if (!useTemplate && type != nullptr) {
        // The kind first, so that the cell takes the gem with it in one write.
        gem->SetType(*type);
        gem->SetPosition({x, y});
    } else {
        gem->SetPosition({x, y});
        if (!useTemplate) throw Engine::NullReferenceError();
    }
    creatingDuration = gem->Creating(delay);
    return gem;
}

// For callers that time only the motion: the creating duration is dropped.
Ref<BaseGem> BoardController::CreateGem(std::int32_t x, std::int32_t y, const GemData* type,
                                        Vector3 worldPosition, float delay) {
    float creatingDuration = 0;
    return CreateGem(x, y, type, worldPosition, delay, creatingDuration);
}

Ref<BaseGem> BoardController::CreateRandomGem(std::int32_t x, std::int32_t y, Vector3 worldPosition,
                                              float delay, float& creatingDuration) {
    return CreateGem(x, y, &GameData::RandomGem(), worldPosition, delay, creatingDuration);
}

Ref<BaseGem> BoardController::CreateRandomGem(std::int32_t x, std::int32_t y, Vector3 worldPosition,
                                              float delay) {
    float creatingDuration = 0;
    return CreateRandomGem(x, y, worldPosition, delay, creatingDuration);
}
