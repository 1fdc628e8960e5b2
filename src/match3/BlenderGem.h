#pragma once
// The special gem, made where two lines of ordinary gems cross. Swapped with any neighbour it
// clears its whole row and column; another special gem met on those lines is not cleared by
// them but set off in turn (its own row and column), and so on in a chain.
//
// Its kind always reads `Special` and its minimum match 0, so its record is valid from its
// first gem on. Its line searches accept every ordinary gem and stop at the next special gem,
// which they set off (`activated`) and record in `blenders` once. `ResetSpecialGem` runs each
// time the board settles with a move left (subscribed to BoardController::EndUpdatingBoard
// while the gem is enabled), so every special gem is idle again before the player swaps.

#include <vector>

#include "engine/core/Event.h"
#include "src/match3/BaseGem.h"

class BlenderGem : public BaseGem {
  public:
    // The special gems this gem's line searches met and set off, in the order met.
    std::vector<Engine::Ref<BlenderGem>> blenders;
    // Set once this gem has been set off; cleared by ResetSpecialGem.
    bool activated = false;

    [[nodiscard]] GemType type() const override { return GemType::Special; }
    [[nodiscard]] std::int32_t minMatch() const override { return 0; }
    // Accepts every gem that is not a special gem; a special gem not yet set off is set off,
    // recorded in `blenders` and rejected; one already set off is rejected.
    [[nodiscard]] GemPredicate validateGem() override;
    // This gem's row and column (a Cross record with this gem as pivot), with the records of
    // the special gems it sets off, cleaned of gems already cleared, in `specialMatches`.
    [[nodiscard]] std::shared_ptr<MatchInfo> GetMatch() override;
    // Empties `blenders` and clears `activated`.
    void ResetSpecialGem();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    Engine::Connection endUpdatingBoard_;
};
