/*
 * Collects a load request's fields in one slot; each setter returns the builder so calls can be
 * chained before Build copies the result out.
 */
#include "src/standins/mediation/AdSlot.h"

namespace Standins::Mediation {

AdSlotBuilder& AdSlotBuilder::SetCodeId(std::string codeId) {
    slot_.codeId = std::move(codeId);
    return *this;
}
AdSlotBuilder& AdSlotBuilder::SetOrientation(AdOrientation orientation) {
    slot_.orientation = orientation;
    return *this;
}
AdSlotBuilder& AdSlotBuilder::SetMediationAdSlot(MediationAdSlot mediation) {
    slot_.mediation = mediation;
    return *this;
}

}  // namespace Standins::Mediation
