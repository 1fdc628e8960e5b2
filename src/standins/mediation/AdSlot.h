#pragma once
// A load request's slot: the code id (the ad slot id of the account), the orientation and the
// mediation part, built with AdSlotBuilder.

#include <string>

namespace Standins::Mediation {

enum class AdOrientation { Vertical = 0, Horizontal = 1 };

struct MediationAdSlot {
    bool muted = false;
    bool bidNotify = false;
};

struct AdSlot {
    std::string codeId;
    AdOrientation orientation = AdOrientation::Vertical;
    MediationAdSlot mediation;
};

class AdSlotBuilder {
  public:
    AdSlotBuilder& SetCodeId(std::string codeId);
    AdSlotBuilder& SetOrientation(AdOrientation orientation);
    AdSlotBuilder& SetMediationAdSlot(MediationAdSlot mediation);
    [[nodiscard]] AdSlot Build() const { return slot_; }

  private:
    AdSlot slot_;
};

}  // namespace Standins::Mediation
