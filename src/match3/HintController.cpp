#include "src/match3/HintController.h"

#include <algorithm>
#include <typeinfo>

#include "engine/random/Random.h"
#include "engine/task/FramePool.h"
#include "src/match3/BoardController.h"
#include "src/match3/MatchInfo.h"
#include "src/match3/MoveFinder.h"
#include "src/utilities/WaitForSecondsAndNotPaused.h"

using Engine::Ref;

namespace {

// A hint record lives until a search after the board next changes: its blocks are recycled
// (FramePool.h).
std::shared_ptr<HintInfo> NewHint(const Ref<BaseGem>& gem) {
    return std::allocate_shared<HintInfo>(Engine::FramePool::Allocator<HintInfo>(), gem);
}

// Scratch space of the snapshot search, kept between searches (main thread only).
struct SnapshotScratch {
    MoveFinder finder;
    MoveFinder::Board board;
    std::vector<MoveFinder::Move> moves;
};

SnapshotScratch& Scratch() {
    static SnapshotScratch scratch;
    return scratch;
}

// Reads the board into `s`; false when a cell is empty or holds a gem that names another cell.
bool TakeSnapshot(SnapshotScratch& s) {
    auto& board = BoardController::gemBoard;
    const std::int32_t w = board.GetLength(0);
    const std::int32_t h = board.GetLength(1);
    s.board.Resize(w, h);
    const Ref<BaseGem>* raw = board.raw().data();  // [x, y] at x * h + y
    std::int32_t* kind = s.board.kind.data();
    std::int32_t* minMatch = s.board.minMatch.data();
    for (std::int32_t x = 0; x < w; ++x) {
        for (std::int32_t y = 0; y < h; ++y) {
            const Ref<BaseGem>& ref = raw[x * h + y];
            const BaseGem* gem = ref.get();
            if (!ref || gem->position.x != x || gem->position.y != y) return false;
            const std::int32_t c = y * w + x;
            // An ordinary gem's kind and minimum match are its fields; a special gem answers.
            if (typeid(*gem) == typeid(BaseGem)) {
                kind[c] = static_cast<std::int32_t>(gem->_type);
                minMatch[c] = gem->_minMatch;
            } else {
                kind[c] = static_cast<std::int32_t>(gem->type());
                minMatch[c] = gem->minMatch();
            }
        }
    }
    return true;
}

}  // namespace

bool HintController::hasHints() {
    return !instance()->hints.empty();
}

bool HintController::isShowing() {
    return instance()->currentHint != nullptr;
}

void HintController::FindHints() {
    Search(false);
}

void HintController::FindHintsOnKinds() {
    Search(true);
}

void HintController::Search(bool described) {
    const auto& self = instance();
    SnapshotScratch& s = Scratch();
    const auto& board = BoardController::gemBoard;
    const bool sameSize = board.GetLength(0) == BoardController::width() &&
                          board.GetLength(1) == BoardController::height();
    if (!sameSize) {
        TrialSwapSearch();
        return;
    }
    const KindGrid& kinds = BoardController::kindGrid;
    if (described || kinds.Describes(board)) {
        // The kinds kept by the board's writes; the entries are the board's own.
        if (kinds.masked())
            MoveFinder::FindByMasks(kinds.masks(), s.moves);
        else
            s.finder.FindByCounting(kinds.cells(), s.moves);
        self->SnapshotSearch();
    } else if (TakeSnapshot(s)) {
        s.finder.Find(s.board, s.moves);
        self->SnapshotSearch();
    } else {
        TrialSwapSearch();
    }
}

void HintController::SnapshotSearch() {
    SnapshotScratch& s = Scratch();
    // The board's entry of cell c (y * width + x), which the search read.
    const auto& board = BoardController::gemBoard;
    const std::int32_t w = board.GetLength(0);
    const std::int32_t h = board.GetLength(1);
    const Ref<BaseGem>* const raw = board.raw().data();
    const auto entry = [&](std::int32_t c) -> const Ref<BaseGem>& {
        return raw[static_cast<std::size_t>((c % w) * h + c / w)];
    };
    const std::size_t n = s.moves.size();
    // The records of the last search are filled again in place, and keep the entries that name
    // the same gems as last time; a record something else holds (the hint shown) is left to it.
    if (hints.size() > n) hints.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const MoveFinder::Move& move = s.moves[j];
        const Ref<BaseGem>& gem = entry(move.cell);
        if (j < hints.size() && hints[j].use_count() == 1) {
            HintInfo& hint = *hints[j];
            if (hint.gem.get() != gem.get()) hint.gem = gem;
            hint.currentSwap.Reset();
            auto& swaps = hint.swaps;
            swaps.resize(static_cast<std::size_t>(move.partnerCount));
            for (std::size_t i = 0; i < swaps.size(); ++i) {
                const Ref<BaseGem>& partner = entry(move.partners[i]);
                if (swaps[i].get() != partner.get()) swaps[i] = partner;
            }
            continue;
        }
        std::shared_ptr<HintInfo> hint = NewHint(gem);
        for (std::int32_t i = 0; i < move.partnerCount; ++i)
            hint->swaps.push_back(entry(move.partners[i]));
        if (j < hints.size())
            hints[j] = std::move(hint);
        else
            hints.push_back(std::move(hint));
    }
}

void HintController::TrialSwapSearch() {
    const auto& self = instance();
    self->hints.clear();
    const std::int32_t w = BoardController::width();
    const std::int32_t h = BoardController::height();
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            Ref<BaseGem> gem = BoardController::GetGem(x, y);
            // Looking only right and up visits each neighbouring pair once; the left and lower
            // pairs were tried from the other gem.
            for (Vector2Int cell : {Vector2Int{x + 1, y}, Vector2Int{x, y + 1}}) {
                Ref<BaseGem> other = BoardController::GetGem(cell);
                // Trading two gems of one kind would leave the pattern of kinds unchanged, so such
                // pairs are skipped.
                if (!other || other->type() == gem->type()) continue;
                std::shared_ptr<HintInfo> hint = self->GetHint(gem, other);
                if (hint) self->AddHint(hint);
            }
        }
    }
}

// GetHint hands back the existing record when a gem gains a further partner, so the same pointer
// can arrive repeatedly. Comparing pointers keeps it in the list once, at its first place.
void HintController::AddHint(const std::shared_ptr<HintInfo>& hint) {
    if (std::find(hints.begin(), hints.end(), hint) == hints.end()) hints.push_back(hint);
}

std::shared_ptr<HintInfo> HintController::FindHint(const Ref<BaseGem>& gem) const {
    auto it = std::find_if(hints.begin(), hints.end(),
                           [&](const auto& hint) { return hint->gem == gem; });
    return it == hints.end() ? nullptr : *it;
}

std::shared_ptr<HintInfo> HintController::GetHint(const Ref<BaseGem>& gem,
                                                  const Ref<BaseGem>& otherGem) {
    if (!gem || !otherGem) return nullptr;
    std::shared_ptr<HintInfo> gemHint = FindHint(gem);
    std::shared_ptr<HintInfo> otherHint = FindHint(otherGem);
    BoardController::SwapGems(gem, otherGem);
    std::shared_ptr<MatchInfo> m1 = gem->GetMatch();
    std::shared_ptr<MatchInfo> m2 = otherGem->GetMatch();
    std::shared_ptr<HintInfo> result;
    if (m1->isValid()) {
        result = gemHint ? gemHint : NewHint(gem);
        result->swaps.push_back(otherGem);
    } else if (m2->isValid()) {
        result = otherHint ? otherHint : NewHint(otherGem);
        result->swaps.push_back(gem);
    }
    BoardController::SwapGems(gem, otherGem);
    return result;
}

// Needs every hint to have at least one partner, and draws twice from the random source: first the
// hint, then the partner. Both indexes stay in bounds because Range is expected to leave out its
// upper end.
void HintController::ShowHint() {
    const auto& self = instance();
    if (self->hints.empty() || isShowing()) return;
    const auto& hints = self->hints;
    std::shared_ptr<HintInfo> hint =
        hints[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(hints.size())))];
    hint->gem->Hint(true);
    hint->currentSwap = hint->swaps[static_cast<std::size_t>(
        Engine::Random::Range(0, static_cast<int>(hint->swaps.size())))];
    hint->currentSwap->Hint(true);
    // From here isShowing() is true. The record is shared, so it outlives a rebuild of `hints`
    // while it is shown.
    self->currentHint = hint;
}

// Relies on ShowHint having chosen `currentSwap` before it set `currentHint`; with no hint showing
// it does nothing.
void HintController::StopCurrentHint() {
    const auto& self = instance();
    if (!isShowing()) return;
    self->currentHint->gem->Hint(false);
    self->currentHint->currentSwap->Hint(false);
    self->currentHint = nullptr;
}

void HintController::StartHinting() {
    const auto& self = instance();
    if (self->hinting.IsRunning() || isShowing()) return;
    self->hinting = self->StartTask(self->IEStartHinting());
}

// Ends only the countdown; a hint already on show stays until StopCurrentHint.
void HintController::StopHinting() {
    const auto& self = instance();
    self->StopTask(self->hinting);
    self->hinting = {};
}

Engine::StepTask HintController::IEStartHinting() {
    paused = false;
    co_await Utilities::WaitForSecondsAndNotPaused(hintDelay, &paused);
    ShowHint();
    hinting = {};
}
