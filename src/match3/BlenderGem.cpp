#include "src/match3/BlenderGem.h"

#include "src/match3/BoardController.h"
#include "src/match3/MatchInfo.h"

using Engine::Ref;

GemPredicate BlenderGem::validateGem() {
    Ref<BlenderGem> self = Engine::RefTo(this);
    return [self](const Ref<BaseGem>& other) {
        Ref<BlenderGem> special = Engine::RefCast<BlenderGem>(other);
        if (!special.IsSet()) return true;
        if (special->activated) return false;
        // Marked during the search itself, so a later search that meets the same gem does not
        // record it again.
        special->activated = true;
        self->blenders.push_back(special);
        return false;
    };
}

std::shared_ptr<MatchInfo> BlenderGem::GetMatch() {
    std::shared_ptr<MatchInfo> cross =
        BoardController::GetCrossMatch(Engine::RefTo(this), validateGem());
    // Set before the chained searches, so a special gem that meets this one rejects it instead of
    // recursing back.
    activated = true;
    std::vector<std::shared_ptr<MatchInfo>> chains;
    // Indexing: a chained search appends to the other gem's list, never to this one's.
    for (std::size_t i = 0; i < blenders.size(); ++i) {
        std::shared_ptr<MatchInfo> chain = blenders[i]->GetMatch();
        chain->RemoveMatches(cross->_matches);
        // A gem on the lines of two chains stays only in the earlier record.
        for (const auto& earlier : chains)
            chain->RemoveMatches(earlier->_matches);
        chains.push_back(chain);
        chains.insert(chains.end(), chain->specialMatches.begin(), chain->specialMatches.end());
    }
    cross->specialMatches.insert(cross->specialMatches.end(), chains.begin(), chains.end());
    return cross;
}

void BlenderGem::ResetSpecialGem() {
    blenders.clear();
    activated = false;
}

void BlenderGem::OnEnable() {
    endUpdatingBoard_ = BoardController::EndUpdatingBoard.Subscribe([this] { ResetSpecialGem(); });
}

void BlenderGem::OnDisable() {
    endUpdatingBoard_.Disconnect();
    BaseGem::OnDisable();
}

void BlenderGem::OnDestroy() {
    endUpdatingBoard_.Disconnect();
}
