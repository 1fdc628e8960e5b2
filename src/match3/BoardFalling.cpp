// Falling, refilling, cascades and the shuffle.
#include <algorithm>
#include <typeinfo>
#include <utility>

#include "engine/core/GameObject.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameData.h"
#include "src/match3/GameObservers.h"
#include "src/match3/GemMotions.h"
#include "src/utilities/Miscellaneous.h"

using Engine::Ref;

Engine::StepTask BoardController::FallGems(std::vector<Vector2Int> fallPositions, bool thenUpdate) {
    const std::int32_t rows = height();
    // Nothing below creates a board or changes its size or the fall speed.
    const CellPlaces place(width(), rows);
    const float speed = fallSpeed();
    float longest = 0;
    GemMotions motions(*this);
    for (Vector2Int fall : fallPositions) {
        const std::int32_t x = fall.x;
        std::int32_t gap = 0;
        for (std::int32_t i = fall.y; i < rows; ++i) {
            // GetGem without a copy: a gem's cell change below writes another cell, or this one
            // with the same gem.
            const Ref<BaseGem>* entry = GemEntry(x, i);
            if (!entry || !*entry) {
                ++gap;
                continue;
            }
            BaseGem& gem = **entry;
            float d = motions.MoveTo(gem, place(x, i - gap), speed, 0);
            gem.SetPosition({x, i - gap});
            longest = std::max(longest, d);
        }
        float delay = 0;
        for (std::int32_t r = rows - 1; r >= rows - gap; --r) {
            Ref<BaseGem> gem = CreateGem(x, r, &GameData::RandomGem(), place(x, r + 1), delay);
            float c = motions.MoveTo(*gem, place(gem->position.x, gem->position.y), speed, delay);
            longest = std::max(longest, c);
            delay = c;
        }
    }
    co_await Engine::Seconds(longest);
    if (thenUpdate) UpdateBoard();
}

namespace {

// The kinds of the board's cells for one chain pass, index x * height + y as GetList lists
// them: -1 for an empty cell, -2 for a gem that names another cell (not screened).
struct KindScreen {
    std::vector<std::int32_t> kinds;
    std::int32_t w = 0;
    std::int32_t h = 0;

    void Take(const Utilities::Array2D<Ref<BaseGem>>& board) {
        w = board.GetLength(0);
        h = board.GetLength(1);
        kinds.assign(static_cast<std::size_t>(w * h), -1);
        for (std::int32_t x = 0; x < w; ++x) {
            for (std::int32_t y = 0; y < h; ++y) {
                const Ref<BaseGem>& gem = board(x, y);
                if (!gem) continue;
                kinds[static_cast<std::size_t>(x * h + y)] =
                    gem->position == Vector2Int{x, y} ? static_cast<std::int32_t>(gem->type()) : -2;
            }
        }
    }
    [[nodiscard]] std::int32_t At(std::int32_t x, std::int32_t y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return -1;
        return kinds[static_cast<std::size_t>(x * h + y)];
    }
    // As BoardController::CanMatch for the ordinary gem of `kind` and minimum match `least` in
    // cell (x, y); true (undecided) when a gem met names another cell.
    [[nodiscard]] bool CanMatch(std::int32_t x, std::int32_t y, std::int32_t kind,
                                std::int32_t least) const {
        for (Vector2Int step : {Vector2Int{1, 0}, Vector2Int{0, 1}}) {
            std::int32_t run = 1;
            for (int sign : {-1, 1}) {
                for (std::int32_t i = 1;; ++i) {
                    const std::int32_t k = At(x + sign * i * step.x, y + sign * i * step.y);
                    if (k == -2) return true;
                    if (k != kind) break;
                    ++run;
                }
            }
            if (run >= least) return true;
        }
        return false;
    }
};

KindScreen& Screen() {
    static KindScreen screen;  // main thread only; kept for its capacity
    return screen;
}

// Adds a record of a chain pass: joined into the first record whose pivot has its kind when
// the two cross, else appended.
void AddChainRecord(BoardController::MatchList& records, const std::shared_ptr<MatchInfo>& record) {
    GemType kind = record->pivot()->type();
    auto same = std::find_if(records.begin(), records.end(),
                             [&](const auto& r) { return r->pivot()->type() == kind; });
    if (same == records.end() || !MatchInfo::JoinCrossedMatches(*same, record)->isValid())
        records.push_back(record);
}

// The records of one chain pass over a board the kind grid describes (at most 64 cells): only
// the gems whose match is valid are asked for it, in the pending order (column by column from
// the bottom), and a gem of a record found earlier is passed over.
BoardController::MatchList ScreenedChainRecords(KindGrid::Bits candidates) {
    using Bits = KindGrid::Bits;
    BoardController::MatchList records;
    if (!candidates) return records;
    const auto& board = BoardController::gemBoard;
    const std::int32_t w = board.GetLength(0);
    const std::int32_t h = board.GetLength(1);
    const Ref<BaseGem>* entries = board.raw().data();
    Bits taken = 0;
    for (std::int32_t x = 0; x < w && candidates; ++x) {
        for (std::int32_t y = 0; y < h; ++y) {
            const Bits bit = Bits{1} << (y * w + x);
            if (!(candidates & bit)) continue;
            candidates &= ~bit;
            if (taken & bit) continue;
            std::shared_ptr<MatchInfo> record = entries[x * h + y]->GetMatch();
            if (!record->isValid()) continue;
            for (const auto& gem : record->_matches)
                taken |= Bits{1} << (gem->position.y * w + gem->position.x);
            AddChainRecord(records, record);
        }
    }
    return records;
}

// The records of one chain pass over any board: every gem of the pending list is screened on
// its cell's kinds, or read as the line searches read the board.
BoardController::MatchList ReadChainRecords() {
    auto& gemBoard = BoardController::gemBoard;
    BoardController::GemList pending = Utilities::Miscellaneous::GetList(gemBoard);
    KindScreen& screen = Screen();
    screen.Take(gemBoard);
    BoardController::MatchList records;
    for (std::size_t next = 0; next < pending.size(); ++next) {
        const Ref<BaseGem>& candidate = pending[next];
        // Gems of a record found earlier are taken off the list (left as none).
        if (!candidate || candidate->type() == GemType::Special) continue;
        BaseGem* gem = candidate.get();
        // The board does not change during the pass: its kinds screen out gems in no line.
        const auto x = static_cast<std::int32_t>(next) / screen.h;
        const auto y = static_cast<std::int32_t>(next) % screen.h;
        const bool screened = typeid(*gem) == typeid(BaseGem) && gem->position == Vector2Int{x, y};
        if (screened
                ? !screen.CanMatch(x, y, static_cast<std::int32_t>(gem->type()), gem->minMatch())
                : !BoardController::CanMatch(*gem))
            continue;
        // The entry is cleared below once the record holds the gem.
        std::shared_ptr<MatchInfo> record = gem->GetMatch();
        if (!record->isValid()) continue;
        for (auto& other : pending)
            if (std::find(record->_matches.begin(), record->_matches.end(), other) !=
                record->_matches.end())
                other.Reset();
        AddChainRecord(records, record);
    }
    return records;
}

}  // namespace

bool BoardController::ClearChainPass(float& wait, std::vector<Vector2Int>& fallPositions,
                                     const KindGrid::Bits* candidates) {
    fallPositions.clear();
    // The board does not change during a pass.
    chainPassDescribed_ = candidates || KindGridHoldsBoard();
    MatchList records =
        chainPassDescribed_
            ? ScreenedChainRecords(candidates ? *candidates : kindGrid.MatchCandidates())
            : ReadChainRecords();
    if (records.empty()) return false;
    // One fall position per column at most.
    fallPositions.reserve(static_cast<std::size_t>(gemBoard.GetLength(0)));
    for (const auto& record : records)
        record->MergeFallPositionsInto(fallPositions);
    GameObservers::Notify([](GameObserver& o) { o.OnCascade(); });
    wait = ClearMatchedGems(records);
    return true;
}

Engine::StepTask BoardController::FindChainMatches() {
    // One pass after another in this task: a pass runs when the last one's fall has ended,
    // inside that fall's task, as a pass started as a task of its own would.
    float wait = 0;
    std::vector<Vector2Int> fallPositions;
    while (ClearChainPass(wait, fallPositions)) {
        co_await Engine::Seconds(wait);
        co_await StartTask(FallGems(std::move(fallPositions)));
    }
}

Engine::StepTask BoardController::ShuffleBoard() {
    co_await Engine::Seconds(0.25f);
    Utilities::Miscellaneous::ShuffleMatrix(gemBoard);
    float longest = 0;
    GemMotions motions(*this);
    for (std::int32_t y = 0; y < height(); ++y) {
        for (std::int32_t x = 0; x < width(); ++x) {
            Ref<BaseGem> gem = gemBoard(x, y);
            gem->SetPosition({x, y});
            Engine::Vector3 target = GetWorldPosition(x, y);
            float dist = Engine::Vector3::Distance(gem->gameObject()->position(), target);
            float d = motions.MoveTo(*gem, target, fallSpeed() * dist * 0.25f, 0);
            // A gem that stays put has speed 0 and a duration that is not a number: not counted.
            if (d > longest) longest = d;
        }
    }
    co_await Engine::Seconds(longest);
}
