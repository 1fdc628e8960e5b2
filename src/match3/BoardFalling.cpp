// Falling, refilling, cascades and the shuffle.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "src/match3/BoardController.h"
#include "src/match3/GameData.h"
#include "src/match3/GameObservers.h"
#include "src/utilities/Miscellaneous.h"

using Engine::Ref;

Engine::StepTask BoardController::FallGems(std::vector<Vector2Int> fallPositions) {
    const std::int32_t rows = height();
    float longest = 0;
    for (Vector2Int fall : fallPositions) {
        const std::int32_t x = fall.x;
        std::int32_t gap = 0;
        for (std::int32_t i = fall.y; i < rows; ++i) {
            Ref<BaseGem> gem = GetGem(x, i);
            if (!gem) {
                ++gap;
                continue;
            }
            float d = gem->MoveTo(GetWorldPosition(x, i - gap), fallSpeed(), 0);
            gem->SetPosition({x, i - gap});
            longest = std::max(longest, d);
        }
        float delay = 0;
        for (std::int32_t r = rows - 1; r >= rows - gap; --r) {
            Ref<BaseGem> gem =
                CreateGem(x, r, &GameData::RandomGem(), GetWorldPosition(x, r + 1), delay);
            float c = gem->MoveTo(GetWorldPosition(gem->position), fallSpeed(), delay);
            longest = std::max(longest, c);
            delay = c;
        }
    }
    co_await Engine::Seconds(longest);
}

Engine::StepTask BoardController::FindChainMatches() {
    GemList pending = Utilities::Miscellaneous::GetList(gemBoard);
    MatchList records;
    for (std::size_t next = 0; next < pending.size(); ++next) {
        Ref<BaseGem> gem = pending[next];
        // Gems of a record found earlier are taken off the list (left as none).
        if (!gem || gem->type() == GemType::Special || !CanMatch(*gem)) continue;
        std::shared_ptr<MatchInfo> record = gem->GetMatch();
        if (!record->isValid()) continue;
        for (auto& other : pending)
            if (std::find(record->_matches.begin(), record->_matches.end(), other) !=
                record->_matches.end())
                other.Reset();
        GemType kind = record->pivot()->type();
        auto same = std::find_if(records.begin(), records.end(),
                                 [&](const auto& r) { return r->pivot()->type() == kind; });
        if (same == records.end() || !MatchInfo::JoinCrossedMatches(*same, record)->isValid())
            records.push_back(record);
    }
    if (records.empty()) co_return;
    std::vector<Vector2Int> fallPositions;
    for (const auto& record : records)
        fallPositions = MatchInfo::JoinFallPositions(fallPositions, record->GetFallPositions());
    GameObservers::Notify([](GameObserver& o) { o.OnCascade(); });
    co_await StartTask(DestroyMatchedGems(records));
    co_await StartTask(FallGems(fallPositions));
    co_await StartTask(FindChainMatches());
}

Engine::StepTask BoardController::ShuffleBoard() {
    co_await Engine::Seconds(0.25f);
    Utilities::Miscellaneous::ShuffleMatrix(gemBoard);
    float longest = 0;
    for (std::int32_t y = 0; y < height(); ++y) {
        for (std::int32_t x = 0; x < width(); ++x) {
            Ref<BaseGem> gem = gemBoard(x, y);
            gem->SetPosition({x, y});
            Engine::Vector3 target = GetWorldPosition(x, y);
            float dist = Engine::Vector3::Distance(gem->gameObject()->position(), target);
            float d = gem->MoveTo(target, fallSpeed() * dist * 0.25f, 0);
            // A gem that stays put has speed 0 and a duration that is not a number: not counted.
            if (d > longest) longest = d;
        }
    }
    co_await Engine::Seconds(longest);
}
