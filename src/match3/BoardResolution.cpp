// The swap turn and the resolution cycle: swapping, the board update, clearing and scoring.
#include <algorithm>
#include <exception>
#include <string>
#include <typeinfo>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/log/Log.h"
#include "src/match3/BlenderGem.h"
#include "src/match3/BoardController.h"

#include "engine/input/Physics2D.h"
#include "src/match3/GameController.h"
#include "src/match3/GameData.h"
#include "src/match3/GameObservers.h"
#include "src/match3/GemMotions.h"
#include "src/match3/HintController.h"
#include "src/match3/SoundController.h"
#include "src/match3/TouchController.h"
#include "src/match3/UIController.h"
#include "src/utilities/Miscellaneous.h"

using Engine::Ref;
using Engine::Vector3;

namespace {

// The combo counter after clearing a record whose pivot is a special gem (capped).
constexpr std::int32_t kSpecialCombo = 5;

bool IsSpecialGem(const Ref<BaseGem>& gem) {
    // Most gems are plain ones, which their class tells without a cast.
    const BaseGem* self = gem.get();
    return self && typeid(*self) != typeid(BaseGem) &&
           dynamic_cast<const BlenderGem*>(self) != nullptr;
}

// The match a swapped gem forms in its new cell; none for an ordinary gem whose match is
// invalid, a record the turn only drops. (A special gem's records count even then.)
std::shared_ptr<MatchInfo> SwappedGemMatch(const Ref<BaseGem>& gem) {
    const BaseGem& self = *gem;
    if (typeid(self) == typeid(BaseGem)) return BoardController::GetValidMatch(gem);
    return gem->GetMatch();
}

bool IsValid(const std::shared_ptr<MatchInfo>& record) {
    return record && record->isValid();
}

}  // namespace

// The cell of `from` is saved before SetPosition can overwrite it. With `from` at (2, 3) and `to`
// at (3, 3), `from` takes (3, 3) and `to` then takes the saved (2, 3).
void BoardController::SwapGems(const Ref<BaseGem>& from, const Ref<BaseGem>& to) {
    Vector2Int fromCell = from->position;
    from->SetPosition(to->position);
    to->SetPosition(fromCell);
}

float BoardController::MoveSwappedGems(const Ref<BaseGem>& from, const Ref<BaseGem>& to) {
    GemMotions motions(*this);
    float a = motions.MoveTo(*from, GetWorldPosition(to->position), swapSpeed(), 0);
    float b = motions.MoveTo(*to, GetWorldPosition(from->position), swapSpeed(), 0);
    return std::max(a, b);
}

Engine::StepTask BoardController::IESwapGems(Ref<BaseGem> from, Ref<BaseGem> to) {
    co_await Engine::Seconds(MoveSwappedGems(from, to));
    SwapGems(from, to);
}

void BoardController::TryMatch(const Ref<BaseGem>& from, const Ref<BaseGem>& to) {
    const auto& self = instance();
    self->StartTask(self->IETryMatch(from, to));
}

Engine::StepTask BoardController::IETryMatch(Ref<BaseGem> from, Ref<BaseGem> to) {
    EnableUpdateBoard(true);
    GameObservers::Notify([](GameObserver& o) { o.OnSwapTried(); });
    // The swap is this task's own wait: no task starts between this one and the one a nested
    // IESwapGems would be, so the turn goes on at the same point of the frame.
    co_await Engine::Seconds(MoveSwappedGems(from, to));
    SwapGems(from, to);
    std::shared_ptr<MatchInfo> m1 = SwappedGemMatch(from);
    std::shared_ptr<MatchInfo> m2 = SwappedGemMatch(to);
    if (!IsValid(m1) && !IsValid(m2)) {
        // Tasks started during the swap (a game over waiting for the board) are checked
        // before the undo's own task, which settles the board.
        co_await StartTask(IESwapGems(from, to));
        EnableUpdateBoard(false);
        GameObservers::Notify([](GameObserver& o) { o.OnSwapUndone(); });
        co_return;
    }
    HintController::StopCurrentHint();
    HintController::StopHinting();
    // The valid records, in the order m1, m2, then the special gems' records.
    MatchList records;
    records.reserve(2);
    // One fall position per column at most.
    std::vector<Vector2Int> fallPositions;
    fallPositions.reserve(static_cast<std::size_t>(gemBoard.GetLength(0)));
    auto take = [&](const std::shared_ptr<MatchInfo>& record) {
        if (!IsValid(record)) return;
        record->MergeFallPositionsInto(fallPositions);
        records.push_back(record);
    };
    take(m1);
    take(m2);
    // An ordinary gem without a valid match has no record (nor special gem's records).
    if (m1 && from->type() == GemType::Special)
        for (const auto& record : m1->specialMatches)
            take(record);
    if (m2 && to->type() == GemType::Special)
        for (const auto& record : m2->specialMatches)
            take(record);
    co_await Engine::Seconds(ClearMatchedGems(records));
    // The fall's task updates the board once it has ended, where this one would have resumed.
    StartTask(FallGems(std::move(fallPositions), true));
}

void BoardController::UpdateBoard() {
    const auto& self = instance();
    self->StopTask(self->updateBoard);
    self->updateBoard = {};
    // A board whose kinds stand in no match has no chain to clear: the update's first step,
    // which would also be its last unless the board must be shuffled, runs here, as its task
    // would have run it at once (a task the board cannot start does nothing but log).
    const Engine::GameObject* object = self->gameObjectPtr();
    std::optional<KindGrid::Bits> candidates;
    if (self->IsAlive() && object && object->activeInHierarchy() && KindGridHoldsBoard()) {
        candidates = kindGrid.MatchCandidates();
        if (*candidates == 0) {
            EnableUpdateBoard(true);
            self->chainPassDescribed_ = true;
            // An error in the step is logged, as the task would have logged it, and does not
            // reach the caller.
            try {
                self->EndUpdate();
            } catch (const std::exception& e) {
                Engine::Log::Error(std::string("exception in step task: ") + e.what());
            } catch (...) {
                Engine::Log::Error("exception in step task: unknown");
            }
            return;
        }
    }
    Engine::TaskHandle update = self->StartTask(self->IEUpdateBoard(candidates));
    // An update whose first step went on into the shuffle's task (EndUpdate) is that task now.
    if (!self->updateBoard) self->updateBoard = std::move(update);
}

Engine::StepTask BoardController::IEUpdateBoard(std::optional<KindGrid::Bits> candidates) {
    EnableUpdateBoard(true);
    // FindChainMatches in this task, which would have started it first thing and then only
    // waited for it. The first pass comes before anything could change the board.
    float wait = 0;
    std::vector<Vector2Int> fallPositions;
    bool more = ClearChainPass(wait, fallPositions, candidates ? &*candidates : nullptr);
    while (more) {
        co_await Engine::Seconds(wait);
        co_await StartTask(FallGems(std::move(fallPositions)));
        more = ClearChainPass(wait, fallPositions);
    }
    EndUpdate();
}

void BoardController::EndUpdate() {
    if (GameController::timeLeft() <= 0) {
        EnableUpdateBoard(false);
        return;
    }
    // The last pass found the board unchanged since it asked whether the kind grid holds it.
    if (chainPassDescribed_)
        HintController::FindHintsOnKinds();
    else
        HintController::FindHints();
    if (!HintController::hasHints()) {
        // The update goes on in the shuffle's task, which the update's own would only have
        // awaited.
        updateBoard = StartTask(ShuffleThenUpdate());
        return;
    }
    EnableUpdateBoard(false);
    SetMatchCounter(0);
    HintController::StartHinting();
    if (EndUpdatingBoard.ListenerCount() > 0) EndUpdatingBoard.Invoke();
}

Engine::StepTask BoardController::ShuffleThenUpdate() {
    GameObservers::Notify([](GameObserver& o) { o.OnShuffle(); });
    co_await StartTask(ShuffleBoard());
    UpdateBoard();  // replaces this task, which ends here
}

// These are plain flags, not a count: with nested calls, the first false unlocks touches and hints
// for all of them.
void BoardController::EnableUpdateBoard(bool enable) {
    updatingBoard = enable;
    HintController::paused = enable;
    TouchController::cancel = enable;
}

Engine::StepTask BoardController::DestroyMatchedGems(MatchList matches) {
    co_await Engine::Seconds(ClearMatchedGems(matches));
}

float BoardController::ClearMatchedGems(const MatchList& matches) {
    std::int32_t points = 0;
    float longest = 0;
    for (const auto& record : matches) {
        Ref<BaseGem> pivot = record->pivot();
        float time = DestroyListedGems(record->_matches, static_cast<bool>(pivot));
        if (record->type == MatchType::Cross && pivot.IsSet() && !IsSpecialGem(pivot))
            time += CreateSpecialGem(pivot->position);
        longest = std::max(longest, time);
        SetMatchCounter(matchCounter() + 1);
        if (IsSpecialGem(pivot)) SetMatchCounter(kSpecialCombo);
        points += record->GetScore();
    }
    GameController::SetScore(GameController::score() + points * matchCounter());
    UIController::ShowMsg(GameData::GetComboMessage(matchCounter() - 1));
    SoundController::PlaySfx(GameData::GetAudioClip("match"), 1);
    return longest * 0.5f;
}

float BoardController::CreateSpecialGem(Vector2Int cell) {
    Ref<Engine::Prefab> templateObject = GameData::GetSpecialGem(GameData::kBlender);
    const GemData* row = GameData::GemOfType(GemType::Special);
    // Either the template or the Special row is enough to go on. With neither, no gem is made and
    // the 0 adds no waiting time.
    if (!templateObject && row == nullptr) {
        Engine::Log::Info(
            "BoardController: no \"Blender\" special gem and no gem row of kind "
            "Special; the cross at (" +
            std::to_string(cell.x) + ", " + std::to_string(cell.y) + ") leaves no special gem");
        return 0;
    }
    float creatingDuration = 0;
    // The gem starts one cell above its place and drops into it: for cell (4, 2) it appears at the
    // world position of (4, 3).
    Ref<BaseGem> gem = CreateGem(cell.x, cell.y, row, GetWorldPosition(cell + Vector2Int{0, 1}), 0,
                                 creatingDuration, templateObject);
    gem->MoveTo(GetWorldPosition(gem->position), fallSpeed(), 0);
    GameObservers::Notify([](GameObserver& o) { o.OnSpecialGemMade(); });
    return creatingDuration;
}

float BoardController::DestroyGems(std::optional<GemList> matches, bool moveToPivot) {
    if (matches) return DestroyListedGems(*matches, moveToPivot);
    GemList gems;
    for (const auto& gem : Utilities::Miscellaneous::GetList(gemBoard))
        if (gem) gems.push_back(gem);
    return DestroyListedGems(gems, false);
}

float BoardController::DestroyListedGems(const GemList& gems, bool moveToPivot) {
    Vector3 target{};
    const bool sliding = moveToPivot && !gems.empty();
    if (sliding) target = GetWorldPosition(gems.front()->position);
    float result = 0;
    GemMotions motions(*instance());
    for (const auto& gem : gems) {
        // A cell that holds another gem by now (a special gem just made there) keeps it.
        Ref<BaseGem>& cell = gemBoard(gem->position.x, gem->position.y);
        if (cell == gem) {
            cell = Ref<BaseGem>();
            kindGrid.Clear(gem->position);
        }
        // A cleared gem plays its "matched" state a little longer than the board takes to
        // settle; it must not be touched in that time, or a swap would write it back.
        if (auto collider = gem->collider()) collider->SetEnabled(false);
        float t = gem->Matched(0);
        if (sliding) t = std::max(t, motions.MoveTo(*gem, target, fallSpeed(), 0));
        result = std::max(result, t);
        Engine::Destroy(gem->gameObject(), result);
    }
    return result;
}
